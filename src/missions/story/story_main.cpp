/*
 * Plays a story line by line. An Init method records what to play, OnSetupView starts it, and a
 * line shows its text, animation and voice and then waits for the longest of them. EndTyping marks
 * the line as ended and, by its Pass and the auto mode, goes on or waits for a touch; NextLine
 * leads to the next line, the next story or the close. At most one step is scheduled at a time,
 * and lineCount and playCount tell late voices and message box answers that they are out of date.
 */
#include "missions/story/story_main.h"

#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "engine/animation/animator.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "engine/widgets/toggle.h"
#include "missions/story/story_touch.h"
#include "missions/story/typewriter.h"
#include "tables/catalogue/story_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/animation/ani_controller.h"
#include "ui/effects/story_char_fx_controller.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextSkipTitle = 2000094;
constexpr int kTextAskToSkip = 2000095;
// Counted in seconds from the line's end: a line that takes 3.1 seconds gives way after 4.1.
constexpr double kAutoSeconds = 1;

// A line's Pass. With any other, the line runs to its end and then waits for a touch.
constexpr int kPassTouchCompletes = 0;
// The story goes on by itself when the line ends. A touch before that changes nothing, as NextLine
// cuts short only lines of pass 0.
constexpr int kPassAtOnce = 2;
constexpr int kPassAfterVoice = 4;
constexpr int kPassAfterAnimation = 5;

}  // namespace

KEST_REGISTER(KeUIStoryMain, KeUIWindow) {
  KEST_FIELDS(m_tgAuto, m_goLogRoot, m_txBackLog, m_goExit, m_goNormalMenu, m_goStatShow, m_goStatHide, m_touch,
              m_imgFxFadeFg, m_trBG, m_trImageRoot, m_trTitleRoot, m_trFgRoot, m_trNameRoot, m_trLinesRoot,
              m_trCharPos);
  KEST_OPTIONAL_FIELDS(m_goFrameBG);
  KEST_HANDLERS(OnBtn_NextLine, OnToggleAuto, OnBtn_Hide, OnBtn_Show, OnBtn_Skip, OnBtn_Exit, OnBtn_Log, OnBtnPauseTalk,
                OnBtnResumeTalk);
}

Handle<KeUIStoryMain> KeUIStoryMain::OpenTutorial(int storyId, Handle<KeUIWindow> uiPrev) {
  const auto window =
      KeUIManager::Instance().Open<KeUIStoryMain>(KeDefine::UI_STORY_MAIN, EUIOpenType::Tutorial, uiPrev);
  return window ? window->Init(storyId) : nullptr;
}

Handle<KeUIStoryMain> KeUIStoryMain::Init(int storyId) {
  m_goExit->SetActive(false);
  return Prepare(EStoryType::Tutorial, storyId, true);
}

// The window behind stays hidden until OnClosed shows it again; InitEvent does the same.
Handle<KeUIStoryMain> KeUIStoryMain::Init(Ref<KeTableStoryModeData> tableStoryMode, bool isVoice) {
  PrevWindow().SetVisibility(false);
  m_tableStoryMode = tableStoryMode;
  return Prepare(EStoryType::Main, tableStoryMode->Story, isVoice);
}

Handle<KeUIStoryMain> KeUIStoryMain::InitRelationStory(int storyId, bool isVoice) {
  m_goExit->SetActive(true);
  return Prepare(EStoryType::Relation, storyId, isVoice);
}

Handle<KeUIStoryMain> KeUIStoryMain::InitEvent(int storyModeId, int storyId, bool isVoice) {
  PrevWindow().SetVisibility(false);
  eventStoryModeId = storyModeId;
  return Prepare(EStoryType::Event, storyId, isVoice);
}

// Resets what the last story left behind. This includes onClear, so a caller sets its callback
// after the Init call, never before it.
Handle<KeUIStoryMain> KeUIStoryMain::Prepare(EStoryType type, int storyId, bool isVoice) {
  m_EStoryType = type;
  playingStoryId = storyId;
  isPlayVoice = isVoice;
  m_bClear = false;
  onClear = nullptr;
  m_bAuto = false;
  m_tgAuto->SetIsOnSilently(false);
  m_txBackLog->SetText("");
  m_goLogRoot->SetActive(false);
  return this;
}

