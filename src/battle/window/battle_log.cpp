/*
 * Shows the battle log as a panel of text lines that can be folded and dragged to a new height,
 * and counts down a wait in it. Lines are assets, handed back when the log is full or cleared. The
 * countdown is a routine that each second updates the slider, the number and a single log line,
 * which it rewrites instead of adding more. Init must run first, as it reads the height that
 * unfolding restores.
 */
#include "battle/window/battle_log.h"

#include "assets/asset_manager.h"
#include "battle/battle_record.h"
#include "core/define/define.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "tables/client/text.h"

namespace kest {
namespace {

constexpr float kHideSize = 126;
constexpr float kSizeMin = 330;
constexpr float kSizeMax = 970;
constexpr float kDragSmoothing = 0.5f;
constexpr float kLastCountSeconds = 0.2f;
constexpr int kLogCountDown = 2000006;

}  // namespace

KEST_REGISTER(KeUISBattleLog, KeAssetUI) {
  KEST_FIELDS(m_goLogNStatsRoot, m_trVerLayout, m_goNextSearch, m_goNextSearchEnemyRun, m_txWaitingTime,
              m_sliderWaitingTime);
}

void KeUISBattleLog::Init() {
  m_fOrignHeight = GetNode()->SizeDelta().y;
  HideCountDown();
}

Handle<Text> KeUISBattleLog::AddTextLog(std::string_view text) {
  const auto line =
      KeAssetManager::Instance().GetAsset<Text>(EAssetType::Battle, "Battle/Battle_Log_OneLine", m_trVerLayout);
  line->SetText(text);
  m_listUIText.push_back(line);
  // The oldest goes as soon as the count reaches the maximum, so one line fewer than that stays:
  // with a maximum of 3, the third line pushes out the first.
  if (std::ssize(m_listUIText) >= KeDefine::BATTLE_LOG_MAX) RemoveOldest();
  return line;
}

void KeUISBattleLog::RemoveOldest() {
  const Handle<Text> line = m_listUIText.front();
  m_listUIText.pop_front();
  // The asset goes back for reuse, so the countdown must not write to it any more. Its next second
  // adds a fresh line.
  if (line == m_txWaitCountDown) m_txWaitCountDown = nullptr;
  KeAssetManager::Instance().PutBack(EAssetType::Battle, line->GetNode());
}

void KeUISBattleLog::ClearLog() {
  while (!m_listUIText.empty()) RemoveOldest();
}

void KeUISBattleLog::SetHeight(float height) { GetNode()->SetSizeDelta({GetNode()->SizeDelta().x, height}); }

void KeUISBattleLog::SetVisibility(bool bVisible) {
  SetHeight(bVisible ? m_fOrignHeight : kHideSize);
  m_goLogNStatsRoot->SetActive(bVisible);
}

bool KeUISBattleLog::GetVisibility() const { return m_goLogNStatsRoot->IsActive(); }

void KeUISBattleLog::OnBeginDrag(const PointerEvent& event) {
  m_fOriHeight = GetNode()->SizeDelta().y;
  // A drag also unfolds a folded log.
  m_goLogNStatsRoot->SetActive(true);
}

void KeUISBattleLog::OnDrag(const PointerEvent& event) {
  // Measured from where the drag began, not from the last event. A folded log of 126 dragged up by
  // 100 gives 226, which is raised to 330. The result is also the height that SetVisibility will
  // restore.
  m_fOrignHeight = std::clamp(m_fOriHeight + event.position.y - event.pressPosition.y, kSizeMin, kSizeMax);
  // Each event covers half of what is left: from 400 towards 500 it goes to 450, then 475.
  SetHeight(Lerp(GetNode()->SizeDelta().y, m_fOrignHeight, kDragSmoothing));
}

void KeUISBattleLog::SetWaitingMessage(float fWaitTime, BattleResult eResult) {
  m_sliderWaitingTime->SetActive(true);
  m_sliderWaitingTime->SetMaxValue(fWaitTime);
  m_sliderWaitingTime->SetValue(0);
  m_txWaitingTime->SetActive(true);
  m_txWaitingTime->SetText("0");
  m_goNextSearchEnemyRun->SetActive(eResult == BattleResult::TURN_OVER_LOSE);
  m_goNextSearch->SetActive(eResult != BattleResult::TURN_OVER_LOSE);
  // Two countdowns at once would both write to the same slider and texts.
  countDown.Stop();
  countDown = StartRoutine(CountDown(fWaitTime));
}

// A wait of 3 shows 2, 1 and 0 as the slider goes to 1, 2 and 3, then hides after a last short
// pause. The body runs before the test, so even a wait of 0 counts one second.
Routine KeUISBattleLog::CountDown(float seconds) {
  std::int64_t counted = 0;
  do {
    co_await Delay(1);
    m_sliderWaitingTime->SetValue(++counted);
    const std::int64_t remaining = std::max<std::int64_t>(WholePart(seconds) - counted, 0);
    m_txWaitingTime->SetText(std::to_string(remaining));
    AddWaitCountDownLog(remaining);
  } while (counted < seconds);
  co_await Delay(kLastCountSeconds);
  HideCountDown();
}

void KeUISBattleLog::AddWaitCountDownLog(std::int64_t iCountDown) {
  if (!m_txWaitCountDown) m_txWaitCountDown = AddTextLog("");
  m_txWaitCountDown->SetText(GetString(kLogCountDown, iCountDown));
}

void KeUISBattleLog::HideCountDown() {
  m_sliderWaitingTime->SetActive(false);
  m_txWaitingTime->SetActive(false);
  m_goNextSearch->SetActive(false);
  m_goNextSearchEnemyRun->SetActive(false);
  // The line itself stays in the log with its last number; the next countdown starts one of its
  // own.
  m_txWaitCountDown = nullptr;
}

}  // namespace kest
