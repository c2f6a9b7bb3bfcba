/*
 * Lets the player pick a weekday and sends the choice to the server. Opening it greets the player,
 * builds one cell for each weekday and preselects the current day. A tapped cell finds the window
 * by its class and hands it its day, and the window then marks the matching cell and changes the
 * description. Nothing is stored until the server has accepted the confirmed day.
 */
#include "missions/memorial/memorial_day_select.h"

#include "character/interaction/char_interact_manager.h"
#include "core/sound/sound_manager.h"
#include "core/utils/color_utils.h"
#include "data/data_manager.h"
#include "data/data_rules.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/tooltips/tooltip_interaction.h"
#include "missions/memorial/memorial_gift.h"
#include "net/api_server.h"
#include "protocol/core/user.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// One weekday as shown: its value for the server, the text that describes it and the colour of its
// label in hex.
struct Weekday {
  DayType day;
  int descText;
  const char* color;
};

constexpr Weekday kWeek[] = {
    {DayType::DAY_SUN, 2001863, "ff1200"}, {DayType::DAY_MON, 2001864, "fc6c03"}, {DayType::DAY_TUE, 2001865, "f3eb0b"},
    {DayType::DAY_WED, 2001866, "10aa0c"}, {DayType::DAY_THU, 2001867, "0394fe"}, {DayType::DAY_FRI, 2001868, "064d81"},
    {DayType::DAY_SAT, 2001869, "b407fc"},
};

}  // namespace

class KeUISMemorialDayCell : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetDayText(const Weekday& weekday) {
    m_eDayType = weekday.day;
    // The calendar counts from Sunday, 0, where the table's days end with it, 7.
    m_txDay->SetText(KeUIUtils::ConvertDayForWeekToString(static_cast<int>(weekday.day) % 7));
    m_txDay->SetColor(KeUtils::HexToColor(weekday.color));
  }
  // Called on every cell for each choice, so the cell chosen before clears its own mark.
  void SetSelect(DayType day) { m_goSelect->SetActive(day == m_eDayType); }

 private:
  void OnBtnCell() {
    if (const auto popup = KeUIManager::Instance().FindByClass<KeUIMemorialDaySelect>()) popup->SelectDay(m_eDayType);
  }

  Handle<Node> m_goSelect;
  Handle<Text> m_txDay;
  DayType m_eDayType = DayType::DAY_NONE;
};

KEST_REGISTER(KeUISMemorialDayCell, KeAssetUI) {
  KEST_FIELDS(m_goSelect, m_txDay);
  KEST_HANDLERS(OnBtnCell);
}
KEST_REGISTER(KeUIMemorialDaySelect, KeUIWindow) {
  KEST_FIELDS(m_trDay, m_spineAni, m_UITooltip, m_txDayDesc);
  KEST_HANDLERS(OnBtnSelectConfirm);
}

// The cells must exist before SelectDay, which marks one of them. They are made once and kept when
// the window is used again.
void KeUIMemorialDaySelect::Init() {
  KeCharInteractManager::Instance().StopInteraction();
  Greet();
  if (m_UICells.empty()) CreateCells();
  SelectDay(KeDataRules::ConvertDayOfWeek(KeDataManager::Instance().DayOfWeek));
}

// Plays what the gift's row asks for; an empty name or a zero talk leaves that part out. The
// tooltip is hidden first, so a row without a talk shows no bubble.
void KeUIMemorialDaySelect::Greet() {
  m_UITooltip->SetActive(false);
  if (const auto row = MemorialGift::Row()) {
    if (!row->PlayAni.empty()) m_spineAni->SetAnimation(0, row->PlayAni, false);
    if (!row->Voice.empty()) KeSoundManager::PlayTalkAsync(row->Voice, true);
    if (row->Talk != 0) m_UITooltip->StartTalk(row->Talk, row->TooltipDuration);
  }
  // Queued on the same track, so the looping idle follows the greeting, or plays at once if there
  // was none.
  m_spineAni->AddAnimation(0, "Idle", true);
}

void KeUIMemorialDaySelect::CreateCells() {
  for (const Weekday& weekday : kWeek) {
    m_UICells.push_back(KeUIUtils::CreateItemCell<KeUISMemorialDayCell>(m_trDay, "Attendance/MemorialDaySelectCell"));
    m_UICells.back()->SetDayText(weekday);
  }
}

void KeUIMemorialDaySelect::SelectDay(DayType day) {
  m_DayType = day;
  for (const auto& cell : m_UICells) cell->SetSelect(day);
  // A day outside the table, such as DAY_NONE, clears the description and leaves every cell
  // unmarked.
  const auto weekday = std::ranges::find(kWeek, day, &Weekday::day);
  m_txDayDesc->SetText(weekday == std::end(kWeek) ? "" : GetString(weekday->descText));
}

void KeUIMemorialDaySelect::OnBtnSelectConfirm() {
  if (m_DayType != DayType::DAY_NONE) MemorialDayUpdateAsync(m_DayType);
}

Task<> KeUIMemorialDaySelect::MemorialDayUpdateAsync(DayType day) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, MemorialDayUpdateReq{.memorial_day_type = day});
  // On failure the window stays open with its choice, and the player can confirm again.
  if (result != KTResult::KTR_SUCCESS) co_return;

  KeDataManager::Instance().UserExperienceEvent("choose_anniversary", "");
  // The local copy follows the server even if the window has gone; only the closing needs it
  // alive.
  KeDataManager::Instance().User->MemorialDay.Set(day);
  if (context.IsValid()) Close();
}

}  // namespace kest