void KeUIStoryMain::OnStart() {
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
}

void KeUIStoryMain::OnSetupView() {
  m_bHide = false;
  m_goStatShow->SetActive(true);
  m_goStatHide->SetActive(false);
  m_imgFxFadeFg->SetColor(kClear);
  // Reads the id that Prepare stored, so an Init method has to run before this; with an id of 0
  // nothing starts.
  if (playingStoryId != 0) SetStory(playingStoryId);
}

void KeUIStoryMain::OnClosed() {
  // Raising both counters first makes a voice still loading and a skip box still open drop their
  // results.
  ++playCount;
  ++lineCount;
  scheduled.Dispose();
  ClearAll();
  if (m_EStoryType != EStoryType::Tutorial) PrevWindow().SetVisibility(true);
  // Taken out of the member before it runs, so it cannot run twice or stay for the window's next
  // story. Leaving without finishing or skipping drops it unused.
  if (const auto action = std::exchange(onClear, nullptr); action && m_bClear) action();
  KeSoundManager::StopTalk();
}

bool KeUIStoryMain::ProcessSelfBackNavigation() {
  OnBtn_Exit();
  return true;
}

void KeUIStoryMain::SetStory(int iStoryId) {
  m_bNextTouch = false;
  m_tableStory = KeTableManager::Instance().Story()[iStoryId];
  if (!m_tableStory || m_tableStory->Line.empty()) {
    KeDebug::LogError(Format("[KeUIStoryMain/SetStory] Table story {0} error.", iStoryId));
    return Close();
  }
  m_iStoryLineId = m_tableStory->Line.front();
  // Tutorial and relation stories keep the exit button as their Init method set it; only these two
  // types follow the table.
  if (m_EStoryType == EStoryType::Main || m_EStoryType == EStoryType::Event) m_goExit->SetActive(m_tableStory->IsExit);
  m_goNormalMenu->SetActive(m_tableStory->IsMenu);
  SetStoryLine();
}

// True on the last line of the last story in a chain, after which GoToNextLine closes the window.
bool KeUIStoryMain::IsCloseLine() const {
  return m_tableStory && m_iStoryLineId == m_tableStory->Line.back() && m_tableStory->Next == 0;
}

void KeUIStoryMain::SetStoryLine() {
  ++lineCount;
  scheduled.Dispose();
  m_tableStoryLine = KeTableManager::Instance().StoryLine()[m_iStoryLineId];
  const Line line = m_tableStoryLine;
  if (!line) {
    KeDebug::LogError(Format("[KeUIStoryMain/SetStoryLine] Table story line {0} error.", m_iStoryLineId));
    return Close();
  }

  KeSoundManager::StopTalk();
  AppendLog("");
  const std::string text = GetStringOrEmpty(line->Desc);
  m_fUIAniTime_Max = m_fVoiceEndTime = m_fLineAniTime = m_fImgTweenTime = m_fBGAniTime = 0;
  typingSpeed = line->TypingSpd;
  // The speed is seconds per UTF-16 unit: 0.05 with 40 units gives 2 seconds, and a negative speed
  // counts as 0. ShowText replaces this with the typewriter's own time when there is one.
  m_fLineTypingTime = std::max(0.0f, typingSpeed * Utf16Length(text));

  SetStyle(line);
  if (m_uiName) ShowName();
  if (m_uiLine) ShowText(text);
  StartRoutine(SetSpineChar(line));
  SetLineAnimation(line->LineAni);
  // Without a voice, all durations are known here. With one, PlayVoice sets the end of the line
  // after the clip has loaded, since its length counts too.
  if (!isPlayVoice || IsNullOrEmpty(line->Voice)) return ScheduleLineEnd();
  PlayVoice(line->Voice);
}

void KeUIStoryMain::ShowName() {
  m_trNameRoot->SetActive(m_tableStoryLine->Name != 0);
  if (m_tableStoryLine->Name == 0) return;
  const std::string name = GetString(m_tableStoryLine->Name);
  m_uiName->GetNode()->GetInChildren<Text>()->SetText(name);
  AppendLog("<b>" + name + "</b>");
}

