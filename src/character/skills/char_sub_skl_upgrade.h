#pragma once

#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class KeUIIcon;
class KeUISIconItemMat;
class Slider;
class Text;

// Feeds skill scrolls to one active skill of a sub-character: one at a time, or as many as the next level takes.
class KeUICharSubSklUpgrade : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUICharSubSklUpgrade> Init(Ref<KeTableSklSetData> tableSklSet, Ref<ActiveSkillProto> sklLvInfo);
  void UpdateSklInfo(Ref<KeTableSklSetData> tableSklSet, Ref<ActiveSkillProto> sklLvInfo);
  void UpdateMatItem();
  void UpdateSelectItemInfo(int slot);
  void OnSelectMatItem(int slot);
  void OnBtnUpgrade();
  void OnBtnUpgradeMulti();
  int ScrollsForNextLevel() const { return reqItemCountForNextLv; }
  int SelectedMaterial() const { return m_iSelectMatItemID; }
  bool IsBusy() const { return !m_bBtnEnable; }

 private:
  void OnStart() override;
  void OnSetupView() override;
  void ShowRequirement();
  void ShowExp(float value);
  Task<> CharSubActSkillUpgradeAsync(int upgradeCount);
  Routine CoSliderUpdate();
  void OnBtnClose() { Close(); }

  Handle<Node> m_trCurSklRoot;
  Handle<Node> m_trUpSklRoot;
  List<Handle<KeUISIconItemMat>> m_matItem;
  List<Handle<Node>> m_goUseBlock;
  List<Handle<Text>> matExps;
  Handle<Node> m_goReqAwakenLv;
  Handle<Slider> m_sliderExp;
  Handle<Text> m_txExpValue;
  Handle<Button> btnUp;
  Handle<Button> btnUpMulti;
  Handle<Text> m_txBtnMulti;
  Handle<Node> goArrowNext;
  Handle<Node> goMaxLevel;

  Ref<ActiveSkillProto> m_sklLvInfo;
  Ref<KeTableSklSetData> m_tableSubSklSet;
  Ref<KeTableSklActCharSubLvData> m_tableCurSklSubLv;
  // The material of each slot in use, by slot; 0 for one not in use.
  List<int> slotMaterials;
  int reqItemCountForNextLv = 0;
  int m_iSelectMatItemID = 0;
  float m_fTargetExp = 0;
  float m_fAddSliderValue = 0;
  Ref<ActiveSkillProto> m_sklLvUpInfo;
  bool m_bUpgardePossible = true;
  bool m_bBtnEnable = true;
};

}  // namespace kest
