#include "battle/battle_manager.h"

#include "battle/field/battle_actor.h"
#include "battle/states/in_battle.h"
#include "battle/window/actor_info.h"
#include "battle/window/battle_log.h"
#include "battle/window/battle_window.h"
#include "battle/window/buff_icon.h"
#include "core/debug.h"
#include "engine/async/clock.h"

namespace kest {
namespace {

constexpr float kSkippedDeathSeconds = 0.2f;

template <class T>
T ItemOrNull(const List<T>& items, int index) {
  return items.HasIndex(index) ? items[index] : nullptr;
}

}  // namespace

void KeBattleManager::InitManager(Handle<KeUIBattle> uiBattle) {
  m_uiBattle = uiBattle;
  if (m_States.empty()) CreateStates();
  m_eCurrentState = EBattleState::Load;
  m_States.at(m_eCurrentState)->DoStart();
}

void KeBattleManager::CreateStates() { AddStates<KeBattleStateLoad, KeBattleStateReady, KeBattleStateBattleEnd>(); }

void KeBattleManager::AddStates(State load, State ready, State battleEnd) {
  m_States[EBattleState::Load] = std::move(load);
  m_States[EBattleState::Ready] = std::move(ready);
  m_States[EBattleState::InBattle] = std::make_unique<KeBattleStateInBattle>();
  m_States[EBattleState::BattleEnd] = std::move(battleEnd);
  for (const auto& [name, state] : m_States) state->Initialize(this);
}

void KeBattleManager::InitBattle(Ref<BattleStartProto> battleStartInfo) {
  m_BattleInfo = battleStartInfo ? battleStartInfo : MakeRef<BattleStartProto>();
}

void KeBattleManager::ChangeState(EBattleState eState, bool bForce) {
  if (eState == m_eCurrentState && !bForce) return m_States.at(eState)->DoRefresh();
  m_States.at(std::exchange(m_eCurrentState, eState))->DoEnd();
  m_States.at(eState)->DoStart();
}

bool KeBattleManager::EndIfUnplayable() {
  const auto fault = FindRecordFault(*m_BattleInfo, UIAllyInfo().Count(), UIEnemyInfo().Count());
  if (!fault) return false;
  KeDebug::LogError("The battle record cannot be played: " + *fault);
  ChangeState(EBattleState::BattleEnd, true);
  return true;
}

void KeBattleManager::Update() {
  if (!m_States.empty()) m_States.at(m_eCurrentState)->Update(Clock::DeltaTime());
}

void KeBattleManager::ResetBattleStartTime() { m_fBattleStartTime = Clock::RealTime(); }

Ref<BattleTurnProto> KeBattleManager::GetBattleTurnInfo(int iTurn) const {
  return ItemOrNull(m_BattleInfo->battle_turns, iTurn);
}

List<Handle<KeBattleActor>>& KeBattleManager::AllyActors() const { return m_uiBattle->Actors(EBattleTeam::Ally); }

List<Handle<KeBattleActor>>& KeBattleManager::EnemyActors() const { return m_uiBattle->Actors(EBattleTeam::Enemy); }

const List<Handle<KeUISBattleActorInfo>>& KeBattleManager::UIAllyInfo() const {
  return m_uiBattle->Infos(EBattleTeam::Ally);
}

const List<Handle<KeUISBattleActorInfo>>& KeBattleManager::UIEnemyInfo() const {
  return m_uiBattle->Infos(EBattleTeam::Enemy);
}

Handle<KeBattleActor> KeBattleManager::GetBattleActor(KTActorType eActorType) const {
  const std::optional<BattleSlot> slot = SlotOf(eActorType);
  return slot ? GetBattleActor(slot->team, slot->index) : nullptr;
}

Handle<KeBattleActor> KeBattleManager::GetBattleActor(EBattleTeam eTeam, int iIndex) const {
  return ItemOrNull(m_uiBattle->Actors(eTeam), iIndex);
}

Handle<KeUISBattleActorInfo> KeBattleManager::GetUIActorInfo(KTActorType eActorType) const {
  const std::optional<BattleSlot> slot = SlotOf(eActorType);
  return slot ? GetUIActorInfo(slot->team, slot->index) : nullptr;
}

Handle<KeUISBattleActorInfo> KeBattleManager::GetUIActorInfo(EBattleTeam eTeam, int iIndex) const {
  return ItemOrNull(m_uiBattle->Infos(eTeam), iIndex);
}

void KeBattleManager::AddLogLine(std::string_view line) const {
  if (const Handle<KeUISBattleLog> log = m_uiBattle->m_BattleLog) log->AddTextLog(line);
}

List<BattleBuffInfo> KeBattleManager::GetCurrentBuffs(const List<Handle<KeUISBattleActorInfo>>& huds, int iTurn) const {
  List<BattleBuffInfo> buffs;
  if (GetBattleTurnCount() < iTurn) return buffs;
  for (const Handle<KeUISBattleActorInfo> hud : huds) {
    if (hud->GetHP() == 0 || hud->BuffList().empty()) continue;
    BattleBuffInfo& info = buffs.emplace_back(hud->ActorType());
    for (const Handle<KeUISBuffIcon> icon : hud->BuffList()) info.BuffKeeps.push_back(icon->BuffId());
  }
  return buffs;
}

void KeBattleManager::BattleSkipProcess() {
  Rewind(EBattleTeam::Ally);
  Rewind(EBattleTeam::Enemy);
  for (const Ref<BattleTurnProto>& turn : m_BattleInfo->battle_turns) {
    if (!turn) continue;
    for (const Ref<BattleActionProto>& action : turn->battle_action_list) {
      if (action) SkipAction(*action);
    }
  }
}

void KeBattleManager::Rewind(EBattleTeam team) const {
  const List<Ref<EntryProto>>& entries = EntriesOf(*m_BattleInfo, team);
  for (int i = 0; i < entries.Count(); ++i) {
    const Handle<KeUISBattleActorInfo> hud = GetUIActorInfo(team, i);
    if (!hud || IsEmptyEntry(entries[i])) continue;
    hud->SetHP(WholePart(entries[i]->life_play));
    hud->SetMP(WholePart(entries[i]->mana));
    hud->ClearDamageRecord();
  }
}

void KeBattleManager::SkipAction(const BattleActionProto& action) const {
  const auto attacker = GetBattleActor(action.actor_type) ? GetUIActorInfo(action.actor_type) : nullptr;
  if (attacker) attacker->AddMP(-WholePart(action.mana));
  for (const Ref<BattleTargetProto>& target : TargetsOf(action)) {
    const Handle<KeBattleActor> fighter = GetBattleActor(target->actor_type);
    if (!fighter) continue;
    const Handle<KeUISBattleActorInfo> hud = GetUIActorInfo(target->actor_type);
    hud->ApplyHit(*target, attacker);
    if (!target->dead) continue;
    hud->SetDead(fighter->isDead() ? 0 : kSkippedDeathSeconds);
    if (!fighter->isDead()) fighter->SetDead("", kSkippedDeathSeconds);
  }
}

}  // namespace kest
