/*
 * Gives templates parts that open or close windows, switch nodes and turn a loading image. The
 * button parts find their control in Start and subscribe the public handler to it, which does the
 * work at each press. The open and visibility handlers read their flag at that moment, so clearing
 * it later mutes the part without unsubscribing.
 */
#include "ui/window/window_parts.h"

#include "core/debug.h"
#include "core/states/game_state_manager.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/toggle.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

void LogMissingButton(const Component& part) { KeDebug::LogError("KeOpenUI UIButton is Null : " + part.Name()); }

}  // namespace

KEST_REGISTER(KeUIOpenWindow, Component) { KEST_FIELDS(m_EUIType, m_stUIPath, m_bParentHide, m_bIsAction); }

void KeUIOpenWindow::Start() {
  const Handle<Button> button = Get<Button>();
  if (!button) return LogMissingButton(*this);
  button->onClick.Subscribe(this, [this] { OnOpenUI(); });
}

void KeUIOpenWindow::OnOpenUI() {
  if (!m_bIsAction) return;
  if (m_stUIPath.empty()) return KeDebug::LogError("KeOpenUI Path is Null : " + Name());
  if (!KeUIUtils::RequireScreen(m_stUIPath)) return;
  if (const Handle<KeUIWindow> window = KeUIManager::Instance().Open(m_stUIPath, m_EUIType)) {
    window->Options = m_bParentHide ? EUIWindowOption::ExclusiveInAllLayers : EUIWindowOption::None;
  }
}

KEST_REGISTER(KeUICloseWindow, Component) {}

void KeUICloseWindow::Start() {
  if (const Handle<Button> button = Get<Button>()) button->onClick.Subscribe(this, [this] { OnBtnClose(); });
}

void KeUICloseWindow::OnBtnClose() {
  const KeUIWindowRef window = KeUIWindowRef::Around(*GetNode());
  // The return keeps Close from running too: a main screen is left by the state change alone.
  if (window.IsMain()) return KeGameStateManager::Instance().ChangeState(EGameState::Home);
  window.Close();
}

KEST_REGISTER_RECORD(VisibilityInfo) { KEST_FIELDS(TargetObject, Visible); }
KEST_REGISTER(KeUISetVisibility, Component) { KEST_FIELDS(VisibilityList, bIsAction); }

void KeUISetVisibility::Start() {
  const auto apply = [this] { OnVisibility(); };
  // On a node with both controls the button wins, and the toggle is not subscribed.
  if (const Handle<Button> button = Get<Button>()) {
    button->onClick.Subscribe(this, apply);
  } else if (const Handle<Toggle> toggle = Get<Toggle>()) {
    toggle->onValueChanged.Subscribe(this, apply);
  } else {
    LogMissingButton(*this);
  }
}

void KeUISetVisibility::OnVisibility() {
  if (!bIsAction) return;
  for (const auto& [target, visible] : VisibilityList) SetActiveIfAny(target, visible);
}

KEST_REGISTER(KeUIScreenLock, KeUIWindow) {}

KEST_REGISTER(KeUILoadingCircle, Component) {
  KEST_FIELDS(_imgTR, _speed);
  KEST_OPTIONAL_FIELDS(_text);
}

void KeUILoadingCircle::SetText(std::string_view text) {
  if (_text) _text->SetText(text);
}

void KeUILoadingCircle::Update() {
  // The remainder keeps the angle within one turn: at the default speed, 350 and a frame of 0.1 s
  // give 380, kept as 20, so precision does not fade as the circle runs on.
  _angle = std::fmod(_angle + Clock::DeltaTime() * _speed, 360.0f);
  _imgTR->SetRotation(_angle);
}

}  // namespace kest
