/*
 * Registers the press component, leaving both of its events optional to bind.
 */
#include "character/growth/press_events.h"

#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KePressEvents, Component) { KEST_OPTIONAL_FIELDS(onDown, onUp); }

}  // namespace kest