void KeUIStoryMain::ShowText(const std::string& text) {
  ShowTouchCue(false);
  m_uiLine->GetNode()->GetInChildren<Text>()->SetText(text);
  AppendLog(text);
  const Handle<KeTypewriter> typewriter = Typewriter();
  if (!typewriter) return;
  typewriter->Play(typingSpeed);
  // The line ends with its last letter, on the clock that the typewriter keeps.
  m_fLineTypingTime = typewriter->Seconds();
}

// Only Prepare empties the log, so it runs on through stories chained by Next.
void KeUIStoryMain::AppendLog(std::string_view entry) {
  m_txBackLog->SetText(m_txBackLog->GetText() + std::string(entry) + "\r\n");
}

void KeUIStoryMain::SetLineAnimation(std::string_view clipName) {
  m_fLineAniTime = PlayClip(Get<Animator>(), clipName);
}

Task<> KeUIStoryMain::PlayVoice(std::string path) {
  const int line = lineCount;
  const Ref<AudioClip> clip = co_await KeSoundManager::PlayTalkAsync(path, true);
  // The player may have moved on while the clip loaded. Without the line check, an old voice would
  // set the length and the end of a newer line.
  if (!IsAlive() || line != lineCount) co_return;
  m_fVoiceEndTime = clip ? clip->Length() : 0;
  voiceStartTime = Clock::Time();
  ScheduleLineEnd();
}

// The line ends with its slowest part: 2.4 seconds of typing and 3.1 of voice, with the rest at 0,
// end it after 3.1.
void KeUIStoryMain::ScheduleLineEnd() {
  Schedule(std::max({m_fLineTypingTime, m_fUIAniTime_Max, m_fCharActAniTime, m_fLineAniTime, m_fBGAniTime,
                     m_fImgTweenTime, m_fVoiceEndTime}),
           &KeUIStoryMain::EndTyping);
}

void KeUIStoryMain::Schedule(double seconds, void (KeUIStoryMain::*step)()) {
  // Dropping the pending step first keeps two of them from both advancing the story.
  scheduled.Dispose();
  scheduled = CallAfter(this, seconds, [this, step] { (this->*step)(); });
}

// Only a touch brings this on before the voice is over, so the passes that wait for the voice need no wait of their
// own.
void KeUIStoryMain::EndTyping() {
  m_bNextTouch = true;
  lineEndedInFrame = Clock::FrameCount();
  // Hiding the interface may have stopped it halfway.
  if (const Handle<KeTypewriter> typewriter = Typewriter()) typewriter->Finish();

  const int pass = m_tableStoryLine->Pass;
  // Tested before the auto mode, so these lines follow their animation's time even when auto is
  // on.
  if (pass == kPassAfterAnimation) return Schedule(m_fLineAniTime, &KeUIStoryMain::NextLine);
  if (m_bAuto) return Schedule(kAutoSeconds, &KeUIStoryMain::NextLine);
  pass == kPassAtOnce || pass == kPassAfterVoice ? NextLine() : ShowTouchCue(true);
}

// A touch is taken as she pressed: pressed while the line was typing, it finishes the line, even when the line has
// ended by itself before the release.
void KeUIStoryMain::OnBtn_NextLine() {
  // A line that ended in frame 105 ignores a press from frame 100, even if released later; a press
  // in frame 106 moves on.
  if (m_bNextTouch && m_touch && m_touch->PressedInFrame() <= lineEndedInFrame) return;
  NextLine();
}

void KeUIStoryMain::NextLine() {
  m_fLineAniTime = 0;
  if (m_bHide || !IsOpened()) return;
  // An ended line gives way to the next. One still running is only completed, and only with auto
  // off and a pass of 0.
  if (m_bNextTouch) return GoToNextLine();
  if (!m_bAuto && m_tableStoryLine && m_tableStoryLine->Pass == kPassTouchCompletes) CompleteLine();
}

