// The small windows that open over a running battle.
#pragma once

#include "battle/battle_record.h"
#include "ui/window/window.h"

namespace kest {

class KeBattleManager;
class Text;

// Every fighter with its buffs. The timeline keeps it up to date.
class KeUIBuffStateInfo : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(Handle<KeBattleManager> battleManager, int battleTurn);
  void UpdateInfoByTurn(int battleTurn);

  Handle<KeBattleManager> BattleManager;

 protected:
  void OnSetupView() override { UpdateInfoByTurn(BattleTurn); }

 private:
  void FillSide(EBattleTeam team) const;

  Handle<Node> m_trAllyRoot;
  Handle<Node> m_trEnemyRoot;
  int BattleTurn = 0;
};

class KeUIBuffStateInfoCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(int iCharId, int iAvatarId, int iJob, bool bDead);
  void SetBuffList(List<int> buffList);

 private:
  void OnBtnSelect();

  Handle<Node> m_trIconRoot;
  Handle<Node> m_trBuffRoot;
  List<int> BuffList;
};

// What the buffs of one fighter do.
class KeUIBuffStateDetail : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(List<int> buffList) { BuffList = std::move(buffList); }

 protected:
  void OnSetupView() override;

 private:
  Handle<Node> m_trBuffDetialRoot;
  List<int> BuffList;
};

class KeUIBuffStateDetailCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(int iBuffId);

 private:
  Handle<Node> m_trBuffRoot;
  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
};

// Which attribute beats which.
class KeUISBattleTooltipAttr : public KeUIWindow {
  KEST_COMPONENT;

 protected:
  void OnSetupView() override;

 private:
  Handle<Text> m_txDesc;
};

// Counts real seconds down, and then closes itself.
class KeUIBattleWait : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetWaitTime(float fTime);
  bool ProcessSelfBackNavigation() override { return true; }

 private:
  Routine Wait(float seconds);

  Handle<Text> m_txTimeMsg;
};

}  // namespace kest
