/*
 * Plays a recorded fight turn by turn and action by action. StartAction takes one action from the
 * record, finds its table rows and puts its whole course on the scheduler at once: cut-in,
 * approach, attack, hits and way back. The last entry is NextAction, which clears the scheduler
 * and begins the following action or turn; when the manager has no further turn, BattleEnd
 * follows. The steps share actionInfo, actionActor and rows, which are replaced with each action.
 * An action may have no actor, so steps that need one go through ScheduleForActor.
 */
#include "battle/states/in_battle.h"

#include "assets/asset_fx.h"
#include "assets/asset_manager.h"
#include "battle/battle_manager.h"
#include "battle/field/battle_actor.h"
#include "battle/field/field_parts.h"
#include "battle/window/actor_info.h"
#include "battle/window/battle_popups.h"
#include "battle/window/battle_window.h"
#include "battle/window/callouts.h"
#include "core/debug.h"
#include "core/sound/sound_manager.h"
#include "core/utils/transform_utils.h"
#include "core/utils/utils.h"
#include "engine/animation/skeleton.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using Self = KeBattleStateInBattle;
using Ani = EBattleActorSDAni;

constexpr int kCutInSortOrder = 105;
constexpr float kMinDist = 0.5f * kFieldUnit;
constexpr float kMiddleDist = 1.5f * kFieldUnit;
constexpr float kTargetDist = 1.5f * kFieldUnit;
// Added to a fighter's position at both ends of a shot, so that it flies level with the body
// instead of along the ground.
constexpr Vec2 kShotHeight{0, 0.4f * kFieldUnit};

// Counted from ActorActionReady, not from the start of the action.
constexpr float kCutInSkillDelay = 1;
// The least wait between the end of one action and the next; hits and deaths lengthen it.
constexpr float kActionPause = 0.1f;

// Values of the skill's and the motion's columns.
constexpr int kPlainAttack = 1;
constexpr int kSideOwn = 1;
// Treated like the own side when the place of an effect is chosen.
constexpr int kSideBoth = 3;
constexpr int kMoveLongStep = 2;
constexpr int kMoveJump = 3;
constexpr int kTraceFixed = 2;
constexpr int kLayerAbove = 1;

constexpr int kLogTurn = 2000010;
constexpr int kLogAllyActs = 2000011;
constexpr int kLogEnemyActs = 2000012;

}  // namespace

void KeBattleStateInBattle::DoStart() {
  m_scheduler.Clear();
  if (m_BattleManager->EndIfUnplayable()) return;
  m_iCurTurn = 0;
  // StartTurn reads this turn and its first action unchecked, so the playability test above has to
  // come first.
  m_BattleTrunInfo = m_BattleManager->GetBattleTurnInfo(0);
  m_BattleManager->StartBattle();
  Window().SetTurnNum(1);
  StartTurn();
}

void KeBattleStateInBattle::DoEnd() {
  // Steps still waiting belong to the action that was cut short, and must not fire once the state
  // has been left.
  m_scheduler.Clear();
  m_quDeadCutIn.clear();
  Window().ClearCallouts();
}

void KeBattleStateInBattle::StartTurn() {
  Window().SetCurTurnInfo(true, m_iCurTurn + 1);
  m_BattleManager->AddBattleLog(kLogTurn, m_iCurTurn + 1);
  m_iCurAction = 0;
  // A turn that opens with a TurnStart action begins under the banner; any other waits until the
  // banner has had its time.
  const bool startsAtOnce = m_BattleTrunInfo->battle_action_list.front()->actor_type == KTActorType::TurnStart;
  StartAction(startsAtOnce ? 0 : KeUIBattle::kTurnBannerSeconds);
}

void KeBattleStateInBattle::NextAction() {
  // The new action's times count from zero again, so nothing of the old one may remain on the
  // scheduler.
  m_scheduler.Clear();
  // With three actions, the indexes 0, 1 and 2 are played, and 3 leads to the next turn.
  m_BattleTrunInfo->battle_action_list.HasIndex(++m_iCurAction) ? StartAction(0) : NextTurn();
}

