#pragma once

namespace kest {

// The desktop's session bus serves the window and the sound only for small favours (a screen saver held off, a sound
// thread's priority). Left to look for one where none is named, the bus library would start a bus of its own for the
// X display, which outlives the game, and leak when it cannot. These choose before SDL looks; call them while few
// threads can be reading the environment.

// Uses a bus that the desktop runs, and never starts one.
void UseOnlyARunningSessionBus();

// Uses no bus at all: a window that nobody sees has no business with the desktop.
void LeaveTheSessionBusAlone();

}  // namespace kest
