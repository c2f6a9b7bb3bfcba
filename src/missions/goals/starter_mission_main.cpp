/*
 * Runs the starter popup: a strip of days, the missions of the chosen day and the special reward
 * track. The server's answer updates the shared starter data and selects the current day, and
 * UpdateLayout then draws everything from that data. Choosing a day or claiming a mission goes
 * through UpdateLayout again without a new request. The countdown to the next day closes the
 * circle by requesting the data afresh when it runs out.
 */
#include "missions/goals/starter_mission_main.h"

#include "assets/asset_manager.h"
#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/missions/mission_data.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "missions/goals/goal_row.h"
#include "missions/goals/starter_mission_cells.h"
#include "net/api_server.h"
#include "protocol/shop_event/mission.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextDay = 2000497;
constexpr int kTextRewardPoints = 2002555;
constexpr int kTextNextDay = 2002556;
constexpr char kDayCell[] = "AchieveMission/StarterMission_DayCell";
constexpr char kSpecialCell[] = "AchieveMission/StarterMission_SpecialCell";
constexpr char kActiveDaysEvent[] = "active_days";

// Records are matched by type, so several rows can share one. Null means the data has no progress
// for that type.
Ref<StarterMissionProto> ProgressOf(const KeStarterMissionData& data, const KeTableStarterMissionData& row) {
  for (const auto& record : data.missions) {
    if (static_cast<int>(record->type) == row.Type) return record;
  }
  return nullptr;
}

// Rows need not be in day order, as the whole table is scanned; an empty table gives 0 and so no
// day cells.
int LastDay() {
  int last = 0;
  for (const auto& row : Tables().StarterMission()) last = std::max(last, row->Day);
  return last;
}

}  // namespace

bool IsStarterRewarded(const KeStarterMissionData& data, const KeTableStarterMissionData& row) {
  return data.missionRwdIds.Contains(row.Id);
}

// A day still locked can be looked at, but not claimed from.
bool IsStarterClaimable(const KeStarterMissionData& data, const KeTableStarterMissionData& row) {
  const auto progress = ProgressOf(data, row);
  // Progress must be above 0 as well as at the goal, so a row whose Condi is 0 still needs some
  // progress. The current day itself counts as open.
  return !IsStarterRewarded(data, row) && row.Day <= data.DayIndex && progress && progress->value > 0 &&
         progress->value >= row.Condi;
}

KEST_REGISTER(KeUIStarterDayCell, KeAssetUI) {
  KEST_FIELDS(trNormal, trSelect, trLock, txDayText, goNewMark);
  KEST_HANDLERS(OnBtnDay);
}

void KeUIStarterDayCell::Init(int index, int dayIndex, int today, bool isNew) {
  this->index = index;
  // Exactly one of the three looks is on. The lock wins over selection: with today at 3, choosing
  // day 5 lists its missions while its cell stays locked.
  trNormal->SetActive(today >= index && dayIndex != index);
  trSelect->SetActive(dayIndex == index && today >= index);
  trLock->SetActive(today < index);
  for (const auto& text : txDayText) text->SetText(GetString(kTextDay, index));
  for (const auto& mark : goNewMark) mark->SetActive(isNew);
}

void KeUIStarterDayCell::OnBtnDay() {
  if (const auto popup = KeUIManager::Instance().FindByClass<KeUIStarterMissionMain>()) popup->SetSelectedDay(index);
}

KEST_REGISTER(KeUIStarterMissionMain, KeUIWindow) {
  KEST_FIELDS(m_trDays, m_ScMission, m_trSpecial, m_txRwdPoint, m_txNextDay);
  KEST_HANDLERS(Close);
}

void KeUIStarterMissionMain::OnSetupView() { StarterMissionInfoAsync(); }

Task<> KeUIStarterMissionMain::StarterMissionInfoAsync() {
  // The running countdown is stopped before the request; UpdateLayout starts a new one once the
  // answer is in.
  StopAllRoutines();
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, StarterMissionInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;

  starterData = KeDataManager::Instance().StarterMission;
  starterData->Update(res);
  KeDataManager::Instance().UserExperienceEvent(kActiveDaysEvent, std::to_string(starterData->DayIndex));
  // Each answer moves the selection to the current day, also when the countdown asked for it while
  // another day was being viewed.
  selectedDay = starterData->DayIndex;
  if (context.IsValid()) UpdateLayout();
}