void KeBattleStateInBattle::NextTurn() {
  ++m_iCurTurn;
  // The index is already one further, even when no turn follows. With a max_turn of 30, leaving
  // index 29 gives 31, which is held at 30.
  Window().SetTurnNum(std::min(m_iCurTurn + 1, Record().max_turn));
  m_BattleTrunInfo = m_BattleManager->GetBattleTurnInfo(m_iCurTurn);
  m_BattleTrunInfo ? StartTurn() : m_BattleManager->ChangeState(EBattleState::BattleEnd, true);
}

void KeBattleStateInBattle::StartAction(float fDelay) {
  // These cursors step through the hits of one action, so they have to start over with each.
  m_iCurTargetFx = m_iCurTargetAction = m_iProjectile = 0;
  m_fDeadCutInTime = 0;
  m_bDeadActor = false;
  actionInfo = m_BattleTrunInfo->battle_action_list[m_iCurAction];
  actionActor = m_BattleManager->GetBattleActor(actionInfo->actor_type);

  // The record was checked on the assumption that every fighter's model would load.
  const std::optional<SkillRows> found = SkillRows::Find(*actionInfo, bool(actionActor));
  if (!found) {
    KeDebug::LogError("The battle record cannot be played: no rows for the start of a turn");
    return m_BattleManager->ChangeState(EBattleState::BattleEnd, true);
  }
  rows = *found;
  // Cut-ins are for allies alone; an enemy using the same skill takes the IdleTime path.
  m_bAttackCutIn = rows.show->UseCutin && actionActor && !actionActor->IsEnemy();
  ScheduleHitsAndReturn(ScheduleApproach(fDelay));
}

void KeBattleStateInBattle::ScheduleForActor(Step step, float time) {
  m_scheduler.Add(
      [this, step](float) {
        // Tested when the step fires, not when it is scheduled. An action without an actor thus
        // keeps its full timing, but its actor's steps do nothing.
        if (actionActor) (this->*step)();
      },
      time);
}

// Gives the time of the attack.
float KeBattleStateInBattle::ScheduleApproach(float time) {
  // Suppose a start at 0, CutInReady 0.5, CutInTime 2, MoveTime 0.3 and no jump. The cut-in shows
  // at 0, the actor gets ready at 0.5, the second cut-in effect comes at 1.5, the move at 2.5 and
  // the attack at 2.8. Without a cut-in, the actor is ready at 0 and moves after IdleTime.
  const KeTableSklActShowData& show = *rows.show;
  if (m_bAttackCutIn) {
    ScheduleForActor(&Self::ActorActionCutIn, time);
    time += show.CutInReady;
  }
  ScheduleForActor(&Self::ActorActionReady, time);
  if (m_bAttackCutIn) ScheduleForActor(&Self::ActorActionCutInSkill, time + kCutInSkillDelay);
  time += m_bAttackCutIn ? show.CutInTime : show.IdleTime;
  ScheduleForActor(&Self::BattleMove, time);
  time += show.MoveTime;
  if (Jumps()) {
    ScheduleForActor(&Self::LandingForward, time);
    time += show.LandingTime;
  }
  ScheduleForActor(&Self::ActionAttack, time);
  return time;
}

// Hits land by their summed times, while effects and the way back go by the flights of the projectiles.
void KeBattleStateInBattle::ScheduleHitsAndReturn(float attackTime) {
  const KeTableSklActShowData& show = *rows.show;
  // Suppose an attack at 1.0, HitTime of 0.4 and 0.3, and a projectile with a flight of 0.2. The
  // first hit has its effect at 1.0, its shot at 1.2 and lands at 1.4; the second has them at 1.5,
  // 1.5 and 1.7. By then `time` has grown by two flights to 1.4, and the way back starts
  // AtkEndTime after that.
  float hitTime = attackTime;
  float time = attackTime;
  float pause = kActionPause + (actionInfo->atk_list.empty() ? 0 : show.HitEffectTime);
  for (int i = 0; i < actionInfo->atk_list.Count(); ++i) {
    // Added before the test below, so a death counts even in an attack that has no hit time. The
    // pause delays only NextAction, not the way back.
    pause += GetDeadTimeInAction(i);
    if (!show.HitTime.HasIndex(i) || show.HitTime[i] == 0) continue;
    Schedule(&Self::TargetEffect, i == 0 ? time : time + show.HitTime[i]);
    hitTime += show.HitTime[i];
    if (!rows.skill->Projectile.empty()) {
      // The shot leaves one flight early, so that it arrives just as the hit lands.
      ScheduleForActor(&Self::ProjectileToTarget, hitTime - show.ProjectileTime);
      time += show.ProjectileTime;
    }
    Schedule(&Self::TargetAction, hitTime);
  }

  time += show.AtkEndTime;
  ScheduleForActor(&Self::BattleMoveReturn, time);
  time += show.ReturnTime;
  if (Jumps()) {
    ScheduleForActor(&Self::LandingBack, time);
    time += show.LandingTime;
  }
  // Scheduled without the actor's guard: an action that has no actor must still pass on to the
  // next, or the battle would stand still.
  Schedule(&Self::NextAction, time + pause);
}

