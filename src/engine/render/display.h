#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/geometry.h"
#include "engine/render/bitmap.h"
#include "engine/render/insets.h"

namespace kest {

// Everything is laid out on a canvas of this size, which is scaled to fit the window. World space has its origin at
// the canvas's centre; screen space has the same units, from the bottom left corner.
inline constexpr Vec2 kCanvasSize{720, 1280};
inline constexpr Rect kCanvasRect{kCanvasSize / -2, kCanvasSize / 2};

constexpr Vec2 WorldToScreen(Vec2 world) { return world - kCanvasRect.min; }
constexpr Vec2 ScreenToWorld(Vec2 screen) { return screen + kCanvasRect.min; }

class Painter;

// The graphics driver keeps compiled shaders of its own, by default in a folder of its own name in the user's cache:
// they go with ours, where what can be made again is kept, in a folder made first. A folder the user chose stays.
void KeepTheDriversShadersWithOurs();

struct DisplayOptions {
  std::string title = "Kest";
  bool headless = false;
  // In pixels. When zero: the canvas's size, or less where the desktop is smaller.
  int width = 0;
  int height = 0;
  // SDL's name for the video driver of a window; empty for the desktop's. "offscreen" shows it nowhere.
  std::string videoDriver;
};

// The window and its GL context. Nothing else needs one to exist: without it, frames are laid out but not drawn.
// Its events are left in SDL's queue.
class Display {
 public:
  // A window draws itself in each frame's Draw phase; a headless display draws only for Capture.
  // Throws std::runtime_error, worded for the player, when there is no display or no OpenGL ES 3.
  explicit Display(const DisplayOptions& options = {});
  ~Display();

  // Null when none is open.
  static Display* Current();

  // Draws the scene as it stands and shows it, waiting for the monitor where the driver can. A frame that would look
  // the same as the one shown is neither drawn nor shown: without a GPU, that is what an idle screen costs.
  void Present();
  // The window lost its picture and must be drawn again.
  void Invalidate();
  // While the player is away, a screen that keeps changing is drawn about once a second.
  void SetResting(bool resting);
  // Draws the scene and reads the window's pixels.
  Bitmap Capture();

  Painter& GetPainter();

  void Resize(int width, int height);
  // Window points are the pointer's: from the top left corner, y down.
  Vec2 WindowToWorld(Vec2 point) const;
  Vec2 WorldToWindow(Vec2 world) const;
  // What of the canvas lies beyond the display's usable area, as the window is placed now, in canvas units.
  Insets UnsafeInsets() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The scene as a picture, from the open display or else from a headless one that is then kept.
Bitmap Screenshot();

}  // namespace kest
