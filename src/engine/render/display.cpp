/*
 * Opens an SDL window with an OpenGL ES 3 context and puts the scene on it, scaled to fit and
 * centred between black bars. A frame has two steps: Collect fills the painter, then Render draws
 * what it holds. Present compares fingerprints between the two to skip frames that would look the
 * same, while Capture runs both into a buffer of its own and reads it back. Only one display can
 * be open at a time, and `current` points to it.
 */
#include "engine/render/display.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/io/session_bus.h"
#include "engine/render/draw_list.h"
#include "engine/render/painter.h"
#include "engine/render/program_store.h"
#include "engine/render/texture.h"

namespace kest {
namespace {

// Of the desktop's height; the rest is for the title bar.
constexpr float kTallestShare = 0.92f;
constexpr Vec2 kSmallestWindow = kCanvasSize / 5;
constexpr const char* kUnseenDriver = "offscreen";
// While the player is away, moving decorations are not worth a frame's drawing each, only a glance now and then.
constexpr double kRestingFrameSeconds = 1;

Display* current = nullptr;

// Call it straight after the SDL call that failed, as a later one may replace the error that it
// appends.
[[noreturn]] void Fail(std::string_view what) {
  throw std::runtime_error(std::string(what) + " (" + SDL_GetError() + ")");
}

class VideoSystem {
 public:
  explicit VideoSystem(bool headless, const std::string& driver) {
    // Left to itself, SDL would fall back on a driver that shows nothing.
    const bool chosen = headless || !driver.empty();
    // The hints count only when set before the video subsystem starts. An override beats the
    // SDL_VIDEODRIVER environment variable, while the default priority lets that variable win.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                            headless ? kUnseenDriver
                            : chosen ? driver.c_str()
                                     : "x11,wayland",
                            chosen ? SDL_HINT_OVERRIDE : SDL_HINT_DEFAULT);
    // Otherwise SDL would turn SIGINT and SIGTERM into quit events in its queue instead of letting
    // them end the process.
    if (headless) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (headless || driver == kUnseenDriver) {
      LeaveTheSessionBusAlone();
    } else {
      UseOnlyARunningSessionBus();
    }
    KeepTheDriversShadersWithOurs();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("There is no display to open a window on.");
  }
  ~VideoSystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// A given size counts only when both sides are above zero. A usable desktop height of 1080 gives a
// scale of 1080 * 0.92 / 1280, about 0.776, and so a window of about 559 by 994.
Vec2 FirstSize(const DisplayOptions& options) {
  if (options.width > 0 && options.height > 0) return Vec2(options.width, options.height);
  SDL_Rect desktop;
  if (options.headless || SDL_GetDisplayUsableBounds(0, &desktop) != 0) return kCanvasSize;
  return kCanvasSize * std::min(1.0f, desktop.h * kTallestShare / kCanvasSize.y);
}

// Where the canvas lies in an area of that size.
Rect Letterbox(Vec2 area) {
  // The tighter side sets the scale: an area of 1920 by 1080 gives 0.84375, so the canvas is 607.5
  // wide and starts at x = 656.25. The lower bound keeps the width above zero for an empty area,
  // as callers divide by it.
  const Vec2 size = kCanvasSize * std::max(std::min(area.x / kCanvasSize.x, area.y / kCanvasSize.y), 1e-3f);
  return {(area - size) / 2, (area + size) / 2};
}

// A picture to draw into, bound for as long as it lives.
class RenderTarget {
 public:
  RenderTarget(int width, int height) {
    glGenRenderbuffers(1, &pixels_);
    glBindRenderbuffer(GL_RENDERBUFFER, pixels_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &frame_);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, pixels_);
  }
  // Deleting the bound framebuffer makes GL fall back to framebuffer 0, the window's, so nothing
  // has to be bound again.
  ~RenderTarget() {
    glDeleteFramebuffers(1, &frame_);
    glDeleteRenderbuffers(1, &pixels_);
  }

 private:
  GLuint pixels_ = 0;
  GLuint frame_ = 0;
};

}  // namespace

void KeepTheDriversShadersWithOurs() {
  if (std::getenv("MESA_SHADER_CACHE_DIR")) return;
  const std::filesystem::path folder = CacheFolder() / "driver";
  // The driver makes no folder it is handed: it would say so on the terminal and keep nothing. Where ours cannot be
  // made, it keeps to its own.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return;
  setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), /*overwrite=*/0);
}

