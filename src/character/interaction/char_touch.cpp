/*
 * Sends a click on its node's button first to the window that has claimed touches, and to the
 * figure's greeting only if that window declines it.
 */
#include "character/interaction/char_touch.h"

#include "character/interaction/char_interact_manager.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"

namespace kest {

KEST_REGISTER(KeCharTouch, Component) {}

void KeCharTouch::Start() {
  const Handle<Button> button = Get<Button>();
  if (!button) return;
  button->onClick.Clear();
  button->onClick.Subscribe(this, [] { OnBtnTouch(); });
}

void KeCharTouch::OnBtnTouch() {
  if (KeCharInteractManager::Instance().TakeTouch()) return;
  KeCharInteractManager::Instance().OnTouch();
}

}  // namespace kest
