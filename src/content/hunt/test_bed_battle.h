// A developer's battle scene: one skill played over and over without a server, or a stored record played again.
#pragma once

#include <string>

#include "content/hunt/main_battle.h"
#include "content/hunt/main_battle_manager.h"
#include "protocol/core/enums.h"
#include "protocol/fwd.h"

namespace kest {

struct KeTableSklActBuffData;
struct KeTableSklActData;

struct TestBedChar {
  // Below 1 the slot stays empty.
  int charID = 0;
  int avatarID = 0;
};

struct TestBedBattleSelector {
  bool use = false;
  std::string filePath;
};

// Builds its battles itself and plays them as the idle hunt does.
class KeTestBedBattleManager : public KeMainBattleManager {
 public:
  int SkillID() const { return _skillID; }
  const List<TestBedChar>& AllyChars() const { return _allyChars; }
  const List<TestBedChar>& EnemyChars() const { return _enemyChars; }
  // The first file marked for use; empty when there is none.
  std::string GetBattleLogPath() const;

  // Reset to the defaults when the states are created.
  int _skillID = 0;
  List<TestBedChar> _allyChars;
  List<TestBedChar> _enemyChars;
  // Plays a stored record in place of a built one.
  bool UseJsonFile = false;
  List<TestBedBattleSelector> _logFiles;

 protected:
  void CreateStates() override;

 private:
  void InitTestBed();
};

// Builds a one-turn battle in which the first ally uses the skill, or reads a stored one.
class KeTestBedBattleStateLoad : public KeBattleStateLoad {
 public:
  void DoStart() override;

  void CreateChars(const List<TestBedChar>& allyCharList, const List<TestBedChar>& enemyCharList);
  static Ref<EntryProto> BuildChar(KTActorType actor, int charID, int avatarID);
  Ref<BattleAtkProto> BuildBattleAtk(KTActorType actor, int skillID) const;
  List<Ref<BattleTargetProto>> BuildTargets(const KeTableSklActData& skill, KTActorType owner) const;
  List<KTActorType> GetTargetActorTypes(const KeTableSklActData& skill, KTActorType owner,
                                        const KeTableSklActBuffData* buff) const;
  static bool IsSameTeam(KTActorType a, KTActorType b);
  static Ref<BattleTargetProto> BuildTarget(KTActorType actor, AtkType atk, int buffID);
  static Ref<BattleActionProto> BuildAction(KTActorType actor, int skillID, Ref<BattleAtkProto> atk);
  static Ref<BattleTurnProto> BuildTurn(int turn, Ref<BattleActionProto> action);
  Ref<BattleStartProto> BuildBattleStart(Ref<BattleTurnProto> turn) const;
  static Ref<HuntBattleStartRes> BuildBattStartRes(Ref<BattleStartProto> record);

  // Every fighter built, allies first.
  List<KTActorType> _allActorList;
  List<Ref<EntryProto>> _allyList;
  List<Ref<EntryProto>> _enemyList;

 private:
  Ref<BattleStartProto> StoredBattle() const;

  Handle<KeTestBedBattleManager> _battleMngr;
};

// The hunt's window without its rewards and menus; its manager lives on an object of its own.
class KeUITestBedBattle : public KeUIMainBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kSimulatorName[] = "TESTBED_Simulator";

  // Without a player: the first hunting ground, and the skill's name for the stage's.
  void LoadBackground() override;
  void UpdateStageInfo() override;

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void CreateBattleManager() override;
};

}  // namespace kest
