/*
 * Plays a list of animation steps on a skeleton, one routine to a step, then repeats the list or
 * falls back to the looping idle animation. PlayAppointAni starts the step at m_iAppointIndex, and
 * NextAppointAni moves on when the step's plays are over or its time limit runs out in Update. An
 * index past the end leads to StartRepeat, which counts the passes.
 */
#include "ui/animation/spine_ani_controller.h"

#include "core/debug.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"

namespace kest {
namespace {

constexpr int kEndless = -1;

}  // namespace

KEST_REGISTER_RECORD(ListSpineAni) { KEST_FIELDS(m_stAniName, m_iPlayCount, m_fTimeLimit); }

KEST_REGISTER(KeUISpineAniController, Component) {
  KEST_OPTIONAL_FIELDS(m_Target, m_stIdelAni, m_AppointAni, m_iRepeatCount);
  KEST_HANDLERS(NextAppointAni, PlayRepeat, EndRepeat);
}

// OnEnable does nothing until m_bIsStart is set, so the first run begins here and later ones at
// each enabling.
void KeUISpineAniController::Start() {
  m_bIsStart = true;
  OnEnable();
}

void KeUISpineAniController::OnEnable() {
  if (!m_bIsStart || !m_Target) return;
  Rewind();
  StartSpineAni();
}

void KeUISpineAniController::OnDisable() {
  Rewind();
  if (m_Target) m_Target->ClearTracks();
}

void KeUISpineAniController::Rewind() {
  StopAllRoutines();
  m_iAppointIndex = m_iPlayRepeatCount = 0;
  timeLeft.reset();
}

void KeUISpineAniController::Update() {
  // The limit cuts a step short even in the middle of a clip. PlayAppointAni clears timeLeft, so
  // it fires once for a step.
  if (timeLeft && (*timeLeft -= Clock::DeltaTime()) < 0) NextAppointAni();
}

void KeUISpineAniController::StartSpineAni() { m_AppointAni.empty() ? PlayNormalDelayAni() : PlayAppointAni(); }

void KeUISpineAniController::PlayNormalDelayAni() {
  if (!m_stIdelAni.empty()) SetAnimation(0, m_stIdelAni, true);
}

void KeUISpineAniController::PlayAppointAni() {
  // The old routine and its limit must both go, or either could skip the step that starts now.
  StopAllRoutines();
  timeLeft.reset();
  if (!m_Target) return;
  if (!m_AppointAni.HasIndex(m_iAppointIndex)) return StartRepeat();
  StartRoutine(PlayStep(m_AppointAni[m_iAppointIndex]));
}

// Takes the step by value, so the routine keeps its own copy across waits even if m_AppointAni
// changes.
Routine KeUISpineAniController::PlayStep(ListSpineAni step) {
  if (step.m_fTimeLimit > 0) timeLeft = step.m_fTimeLimit;
  if (step.m_iPlayCount == kEndless) {
    SetAnimation(0, step.m_stAniName, true);
    co_return;
  }
  int plays = 0;
  for (; plays < step.m_iPlayCount && SetAnimation(0, step.m_stAniName, false); ++plays) {
    co_await Delay(m_Target->Duration(step.m_stAniName));
  }
  // Or a sequence with nothing to play would repeat without ever letting the frame end.
  if (plays == 0) co_await NextFrame();
  NextAppointAni();
}

void KeUISpineAniController::NextAppointAni() {
  ++m_iAppointIndex;
  PlayAppointAni();
}

void KeUISpineAniController::StartRepeat() {
  // With a count of 2 the first pass gives 1 < 2 and plays again, and the second gives 2 < 2 and
  // ends. The test for an empty list stops PlayRepeat and StartRepeat from calling each other
  // without end.
  const bool again = m_iRepeatCount == kEndless || ++m_iPlayRepeatCount < m_iRepeatCount;
  again && !m_AppointAni.empty() ? PlayRepeat() : EndRepeat();
}

void KeUISpineAniController::PlayRepeat() {
  m_iAppointIndex = 0;
  PlayAppointAni();
}

void KeUISpineAniController::EndRepeat() {
  Rewind();
  PlayNormalDelayAni();
}

bool KeUISpineAniController::SetAnimation(int trackIndex, const std::string& animationName, bool loop) {
  if (!m_Target) return false;
  if (m_Target->HasAnimation(animationName)) return m_Target->SetAnimation(trackIndex, animationName, loop);
  KeDebug::LogWarning(Format("Animation clip {0} not found. Target={1}", animationName, m_Target->Name()));
  return false;
}

}  // namespace kest
