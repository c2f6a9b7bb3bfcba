/*
 * Drives a first launch by tapping named objects, each helper going on from where an earlier one
 * stops. The constructor taps through the opening boxes to the start button. GetToJob runs
 * GetToMovie first and StartPlaying runs GetToJob, so a test calls just the furthest one it needs.
 */
#include "support/new_player.h"

#include "engine/async/clock.h"
#include "engine/scene/scenes.h"
#include "engine/text/date_time.h"
#include "net/api_server.h"

namespace kest::test {

NewPlayer::NewPlayer() : GameTest({}, Device::Fresh) {
  // A Thursday, so that no gift for Tuesdays is due.
  Clock::SetUtcSeconds(DateTime(2027, 3, 11, 6).ToUnixSeconds());
  Launch();
  for (const char* name : {"OnBtnMovieSkip", "OnBtnGuest", "Com_Msg_OkOnly/Ok", "Platform_Dialog/Confirm"}) Tap(name);
  Tap("OnBtnGameStart");
}

void NewPlayer::ReadUntil(std::string_view name) {
  // One limit of 180 seconds covers the whole wait, however many lines are tapped away, and runs
  // on real time rather than the date set at the start.
  const double deadline = Clock::RealTime() + 180;
  while (!Visible(name)) {
    ASSERT_LT(Clock::RealTime(), deadline) << name << " never came";
    // Between lines and stories there is nothing to tap for a moment.
    TryTap("OnBtn_NextLine");
    Step(0.2);
  }
}

void NewPlayer::Name(std::string_view name) {
  Tap("m_Input");
  // Twelve backspaces go ahead of the name, to clear up to twelve characters already in the field.
  Type(std::string(12, '\b').append(name));
  Tap("OnBtnConfirm");
}

void NewPlayer::GetToMovie() {
  ReadUntil("m_uiNickname");
  Name("Tobias");
  ReadUntil("IntroMovieController");
}

void NewPlayer::GetToJob() {
  GetToMovie();
  Tap("OnBtnSkip");
  Tap("m_uiCharNickname/OnBtnConfirm");
  Wait("m_uiJob");
}

void NewPlayer::WaitForMain() {
  WaitUntil([] { return Scenes::CurrentName() == "Main"; }, "the main scene");
}

void NewPlayer::StartPlaying() {
  GetToJob();
  Tap("m_uiJob/OnBtnConfirm");
  WaitForMain();
  FollowTour({"Step_Mail", "Step_Gift", "Step_Hunt", "Step_Drops", "Step_Chest"});
  Tap("Com_TutoRwd/Ok");
}

void NewPlayer::FollowTour(std::initializer_list<std::string_view> steps) {
  for (const std::string_view step : steps) {
    Wait(step, kLongestFight);
    Step(0.5);
    WaitUntil([] { return !KTApiServer::Instance().WaitInfo.ShouldBlockInput(); }, "the input free");
    // The tap lands on the ring's centre at every step; the step's own name is only waited for.
    PointerDown(CenterOf("Tuto_Tour/Ring"));
    PointerUp();
  }
}

}  // namespace kest::test
