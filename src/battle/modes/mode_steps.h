// Steps that several battle modes share.
#pragma once

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

enum class EVIPType;

// Whether the player's VIP level allows that kind of skip. When it does not, says which level would.
bool CheckSkipAllowed(EVIPType type);

// Applies the gifts of a new age, and announces a new level or else just stores the experience. `levelGifts` have been
// applied.
void SettleLevels(const List<Ref<LevelChangeBaseProto>>& levelChanges, Ref<KeUserDataChangeset> levelGifts,
                  const List<Ref<ItemChangeBaseProto>>& ageGifts);

}  // namespace kest
