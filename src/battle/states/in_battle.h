#pragma once

#include <deque>
#include <string>

#include "battle/states/battle_state.h"
#include "engine/base/geometry.h"

namespace kest {

class KeBattleActor;
class KeUISBattleActorInfo;
class Node;

enum class EDamageTextType { HP, MP, HP_Heal, MP_Heal };

// Plays the turns of the record, the same in every mode. When an action starts, all its steps are put on the
// scheduler, at the times that the skill's rows give.
class KeBattleStateInBattle final : public KeBattleState {
 public:
  void DoStart() override;
  void DoEnd() override;

 private:
  enum class FxEtcType {
    ActorActionCutIn,
    ActorActionCutInSkill,
    BattleMove,
    BattleMoveReturn,
    LandingBack,
    LandingForward
  };
  // A fighter that a hit touches.
  struct Target {
    Ref<BattleTargetProto> info;
    Handle<KeBattleActor> actor;
    Handle<KeUISBattleActorInfo> hud;
  };
  struct DeadCutInEntry {
    std::string path;
    Handle<KeBattleActor> actor;
  };
  using Step = void (KeBattleStateInBattle::*)();

  // in_battle.cpp: the sequence, and the acting fighter.
  void StartTurn();
  void StartAction(float fDelay);
  void NextAction();
  void NextTurn();
  float ScheduleApproach(float time);
  void ScheduleHitsAndReturn(float attackTime);
  void ScheduleForActor(Step step, float time);

  void ActorActionCutIn();
  void ActorActionReady();
  void ActorActionCutInSkill();
  void BattleMove();
  void LandingForward() { Land(FxEtcType::LandingForward); }
  void ActionAttack();
  void ProjectileToTarget();
  void BattleMoveReturn();
  void LandingBack() { Land(FxEtcType::LandingBack); }

  void Land(FxEtcType type);
  void CreateReadyFx() const;
  void AnnounceSkill() const;
  void SetAttrInfo() const;
  void SetActorSortOrder(bool cutIn, bool upperLayer) const;
  Vec2 FindActTargetPos() const;
  void PlaySound(Handle<KeBattleActor> character, bool bSkill) const;
  void RefreshBuffPopup() const;

  bool Jumps() const;
  bool IsOpponent(KTActorType actorType) const;
  Handle<KeUISBattleActorInfo> ActorHud() const;
  float AttrValueAgainst(Handle<KeBattleActor> actor) const;
  // Those without a fighter are passed over.
  List<Target> FightersOf(const List<Ref<BattleTargetProto>>& targets) const;

  void CreateFxEtc(FxEtcType etcType, Handle<Node> trRoot) const;
  void CreateFxSkill(std::string_view stFx, Handle<Node> trRoot, Handle<Node> trFixRoot, bool bReverse, int targetOrder,
                     float fxVolume = 1) const;
  Handle<Node> CreateFx(std::string_view stFx, Handle<Node> trRoot, bool bReverse, int order, float fxVolume = 1) const;
  void CreateFxPad(std::string_view stFx, Handle<Node> trRoot, int targetOrder) const;
  static float GetFxVolume(int targetCount);

  // in_battle_hits.cpp: what a hit does to its targets.
  void TargetEffect();
  void TargetAction();
  void DeadCutIn();
  float GetDeadTimeInAction(int iAttackIndex) const;
  void ShowAmounts(const Target& target) const;
  void ShowDamageText(const Target& target, EDamageTextType eTextType, std::int64_t iValue) const;
  void SpawnDamageText(std::string_view path, Handle<KeBattleActor> actor, std::int64_t iValue) const;
  void DamageOrHealLog(int iLogIndex, const Target& target, std::int64_t iValue) const;
  void Kill(const Target& target);
  void Flinch(const Target& target) const;
  void ChangeBuffs(const Target& target) const;
  bool IsLogged() const { return actionInfo->actor_type != KTActorType::TurnStart; }

  Ref<BattleTurnProto> m_BattleTrunInfo;
  Ref<BattleActionProto> actionInfo;
  // Null at the start of a turn.
  Handle<KeBattleActor> actionActor;
  SkillRows rows;
  int m_iCurTurn = 0;
  int m_iCurAction = 0;
  // The next hit for each kind of step.
  int m_iCurTargetFx = 0;
  int m_iCurTargetAction = 0;
  int m_iProjectile = 0;
  // The deaths of one action show their cut-ins one after the other.
  std::deque<DeadCutInEntry> m_quDeadCutIn;
  float m_fDeadCutInTime = 0;
  bool m_bAttackCutIn = false;
  bool m_bDeadActor = false;
};

}  // namespace kest
