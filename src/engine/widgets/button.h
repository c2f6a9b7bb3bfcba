#pragma once

#include <string>

#include "engine/templates/event.h"
#include "engine/widgets/selectable.h"

namespace kest {

// A control that is operated by a click.
class Clickable : public Selectable, public ClickHandler {
  KEST_COMPONENT;

 public:
  // Fires before the handlers of every button and toggle: the place for the game's click sound.
  static const Subject<Handle<Clickable>>& OnAnyClick();

  // As if the player had: nothing happens unless it is active and interactable.
  void Click();
  void OnPointerClick(const PointerEvent& event) override { Click(); }

  // For whoever listens to OnAnyClick: a sound in place of the usual one, or "none".
  std::string sound;

 protected:
  virtual void OnClicked() = 0;
  void OnEnable() override;
};

class Button : public Clickable {
 public:
  Event<> onClick;

 protected:
  void OnClicked() override { onClick.Invoke(); }
};

}  // namespace kest
