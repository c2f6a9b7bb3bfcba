#pragma once

#include <functional>

#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeControlCount;
class Text;

// Turns ticket items into boss or party-raid tickets. Other tickets derive from it.
class KeUISHuntBossTicketRefill : public KeUIWindow {
  KEST_COMPONENT;

 public:
  using DelRefillFunc = std::function<void()>;

  // For boss tickets. Nothing opens when the tables have no such item. An action that captures `this` needs Guarded.
  static void Show(KeUIWindowRef parent, DelRefillFunc onRefill = {});

  Handle<KeUISHuntBossTicketRefill> Init(Ref<KeTableItemMatData> tableItemMat, bool bIsPartyRaid);

  // Runs after a use. Init clears it.
  DelRefillFunc m_delRefillFunc;

 protected:
  bool IsPartyRaid() const { return m_bIsPartyRaid; }
  virtual void ShowShortage() const;

 private:
  void UpdateCount();
  void CheckCount(int step);
  void OnBtnUse();
  Task<> UseMatTicketAsync();

  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Node> m_trIconPos;
  Handle<Text> m_txCount;
  Handle<KeControlCount> scCountControl;
  int m_iItemMatId = 0;
  int m_iItemMatCount = 0;
  int m_iCount = 0;
  bool m_bIsPartyRaid = false;
};

}  // namespace kest
