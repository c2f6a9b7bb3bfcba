/*
 * Runs one state at a time and switches between them on request. ChangeState either enters the new
 * state at once or leaves it pending in m_eWarmUpState until WarmedUp is called; until then the
 * current state keeps getting updates and input. The map must hold the Load state by the time
 * InitStates returns, because Initialize starts it next.
 */
#include "core/states/game_state_manager.h"

#include "core/breadcrumb_manager.h"
#include "core/debug.h"
#include "core/singleton_making.h"
#include "engine/async/clock.h"
#include "engine/input/input.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_SINGLETON(KeGameStateManager);

KEST_REGISTER(KeGameStateManager, Component) {}

void KeGameStateManager::Initialize() {
  InitStates();
  // The first state starts without Enter, so Entered does not fire for it.
  GetCurrState().DoStart({});
}

void KeGameStateManager::InitStates() {
  if (m_States.empty()) AddMainStates();
  for (const auto& [id, state] : m_States) state->Initialize();
}

void KeGameStateManager::ChangeState(EGameState eState, const KeGameStateData& data) {
  const auto target = m_States.find(eState);
  if (target == m_States.end() || !target->second->CanEnter()) {
    return KeDebug::LogWarning(Format("The game state {0} cannot be entered", eState));
  }
  // A repeated request for the state that is warming up is dropped along with its data.
  if (IsLockedByTutorial() || eState == m_eWarmUpState) return;
  // The pending state is cleared before its DoEnd runs, so a WarmedUp call made from there is
  // ignored.
  if (m_eWarmUpState != EGameState::None) End(std::exchange(m_eWarmUpState, EGameState::None));

  KeBreadcrumbManager::Instance().DropTimed(BreadcrumbKey::GameState, eState);
  if (eState == m_eCurrentState) return GetCurrState().DoRefresh();

  // Set before DoWarmUp, so that WarmedUp is accepted even from inside it. The state must then
  // still return true, or it would be entered twice.
  m_eWarmUpState = eState;
  if (!target->second->DoWarmUp(data)) Enter(eState, data, true);
}

void KeGameStateManager::WarmedUp(EGameState eState, const KeGameStateData& data) {
  // None is also the value for no pending state, so without the first test it would match while
  // nothing warms up.
  if (eState != EGameState::None && eState == m_eWarmUpState) Enter(eState, data, false);
}

void KeGameStateManager::Enter(EGameState eState, const KeGameStateData& data, bool selectsTab) {
  m_ePreviousState = std::exchange(m_eCurrentState, eState);
  m_eWarmUpState = EGameState::None;
  // Subscribers already see the new state as current, but the old one has not ended yet and the
  // new one has not started.
  Entered.OnNext(selectsTab);
  End(m_ePreviousState);
  m_States.at(eState)->DoStart(data);
}

// A state that fails to end must not leave the player without the next one's window.
void KeGameStateManager::End(EGameState eState) {
  RunGuarded(EnumName(eState), [&] { m_States.at(eState)->DoEnd(); });
}

void KeGameStateManager::Update() {
  UpdateInput();
  GetCurrState().Update(Clock::DeltaTime());
}

void KeGameStateManager::UpdateInput() {
  if (Input::WasPointerPressed()) GetCurrState().OnScreenTouchDown();
  if (Input::WasPointerReleased()) GetCurrState().OnScreenTouchUp();

  const List<Touch>& touches = Input::Touches();
  // Keeps the last frame's answer, so the end is reported once, when the touches drop below two,
  // while OnMultiTouchDown repeats every frame.
  const bool wasMultiTouch = std::exchange(m_bMultiTouchDown, touches.Count() >= 2);
  if (m_bMultiTouchDown) {
    GetCurrState().OnMultiTouchDown(touches[0].position, touches[1].position);
  } else if (wasMultiTouch) {
    GetCurrState().MultiTouchDownEnd();
  }
}

}  // namespace kest
