#pragma once

namespace kest {

// Tells the push channel what each push does to the player's data and the open screens.
void RegisterPushHandlers();

}  // namespace kest