void KeUIStarterMissionMain::SetSelectedDay(int day) {
  selectedDay = day;
  UpdateLayout();
}

void KeUIStarterMissionMain::UpdateLayout() {
  // Until the first answer has arrived there is no data to draw from.
  if (!starterData) return;
  UpdateDays();
  UpdateMissionList();
  UpdateSpecialRwd();
  m_txRwdPoint->SetText(GetString(kTextRewardPoints, starterData->RwdPoint));
  // Each redraw starts a countdown, so the old one has to stop first, or several would write to
  // the same text.
  StopAllRoutines();
  StartRoutine(NextDayCountDown());
  KeDataManager::Instance().NewMark->IsDirty.Set(true);
}

void KeUIStarterMissionMain::UpdateDays() {
  const int days = LastDay();
  // A day is marked when at least one of its missions can be claimed, which leaves out locked
  // days.
  const auto isNew = [&](int day) {
    return std::ranges::any_of(Tables().StarterMission(), [&](const auto& row) {
      return row->Day == day && IsStarterClaimable(*starterData, *row);
    });
  };
  // The day cells are built once and kept. Later redraws refill them in place, each by its own
  // index, so the strip is not rebuilt on every tap.
  if (dayCellList.empty()) {
    KeAssetManager::Instance().PutAssetChild(m_trDays);
    for (int day = 1; day <= days; ++day) {
      const Handle<Node> node = KeAssetManager::Instance().GetAsset(EAssetType::UI, kDayCell, m_trDays);
      const auto cell = node ? node->Get<KeUIStarterDayCell>() : nullptr;
      // Stopping at the first failure keeps the strip unbroken from day 1.
      if (!cell) break;
      cell->Init(day, selectedDay, starterData->DayIndex, isNew(day));
      dayCellList.push_back(cell);
    }
    return;
  }
  for (const auto& cell : dayCellList) {
    if (cell) cell->Init(cell->Index(), selectedDay, starterData->DayIndex, isNew(cell->Index()));
  }
}

void KeUIStarterMissionMain::UpdateMissionList() {
  // The list is a member because the cell callback below reads it after this method has returned.
  tableDataList = Tables().StarterMission().FindAll([&](const auto& row) { return row->Day == selectedDay; });
  if (tableDataList.empty()) return m_ScMission->ClearCells();
  SortGoals(tableDataList, [&](const Ref<KeTableStarterMissionData>& row) {
    if (IsStarterRewarded(*starterData, *row)) return 2;
    // Missions of a locked day get 1 even with their goal met, so they sort with those in
    // progress.
    return IsStarterClaimable(*starterData, *row) ? 0 : 1;
  });
  m_ScMission->SetItems(tableDataList.Count(), [this](int index, Handle<Node> cell) {
    if (const auto row = cell->Get<KeUIStarterMissionCell>(); row && tableDataList.HasIndex(index)) {
      row->SetStarterData(tableDataList[index]);
    }
  });
}

void KeUIStarterMissionMain::UpdateSpecialRwd() {
  // Unlike the day cells, the track is put back and built again on each call.
  KeAssetManager::Instance().PutAssetChild(m_trSpecial);
  if (Tables().StarterMissionSpecial().Count() == 0) return;
  const int steps = Tables().StarterMissionSpecial().Get(0)->Condi.Count();
  for (int step = 0; step < steps; ++step) {
    const Handle<Node> node = KeAssetManager::Instance().GetAsset(EAssetType::UI, kSpecialCell, m_trSpecial);
    if (const auto cell = node ? node->Get<KeUIStarterRwdSpecialCell>() : nullptr) cell->Init(step);
  }
}

Routine KeUIStarterMissionMain::NextDayCountDown() {
  // A time of 0 means no further day is due, so the text is emptied and the routine ends.
  if (starterData->NextDayOpenAt == 0) {
    m_txNextDay->SetText("");
    co_return;
  }
  const DateTime end = KeTime::ConvertToLocalTime(starterData->NextDayOpenAt, true);
  while (true) {
    const TimeSpan remaining = end - KeTime::NowOnBaseTimeZone();
    // At zero the routine hands over to a new request and ends; the redraw after a successful
    // answer starts the next countdown with the new opening time.
    if (remaining <= TimeSpan()) {
      StarterMissionInfoAsync();
      co_return;
    }
    m_txNextDay->SetText(GetString(kTextNextDay) + KeUIUtils::ConvertRemainDateTime(remaining));
    co_await Delay(1);
  }
}

}  // namespace kest
