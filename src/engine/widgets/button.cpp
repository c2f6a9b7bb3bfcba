#include "engine/widgets/button.h"

#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(Clickable, Selectable) { KEST_OPTIONAL_FIELDS(sound); }
KEST_REGISTER(Button, Clickable) { KEST_OPTIONAL_FIELDS(onClick); }

const Subject<Handle<Clickable>>& Clickable::OnAnyClick() {
  [[clang::no_destroy]] static const Subject<Handle<Clickable>> clicks;
  return clicks;
}

// A bare row or label can be a button too, so it must catch the pointer.
void Clickable::OnEnable() {
  if (const Handle<Text> text = GetNode()->GetOrAdd<Graphic>().As<Text>()) text->raycastTarget = true;
  Selectable::OnEnable();
}

void Clickable::Click() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  OnAnyClick().OnNext(this);
  OnClicked();
}

}  // namespace kest
