#pragma once

#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeControlCount;
class Text;

// Opens VIP experience boxes, as many as the player chooses of those owned when it opened.
class KeUIVipTicketUse : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUIVipTicketUse> Init(Ref<KeTableItemMatData> row);
  void CheckCount(int step);
  int Count() const { return count; }

 private:
  void OnBtnUse();
  Task<> OpenBoxesAsync();
  void DrawCount();

  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Text> m_txCount;
  Handle<Node> m_trIconPos;
  Handle<KeControlCount> scCountControl;

  int itemMatId = 0;
  int itemMatCount = 0;
  int count = 0;
};

}  // namespace kest