struct Display::Parts {
  explicit Parts(const DisplayOptions& options) : video(options.headless, options.videoDriver) {
    // SDL reads these attributes when it creates the window and the context, so they must come
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    for (const auto channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) SDL_GL_SetAttribute(channel, 8);

    const Vec2 size = FirstSize(options);
    window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::lround(size.x), std::lround(size.y),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (window) context.reset(SDL_GL_CreateContext(window.get()));
    // Without a window the context stays null as well, so this one check covers both failures.
    if (!context) Fail("Cannot open a window with OpenGL ES 3.");
    SDL_SetWindowMinimumSize(window.get(), kSmallestWindow.x, kSmallestWindow.y);
    SDL_GL_SetSwapInterval(options.headless ? 0 : 1);
    painter.emplace();
    const char* driver = SDL_GetCurrentVideoDriver();
    isOffscreen = driver && std::string_view(driver) == "offscreen";
  }

  // Takes SDL_GetWindowSize for points or SDL_GL_GetDrawableSize for pixels; the two differ on a
  // high-density screen.
  Vec2 SizeBy(void (*ask)(SDL_Window*, int*, int*)) const {
    int width = 0;
    int height = 0;
    ask(window.get(), &width, &height);
    return Vec2(width, height);
  }

  // The painter gets the number of pixels to a canvas unit: 2 when the canvas is 1440 pixels wide.
  void Collect(Vec2 pixels) {
    painter->Begin(Letterbox(pixels).Width() / kCanvasSize.x);
    PaintScene(*painter);
  }

  void Render(Vec2 pixels) {
    const Rect canvas = Letterbox(pixels);
    glViewport(std::lround(canvas.min.x), std::lround(canvas.min.y), std::lround(canvas.Width()),
               std::lround(canvas.Height()));
    glClearColor(0, 0, 0, 1);
    // The viewport does not limit a clear, so this also blackens the bars round the canvas.
    glClear(GL_COLOR_BUFFER_BIT);
    painter->Finish();
  }

  // Members are destroyed in reverse order, and this one relies on it: the drawing subscription
  // ends first, then the painter goes while its context still exists, then the context, the window
  // and at last the video system.
  VideoSystem video;
  std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window{nullptr, SDL_DestroyWindow};
  std::unique_ptr<void, decltype(&SDL_GL_DeleteContext)> context{nullptr, SDL_GL_DeleteContext};
  std::optional<Painter> painter;
  CompositeDisposable drawing;
  // What the window shows, and at what size.
  std::optional<std::uint64_t> shown;
  Vec2 shownSize;
  double shownAt = 0;
  bool resting = false;
  // Without a screen a swap shows nothing, and the software renderer holds each frame's work, and its memory, until
  // it is told to finish it: some 200 MB over a fight drawn for a minute and a half.
  bool isOffscreen = false;
};

Display::Display(const DisplayOptions& options) {
  if (current) throw std::logic_error("a display is already open");
  parts_ = std::make_unique<Parts>(options);
  if (!options.headless) MainLoop::On(Phase::Draw).Subscribe([this] { Present(); }).AddTo(parts_->drawing);
  // Set last, so that a constructor that throws leaves no display registered.
  current = this;
}

Display::~Display() { current = nullptr; }

Display* Display::Current() { return current; }

void Display::Present() {
  if (SDL_GetWindowFlags(parts_->window.get()) & SDL_WINDOW_MINIMIZED) return;
  const Vec2 size = parts_->SizeBy(SDL_GL_GetDrawableSize);
  const bool sameSize = parts_->shown && parts_->shownSize == size;
  // Only a swap moves `shownAt`, so once the second is over the scene is collected each frame
  // again, and the next change shows at once. A new size or Invalidate ends the wait early.
  if (parts_->resting && sameSize && Clock::RealTime() - parts_->shownAt < kRestingFrameSeconds) return;
  parts_->Collect(size);
  const std::uint64_t fingerprint = parts_->painter->Fingerprint();
  // These two come before the return for an unchanged picture, so they also get their turn while
  // the screen is idle.
  Texture::ForgetUnshown(Clock::RealTime());
  ProgramStore::ReleaseCompilerWhenQuiet(Clock::RealTime());
  if (sameSize && parts_->shown == fingerprint) return;
  parts_->Render(size);
  SDL_GL_SwapWindow(parts_->window.get());
  if (parts_->isOffscreen) glFinish();
  parts_->shown = fingerprint;
  parts_->shownSize = size;
  parts_->shownAt = Clock::RealTime();
}

