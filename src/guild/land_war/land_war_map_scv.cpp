/*
 * Binds spotRoot, the node under which lands are found.
 */
#include "guild/land_war/land_war_map_scv.h"

#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeUILandWarMapScv, KeUIMapScv) { KEST_FIELDS(spotRoot); }

}  // namespace kest
