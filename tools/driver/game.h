#pragma once

#include "engine/async/disposable.h"

namespace kest {

class Driver;
struct DriverOptions;

// All that the driver knows of the game itself.

// Starts the client against the options' entry meta. Disposing the result stops what was started.
Disposable LaunchGame(const DriverOptions& options);
// Takes an existing account from launch to the lobby.
void LogIn(Driver& driver);
// Whether the next tap could confirm quitting.
bool IsAskingToQuit();

}  // namespace kest