// Without a fingerprint `sameSize` is false in Present, which rules out both of its early returns
// for an unchanged or resting screen.
void Display::Invalidate() { parts_->shown.reset(); }

void Display::SetResting(bool resting) { parts_->resting = resting; }

Bitmap Display::Capture() {
  const Vec2 size = parts_->SizeBy(SDL_GL_GetDrawableSize);
  Bitmap bitmap{static_cast<int>(size.x), static_cast<int>(size.y)};
  // Must exist before Render, which draws into whatever is bound, and stay until the pixels are
  // read. The record of what the window shows is left alone, as the window's own picture does not
  // change.
  const RenderTarget target(bitmap.width, bitmap.height);
  parts_->Collect(size);
  parts_->Render(size);

  const std::size_t rowBytes = std::size_t{Bitmap::kBytesPerPixel} * bitmap.width;
  std::vector<std::uint8_t> bottomUp(rowBytes * bitmap.height);
  // Rows of four-byte pixels always fit GL's default alignment of four, so they arrive without
  // padding.
  glReadPixels(0, 0, bitmap.width, bitmap.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  bitmap.pixels.resize(bottomUp.size());
  for (std::size_t y = 0; y < bitmap.height; ++y) {
    // GL hands over the bottom row first, and Bitmap wants the top one: of 3 rows, row 0 comes
    // from row 2.
    std::memcpy(&bitmap.pixels[y * rowBytes], &bottomUp[(bitmap.height - 1 - y) * rowBytes], rowBytes);
  }
  return bitmap;
}

Painter& Display::GetPainter() { return *parts_->painter; }

void Display::Resize(int width, int height) { SDL_SetWindowSize(parts_->window.get(), width, height); }

// In a window of 360 by 640 points a unit is half a point, so the point (180, 0) in the middle of
// the top edge becomes (0, 640). WorldToWindow is the exact reverse, and both go by points, not
// pixels.
Vec2 Display::WindowToWorld(Vec2 point) const {
  const Rect canvas = Letterbox(parts_->SizeBy(SDL_GetWindowSize));
  return (point - canvas.Center()) * Vec2{1, -1} * (kCanvasSize.x / canvas.Width());
}

Vec2 Display::WorldToWindow(Vec2 world) const {
  const Rect canvas = Letterbox(parts_->SizeBy(SDL_GetWindowSize));
  return canvas.Center() + world * Vec2{1, -1} * (canvas.Width() / kCanvasSize.x);
}

Insets Display::UnsafeInsets() const {
  SDL_Window* window = parts_->window.get();
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return {};
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  // In window points, y down; the letterbox is centred, so its top lies as far down as its bottom's margin.
  const Rect canvas = Letterbox(parts_->SizeBy(SDL_GetWindowSize));
  // The usable area seen from the window's top left corner. If it begins 30 points below the
  // window's top, and the canvas fills a window 360 points wide, the inset there is 30 * 2 = 60
  // units.
  const Rect free{Vec2(usable.x - x, usable.y - y), Vec2(usable.x + usable.w - x, usable.y + usable.h - y)};
  const float units = kCanvasSize.x / canvas.Width();
  // A negative distance means that the edge lies within the usable area and needs no inset.
  const auto beyond = [units](float distance) { return std::max(distance, 0.0f) * units; };
  return {beyond(free.min.x - canvas.min.x), beyond(free.min.y - canvas.min.y), beyond(canvas.max.x - free.max.x),
          beyond(canvas.max.y - free.max.y)};
}

Bitmap Screenshot() {
  [[clang::no_destroy]] static std::optional<Display> headless;
  // The constructor sets `current`, which the next line relies on. The headless display then
  // counts as the open one, so constructing another throws.
  if (!current) headless.emplace(DisplayOptions{.headless = true});
  return current->Capture();
}

}  // namespace kest
