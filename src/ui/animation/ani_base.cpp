/*
 * Drives one animated property or a colour by adding up frame time and handing CurveProcess the
 * share of the pass that has gone by. A property first waits out its delay and, unless it loops
 * for ever, stops at its total duration; a colour has only the length and number of its passes.
 * SetUIAniData or SetUIAniColor sets the timing, and both write the same timers and style.
 */
#include "ui/animation/ani_base.h"

#include "engine/async/clock.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

// Of a custom duration, and of a colour's pass.
constexpr float kLeastDuration = 1;
constexpr float kWholePercent = 100;

}  // namespace

KEST_REGISTER_RECORD(KeUIAniPresetData) { KEST_FIELDS(m_bIsLoop, m_iLoopNum, m_fStartPercentage, m_fEndPercentage); }

void KeUIAniBase::SetUIAniData(float duration, const KeUIAniPresetData& timing,
                               const KeUIAniControllerData& controller) {
  // Stored first, because SetAniDuration and SetAniType read the preset data and the loop count.
  m_PresetData = timing;
  m_ControllerData = controller;
  m_iLoopNum = timing.m_iLoopNum;
  const bool isCustom = controller.eAniType != EAniType::Normal && controller.bIsCustDuration;
  SetAniDuration(isCustom ? std::max(controller.fCustDuration, kLeastDuration) : duration);
  SetAniType(controller.eAniType, controller.bLoop);
  ResetToBeginning();
}

void KeUIAniBase::SetAniDuration(float duration) {
  // For example, 4 seconds with 25 percent before and 25 after give a delay of 1 second and a pass
  // of 2, or two loops of 1 second each. Idle shares of 100 percent or more leave the full
  // duration as the pass.
  const float idlePercent = m_PresetData.m_fStartPercentage + m_PresetData.m_fEndPercentage;
  m_fTotalTime = duration;
  m_fDelayStartTime = duration * m_PresetData.m_fStartPercentage / kWholePercent;
  m_fDuration = idlePercent >= kWholePercent ? duration : duration * (1 - idlePercent / kWholePercent);
  if (m_PresetData.m_bIsLoop) m_fDuration /= std::max(m_iLoopNum, 1);
}

void KeUIAniBase::SetAniType(EAniType type, bool loop) {
  switch (type) {
    case EAniType::Click: m_EStyle = loop ? EStyle::Loop : EStyle::Once; break;
    case EAniType::Idle: m_EStyle = EStyle::Loop; break;
    case EAniType::Normal: m_EStyle = m_PresetData.m_bIsLoop ? EStyle::NumLoop : EStyle::Once; break;
  }
}

void KeUIAniBase::SetUIAniColor(float duration, int loopCount) {
  m_fDuration = std::max(duration, kLeastDuration);
  m_iLoopNum = loopCount;
  m_EStyle = loopCount == -1 ? EStyle::Loop : loopCount == 0 ? EStyle::Once : EStyle::NumLoop;
  InitTimer();
}

void KeUIAniBase::InitTimer() {
  m_iLoopCount = 0;
  m_fAniTotalTimer = m_fAniTimer = m_fDelayTimer = 0;
}

void KeUIAniBase::ResetToBeginning() {
  InitTimer();
  PlayAni();
}

void KeUIAniBase::StopAni() {
  CurveProcess(1);
  PauseAni();
}

void KeUIAniBase::StopColorAni() {
  CurveProcess(1);
  InitTimer();
  m_bPlayColorAni = false;
}

void KeUIAniBase::Update() {
  const float seconds = Clock::DeltaTime();
  // The colour flag counts only while the property is not playing, and then neither the delay nor
  // the total applies.
  if (m_bPlayAni ? !CheckTotalDuration(seconds) || !CheckDelayTime(seconds) : !m_bPlayColorAni) return;
  m_fAniTimer += seconds;
  UpdateAni(m_fDuration > 0 ? m_fAniTimer / m_fDuration : 1);
}

bool KeUIAniBase::CheckTotalDuration(float seconds) {
  if (m_EStyle == EStyle::Loop) return true;
  if (m_fTotalTime <= m_fAniTotalTimer) StopAni();
  m_fAniTotalTimer += seconds;
  return m_bPlayAni;
}

bool KeUIAniBase::CheckDelayTime(float seconds) {
  m_fDelayTimer += seconds;
  if (m_fDelayTimer >= m_fDelayStartTime) return true;
  CurveProcess(0);
  return false;
}

void KeUIAniBase::UpdateAni(float factor) {
  if (m_EStyle == EStyle::NumLoop && m_iLoopCount == m_iLoopNum) return m_bPlayAni ? StopAni() : StopColorAni();
  if (factor > 1 && m_EStyle != EStyle::Once) {
    m_fAniTimer = 0;
    // A Loop waits out its delay again before each pass, whereas NumLoop waits only before the
    // first.
    if (m_EStyle == EStyle::Loop) m_fDelayTimer = 0;
    if (m_EStyle == EStyle::NumLoop) ++m_iLoopCount;
  }
  CurveProcess(factor);
}

}  // namespace kest
