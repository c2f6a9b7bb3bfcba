#pragma once

#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeCharData;
class Text;

// Every skill of a sub-character, with the awakening that opens each. For an owned one it also turns the order of
// her normal set round, and may open a skill's upgrade.
class KeUICharSubSkl : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(int argCharID, bool upgradable);
  void Refresh() override { OnSetupView(); }
  void SetSkillInfo();
  void SetSkillInfo(int charID);
  void SortActiveSkill();
  void OnBtnSklUpgrade(int iSklActId);
  void OnBtnSklOrderChange();
  bool IsWaitingSkillOrder() const { return waitingSkillOrder; }

 private:
  void OnSetupView() override;
  // Empties both lists, titles the window and picks the skill set. False without a row to show.
  bool PrepareLists(int charId, int job);
  void SetUnownedSkills(int charId, int level);
  Task<> SendSkillOrder();
  void OnBtnClose() { Close(); }

  Handle<Text> m_txName;
  Handle<Node> m_trPasSklRoot;
  Handle<Node> m_trActSklRoot;
  Handle<Node> m_trSkillButton;
  Ref<KeTableSklSetData> m_tableSklSet;
  Ref<KeCharData> selectCharInfo;
  int charID = 0;
  bool upgradable = false;
  bool waitingSkillOrder = false;
};

}  // namespace kest