void KeBattleStateInBattle::ActorActionCutIn() { CreateFxEtc(FxEtcType::ActorActionCutIn, ActorHud()->FxRoot()); }

void KeBattleStateInBattle::ActorActionCutInSkill() {
  CreateFxEtc(FxEtcType::ActorActionCutInSkill, ActorHud()->FxRoot());
}

void KeBattleStateInBattle::ActorActionReady() {
  PlaySound(actionActor, true);
  actionActor->SetActAnimation(Ani::IdleBattle, "", false, false);
  SetAttrInfo();
  // Has to precede the change of sort order, since the effects take the order the actor has at
  // this moment, before a cut-in lifts it.
  CreateReadyFx();
  SetActorSortOrder(m_bAttackCutIn, false);
  ActorHud()->AddMP(-WholePart(actionInfo->mana));
  AnnounceSkill();
}

void KeBattleStateInBattle::CreateReadyFx() const {
  const KeTableSklActData& skill = *rows.skill;
  const bool isEnemy = actionActor->IsEnemy();
  const int order = actionActor->CurrentSort();
  // The starting effect is hung on the figure, with the actor's own node as the parent for a
  // motion that stays fixed.
  CreateFxSkill(skill.FxAtkStart, actionActor->m_trSkelFxRoot, actionActor->GetNode(), isEnemy, order);

  const Handle<Node> allies = Window().m_trAllyAtkAllPos;
  const Handle<Node> enemies = Window().m_trEnemyAtkAllPos;
  const bool onOwnSide = skill.Side == kSideOwn || skill.Side == kSideBoth;
  // The first node is the side the skill is aimed at, the second the same side as if an ally were
  // acting. For an enemy striking the allies, onOwnSide is false and isEnemy true, so the effect
  // appears at the allies; a fixed one has the enemies' node as parent and is mirrored.
  CreateFxSkill(skill.FxAtkAll, onOwnSide == isEnemy ? enemies : allies, onOwnSide ? allies : enemies, isEnemy, order);
}

void KeBattleStateInBattle::AnnounceSkill() const {
  const KeTableSklActShowData& show = *rows.show;
  const std::string charName = actionActor->CharName();
  const std::string skillName = GetString(rows.skill->Name);
  KeUIBattle& window = Window();
  if (m_bAttackCutIn) {
    if (const auto cutIn = window.Spawn<KeUICutIn>(EAssetType::Battle, "Battle/Battle_CutIn", window.m_trCutInRoot)) {
      cutIn->StartEffect(actionActor->CharShow()->BattleSklCutin, charName, skillName, show.CutInTime);
    }
  }
  m_BattleManager->AddBattleLog(actionActor->IsEnemy() ? kLogEnemyActs : kLogAllyActs, charName, skillName);

  // A plain attack is logged but gets no banner.
  if (rows.skill->Type == kPlainAttack) return;
  const float seconds = (m_bAttackCutIn ? show.CutInTime : 0) + show.MoveTime + show.LandingTime + show.AtkEndTime;
  if (const auto banner = window.Spawn<KeUISSkillName>(EAssetType::Effect, show.NamePrefab, window.m_trSkillNameRoot)) {
    banner->SetSkillName(skillName, seconds);
  }
}