void KeUIStoryMain::GoToNextLine() {
  ShowTouchCue(false);
  StopStoryBGAni();
  m_bNextTouch = false;
  if (++m_iStoryLineId <= m_tableStory->Line.back()) return SetStoryLine();
  if (m_tableStory->Next != 0) return SetStory(m_tableStory->Next);
  m_bClear = true;
  Close();
}

void KeUIStoryMain::CompleteLine() {
  StopStoryBGAni();
  for (const Character character : m_uiChars) {
    if (character) character->StopFx();
  }
  for (const Framing object : {m_uiFg, m_uiImg, m_uiTitle, m_uiName, m_uiLine}) {
    if (object) object->StopAni();
  }
  // The pending end is dropped because EndTyping runs right now; left in place, it would fire
  // again later in the line.
  scheduled.Dispose();
  EndTyping();
}

void KeUIStoryMain::ShowTouchCue(bool shown) const {
  if (m_uiLine) SetActiveIfAny(m_uiLine->GetNode()->Find("Touch"), shown);
}

// Finds an inactive typewriter as well. Null when there is no line box or it has no typewriter,
// which callers check.
Handle<KeTypewriter> KeUIStoryMain::Typewriter() const {
  return m_uiLine ? m_uiLine->GetNode()->GetInChildren<KeTypewriter>(Include::Inactive) : nullptr;
}

void KeUIStoryMain::OnToggleAuto() { SetAuto(m_tgAuto->IsOn()); }

void KeUIStoryMain::SetAuto(bool bAuto) {
  m_bAuto = bAuto;
  // A line that has already ended may have no step pending, so switching auto on has to move the
  // story itself.
  if (m_bAuto && m_bNextTouch) NextLine();
}

void KeUIStoryMain::OnBtn_Hide() {
  m_bHide = true;
  if (const Handle<KeTypewriter> typewriter = Typewriter()) typewriter->Stop();
  m_goStatShow->SetActive(false);
  m_goStatHide->SetActive(true);
}

void KeUIStoryMain::OnBtn_Show() {
  m_bHide = false;
  m_goStatShow->SetActive(true);
  m_goStatHide->SetActive(false);
  // The wait starts over with the line's durations, because a step that came due while hidden was
  // dropped by NextLine and has to come round again.
  ScheduleLineEnd();
}

void KeUIStoryMain::OnBtn_Log() { m_goLogRoot->SetActive(!m_goLogRoot->IsActive()); }

// The story plays on behind the box, and may be over when the answer comes.
void KeUIStoryMain::OnBtn_Skip() {
  // Skipping counts as clearing, so the clear callback runs on close just as after the last line.
  // The captured playCount stops an answer meant for a story that has since closed.
  const auto skip = Guarded([this, play = playCount] {
    if (play != playCount) return;
    m_bClear = true;
    Close();
  });
  const auto goOn = Guarded([this, play = playCount] {
    if (play == playCount && !m_strBGMPath.empty()) KeSoundManager::PlayBgmAsync(m_strBGMPath, true, true);
  });
  KeUIUtils::DrawMessageBox(GetString(kTextSkipTitle), GetString(kTextAskToSkip), EMessageBox::Ok_Cancel, skip, goOn,
                            EUIOpenType::Notice);
}

void KeUIStoryMain::OnBtnPauseTalk() {
  m_fPauseTalkTime = Clock::Time();
  scheduled.Dispose();
  KeSoundManager::PauseTalk();
}

void KeUIStoryMain::OnBtnResumeTalk() {
  KeSoundManager::ResumeTalk();
  // Worked out before the start time moves. A voice of 8 seconds begun at 100 and paused at 103
  // has 5 left; resumed at 110, its start becomes 107, so a second pause at 112 rightly finds 3
  // left.
  const double voiceLeft = voiceStartTime + m_fVoiceEndTime - m_fPauseTalkTime;
  voiceStartTime += Clock::Time() - m_fPauseTalkTime;
  // With no voice, or one that was already over at the pause, the line ends at once.
  m_fVoiceEndTime > 0 && voiceLeft > 0 ? Schedule(voiceLeft, &KeUIStoryMain::EndTyping) : EndTyping();
}

}  // namespace kest
