#pragma once

#include <functional>
#include <string>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "ui/window/window.h"

namespace kest {

class Animator;
class KeUISCost;
class Text;

// Every relation of the book, one group cell each (Character/CharRelation_Main). The collection book opens it.
class KeUICharRelationMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void InitRelationList();
  void OnBtnClose() { Close(); }

 protected:
  void OnSetupView() override;

 private:
  Handle<Node> relationGroupParent;
};

// One relation (Character/CharRelation_Group): its members, its bonuses and how many are owned. Once the player owns
// them all it asks the server for the relation by itself; one with a bonus for every hero can roll that bonus again.
class KeUICharRelationGroup : public KeAssetUI {
  KEST_COMPONENT;

 public:
  Handle<KeUICharRelationGroup> Init(int index, int groupId, List<int> charIds);
  void CheckComplete();
  void UpdateUI();
  void UpdateCount();
  void OnBtnReset();
  bool IsComplete() const { return m_bComplete; }

 private:
  Task<> CompleteRelation();
  Task<> ResetRequest();
  Routine PlayBuffResetEffect(float diffValue);
  Routine CheckNextFrame();

  Handle<Node> iconParent;
  Handle<Node> goResetEffect;
  Handle<Node> fxIncrease;
  Handle<Node> fxDecrease;
  Handle<Animator> animBuffReset;
  Handle<Text> txtDiffBuff;
  List<int> m_iCharIds;
  int m_iRelId = 0;
  bool m_bComplete = false;
  bool isCheckDue = false;
  Handle<Node> m_trActiveBar;
  std::string allStatName;
};

// Asks before a relation's bonus for every hero is rolled again, for diamonds.
class KeUIRelationResetAlert : public KeUIWindow {
  KEST_COMPONENT;

 public:
  using DelIconFunc = std::function<void()>;

  Handle<KeUIRelationResetAlert> Init(int iRelId);
  void SetCost();
  void OnBtn_Buy();
  void OnBtnClose() { Close(); }

  DelIconFunc m_delIconFunc;

 protected:
  void OnSetupView() override { SetCost(); }

 private:
  Handle<Node> m_goBtnDia;
  Handle<KeUISCost> uiCost1;
  Handle<KeUISCost> uiCost2;
  Handle<Text> m_txCount;
  Handle<Text> txMessage;
  Handle<Text> txStatRange;
  Handle<Text> txCurrentStat;
};

}  // namespace kest
