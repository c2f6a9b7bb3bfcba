/*
 * Between the window and the game, SDL's events become InputEvents on their way in, and Push turns
 * InputEvents back into SDL events that take the same road through the queue. BeginFrame drains
 * the queue, posts the input and returns the seconds to advance by; EndFrame then moves the text
 * input to the focused field and sleeps out what is left of the shortest frame. The hidden flag,
 * set by window events while draining, slows the next frames and holds their time at zero. The
 * clipboard at the end works with or without a window.
 */
#include "engine/input/desktop.h"

#include <SDL.h>

#include <cmath>
#include <thread>

#include "engine/async/main_loop.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/scene/node.h"

namespace kest {
namespace {

using Kind = InputEvent::Kind;
using Seconds = std::chrono::duration<double>;
using SteadyClock = std::chrono::steady_clock;

// Where the driver does not wait for the monitor, this keeps the loop from spinning.
constexpr Seconds kShortestFrame{1.0 / 65};
// After a stall, the game carries on from where it was.
constexpr Seconds kLongestFrame{1.0 / 3};
constexpr int kHiddenPollMilliseconds = 200;
// Without a touch, a key or the pointer moving for this long, the player is taken to be away.
constexpr Seconds kAwayAfter{30};

// Stands in for the desktop's clipboard when there is no window.
[[clang::no_destroy]] std::string ownClipboard;

// Codes not listed pass through as they are. The keypad's Enter and the back key fold into Return
// and Escape, so SdlKeyOf, going the other way, cannot tell them apart again.
Key KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_AC_BACK: return Key::Escape;
    default: return Key{code};
  }
}

SDL_Keycode SdlKeyOf(Key key) {
  switch (key) {
    case Key::Left: return SDLK_LEFT;
    case Key::Right: return SDLK_RIGHT;
    case Key::Up: return SDLK_UP;
    case Key::Down: return SDLK_DOWN;
    case Key::Home: return SDLK_HOME;
    case Key::End: return SDLK_END;
    case Key::PageUp: return SDLK_PAGEUP;
    case Key::PageDown: return SDLK_PAGEDOWN;
    default: return static_cast<SDL_Keycode>(key);
  }
}

// Goes from window to world to screen space, since the dispatcher compares and stores positions in
// screen space. Parts::PointerEvent takes the same steps backwards.
void PostPointer(const Display& display, Kind kind, int x, int y, Vec2 wheel = {}) {
  Input::Post({kind, WorldToScreen(display.WindowToWorld(Vec2(x, y))), wheel});
}

// A middle press stands for a whole three-finger tap, so its release posts nothing. Other buttons
// are ignored.
void OnMouseButton(const Display& display, const SDL_MouseButtonEvent& event) {
  const bool down = event.state == SDL_PRESSED;
  if (event.button == SDL_BUTTON_LEFT) PostPointer(display, down ? Kind::Down : Kind::Up, event.x, event.y);
  if (event.button == SDL_BUTTON_MIDDLE && down) PostPointer(display, Kind::ThreeFingerTap, event.x, event.y);
}