void KeBattleStateInBattle::BattleMove() {
  // The cut-in has lifted actor and targets above the field, and they have to come down before the
  // actor moves.
  if (m_bAttackCutIn) SetActorSortOrder(false, true);
  actionActor->SetActAnimation(Jumps() ? Ani::MoveAttack : Ani::MoveBattle, "", false, false);
  // Without a jump the actor just steps forward from its own place, by 1.5 field units for a long
  // step and 0.5 otherwise; the target's position plays no part.
  if (!Jumps())
    return actionActor->SetMoveTo(actionActor->Ahead(rows.motion->Move == kMoveLongStep ? kMiddleDist : kMinDist));
  CreateFxEtc(FxEtcType::BattleMove, actionActor->m_trSkelFxRoot);
  actionActor->SetMoveTo(FindActTargetPos());
}

// In front of the first opponent. A jump at an empty slot stays in place.
Vec2 KeBattleStateInBattle::FindActTargetPos() const {
  const auto first = TargetsOf(*actionInfo).Find([this](const auto& target) { return IsOpponent(target->actor_type); });
  // A skill without an opponent among its targets, such as one for the own side, jumps towards the
  // first slot opposite.
  const KTActorType fallback = actionActor->IsEnemy() ? KTActorType::Ally1 : KTActorType::Enemy1;
  const Handle<KeBattleActor> target = m_BattleManager->GetBattleActor(first ? first->actor_type : fallback);
  return target ? target->Ahead(kTargetDist) : actionActor->Position();
}

void KeBattleStateInBattle::Land(FxEtcType type) {
  // An actor that died in this action neither lands nor, in BattleMoveReturn, walks back.
  if (m_bDeadActor) return;
  // On landing, the actor gives up the height it kept in the air and sorts by its last target.
  if (type == FxEtcType::LandingForward) SetActorSortOrder(false, false);
  actionActor->SetActAnimation(Ani::MoveLanding, "", false, true);
  CreateFxEtc(type, actionActor->m_trSkelFxRoot);
}

void KeBattleStateInBattle::ActionAttack() {
  const KeTableSklActData& skill = *rows.skill;
  const Handle<Node> figure = actionActor->SkelAni()->GetNode();
  CreateFxSkill(skill.FxAtkEnd, figure, actionActor->GetNode(), actionActor->IsEnemy(), actionActor->CurrentSort());
  CreateFxPad(skill.FxAttPad, figure, actionActor->CurrentSort());
  // Clears away the cut-in that AnnounceSkill spawned under this node.
  KeAssetManager::Instance().PutAssetChild(Window().m_trCutInRoot);

  // A skill's own animation takes precedence over the general kinds below, and is given AtkEndTime
  // to play in.
  if (!rows.show->AtkEndAni.empty()) {
    return actionActor->PlayAnimation(rows.show->AtkEndAni, rows.show->AtkEndTime, false, false);
  }
  const auto opponents =
      std::ranges::count_if(TargetsOf(*actionInfo), [this](const auto& each) { return IsOpponent(each->actor_type); });
  // Support comes first, whatever the number of opponents. Otherwise two or more play the range
  // motion, and one or none the single motion.
  const Ani kind = rows.IsSupport() ? Ani::SkillBuff : opponents > 1 ? Ani::SkillRange : Ani::SkillSingle;
  actionActor->SetActAnimation(kind, "", false, false);
}

void KeBattleStateInBattle::ProjectileToTarget() {
  // Each call takes the next attack of the action. Shots fly only at opponents whose fighter is on
  // the field.
  const List<Target> targets =
      FightersOf(actionInfo->atk_list[m_iProjectile++]->target_list).Where([this](const Target& each) {
        return IsOpponent(each.info->actor_type);
      });
  const std::string_view muzzleName = rows.skill->ProjectilePosition;
  // Without a named node, or when the figure has none of that name, the shot starts at body height
  // above the actor.
  const auto muzzle =
      muzzleName.empty() ? nullptr : KeTransformUtils::FindDeepChild(actionActor->GetNode(), muzzleName);
  const Vec2 from = muzzle ? muzzle->WorldPosition() : actionActor->Position() + kShotHeight;
  for (const Target& target : targets) {
    const Handle<Node> shot =
        CreateFx(rows.skill->Projectile, Window().m_trDamageTextRoot, false, 0, GetFxVolume(targets.Count()));
    if (const auto projectile = shot ? shot->Get<KeBattleProjectile>() : nullptr) {
      projectile->SetProjectile(from, target.actor->Position() + kShotHeight, rows.show->ProjectileTime);
    }
  }
}

