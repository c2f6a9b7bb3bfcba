/*
 * Drives the idle hunt as a loop of battle states. Load asks the server until it gets a battle,
 * the fight is played, and BattleEnd tidies the field and schedules the return to Load. The
 * play_time of the latest record sets the pace, both after a fight and between failed requests.
 * Enemies are cleared before the loop returns to Load, while allies stay until InitBattle compares
 * them with the new entries.
 */
#include "content/hunt/main_battle_manager.h"

#include "battle/field/battle_actor.h"
#include "battle/window/actor_info.h"
#include "content/hunt/hunt_manager.h"
#include "content/hunt/main_battle.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/battle_guild/hunt.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

using enum EBattleTeam;

constexpr float kShortestWait = 3;
constexpr float kWaitAfterFirstClear = 1;
constexpr float kTidyUpAt = 0.25f;
constexpr float kPauseAfterWait = 0.5f;
constexpr float kEnemyFadeSeconds = 1;
constexpr int kLogRewardsFound = 2000040;

// What the battle has left of the time that the stage gives each.
float UsualWait(const BattleStartProto& record) {
  const auto stage =
      KeDataManager::Instance().User ? KeTableManager::Instance().Hunt()[KeDataManager::ClearHuntID()] : nullptr;
  // With a StayTime of 30, a battle of 22 seconds leaves 8 to wait. One of 29 would leave 1, which
  // is raised to 3, and a missing stage gives 3 as well.
  return std::max<float>(kShortestWait, stage ? static_cast<float>(stage->StayTime) - record.play_time : 0);
}

class KeMainBattleStateLoad : public KeBattleStateLoad {
 public:
  void DoStart() override { asking = m_BattleManager->StartRoutine(HuntBattleStartAsync()); }
  void DoEnd() override {
    // The routine runs on the manager, not on this state, so it has to be stopped here or it could
    // go on asking after the state has ended.
    asking.Stop();
    KeBattleStateLoad::DoEnd();
  }

 private:
  // Keeps asking until it gets a battle. The player is told of a failure once, not at every try.
  Routine HuntBattleStartAsync() {
    for (KTResult lastFailure = KTResult::KTR_SUCCESS;;) {
      const auto [result, res] =
          co_await KTApiServer::Instance().Send(kNoWindow, HuntBattleStartReq{}, /*skipFallbackErrorPopup=*/true);
      if (result == KTResult::KTR_SUCCESS) co_return Begin(res);
      // The exchange returns the failure before this one. Starting from KTR_SUCCESS lets the first
      // through, a repeat of the same code stays silent, and a different code is reported again.
      if (std::exchange(lastFailure, result) != result) KeServerErrorCode::ErrorCode(result);
      // Without a valid session no retry can succeed, so the routine ends and the state stays
      // without a battle.
      if (KeServerErrorCode::EndsSession(result) || KeDataManager::Instance().IsSessionInvalid) co_return;
      co_await Delay(UsualWait(Record()) + kPauseAfterWait);
    }
  }

  void Begin(const Ref<HuntBattleStartRes>& res) {
    KeDataManager& data = KeDataManager::Instance();
    data.SetMainBattle(res);
    data.SetBattleStatistic(res->hunt_statistics);
    m_BattleManager->InitBattle(res->battle_start);
    LoadBattleState();
  }

  RoutineHandle asking;
};

class KeMainBattleStateBattleEnd : public KeBattleStateBattleEnd {
 public:
  void DoStart() override {
    NextBattleSchedule();
    BattleResultLog();
    KeHuntManager::Instance().FightEnded.OnNext();
  }
  void DoRefresh() override { NextBattleSchedule(); }

 private:
  void BattleResultLog() const {
    LogResult(Record().battle_result);
    if (Record().battle_result != BattleResult::WIN) return;
    m_BattleManager->AddBattleLog(kLogRewardsFound);
    // The hunt's own window, which this manager runs.
    if (const auto hunt = m_BattleManager->UIBattle().As<KeUIMainBattle>()) hunt->EffectBattleReward();
  }

