/*
 * Carries a battle through loading, the fighters' entrance and its end. Loading is a routine
 * spread over several frames, which then asks the manager for Ready; there the scheduler brings in
 * both teams and moves on to InBattle. The end states supply steps for a mode to combine, and the
 * one for battles fought once runs them in a fixed order. Window() and Record() dereference what
 * the manager holds, so a step may use them only while both exist.
 */
#include "battle/states/battle_state.h"

#include "assets/asset_manager.h"
#include "battle/battle_manager.h"
#include "battle/field/battle_actor.h"
#include "battle/unseen_battle.h"
#include "battle/window/battle_log.h"
#include "battle/window/battle_popups.h"
#include "battle/window/battle_window.h"
#include "data/data_manager.h"
#include "engine/async/wait.h"
#include "engine/base/log.h"
#include "protocol/battle_guild/hunt.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Both count in seconds on the scheduler's clock, so the enemies follow the allies by 0.2.
constexpr float kAlliesEnterAt = 0.1f;
constexpr float kEnemiesEnterAt = 0.3f;

constexpr int kLogBattleBegins = 2000007;
constexpr int kLogWin = 2000037;
constexpr int kLogOutOfTurns = 2000038;
constexpr int kLogLose = 2000039;

}  // namespace

KeUIBattle& KeBattleState::Window() const { return *m_BattleManager->UIBattle(); }

const BattleStartProto& KeBattleState::Record() const { return *m_BattleManager->BattleInfo(); }

void KeBattleStateLoad::LoadBattleState() {
  // A routine from an earlier call stops first, so that two never build the same field at once.
  // Update depends on this when it starts the load over.
  loading.Stop();
  isLoading = true;
  loading = m_BattleManager->StartRoutine(LoadBattle());
}

void KeBattleStateLoad::DoEnd() {
  // With the flag left up, the next Update would find the routine stopped and start it again.
  isLoading = false;
  loading.Stop();
}

// Hiding the window stops the routine, and nothing else would ever leave this state.
void KeBattleStateLoad::Update(float fDeltaTime) {
  KeBattleState::Update(fDeltaTime);
  // Loading resumes from its first step, not from where it broke off, so each load step must bear
  // being run twice.
  if (isLoading && !loading.IsRunning()) LoadBattleState();
}

Routine KeBattleStateLoad::LoadBattle() {
  // A step that fails costs the battle a part of its field, not its end.
  const auto step = [this](void (KeUIBattle::*load)()) {
    RunGuarded("KeBattleStateLoad", [&] { (Window().*load)(); });
  };
  co_await NextFrame();
  step(&KeUIBattle::LoadBackground);
  // Checked before the atlases and the fighters, so an unplayable record costs no more than the
  // background. Returning here leaves isLoading up, and it is DoEnd that lowers it when the state
  // changes.
  if (m_BattleManager->EndIfUnplayable()) co_return;
  co_await FigureAtlases();
  co_await NextFrame();
  step(&KeUIBattle::LoadAllyActor);
  co_await NextFrame();
  step(&KeUIBattle::LoadEnemyActor);
  co_await NextFrame();
  m_BattleManager->ChangeState(EBattleState::Ready);
}

// Their pages are read on a worker, which would otherwise take one frame far beyond its time. Once the title has read
// them, they are at hand.
Task<> KeBattleStateLoad::FigureAtlases() {
  std::vector<Task<>> reading;
  // All the reads are requested before the first is awaited, so that they may overlap.
  for (const std::string_view tag : KeAssetManager::kFigureAtlasTags) {
    reading.push_back(KeAssetManager::Instance().LoadAtlasAsync(tag));
  }
  for (const Task<>& atlas : reading) {
    // Without them the fighters are read on the main thread, as they always could be.
    try {
      // Caught for each atlas by itself, so one failure does not keep the rest from being awaited.
      co_await atlas;
    } catch (const std::exception& error) {
      LogError(std::string("The fighters' atlases: ") + error.what());
    }
  }
}

void KeBattleStateReady::DoStart() {
  m_scheduler.Clear();
  Schedule(&KeBattleStateReady::AppearAllyActor, kAlliesEnterAt);
  Schedule(&KeBattleStateReady::AppearEnemyActor, kEnemiesEnterAt);
  Schedule(&KeBattleStateReady::StartBattle, KeTableManager::Instance().GameConstant()->Btl_NewStart_Time);
  if (UpdatesStageInfo()) Window().UpdateStageInfo();
  m_BattleManager->AddBattleLog(kLogBattleBegins);
}

void KeBattleStateReady::AppearAllyActor() { AppearHiddenActors(EBattleTeam::Ally); }

void KeBattleStateReady::AppearEnemyActor() { AppearHiddenActors(EBattleTeam::Enemy); }

void KeBattleStateReady::AppearHiddenActors(EBattleTeam team) const {
  // Goes by the record's entries: a slot without a fighter is passed over, and a fighter already
  // in view does not enter again.
  for (int i = 0; i < EntriesOf(Record(), team).Count(); ++i) {
    const Handle<KeBattleActor> fighter = m_BattleManager->GetBattleActor(team, i);
    if (fighter && !fighter->GetVisiblity()) Window().AppearActor(team, i);
  }
}

void KeBattleStateReady::StartBattle() {
  // Drops whatever is still waiting. With a Btl_NewStart_Time of 0.2, the enemies' entrance at 0.3
  // would be lost, so that constant has to exceed both entrance times.
  m_scheduler.Clear();
  Window().SetBtnBattleSkip(OffersSkip());
  m_BattleManager->ChangeState(EBattleState::InBattle);
}

void KeBattleStateBattleEnd::ResetAllyActor() { Window().ClearSide(EBattleTeam::Ally); }

void KeBattleStateBattleEnd::ResetEnemyActor() { Window().ClearSide(EBattleTeam::Enemy); }

void KeBattleStateBattleEnd::SetWaitingMessage() {
  const Ref<HuntBattleStartRes> hunt = KeDataManager::Instance().MainBattleRes;
  // Without a hunt or its record, the countdown is shown as after a win.
  const BattleResult result = hunt && hunt->battle_start ? hunt->battle_start->battle_result : BattleResult::WIN;
  if (const Handle<KeUISBattleLog> log = Window().m_BattleLog) log->SetWaitingMessage(m_fWaitingTime, result);
}

void KeBattleStateBattleEnd::HideAttrInfo() const {
  const KeUIManager& windows = KeUIManager::Instance();
  windows.CloseIfOpen<KeUISBattleTooltipAttr>();
  windows.CloseIfOpen<KeUIBuffStateDetail>();
  windows.CloseIfOpen<KeUIBuffStateInfo>();
}

void KeBattleStateBattleEnd::LogResult(BattleResult result) const {
  m_BattleManager->AddBattleLog(result == BattleResult::WIN              ? kLogWin
                                : result == BattleResult::TURN_OVER_LOSE ? kLogOutOfTurns
                                                                         : kLogLose);
}

void KeModeBattleStateBattleEnd::DoStart() {
  HideAttrInfo();
  m_scheduler.Clear();
  // The exchange lowers the flag while reading it, so one skip is settled once. It has to come
  // before ShowBattleResult, which should find the skipped battle already settled.
  if (std::exchange(m_BattleManager->m_bSkipBattle, false)) m_BattleManager->BattleSkipProcess();
  Window().SetBtnBattleSkip(false);
  ShowBattleResult();
  KeUnseenBattle::Seen();
}

}  // namespace kest