void KeBattleStateInBattle::BattleMoveReturn() {
  if (m_bDeadActor) return;
  actionActor->ReSetSortOrder();
  // Removal comes first, so a buff that is in both lists ends up shown.
  for (const int buffId : actionInfo->del_buf_list) ActorHud()->RemoveBuff(buffId);
  for (const int buffId : actionInfo->apply_buff_list) ActorHud()->AddBuff(buffId);
  if (!actionInfo->del_buf_list.empty() || !actionInfo->apply_buff_list.empty()) RefreshBuffPopup();

  actionActor->SetActAnimation(Jumps() ? Ani::MoveReturn : Ani::MoveBattle, "", false, Jumps());
  if (Jumps()) CreateFxEtc(FxEtcType::BattleMoveReturn, actionActor->m_trSkelFxRoot);
  actionActor->SetMoveToPlace();
}

void KeBattleStateInBattle::RefreshBuffPopup() const { Window().RedrawBuffPopup(m_iCurTurn); }

void KeBattleStateInBattle::SetAttrInfo() const {
  KeUIBattle& window = Window();
  for (const Target& target : FightersOf(TargetsOf(*actionInfo))) {
    if (!IsOpponent(target.info->actor_type)) continue;
    const auto mark =
        window.Spawn<KeUISDamageAttr>(EAssetType::Battle, "Battle/Info/Ally_Attr", window.m_trDamageTextRoot);
    if (mark) mark->SetDamage(target.actor->Position(), AttrValueAgainst(target.actor));
  }
}

// A fighter that jumps stands in front of its last target.
void KeBattleStateInBattle::SetActorSortOrder(bool cutIn, bool upperLayer) const {
  int lastOrder = 0;
  for (const Target& target : FightersOf(TargetsOf(*actionInfo))) {
    // After the loop this holds the default order of the last target on the field, or 0 when there
    // is none.
    lastOrder = target.actor->DefaultSort();
    target.actor->SetSortOrder(cutIn ? kCutInSortOrder : lastOrder, cutIn);
  }
  // Set after the loop, so an actor that is among its own targets ends with the order chosen here.
  if (cutIn) return actionActor->SetSortOrder(kCutInSortOrder, true);
  const int ownOrder = actionActor->DefaultSort();
  // With an own order of 30 and a last target at 10, a jumping actor gets max(11, 30) = 30 in the
  // air and max(11, 0) = 11 once it has landed. One that does not jump returns to its default.
  actionActor->SetSortOrder(Jumps() ? std::max(lastOrder + 1, upperLayer ? ownOrder : 0) : ownOrder, false);
}

void KeBattleStateInBattle::PlaySound(Handle<KeBattleActor> character, bool bSkill) const {
  const KeTableCharShowData& show = *character->CharShow();
  // Voices are heard only while the battle is the current window, so a fight running behind
  // another one stays silent.
  if (show.VoicePathPrefix.empty() || KeUIManager::Instance().CurrentWindow() != m_BattleManager->UIBattle()) return;
  KeSoundManager::PlayTalkAsync(Format("{0}{1}", show.VoicePathPrefix, bSkill ? rows.show->AtkVoice : show.VoiceDead),
                                true);
}

bool KeBattleStateInBattle::Jumps() const { return rows.motion->Move == kMoveJump; }

bool KeBattleStateInBattle::IsOpponent(KTActorType actorType) const {
  // Types without a slot are nobody's opponent, and without an actor there are no opponents at
  // all.
  const std::optional<BattleSlot> slot = SlotOf(actorType);
  return slot && actionActor && slot->team != actionActor->Team();
}

Handle<KeUISBattleActorInfo> KeBattleStateInBattle::ActorHud() const {
  return actionActor ? m_BattleManager->GetUIActorInfo(actionInfo->actor_type) : nullptr;
}

float KeBattleStateInBattle::AttrValueAgainst(Handle<KeBattleActor> actor) const {
  // Without an actor there is no attribute to compare, and the result is 0.
  return actionActor ? KeUtils::GetStrongAttrValue(actionActor->GetAttr(), actor->GetAttr()) : 0;
}

