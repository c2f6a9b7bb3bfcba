#pragma once

#include <functional>

#include "engine/async/observable.h"

namespace kest {

// The steps of a frame, in order. Work posted from other threads runs before them; components start after Input.
enum class Phase {
  Input,
  Update,      // after the components' Update and the waits that have run out
  Animate,     // tweens, clips and the like
  LateUpdate,  // after the components' LateUpdate; unlike that hook, it also serves inactive objects
  Layout,
  Draw,
  EndOfFrame,  // before the end-of-frame waits; destruction comes last
};

// Where frames and input come from: a window's pace and events, or a driver's. Both run the same loop with it.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Waits until the next frame is due, hands it the input that has come, and gives the seconds since the last.
  virtual double BeginFrame() = 0;
  // After the frame has run, and been drawn where there is something to draw on.
  virtual void EndFrame() {}
};

class MainLoop {
 public:
  // Runs one frame, `seconds` after the last.
  static void Tick(double seconds);
  // One frame from the source. A paused game is run too: what covers it, such as an advert, still needs its frames.
  static void RunFrame(FrameSource& source);
  // Frames from the source until quitting is requested.
  static void Run(FrameSource& source);
  static const Subject<>& On(Phase phase);

  // Runs `action` at the start of the next frame. Safe from any thread.
  static void Post(std::function<void()> action);

  // Whether a reply from the network or a worker is outstanding. Simulated time should not outrun it.
  static bool HasBackgroundWork();
  // Sleeps until something is posted or no background work is left, for `seconds` at most.
  static void WaitForBackgroundWork(double seconds);

  // Why the game is paused. It stays paused while any cause holds, so that showing the window again does not end what
  // still covers it.
  enum class PauseCause { Background, Cover };
  // Tells every active component that the application has left or come back to the foreground.
  static void SetPaused(bool paused, PauseCause cause = PauseCause::Background);
  static bool IsPaused();

  static void RequestQuit();
  static bool IsQuitRequested();

  // Destroys every object, drops every task and resets the clock. The loop can then be used again.
  static void Shutdown();
  // Fires during Shutdown, after the objects are gone.
  static const Subject<>& OnShutdown();
};

// Counts as background work for as long as it lives. Post the result before dropping it. Safe on any thread.
class BackgroundWork {
 public:
  BackgroundWork();
  BackgroundWork(const BackgroundWork&) : BackgroundWork() {}
  BackgroundWork& operator=(const BackgroundWork&) = default;
  ~BackgroundWork();
};

}  // namespace kest
