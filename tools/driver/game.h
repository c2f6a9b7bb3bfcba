#pragma once

#include "engine/async/disposable.h"

namespace kest {

class Driver;
struct DriverOptions;

// All that the driver knows of the game itself.

// Starts the local server if need be, then the client. Disposing the result stops what was started.
Disposable LaunchGame(const DriverOptions& options);
// Takes an existing account from launch to the lobby.
void LogIn(Driver& driver);
// Whether the next tap could confirm quitting.
bool IsAskingToQuit();

}  // namespace kest
