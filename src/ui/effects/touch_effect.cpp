/*
 * Shows a burst where the pointer lifts and a trail that follows a drag. Start creates both once,
 * and Update then moves and reuses them. A press becomes a drag when the pointer is further than
 * m_fDragDist from where it went down, and stays one until the release, even if the pointer comes
 * back.
 */
#include "ui/effects/touch_effect.h"

#include "engine/animation/particles.h"
#include "engine/async/clock.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/scene/bindings.h"
#include "engine/templates/template.h"

namespace kest {

KEST_REGISTER(KeUITouchEffect, Component) {
  KEST_FIELDS(m_goFxDragObj, m_goFxTouchObj, m_fDragEffectTime, m_fDragDist);
}

void KeUITouchEffect::Start() {
  m_trFxDrag = m_goFxDragObj->Instantiate(GetNode());
  m_trFxDrag->SetActive(false);
  m_FxTouch = m_goFxTouchObj->Instantiate(GetNode())->GetInChildren<Particles>();
  m_FxTouch->playOnEnable = false;
  m_FxTouch->Clear();
}

void KeUITouchEffect::Update() {
  if (!m_trFxDrag || !m_FxTouch) return;
  const Vec2 position = ScreenToWorld(Input::PointerPosition());
  // Handled before the pointer-down test, so that a new press in the same frame measures its
  // distance afresh.
  if (Input::WasPointerReleased()) {
    m_FxTouch->GetNode()->SetWorldPosition(position);
    m_FxTouch->Play();
    m_vDownStartPos.reset();
    m_bDrag = false;
  }
  if (Input::IsPointerDown()) return FollowPointer(position);
  // Each frame of a drag pushes m_ftime on, so the trail goes out 0.75 seconds after the last one
  // by default.
  if (Clock::Time() > m_ftime) m_trFxDrag->SetActive(false);
}

void KeUITouchEffect::FollowPointer(Vec2 position) {
  m_trFxDrag->SetWorldPosition(position);
  if (!m_vDownStartPos) m_vDownStartPos = position;
  if ((position - *m_vDownStartPos).Length() > m_fDragDist) m_bDrag = true;
  if (!m_bDrag) return;
  m_trFxDrag->SetActive(true);
  m_ftime = Clock::Time() + m_fDragEffectTime;
}

}  // namespace kest
