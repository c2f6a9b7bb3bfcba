/*
 * Registers two component types that bind no fields or handlers.
 */
#include "home/profile/user_buff.h"

#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeUIUserBuffBase, KeUIWindow) {}
KEST_REGISTER(KeUIUserbuff, Component) {}

}  // namespace kest
