#pragma once

namespace kest {

class Display;

// Runs frames in real time, with the window's events as input, until quitting is requested.
void RunInWindow(Display& display);

}  // namespace kest
