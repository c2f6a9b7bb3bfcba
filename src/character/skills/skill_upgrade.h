#pragma once

#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/buttons/tap_guard.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeUISIconItemMat;
class Slider;
class Text;

// What one level of a skill asks to be left: its exp and the scrolls it takes.
struct SkillLevelStep {
  int reqExp = 0;
  List<int> useItem;
  List<bool> useItemOK;
};

template <class Row>
SkillLevelStep StepOf(const Row& row) {
  SkillLevelStep step{row.ReqExp, row.UseItem, {}};
  for (const auto& usable : row.UseItemOK) step.useItemOK.push_back(static_cast<bool>(usable));
  return step;
}

// What an upgrade came to. No record when the request was refused or never sent.
struct SkillUpgradeOutcome {
  Ref<ActiveSkillProto> record;
  bool isWindowOpen = false;
};

// Feeds skill scrolls to one active skill, one at a time or as many as the next level takes. The sub-character's
// and the daughter's windows differ in their level table, cells, requirements and request.
class KeUISklUpgradeBase : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUISklUpgradeBase> Init(Ref<KeTableSklSetData> tableSklSet, Ref<ActiveSkillProto> sklLvInfo);
  void UpdateSklInfo(Ref<KeTableSklSetData> tableSklSet, Ref<ActiveSkillProto> sklLvInfo);
  void UpdateMatItem();
  void UpdateSelectItemInfo(int slot);
  void OnSelectMatItem(int slot);
  void OnBtnUpgrade();
  void OnBtnUpgradeMulti();
  int ScrollsForNextLevel() const { return reqItemCountForNextLv; }
  int SelectedMaterial() const { return m_iSelectMatItemID; }
  bool IsBusy() const { return m_bBtnEnable.IsBusy(); }
  int SkillId() const;
  // What the window that opens this one redraws: after every rise of the level, and at the close.
  void SetOnChange(std::function<void()> action);

 protected:
  void OnSetupView() override;
  virtual int MaxLevel() const = 0;
  virtual SkillLevelStep StepAt(int level) const = 0;
  virtual void MakeCell(Handle<Node> root, Ref<KeTableSklActData> skill, int level, bool isNext) = 0;
  // Shows the rows of what the level asks; false when any is unmet. At the top level every row is hidden.
  virtual bool ShowRequirements(int level, bool isTop) = 0;
  // Sends the request and applies its answer; plays the sounds.
  virtual Task<SkillUpgradeOutcome> SendUpgrade(int skillId, int matId, int count, int oldLevel) = 0;
  static void SetRequirementRow(Handle<Node> row, int required, const std::string& requirement, bool isMet,
                                const std::string& current);

  Ref<ActiveSkillProto> m_sklLvInfo;
  Ref<KeTableSklSetData> m_tableSklSet;

 private:
  std::function<void()> onChange;
  void ShowExp(float value);
  void Upgrade(int upgradeCount);
  Task<> UpgradeAsync(int upgradeCount, KeTapGuard::Hold hold);
  Routine CoSliderUpdate(KeTapGuard::Hold hold);
  void OnBtnClose() { Close(); }

  Handle<Node> m_trCurSklRoot;
  Handle<Node> m_trUpSklRoot;
  List<Handle<KeUISIconItemMat>> m_matItem;
  List<Handle<Node>> m_goUseBlock;
  List<Handle<Text>> matExps;
  Handle<Slider> m_sliderExp;
  Handle<Text> m_txExpValue;
  Handle<Button> btnUp;
  Handle<Button> btnUpMulti;
  Handle<Text> m_txBtnMulti;
  Handle<Node> goArrowNext;
  Handle<Node> goMaxLevel;

  SkillLevelStep m_step;
  // The material of each slot in use, by slot; 0 for one not in use.
  List<int> slotMaterials;
  int reqItemCountForNextLv = 0;
  int m_iSelectMatItemID = 0;
  float m_fTargetExp = 0;
  float m_fAddSliderValue = 0;
  Ref<ActiveSkillProto> m_sklLvUpInfo;
  bool m_bUpgardePossible = true;
  // Free while the upgrade buttons may act: held from a tap on either until its request is answered and the bar has
  // run.
  KeTapGuard m_bBtnEnable;
};

}  // namespace kest
