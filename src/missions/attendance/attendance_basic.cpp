/*
 * Draws the stamp card, claims the day and plays the result as a chain of steps. UpdateLayout
 * draws both tracks, then sends the claim or, with nothing to claim, unlocks the window. After a
 * claim the five-day cell is stamped and reports back through FinishEventFiveAnimation; a reward
 * popup opens, and closing it starts the seven-day track, which runs the same way and ends in
 * RewardComplete. A step with nothing to show passes straight on. Only RewardComplete lifts the
 * lock set in OnSetupView, so the chain has to reach it.
 */
#include "missions/attendance/attendance_basic.h"

#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/missions/attendance_data.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/rewards/get_reward.h"
#include "missions/attendance/attendance_cells.h"
#include "net/api_server.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextMonth = 2003488;
constexpr int kTextNextStamp = 2001892;

KeAttendanceBasic& Attendance() { return *KeDataManager::Instance().AttendanceBasic; }

// An index past the end gives 0: a list of 5 rewards has none for index 5.
int RewardOfDay(const List<int>& rewards, int index) { return index < rewards.Count() ? rewards[index] : 0; }

// Date drops the time of day, so 00:01 and 23:59 of one day give the same midnight.
DateTime StartOfTomorrow() { return KeTime::NowOnBaseTimeZone().Date().AddDays(1); }

}  // namespace

KEST_REGISTER(KeUIAttendanceBasic, KeUILoginPopup) {
  KEST_FIELDS(fiveAttSlots, sevenAttSlots, goBlockClose, goBtnSkip, m_txMonth, m_txRefreshTimer);
  KEST_HANDLERS(OnClickEffectSkip);
}

void KeUIAttendanceBasic::OnEnable() {
  // RefreshTimer can call UpdateLayout, which reads the attendance from the data manager, so it
  // isn't started without one.
  if (KeDataManager::Existing()) StartRoutine(RefreshTimer());
}

void KeUIAttendanceBasic::OnSetupView() {
  isBackLock = true;
  goBlockClose->SetActive(true);
  goBtnSkip->SetActive(false);
  UpdateLayout();
}

std::string_view KeUIAttendanceBasic::NextAttendancePopup() const {
  return KeDataManager::Instance().AttendanceSpecial->FindHasUndoneItem() ? kSpecialAttendancePopup : "";
}

bool KeUIAttendanceBasic::ProcessSelfBackNavigation() {
  if (!isBackLock) Close();
  // True while locked as well, so the back press counts as handled and the window just stays.
  return true;
}

void KeUIAttendanceBasic::UpdateLayout() {
  m_txMonth->SetText(GetString(kTextMonth, KeTime::NowOnBaseTimeZone().Month()));
  DrawFiveTrack();
  DrawSevenTrack();
  // The cast makes both arms void and drops the task, so this returns before the server has
  // answered.
  Attendance().HasUndoneItem() ? void(AttendanceBasicRewardAsync()) : RewardComplete();
}

void KeUIAttendanceBasic::DrawFiveTrack() {
  const AttendanceBasicInfoProto& info = *Attendance().item;
  const auto row = KeTableManager::Instance().AttendanceFive()[info.five_meta_id];
  for (int i = 0; i < fiveAttSlots.Count(); ++i) {
    if (row) fiveAttSlots[i]->SetReward(i, RewardOfDay(row->NormalRwd, i), RewardOfDay(row->VipRwd, i), row->FixedRwd);
    // With a count of 3, the cells at index 0 to 2 are shown as stamped.
    fiveAttSlots[i]->SetCompleteActive(i < info.five_attend_cnt);
  }
}

void KeUIAttendanceBasic::DrawSevenTrack() {
  const AttendanceBasicInfoProto& info = *Attendance().item;
  const auto row =
      KeTableManager::Instance().AttendanceSeven().Find([](const auto& each) { return !each->Rwd.empty(); });
  if (!row) return;
  for (int i = 0; i < sevenAttSlots.Count(); ++i) {
    // Until the first round is complete, the last cell shows FirstRwd in place of its usual
    // reward; with 7 cells that is index 6.
    const bool isFirstPrize = i == sevenAttSlots.Count() - 1 && !info.seven_first_complete;
    sevenAttSlots[i]->SetReward(i, isFirstPrize ? row->FirstRwd : RewardOfDay(row->Rwd, i));
    sevenAttSlots[i]->SetCompleteActive(i < info.seven_attend_cnt);
  }
}

