#pragma once

namespace kest {

class Driver;

// With no window or notice over it.
bool IsInLobby();
// Gets to the bare lobby from wherever random play has ended, as a lost player would. Throws if there is no way.
void FindWayToLobby(Driver& driver);

}  // namespace kest