List<Self::Target> KeBattleStateInBattle::FightersOf(const List<Ref<BattleTargetProto>>& targets) const {
  List<Target> fighters;
  for (const Ref<BattleTargetProto>& target : targets) {
    const Handle<KeBattleActor> actor = m_BattleManager->GetBattleActor(target->actor_type);
    // Targets without a fighter are dropped here, so callers may use `actor` unchecked. The others
    // keep the record's order, on which SetActorSortOrder relies for its last target.
    if (actor) fighters.push_back({target, actor, m_BattleManager->GetUIActorInfo(target->actor_type)});
  }
  return fighters;
}

void KeBattleStateInBattle::CreateFxEtc(FxEtcType etcType, Handle<Node> trRoot) const {
  // Reads the actor unchecked, so this may be called only from steps that have one. Dust goes one
  // order behind the actor, and the cut-in's effects one in front.
  const int order = actionActor->CurrentSort();
  const auto dust = [&](std::string_view path) { CreateFx(path, trRoot, actionActor->IsEnemy(), order - 1); };
  switch (etcType) {
    case FxEtcType::ActorActionCutIn: CreateFx("Fx/Fx_SkillActive", trRoot, false, order + 1); return;
    case FxEtcType::ActorActionCutInSkill: CreateFx("Fx/Fx_CutinSkillActive", trRoot, true, order + 1); return;
    case FxEtcType::BattleMove: return dust("Fx_Queen/Fx_Jump_Foward_smoke");
    case FxEtcType::BattleMoveReturn: return dust("Fx_Queen/Fx_Jump_Back_smoke");
    case FxEtcType::LandingBack:
    case FxEtcType::LandingForward: return dust("Fx_Queen/Fx_Landing_Smoke_01");
  }
}

// It follows `trRoot`, unless the skill's motion says that it stays where it began.
void KeBattleStateInBattle::CreateFxSkill(std::string_view stFx, Handle<Node> trRoot, Handle<Node> trFixRoot,
                                          bool bReverse, int targetOrder, float fxVolume) const {
  const bool isFixed = rows.motion->TraceFix == kTraceFixed;
  const int order = targetOrder + (rows.motion->Layer == kLayerAbove ? 1 : -1);
  // Only a fixed effect is mirrored here, and only for an enemy.
  const Handle<Node> effect = CreateFx(stFx, isFixed ? trFixRoot : trRoot, bReverse && isFixed, order, fxVolume);
  // The fixed parent may stand elsewhere, so the effect is moved to where the followed node is
  // now.
  if (effect && isFixed) effect->SetWorldPosition(trRoot->WorldPosition());
}

void KeBattleStateInBattle::CreateFxPad(std::string_view stFx, Handle<Node> trRoot, int targetOrder) const {
  CreateFx(stFx, trRoot, actionActor->IsEnemy(), targetOrder - 1);
}

Handle<Node> KeBattleStateInBattle::CreateFx(std::string_view stFx, Handle<Node> trRoot, bool bReverse, int order,
                                             float fxVolume) const {
  const Handle<Node> effect = Window().Spawn(EAssetType::Effect, stFx, trRoot);
  // Callers have to expect null, as when an effect could not be spawned.
  if (!effect) return nullptr;
  if (const Handle<KeAssetFX> particles = effect->Get<KeAssetFX>()) particles->SetSortingOrder(order);
  for (const auto sound : effect->GetAllInChildren<KeAssetSoundEvn>()) sound->SetTemporalVolume(fxVolume);
  effect->SetScale({bReverse ? -1.0f : 1.0f, 1});
  return effect;
}

// Effects that sound together share a loudness that grows slowly with their number.
float KeBattleStateInBattle::GetFxVolume(int targetCount) {
  constexpr float kGrowth = 0.15f;
  // Two targets give 1.15 / 2 = 0.575 each, and five give 1.6 / 5 = 0.32, so the sum rises by 0.15
  // for each further target. Fewer than two play at full volume, which also keeps zero out of the
  // division.
  return targetCount < 2 ? 1 : ((targetCount - 1) * kGrowth + 1) / targetCount;
}

}  // namespace kest
