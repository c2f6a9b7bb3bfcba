#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/async/observable.h"
#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/scene/object.h"

namespace kest {

class Node;

// A key that is not named here has the value of its lower-case character: Key{'a'}.
enum class Key {
  Backspace = '\b',
  Tab = '\t',
  Return = '\r',
  Escape = 27,
  Space = ' ',
  Delete = 127,
  Left = 0x110000,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
};

struct KeyPress {
  Key key{};
  bool shift = false;
  bool control = false;
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;
  Vec2 position;
  Vec2 delta;
  TouchPhase phase = TouchPhase::Began;
};

// Hears the keyboard while it has the focus.
class KeyHandler {
 public:
  virtual void OnKey(const KeyPress& press) = 0;
  virtual void OnText(std::string_view text) = 0;
  // What an input method shows before it is committed.
  virtual void OnComposition(std::string_view text) = 0;
  virtual void OnFocusLost() = 0;
};

// What the window or the driver reports.
struct InputEvent {
  enum class Kind { Move, Down, Up, Wheel, ThreeFingerTap, KeyDown, KeyUp, Text, Composition, Cancel };

  Kind kind;
  Vec2 position;
  Vec2 wheel;
  KeyPress press;
  std::string text;
};

// The state of this frame's input. Positions are in screen space.
namespace Input {

// Handled in the Input phase of a coming frame; a press and its release never share one.
void Post(InputEvent event);
bool HasPendingEvents();

Vec2 PointerPosition();
bool IsPointerDown();
bool WasPointerPressed();
bool WasPointerReleased();
// The mouse is one finger. A touch stays listed for the frame in which it ends.
const List<Touch>& Touches();
Vec2 WheelDelta();

bool IsKeyDown(Key key);
bool WasKeyPressed(Key key);
bool WasKeyReleased(Key key);
// The back key, on its release.
const Subject<>& OnBack();

// How far a press moves before it is a drag.
float DragThreshold();
void SetDragThreshold(float distance);

// Every node that would catch the pointer there, topmost first.
List<Handle<Node>> HitAll(Vec2 position);

// The node with the keyboard, which a press anywhere else takes away.
Handle<Node> Focus();
void SetFocus(Handle<Node> node);

std::string ClipboardText();
void SetClipboardText(std::string_view text);

}  // namespace Input
}  // namespace kest
