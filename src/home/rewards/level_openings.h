// What a new level opens, told on the level-up notice.
#pragma once

#include <string>

#include "engine/base/list.h"

namespace kest {

enum class EContentsOpen : int;

namespace KeLevelOpenings {

// The line that tells that a feature is open, 0 for one that no button waits for.
int TextOf(EContentsOpen content);
// One line to each feature and party slot that the levels after `fromLv`, up to `toLv`, opened: the features whose
// buttons waited for them, then the slots.
List<std::string> Between(int fromLv, int toLv);

}  // namespace KeLevelOpenings
}  // namespace kest
