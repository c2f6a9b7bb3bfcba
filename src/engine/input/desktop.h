#pragma once

#include <memory>

#include "engine/async/main_loop.h"

namespace kest {

class Display;
struct InputEvent;

// Frames in real time at the window's pace, with the window's events as input. While the window is minimised or
// hidden, the frames come slowly and the game's time stands still; they never stop, since what covers a paused game,
// such as an advert, still has to be answered.
class WindowFrames : public FrameSource {
 public:
  explicit WindowFrames(Display& display);
  ~WindowFrames() override;

  double BeginFrame() override;
  void EndFrame() override;

  // Puts the event in the window's queue, as the desktop would. Positions are in screen space.
  void Push(const InputEvent& event);
  bool HasPendingEvents() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The game's own loop: frames from the window until quitting is requested.
void RunInWindow(Display& display);

}  // namespace kest
