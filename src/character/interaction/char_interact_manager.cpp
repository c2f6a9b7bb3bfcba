/*
 * Drives the home figure's idle lines and its answers to taps, as coroutines on one skeleton.
 * SetSpineAni binds the figure and sorts its table rows into a wait list and two touch lists.
 * PlayInteraction loops over the wait list; OnTouch cancels that loop, plays one random touch row
 * and, for the home character, leads back into it. A row runs as animation, voice, bubble and then
 * a pause of its LoopTime. The skeleton handle is also the off switch: once it is empty, taps are
 * ignored and the idle loop ends.
 */
#include "character/interaction/char_interact_manager.h"

#include <algorithm>

#include "assets/asset_manager.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/singleton_making.h"
#include "core/sound/sound_manager.h"
#include "core/states/game_state_manager.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/audio/audio_clip.h"
#include "engine/text/format.h"
#include "engine/text/random.h"
#include "items/tooltips/tooltip_interaction.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIHome;

KEST_SINGLETON(KeCharInteractManager);
namespace {

using Row = Ref<KeTableInteractionData>;

constexpr char kIdle[] = "Idle";
constexpr float kIdleDelay = 0.1f;
constexpr double kCoveredRetrySeconds = 10;
constexpr Vec2 kBubblePosition{0, 220};

bool IsHomeCurrent() {
  const Handle<KeGameStateManager> states = KeGameStateManager::Existing();
  // The current window is tested on its own first, so that two empty handles do not compare equal
  // and pass for the lobby.
  return states && states->CurrentState() == EGameState::Home && KeUIManager::Instance().CurrentWindow() &&
         KeUIManager::Instance().CurrentWindow() == KeUIManager::Instance().WindowOf<KeUIHome>();
}

// A line about news is said only while there is such news: it may have been read since the lines were chosen.
bool IsTimely(const Row& row) {
  if (row->Condition == EWaitCondition::Mail) return Data().NewMark->Mail.Value();
  if (row->Condition == EWaitCondition::Mission) return Data().NewMark->AchieveMission.Value();
  return true;
}

Row PickAtRandom(const List<Row>& rows) { return rows.empty() ? nullptr : rows[Random::Range(0, rows.Count())]; }

// The other rows keep their order: with a, m1, b, m2 and m2 picked, the list becomes m2, a, m1, b.
// No match leaves it untouched.
void MoveOneToFront(List<Row>& rows, EWaitCondition condition) {
  const Row picked = PickAtRandom(rows.Where([&](const Row& row) { return row->Condition == condition; }));
  if (!picked) return;
  rows.Remove(picked);
  rows.insert(rows.begin(), picked);
}

// Ends when the voice has started.
Task<> Speak(Ref<KeTableCharShowData> show, std::string voice) {
  // A row without a voice finishes at once, so its bubble follows without a wait.
  if (show && !voice.empty()) co_await KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + voice, true);
}

Ref<KeTableCharShowData> IdleVoiceOf(int charId) {
  const auto stat = KeDataManager::GetCharStat(charId, Data().MainChar->Job);
  return stat ? KeTableManager::Instance().CharShow()[stat->Show] : nullptr;
}

// Only here does a costume change the voice.
Ref<KeTableCharShowData> GreetingVoiceOf(int charId) {
  const auto companion = Data().SubChars.Find([&](const auto& each) { return each->CharId == charId; });
  if (companion) return KeDataManager::GetCharShow(charId, companion->Job);
  return KeDataManager::GetCharShow(charId, Data().MainChar->Job, Data().User->AvatarId.Value());
}

}  // namespace

// The character has to be set before SetInteractData, which filters the rows by it. Nothing starts
// to play here; that is left to PlayInteraction.
void KeCharInteractManager::SetSpineAni(Handle<Skeleton> spineAni, Ref<KeTableCharacterData> tableChar) {
  m_spineAni = spineAni;
  m_TableChar = tableChar;
  m_iTouchCount = 0;
  SetInteractData();
}

void KeCharInteractManager::ReleaseSpineAni() {
  // Routines stop before the fields are cleared, since a running one still reads the character and
  // the lists.
  StopInteraction();
  m_spineAni = nullptr;
  m_TableChar = nullptr;
  m_listWait.clear();
  m_listTouch.clear();
  m_listTouchAngry.clear();
}

void KeCharInteractManager::SetInteractData() {
  const int age = static_cast<int>(Data().User->AgeTypeVar);
  const auto rowsOf = [&](EInteractEventType type) {
    return KeTableManager::Instance().Interaction().FindAll([&](const Row& row) {
      const bool isTheirs =
          row->CharID == m_TableChar->Id && (m_TableChar->Type != CharType::CT_CHAR_MAIN || row->Age == age);
      // Touch rows count only when their TouchType is "Global"; wait rows are taken whatever
      // theirs is.
      return isTheirs && row->Type == type && (type == EInteractEventType::Wait || row->TouchType == "Global");
    });
  };
  m_listTouch = rowsOf(EInteractEventType::Touch);
  m_listTouchAngry = rowsOf(EInteractEventType::Touch_Ang);
  m_listWait = rowsOf(EInteractEventType::Wait);
  // News comes first, and mail before missions.
  if (Data().NewMark->AchieveMission.Value()) MoveOneToFront(m_listWait, EWaitCondition::Mission);
  // Moved last, so it lands ahead of the mission line: with both kinds of news the list starts
  // mail, mission, then the rest.
  if (Data().NewMark->Mail.Value()) MoveOneToFront(m_listWait, EWaitCondition::Mail);
}

