/*
 * A press starts the Hold routine, which acts after m_fEnterTime and, with m_bUseHovor, again
 * after each m_fHovorTime. A release before the first action leaves the action to the click. The
 * static m_goTarget is shared by all handlers, so only the latest press counts. Leaving the node
 * stops the routine, and coming back starts it anew.
 */
#include "ui/widgets/pointer_handler.h"

#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"

namespace kest {

KEST_REGISTER(KeUIPointerHandler, Selectable) { KEST_OPTIONAL_FIELDS(m_fEnterTime, m_bUseHovor, m_fHovorTime); }
KEST_REGISTER(KeUILongPress, Component) { KEST_OPTIONAL_FIELDS(holdTime, m_onLongPress); }

void KeUIPointerHandler::SetHovorState(bool bHovor, float fHovorTime) {
  m_bUseHovor = bHovor;
  m_fHovorTime = fHovorTime;
}

void KeUIPointerHandler::StartPointerHandler() {
  if (!IsHeld()) return;
  hold.Stop();
  hold = StartRoutine(Hold());
}

void KeUIPointerHandler::CancelPointerHandler() {
  m_goTarget = nullptr;
  m_bPointerEnter = false;
  hold.Stop();
}

Routine KeUIPointerHandler::Hold() {
  // With repeats on and the default times, actions come at about 0.5, 0.6 and 0.7 seconds. Without
  // repeats, the loop ends after the first.
  while (m_bPointerClick || m_bUseHovor) {
    co_await Delay(m_bPointerClick ? m_fEnterTime : m_fHovorTime);
    // Cleared before acting, so that the click that ends this press does not act again.
    m_bPointerClick = false;
    if (!IsHeld()) co_return;
    while (IsWaiting()) co_await NextFrame();
    Act();
  }
}

bool KeUIPointerHandler::IsWaiting() {
  const auto api = KTApiServer::Existing();
  return api && api->IsBusy();
}

void KeUIPointerHandler::Act() const {
  // Runs a copy, which outlives a change of m_delIconFunc by the action itself.
  if (const DelIconFunc action = m_delIconFunc) action();
}

void KeUIPointerHandler::OnPointerDown(const PointerEvent& event) {
  m_goTarget = this;
  m_bPointerClick = m_bPointerEnter = true;
  StartPointerHandler();
}

void KeUIPointerHandler::OnPointerClick(const PointerEvent& event) {
  if (m_bPointerClick && !IsWaiting()) Act();
}

void KeUIPointerHandler::OnPointerEnter(const PointerEvent& event) {
  if (m_goTarget == this && !std::exchange(m_bPointerEnter, true)) StartPointerHandler();
}

void KeUIPointerHandler::OnPointerExit(const PointerEvent& event) {
  if (!IsHeld()) return;
  m_bPointerEnter = false;
  StopPointerHandler();
}

void KeUIPointerHandler::OnDisable() {
  Selectable::OnDisable();
  // Without the check, disabling one handler would drop a press held on another.
  if (IsHeld()) CancelPointerHandler();
}

void KeUIPointerHandler::OnPause(bool paused) {
  if (paused && IsHeld()) CancelPointerHandler();
}

void KeUILongPress::OnPointerDown(const PointerEvent& event) {
  pending.Dispose();
  pending = CallAfter(this, holdTime, [this] { m_onLongPress.Invoke(); });
}

}  // namespace kest
