#pragma once

#include "engine/scene/object.h"

namespace kest {

class KeUIWindow;

// Tells what the pulls gave whose answers a game that ended first never showed: the server repeats each answer, and
// the reward popup lists it above `lobby`. What they gave came with the login, so nothing is applied again. A pull
// that never reached the server is not made.
void ShowKeptPulls(Handle<KeUIWindow> lobby);

}  // namespace kest
