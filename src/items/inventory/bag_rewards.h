#pragma once

#include "data/fwd.h"
#include "engine/base/ref.h"

namespace kest {

// What a request of the bag's windows paid, in the reward popup above the bag (or alone, without one). It opens
// whether or not the window that asked is still there.
void ShowBagRewards(const Ref<KeUserDataChangeset>& changes, bool grouping = false);

// The stepping rule of the bag's steppers: down to 1 at least, and up to `most`. A raise at the top gives the
// message instead, when there is one.
int StepCount(int current, int step, int most, int atTopText = 0);

}  // namespace kest
