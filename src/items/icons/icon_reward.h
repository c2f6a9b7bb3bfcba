#pragma once

#include "engine/scene/component.h"
#include "ui/utils/items.h"

namespace kest {

// A cell of a reward grid, which holds the icon of whichever reward it is given.
class KeUISIconReward : public Component {
 public:
  // Null for a kind that has no icon.
  Handle<Node> SetRewardIcon(RwdType type, int itemId, std::int64_t count, EItemIconOptions options);
};

}  // namespace kest
