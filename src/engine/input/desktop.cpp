#include "engine/input/desktop.h"

#include <SDL.h>

#include <thread>

#include "engine/async/main_loop.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/scene/node.h"

namespace kest {
namespace {

using Kind = InputEvent::Kind;
using Seconds = std::chrono::duration<double>;

// Where the driver does not wait for the monitor, this keeps the loop from spinning.
constexpr Seconds kShortestFrame{1.0 / 65};
// After a stall, the game carries on from where it was.
constexpr Seconds kLongestFrame{1.0 / 3};
constexpr int kPausedPollMilliseconds = 200;
// Without a touch, a key or the pointer moving for this long, the player is taken to be away.
constexpr Seconds kAwayAfter{30};

// Stands in for the desktop's clipboard when there is no window.
[[clang::no_destroy]] std::string ownClipboard;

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

void PostPointer(const Display& display, Kind kind, int x, int y, Vec2 wheel = {}) {
  Input::Post({kind, WorldToScreen(display.WindowToWorld(Vec2(x, y))), wheel});
}

void OnMouseButton(const Display& display, const SDL_MouseButtonEvent& event) {
  const bool down = event.state == SDL_PRESSED;
  if (event.button == SDL_BUTTON_LEFT) PostPointer(display, down ? Kind::Down : Kind::Up, event.x, event.y);
  if (event.button == SDL_BUTTON_MIDDLE && down) PostPointer(display, Kind::ThreeFingerTap, event.x, event.y);
}

void OnKey(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  Input::Post({.kind = event.state == SDL_PRESSED ? Kind::KeyDown : Kind::KeyUp,
               .press = {KeyOf(key.sym), (key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0}});
}

void OnWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED: MainLoop::SetPaused(true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: MainLoop::SetPaused(false); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Input::Post({Kind::Cancel}); break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (Display* display = Display::Current()) display->Invalidate();
      break;
  }
}

void Translate(const Display& display, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: MainLoop::RequestQuit(); break;
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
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
  if (focus.Id() == followed.Id()) return;
  followed = focus;
  SDL_StopTextInput();
  if (!focus) return;
  const Rect world = focus->WorldRect();
  const Vec2 topLeft = display.WorldToWindow({world.min.x, world.max.y});
  const Vec2 size = display.WorldToWindow({world.max.x, world.min.y}) - topLeft;
  const SDL_Rect area{int(topLeft.x), int(topLeft.y), int(size.x), int(size.y)};
  SDL_StartTextInput();
  SDL_SetTextInputRect(&area);
}

}  // namespace

void RunInWindow(Display& display) {
  SDL_StopTextInput();
  Handle<Node> focus;
  auto lastFrame = std::chrono::steady_clock::now();
  auto lastEvent = lastFrame;
  while (!MainLoop::IsQuitRequested()) {
    for (SDL_Event event; SDL_PollEvent(&event);) {
      Translate(display, event);
      lastEvent = std::chrono::steady_clock::now();
    }
    if (MainLoop::IsPaused()) {
      SDL_WaitEventTimeout(nullptr, kPausedPollMilliseconds);
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    display.SetResting(now - lastEvent > kAwayAfter);
    MainLoop::Tick(std::min<Seconds>(now - std::exchange(lastFrame, now), kLongestFrame).count());
    FollowFocus(display, focus);
    std::this_thread::sleep_until(now + kShortestFrame);
  }
}

std::string Input::ClipboardText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return ownClipboard;
  const std::unique_ptr<char, void (*)(void*)> text(SDL_GetClipboardText(), &SDL_free);
  return text ? text.get() : "";
}

void Input::SetClipboardText(std::string_view text) {
  ownClipboard = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(ownClipboard.c_str());
}

}  // namespace kest