Routine KeUIAttendanceBasic::RefreshTimer() {
  // The wait sits in the loop's step, so the first pass sets the text at once.
  for (DateTime rewardTime = StartOfTomorrow();; co_await Delay(1)) {
    if (KeTime::NowOnBaseTimeZone() > rewardTime) {
      // Past midnight the target moves on a day, and the redraw also claims the new day if it is
      // still undone.
      rewardTime = StartOfTomorrow();
      UpdateLayout();
    }
    const TimeSpan remaining = rewardTime - KeTime::NowOnBaseTimeZone();
    m_txRefreshTimer->SetText(GetString(kTextNextStamp, KeUIUtils::ConvertRemainDateTime(remaining)));
  }
}

Task<> KeUIAttendanceBasic::AttendanceBasicRewardAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, AttendanceBasicRewardReq{});
  // A failed claim still unlocks the window, which could not be closed otherwise.
  if (result != KTResult::KTR_SUCCESS) co_return RewardComplete();

  // Comes before the redraw and the stamps, which take the new day counts from here.
  Attendance().Update(res->attendance_basic_info);
  const auto changes = KeUserDataChangeset::New(res->five_change_list)->Add(res->seven_change_list)->Apply();
  if (!context.IsValid()) {
    // With the window gone there is nothing to stamp, so the gains are shown as messages.
    changes->DrawPlusDeltaMessages(true);
    co_return;
  }

  m_RewardFive = res->five_change_list;
  m_rewardSeven = res->seven_change_list;
  // Only the five-day track is redrawn here. The seven-day one keeps its old look until its turn,
  // so that its new stamp doesn't show early.
  DrawFiveTrack();
  if (!m_RewardFive.empty()) co_return RewardStartFive();
  if (!m_rewardSeven.empty()) co_return RewardStartSeven();
  DrawSevenTrack();
  RewardComplete();
}

void KeUIAttendanceBasic::RewardStartFive() {
  if (!StartStamp(fiveAttSlots, Attendance().item->five_attend_cnt)) FinishEventFiveAnimation();
}

void KeUIAttendanceBasic::RewardStartSeven() {
  DrawSevenTrack();
  if (!StartStamp(sevenAttSlots, Attendance().item->seven_attend_cnt)) FinishEventSevenAnimation();
}

// False when the track has no such day.
template <class Cell>
bool KeUIAttendanceBasic::StartStamp(const List<Handle<Cell>>& slots, int day) {
  // Days count from 1 and cells from 0, so day 5 is cell 4; day 0 has no cell.
  if (day < 1 || day > slots.Count()) return false;
  effectItem = slots[day - 1];
  effectItem->ShowCompleteEffect();
  goBtnSkip->SetActive(true);
  return true;
}

void KeUIAttendanceBasic::FinishEventFiveAnimation() {
  FinishStamp(m_RewardFive, &KeUIAttendanceBasic::RewardStartSeven);
}

void KeUIAttendanceBasic::FinishEventSevenAnimation() {
  FinishStamp(m_rewardSeven, &KeUIAttendanceBasic::RewardComplete);
}

// Goes on to next at once when the track brought no changes, otherwise only when the reward popup
// is closed.
void KeUIAttendanceBasic::FinishStamp(const Changes& changes, void (KeUIAttendanceBasic::*next)()) {
  goBtnSkip->SetActive(false);
  if (changes.empty()) return (this->*next)();
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD, this);
  popup->Init(KeUserDataChangeset::New(changes)->GenerateRwdItems(true), EIconActiveOptions::None);
  popup->SetCloseAction(Guarded([this, next] { (this->*next)(); }));
}

void KeUIAttendanceBasic::OnClickEffectSkip() {
  goBtnSkip->SetActive(false);
  // The exchange clears effectItem, so a second press has no cell to skip.
  if (const auto cell = std::exchange(effectItem, nullptr)) cell->SkipCompleteEffect();
}

void KeUIAttendanceBasic::RewardComplete() {
  isBackLock = false;
  goBlockClose->SetActive(false);
}

}  // namespace kest
