#pragma once

#include <map>
#include <memory>

#include "battle/battle_record.h"
#include "battle/states/battle_state.h"
#include "engine/scene/component.h"
#include "tables/client/text.h"

namespace kest {

class KeBattleActor;
class KeUIBattle;
class KeUISBattleActorInfo;

struct BattleBuffInfo {
  KTActorType ActorType;
  List<int> BuffKeeps;
};

// Plays the server's record of a battle on a battle window: Load, Ready, InBattle, BattleEnd. It needs no player data.
class KeBattleManager : public Component {
 public:
  // Creates the states and starts Load. The record must follow within the frame.
  void InitManager(Handle<KeUIBattle> uiBattle);
  virtual void InitBattle(Ref<BattleStartProto> battleStartInfo);
  // Unless it is forced, a change to the current state only refreshes that.
  void ChangeState(EBattleState eState, bool bForce = false);
  // A record that cannot be played is logged, and its battle goes to the end.
  bool EndIfUnplayable();

  EBattleState CurrentState() const { return m_eCurrentState; }
  // Never null.
  const Ref<BattleStartProto>& BattleInfo() const { return m_BattleInfo; }
  Handle<KeUIBattle> UIBattle() const { return m_uiBattle; }
  int GetBattleTurnCount() const { return m_BattleInfo->battle_turns.Count(); }
  // Null beyond the last turn.
  Ref<BattleTurnProto> GetBattleTurnInfo(int iTurn) const;

  // On the real clock.
  double BattleStartTime() const { return m_fBattleStartTime; }
  void StartBattle() { ResetBattleStartTime(); }
  void ResetBattleStartTime();

  // The window's, by slot. An empty slot has no fighter.
  List<Handle<KeBattleActor>>& AllyActors() const;
  List<Handle<KeBattleActor>>& EnemyActors() const;
  const List<Handle<KeUISBattleActorInfo>>& UIAllyInfo() const;
  const List<Handle<KeUISBattleActorInfo>>& UIEnemyInfo() const;
  // These give null when there is none.
  Handle<KeBattleActor> GetBattleActor(KTActorType eActorType) const;
  Handle<KeBattleActor> GetBattleActor(EBattleTeam eTeam, int iIndex) const;
  Handle<KeUISBattleActorInfo> GetUIActorInfo(KTActorType eActorType) const;
  Handle<KeUISBattleActorInfo> GetUIActorInfo(EBattleTeam eTeam, int iIndex) const;

  template <class... Args>
  void AddBattleLog(int iLog, const Args&... args) const {
    AddLogLine(GetString(iLog, args...));
  }

  // What the living fighters of a side show now.
  List<BattleBuffInfo> GetCurrentBuffAlly(int iTurn) const { return GetCurrentBuffs(UIAllyInfo(), iTurn); }
  List<BattleBuffInfo> GetCurrentBuffEnemy(int iTurn) const { return GetCurrentBuffs(UIEnemyInfo(), iTurn); }

  // Brings HP, MP, damage totals and deaths to where the whole record leaves them, however much has been played.
  void BattleSkipProcess();

  // Set by a skip button, and cleared by the end state.
  bool m_bSkipBattle = false;

 protected:
  // A mode's is one call of AddStates.
  virtual void CreateStates();
  template <class Load, class Ready, class BattleEnd>
  void AddStates() {
    AddStates(std::make_unique<Load>(), std::make_unique<Ready>(), std::make_unique<BattleEnd>());
  }

  void Update() override;

  using State = std::unique_ptr<KeBattleState>;
  void AddStates(State load, State ready, State battleEnd);

 private:
  void AddLogLine(std::string_view line) const;
  List<BattleBuffInfo> GetCurrentBuffs(const List<Handle<KeUISBattleActorInfo>>& huds, int iTurn) const;
  void Rewind(EBattleTeam team) const;
  void SkipAction(const BattleActionProto& action) const;

  std::map<EBattleState, State> m_States;
  EBattleState m_eCurrentState = EBattleState::Load;
  Ref<BattleStartProto> m_BattleInfo = MakeRef<BattleStartProto>();
  Handle<KeUIBattle> m_uiBattle;
  double m_fBattleStartTime = 0;
};

}  // namespace kest