// SDL repeats the key-down event while a key is held, and each repeat is posted as another
// KeyDown.
void OnKey(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  Input::Post({.kind = event.state == SDL_PRESSED ? Kind::KeyDown : Kind::KeyUp,
               .press = {KeyOf(key.sym), (key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0}});
}

// Whether the window is out of sight, which only slows the frames down.
void OnWindowEvent(const SDL_WindowEvent& event, bool& hidden) {
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      hidden = true;
      MainLoop::SetPaused(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      hidden = false;
      MainLoop::SetPaused(false);
      break;
    // The release of a button may go to another window once focus is lost, so whatever is pressed
    // is called off. The hidden flag stays as it is: a window that merely lost focus keeps its
    // pace.
    case SDL_WINDOWEVENT_FOCUS_LOST: Input::Post({Kind::Cancel}); break;
    // The window's picture may be lost though nothing in the game has changed, so it has to be
    // asked for again.
    case SDL_WINDOWEVENT_EXPOSED:
      if (Display* display = Display::Current()) display->Invalidate();
      break;
  }
}

void Translate(const Display& display, const SDL_Event& event, bool& hidden) {
  switch (event.type) {
    case SDL_QUIT: MainLoop::RequestQuit(); break;
    case SDL_WINDOWEVENT: OnWindowEvent(event.window, hidden); break;
    case SDL_MOUSEMOTION: PostPointer(display, Kind::Move, event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnMouseButton(display, event.button); break;
    case SDL_MOUSEWHEEL:
      PostPointer(display, Kind::Wheel, event.wheel.mouseX, event.wheel.mouseY,
                  {event.wheel.preciseX, event.wheel.preciseY});
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKey(event.key); break;
    case SDL_TEXTINPUT: Input::Post({.kind = Kind::Text, .text = event.text.text}); break;
    case SDL_TEXTEDITING: Input::Post({.kind = Kind::Composition, .text = event.edit.text}); break;
  }
}

// The input method is on only while a field has the keyboard, and shows its candidates beside that field.
void FollowFocus(const Display& display, Handle<Node>& followed) {
  const Handle<Node> focus = Input::Focus();
  // The rest runs only when the focus changes, so the input method is not restarted every frame.
  if (focus.Id() == followed.Id()) return;
  followed = focus;
  SDL_StopTextInput();
  if (!focus) return;
  // World y grows upwards and window y downwards, so the window's top left is the rectangle's
  // min.x and max.y, and the opposite corner less that one gives a positive width and height.
  const Rect world = focus->WorldRect();
  const Vec2 topLeft = display.WorldToWindow({world.min.x, world.max.y});
  const Vec2 size = display.WorldToWindow({world.max.x, world.min.y}) - topLeft;
  const SDL_Rect area{int(topLeft.x), int(topLeft.y), int(size.x), int(size.y)};
  SDL_StartTextInput();
  SDL_SetTextInputRect(&area);
}

// The size comes from the array itself. Longer text is cut: SDL 2's text events hold 32 bytes, so
// at most 31 are copied and the last is left alone.
template <std::size_t kSize>
void CopyText(char (&target)[kSize], const std::string& text) {
  text.copy(target, kSize - 1);
}

}  // namespace

// What the frames keep from one to the next. The display is held by reference and must outlive
// them.
struct WindowFrames::Parts {
  explicit Parts(Display& display) : display(display) {}

  SDL_Event PointerEvent(const InputEvent& input) const {
    const Vec2 point = display.WorldToWindow(ScreenToWorld(input.position));
    // SDL's mouse positions are whole pixels. Rounding keeps a point that the conversions left at
    // 99.9996 on pixel 100, where a plain cast would give 99.
    const int x = static_cast<int>(std::lround(point.x));
    const int y = static_cast<int>(std::lround(point.y));
    SDL_Event event{};
    if (input.kind == Kind::Move) {
      event.motion = {.type = SDL_MOUSEMOTION, .x = x, .y = y};
    } else if (input.kind == Kind::Wheel) {
      event.wheel = {
          .type = SDL_MOUSEWHEEL, .preciseX = input.wheel.x, .preciseY = input.wheel.y, .mouseX = x, .mouseY = y};
    } else {
      // A three-finger tap counts as down and goes out as a middle press, which OnMouseButton
      // turns back into the tap. Both type and state are filled in, because Translate reads the
      // one and OnMouseButton the other.
      const bool down = input.kind != Kind::Up;
      event.button = {.type = Uint32(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP),
                      .button = Uint8(input.kind == Kind::ThreeFingerTap ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT),
                      .state = Uint8(down ? SDL_PRESSED : SDL_RELEASED),
                      .x = x,
                      .y = y};
    }
    return event;
  }

  Display& display;
  Handle<Node> focus;
  // Has to stay declared before the next two, which start from its value.
  SteadyClock::time_point lastFrame = SteadyClock::now();
  SteadyClock::time_point lastEvent = lastFrame;
  SteadyClock::time_point frameStart = lastFrame;
  bool hidden = false;
};

// SDL may start with text input already on. Stopping it here matches the null focus that Parts
// begins with, which FollowFocus would otherwise take for no change and leave running.
WindowFrames::WindowFrames(Display& display) : parts_(std::make_unique<Parts>(display)) { SDL_StopTextInput(); }
WindowFrames::~WindowFrames() = default;

double WindowFrames::BeginFrame() {
  Parts& parts = *parts_;
  // Waits at most a fifth of a second, so about five frames a second while hidden. Passing null
  // leaves the event that ended the wait in the queue for the loop below.
  if (parts.hidden) SDL_WaitEventTimeout(nullptr, kHiddenPollMilliseconds);
  for (SDL_Event event; SDL_PollEvent(&event);) {
    Translate(parts.display, event, parts.hidden);
    // An event of any type restarts the count towards being away, including those from Push.
    parts.lastEvent = SteadyClock::now();
  }
  const auto now = SteadyClock::now();
  parts.display.SetResting(now - parts.lastEvent > kAwayAfter);
  parts.frameStart = now;
  // The last frame's time moves on even while hidden, so the time spent out of sight is not handed
  // over on return. A stall of two seconds advances the game by a third of one.
  const Seconds elapsed = std::min<Seconds>(now - std::exchange(parts.lastFrame, now), kLongestFrame);
  // Out of sight the game's time stands still, as an application's does in the background; answers still come in.
  return parts.hidden ? 0 : elapsed.count();
}

void WindowFrames::EndFrame() {
  FollowFocus(parts_->display, parts_->focus);
  // A frame is at least about 15.4 ms: one that took 5 sleeps some 10 more, while one that waited
  // 16.7 for a 60 Hz monitor is past the deadline and does not sleep.
  std::this_thread::sleep_until(parts_->frameStart + kShortestFrame);
}

void WindowFrames::Push(const InputEvent& input) {
  SDL_Event event{};
  switch (input.kind) {
    case Kind::Move:
    case Kind::Down:
    case Kind::Up:
    case Kind::Wheel:
    case Kind::ThreeFingerTap: event = parts_->PointerEvent(input); break;
    case Kind::KeyDown:
    case Kind::KeyUp: {
      const bool down = input.kind == Kind::KeyDown;
      // Each mask covers the left and right key together; OnKey tests for either bit, so the
      // modifier comes back as it went in.
      const auto mod = (input.press.shift ? KMOD_SHIFT : 0) | (input.press.control ? KMOD_CTRL : 0);
      event.key = {.type = Uint32(down ? SDL_KEYDOWN : SDL_KEYUP),
                   .state = Uint8(down ? SDL_PRESSED : SDL_RELEASED),
                   .keysym = {.sym = SdlKeyOf(input.press.key), .mod = Uint16(mod)}};
      break;
    }
    case Kind::Text:
      event.text.type = SDL_TEXTINPUT;
      CopyText(event.text.text, input.text);
      break;
    case Kind::Composition:
      event.edit.type = SDL_TEXTEDITING;
      CopyText(event.edit.text, input.text);
      break;
    // Goes out as a loss of focus, which OnWindowEvent posts as Cancel again.
    case Kind::Cancel: event.window = {.type = SDL_WINDOWEVENT, .event = SDL_WINDOWEVENT_FOCUS_LOST}; break;
  }
  SDL_PushEvent(&event);
}

bool WindowFrames::HasPendingEvents() const {
  // Gathers what the system holds first; the peek then counts the queue without taking anything
  // from it.
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void RunInWindow(Display& display) {
  WindowFrames frames(display);
  MainLoop::Run(frames);
}

std::string Input::ClipboardText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return ownClipboard;
  // SDL allocates the text, so SDL_free has to release it, also when copying it throws.
  const std::unique_ptr<char, void (*)(void*)> text(SDL_GetClipboardText(), &SDL_free);
  return text ? text.get() : "";
}

void Input::SetClipboardText(std::string_view text) {
  // The copy also supplies the terminating zero that SDL needs and a string_view does not promise.
  ownClipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(ownClipboard.c_str());
}

}  // namespace kest
