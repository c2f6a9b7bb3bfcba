/*
 * Queues what the window or driver posts and, in the Input phase, turns it into state that other
 * code polls and calls that handlers hear. Post only appends; RunFrame resets the one-frame
 * fields, applies events in order up to a press or release, then rebuilds the touches. Pointer
 * events go on to the PointerDispatcher, keyboard events to the KeyHandler on the focused node.
 * All of this shares one State object, which the first Post ties to the main loop.
 */
#include "engine/input/input.h"

#include "engine/async/main_loop.h"
#include "engine/input/dispatcher.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/graphic.h"

namespace kest::Input {
namespace {

using Kind = InputEvent::Kind;

// How far the imaginary fingers of a gesture are from the pointer, and how far a notch of the wheel moves each.
constexpr Vec2 kFingerOffset{100, 0};
// Each finger moves by this in opposite directions, so one notch takes their distance from 200 to
// 208.
constexpr Vec2 kPinchPerNotch{4, 0};
// Ten notches move each finger by 40, so a pinch inwards stops with both still 60 from the pointer
// and they never cross.
constexpr float kMostNotchesInAPinch = 10;

struct State {
  std::deque<InputEvent> queue;
  PointerDispatcher pointer;
  // Both flags hold for one frame. RunFrame also uses them to stop after the first press or
  // release.
  bool pressed = false;
  bool released = false;
  Vec2 wheel;
  List<Touch> touches;
  // The touches of the coming frames, for gestures that a mouse can only imitate.
  std::deque<List<Touch>> gesture;
  List<Key> keysDown;
  List<Key> keysPressed;
  List<Key> keysReleased;
  Handle<Node> focus;
};

[[clang::no_destroy]] State state;

// Does nothing without a focus or when the node has no KeyHandler. The handle is a copy, so an
// action that calls SetFocus does not change the one in use.
template <class Action>
void TellFocus(Handle<Node> focus, Action action) {
  if (const Handle<KeyHandler> handler = focus ? focus->Get<KeyHandler>() : nullptr) {
    RunGuarded("the focused field", [&] { action(*handler); });
  }
}

// Queues three frames: both fingers land, move, and lift where they moved to. Two notches put them
// 108 from the pointer; a negative turn brings them together.
void QueuePinch(float notches) {
  const Vec2 center = PointerPosition();
  const Vec2 step = kPinchPerNotch * std::clamp(notches, -kMostNotchesInAPinch, kMostNotchesInAPinch);
  const auto add = [&](Vec2 offset, Vec2 delta, TouchPhase phase) {
    state.gesture.push_back({Touch{0, center - offset, -delta, phase}, Touch{1, center + offset, delta, phase}});
  };
  add(kFingerOffset, {}, TouchPhase::Began);
  add(kFingerOffset + step, step, TouchPhase::Moved);
  add(kFingerOffset + step, {}, TouchPhase::Ended);
}

void QueueThreeFingerTap() {
  const Vec2 center = PointerPosition();
  for (const TouchPhase phase : {TouchPhase::Began, TouchPhase::Ended}) {
    state.gesture.push_back({Touch{0, center - kFingerOffset, {}, phase}, Touch{1, center, {}, phase},
                             Touch{2, center + kFingerOffset, {}, phase}});
  }
}

// A press while one is held is ignored. Hover is refreshed first because the focus test reads the
// hovered list, which holds the hit node and its ancestors: a press on a child of the focused node
// keeps the focus.
void Press() {
  if (IsPointerDown()) return;
  state.pressed = true;
  state.pointer.RefreshHover();
  if (!state.pointer.Current().hovered.Contains(state.focus)) SetFocus(nullptr);
  state.pointer.Press();
}

void Release(bool cancelled) {
  if (!IsPointerDown()) return;
  state.released = true;
  cancelled ? state.pointer.Cancel() : state.pointer.Release();
}

// A repeat of a held key reaches the handler again, but does not count as pressed a second time.
void PressKey(const KeyPress& press) {
  if (!IsKeyDown(press.key)) {
    state.keysDown.push_back(press.key);
    state.keysPressed.push_back(press.key);
  }
  TellFocus(state.focus, [&](KeyHandler& handler) { handler.OnKey(press); });
}

// The release of a key that is not listed as down, for instance after a Cancel, is dropped and
// does not fire OnBack.
void ReleaseKey(Key key) {
  if (!state.keysDown.Remove(key)) return;
  state.keysReleased.push_back(key);
  if (key == Key::Escape) OnBack().OnNext();
}

void Apply(const InputEvent& event) {
  // Rests on the order of Kind: those up to ThreeFingerTap carry a position. A kind inserted among
  // them would move the pointer too.
  if (event.kind <= Kind::ThreeFingerTap) state.pointer.Move(event.position);
  switch (event.kind) {
    case Kind::Move: break;
    case Kind::Down: Press(); break;
    case Kind::Up: Release(false); break;
    case Kind::Wheel:
      state.wheel += event.wheel;
      if (!state.pointer.Wheel(event.wheel) && event.wheel.y != 0) QueuePinch(event.wheel.y);
      break;
    case Kind::ThreeFingerTap: QueueThreeFingerTap(); break;
    case Kind::KeyDown: PressKey(event.press); break;
    case Kind::KeyUp: ReleaseKey(event.press.key); break;
    case Kind::Text: TellFocus(state.focus, [&](KeyHandler& handler) { handler.OnText(event.text); }); break;
    case Kind::Composition:
      TellFocus(state.focus, [&](KeyHandler& handler) { handler.OnComposition(event.text); });
      break;
    case Kind::Cancel:
      Release(true);
      state.keysDown.clear();
      break;
  }
}

// Shows the mouse as finger 0, or else plays one frame of a queued gesture. In the frame of a
// release the pointer is already up, so the flag keeps the touch listed as Ended.
void UpdateTouches(Vec2 delta) {
  state.touches.clear();
  if (IsPointerDown() || state.released) {
    const TouchPhase held = delta == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    const TouchPhase phase = state.pressed ? TouchPhase::Began : state.released ? TouchPhase::Ended : held;
    state.touches.push_back({0, PointerPosition(), state.pressed ? Vec2{} : delta, phase});
    // A real press drops the rest of a gesture, whose touches use id 0 as well.
    state.gesture.clear();
  } else if (!state.gesture.empty()) {
    state.touches = std::move(state.gesture.front());
    state.gesture.pop_front();
  }
}

void RunFrame() {
  state.pressed = state.released = false;
  state.wheel = {};
  state.keysPressed.clear();
  state.keysReleased.clear();

  // The delta spans all moves applied in this frame: three moves of 2 to the right give 6.
  const Vec2 before = PointerPosition();
  // What follows a press or a release waits, so that code which polls sees each of them.
  while (!state.queue.empty() && !state.pressed && !state.released) {
    // Taken off the queue before it is applied, so what a handler posts meanwhile lines up behind
    // the remaining events.
    const InputEvent event = std::move(state.queue.front());
    state.queue.pop_front();
    Apply(event);
  }
  // Things move under a finger that is held still.
  if (IsPointerDown()) state.pointer.RefreshHover();
  UpdateTouches(PointerPosition() - before);
}

void JoinMainLoop() {
  // The initialiser of a static runs once, so later posts do not subscribe again.
  [[maybe_unused]] static const bool kJoined = [] {
    MainLoop::On(Phase::Input).Subscribe(&RunFrame);
    // Besides the queue and the focus, this puts the drag threshold back to its default.
    MainLoop::OnShutdown().Subscribe([] { state = {}; });
    return true;
  }();
}

}  // namespace

void Post(InputEvent event) {
  JoinMainLoop();
  state.queue.push_back(std::move(event));
}

bool HasPendingEvents() { return !state.queue.empty() || !state.gesture.empty(); }

Vec2 PointerPosition() { return state.pointer.Current().position; }
bool IsPointerDown() { return state.pointer.IsDown(); }
bool WasPointerPressed() { return state.pressed; }
bool WasPointerReleased() { return state.released; }
const List<Touch>& Touches() { return state.touches; }
Vec2 WheelDelta() { return state.wheel; }

bool IsKeyDown(Key key) { return state.keysDown.Contains(key); }
bool WasKeyPressed(Key key) { return state.keysPressed.Contains(key); }
bool WasKeyReleased(Key key) { return state.keysReleased.Contains(key); }

const Subject<>& OnBack() {
  [[clang::no_destroy]] static const Subject<> back;
  return back;
}

float DragThreshold() { return state.pointer.dragThreshold; }
void SetDragThreshold(float distance) { state.pointer.dragThreshold = distance; }

List<Handle<Node>> HitAll(Vec2 position) {
  List<Handle<Node>> hits;
  for (const DrawItem& item : DrawList()) {
    if (item.Catches(ScreenToWorld(position))) hits.push_back(item.graphic->GetNode());
  }
  // The draw list runs from the bottom up, and callers expect the topmost first.
  std::ranges::reverse(hits);
  return hits;
}

Handle<Node> Focus() { return state.focus; }

void SetFocus(Handle<Node> node) {
  // The new focus is in place before the old handler hears of its loss, so Focus() already answers
  // with the new node there.
  if (node != state.focus) TellFocus(std::exchange(state.focus, node), std::mem_fn(&KeyHandler::OnFocusLost));
}

}  // namespace kest::Input