void KeCharInteractManager::PlayInteraction() {
  StopAllRoutines();
  StartRoutine(CoStartWait());
}

void KeCharInteractManager::StopInteraction() {
  SetActiveIfAny(m_goTooltip, false);
  KeSoundManager::StopTalk();
  StopAllRoutines();
}

Routine KeCharInteractManager::CoStartWait() {
  co_await EndOfFrame();
  if (!IsHomeCurrent()) co_return;
  if (m_spineAni) m_spineAni->AddAnimation(0, kIdle, true, kIdleDelay);
  co_await Delay(KeTableManager::Instance().GameConstant()->InterAction_WaitTime);
  // The test for a timely row also keeps the loop sound: an empty list never reaches the modulo,
  // and a pass over stale rows soon meets one that waits.
  for (int step = 0; m_spineAni && std::ranges::any_of(m_listWait, &IsTimely); ++step) {
    const Row row = m_listWait[step % m_listWait.Count()];
    if (IsTimely(row)) co_await CoPlayWait(row);
  }
}

// While another window covers the lobby, only the animation repeats, every ten seconds; voice and
// bubble are held until the lobby is current again.
Routine KeCharInteractManager::CoPlayWait(Row waitData) {
  for (;;) {
    if (!m_spineAni) co_return;
    if (!waitData->PlayAni.empty() && !PlayOnce(waitData->PlayAni)) {
      KeDebug::LogWarning(Format("Animation clip {0} not found. CharId={1}", waitData->PlayAni, m_TableChar->Id));
    }
    if (IsHomeCurrent()) break;
    co_await Delay(kCoveredRetrySeconds);
  }
  co_await Speak(IdleVoiceOf(m_TableChar->Id), waitData->Voice);
  if (waitData->Talk != 0) StartTalk(waitData->Talk, waitData->TooltipDuration);
  co_await Delay(waitData->LoopTime);
}

void KeCharInteractManager::OnTouch() {
  if (!m_spineAni) return;
  StopAllRoutines();
  if (!IsHomeCurrent()) return;
  // With TOUCH_ANGRY at 3 the count runs 1, 2, 0, so the third tap draws from the angry list and
  // the fourth starts over at 1.
  m_iTouchCount = (m_iTouchCount + 1) % TOUCH_ANGRY;
  const Row reaction = PickAtRandom(m_iTouchCount == 0 ? m_listTouchAngry : m_listTouch);
  if (reaction && m_spineAni) StartRoutine(CoPlayTouch(reaction));
}

Routine KeCharInteractManager::CoPlayTouch(Row touchData) {
  PlayOnce(touchData->PlayAni);
  // A figure that is not the chosen home character only moves: no voice, no bubble, no idle loop
  // afterwards.
  if (Data().HomeCharId() != m_TableChar->Id) co_return;
  co_await Speak(GreetingVoiceOf(m_TableChar->Id), touchData->Voice);
  StartTalk(touchData->Talk, touchData->TooltipDuration);
  co_await Delay(touchData->LoopTime);
  // Awaited inside this routine, so the next tap's StopAllRoutines ends the idle loop too.
  co_await CoStartWait();
}

// Needs a bound skeleton. Idle is queued behind the clip on the same track, so the figure does not
// freeze on the last frame.
bool KeCharInteractManager::PlayOnce(const std::string& animation) const {
  if (!m_spineAni->HasAnimation(animation)) return false;
  m_spineAni->SetAnimation(0, animation, false);
  m_spineAni->AddAnimation(0, kIdle, true);
  return true;
}

void KeCharInteractManager::StartTalk(int iTalkID, float fDuration) {
  // Hidden before the checks, so an old bubble goes away even when no new one may show.
  SetActiveIfAny(m_goTooltip, false);
  if (!IsHomeCurrent() || !m_talkHolder) return;
  // The bubble is created once and then reused for later lines.
  if (!m_goTooltip)
    m_goTooltip = KeAssetManager::Instance().GetAsset(EAssetType::UI, KeDefine::UI_TOOLTIP_INTERACTION, m_talkHolder);
  if (!m_goTooltip) return;
  m_goTooltip->SetLocalPosition(kBubblePosition);
  m_goTooltip->SetAsLastSibling();
  m_goTooltip->Get<KeUITooltip_Interaction>()->StartTalk(iTalkID, fDuration);
}

}  // namespace kest