  void NextBattleSchedule() {
    const bool isFirstClear = KeHuntManager::Instance().TakeStageClearSeen();
    m_fWaitingTime = isFirstClear ? kWaitAfterFirstClear : UsualWait(Record());
    // DoRefresh schedules anew as well, so earlier entries are dropped first. Otherwise the next
    // battle would be started more than once.
    m_scheduler.Clear();
    Schedule(&KeMainBattleStateBattleEnd::ResetEnemyActor, kTidyUpAt);
    Schedule(&KeMainBattleStateBattleEnd::ResetAllyActor, kTidyUpAt);
    Schedule<KeMainBattleStateBattleEnd>(&KeMainBattleStateBattleEnd::SetWaitingMessage, kTidyUpAt);
    // A usual wait of 8 seconds leads back to Load after 8.5, a first clear after 1.5.
    Schedule(&KeMainBattleStateBattleEnd::NextBattleStart, m_fWaitingTime + kPauseAfterWait);
  }

  // Those left standing slip away.
  void ResetEnemyActor() override {
    for (int i = 0; i < m_BattleManager->EnemyActors().Count(); ++i) {
      const Handle<KeBattleActor> enemy = m_BattleManager->EnemyActors()[i];
      const Handle<KeUISBattleActorInfo> hud = m_BattleManager->GetUIActorInfo(Enemy, i);
      // The fade begins at full alpha, so an enemy that has already slipped away would show up
      // again without this check.
      if (!enemy || enemy->isDead() || !hud->isVisibility()) continue;
      enemy->SetAlpha(1, 0, kEnemyFadeSeconds);
      hud->SetVisibility(false);
    }
  }

  // The fallen get up again.
  void ResetAllyActor() override {
    for (int i = 0; i < m_BattleManager->AllyActors().Count(); ++i) {
      const Handle<KeBattleActor> ally = m_BattleManager->AllyActors()[i];
      if (!ally) continue;
      // Noted before the reset, because only those who had fallen are loaded and shown again
      // below.
      const bool hasFallen = ally->isDead();
      ally->ResetActor();
      m_BattleManager->GetUIActorInfo(Ally, i)->RemoveAllFx();
      m_BattleManager->GetUIActorInfo(Ally, i)->RemoveAllBuff();
      if (!hasFallen) continue;
      Window().LoadActor(Ally, i);
      Window().AppearActor(Ally, i);
    }
  }

  void NextBattleStart() {
    for (const Handle<KeBattleActor> enemy : m_BattleManager->EnemyActors()) {
      if (enemy) enemy->ClearAnimation();
    }
    // Only the enemy side is cleared. The allies are left for InitAllyActors to judge once the
    // next battle is known.
    Window().ClearSide(Enemy);
    m_BattleManager->ChangeState(EBattleState::Load);
  }
};

}  // namespace

// The shared Ready state already leaves alone whoever is on the field.
void KeMainBattleManager::CreateStates() { AddHuntStates(std::make_unique<KeMainBattleStateLoad>()); }

void KeMainBattleManager::AddHuntStates(State load) {
  AddStates(std::move(load), std::make_unique<KeBattleStateReady>(), std::make_unique<KeMainBattleStateBattleEnd>());
}

void KeMainBattleManager::InitBattle(Ref<BattleStartProto> battleStartInfo) {
  // The base takes in the new record first, since the next line reads the entries through
  // BattleInfo().
  KeBattleManager::InitBattle(battleStartInfo);
  InitAllyActors(BattleInfo()->ally_list);
}

void KeMainBattleManager::InitAllyActors(const List<Ref<EntryProto>>& allyInfo) const {
  for (int i = 0; i < AllyActors().Count(); ++i) {
    const Handle<KeBattleActor> ally = AllyActors()[i];
    const Ref<EntryProto> entry = allyInfo.HasIndex(i) ? allyInfo[i] : nullptr;
    // An ally stays only if alive and alike in character, avatar and job. A slot past the end of
    // the new list has no entry and is released: with five slots and three entries, slots 3 and 4.
    const bool stays = ally && entry && !ally->isDead() && ally->CharId() == entry->char_id &&
                       ally->AvatarId() == entry->avatar_id && ally->Job() == entry->job;
    if (!stays) UIBattle()->ReleaseActor(Ally, i);
  }
}

void KeMainBattleManager::OnCreate() {
  KeBattleManager::OnCreate();
  KeHuntManager::Instance().StageCleared.Subscribe(this, [this] {
    // Outside a fight the event changes nothing here; in Load or BattleEnd the loop is already on
    // its way to another battle.
    if (CurrentState() == EBattleState::InBattle) ChangeState(EBattleState::BattleEnd, true);
  });
}

}  // namespace kest
