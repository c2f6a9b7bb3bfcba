#pragma once

#include "engine/async/disposable.h"

namespace kest {

class Driver;
struct DriverOptions;

// All that the driver knows of the game itself.

// Starts the client against the options' entry meta. Disposing the result stops what was started.
Disposable LaunchGame(const DriverOptions& options);
// One tap or back press of a player who heads for the lobby from wherever she is, and a moment's wait.
void StepTowardsLobby(Driver& driver);
// Takes an existing account from launch to the main scene.
void EnterGame(Driver& driver);
// And on to the lobby, with its popups dismissed.
void LogIn(Driver& driver);
// Whether the next tap could confirm quitting.
bool IsAskingToQuit();
// Whether the client has no request in hand: none waits to be sent, is on the wire or is being handed out.
bool AreRequestsAnswered();
// Whether the game takes no input while it waits for an answer; a store's dialog over the wait still takes it.
bool IsHoldingInput();
// Whether a new day has begun whose refresh, which holds input while it asks the server, has not started yet.
bool IsDayRefreshDue();
// Whether a pushed notice's banner is still entering, and may yet grow over a press.
bool IsPoppingIn();
// Whether a list's rows are still fading in one after another: until the last shows, the first row seen may be
// another than the top one.
bool AreRowsFadingIn();

}  // namespace kest
