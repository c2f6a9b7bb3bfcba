#pragma once

#include <functional>

#include "engine/animation/curve.h"
#include "engine/scene/object.h"

namespace kest {

class CanvasGroup;
class Graphic;
class Node;

enum class TweenLoop { None, Restart, PingPong };

// Names a value's journey to a target on scaled time: `Tweens::Scale(node, {1, 1}, 0.2f).SetEase(Ease::OutBack)`.
// It runs whether or not its target is active, and ends silently when that is destroyed. Once it has ended, these
// calls do nothing.
class Tween {
 public:
  Tween() = default;
  explicit Tween(int id) : id_(id) {}

  // 0 for none. Ids are not reused.
  int Id() const { return id_; }
  bool IsRunning() const;
  // Leaves the value where it is and skips the completion.
  void Cancel() const;

  // Linear by default.
  Tween SetEase(Curve curve) const;
  Tween SetDelay(float seconds) const;
  // Shown at once. Without it the tween starts from the value it finds when its delay is over.
  Tween SetFrom(Vec2 value) const;
  Tween SetFrom(float value) const { return SetFrom({value, value}); }
  // There and back is one pass. Endless when `passes` is below 1.
  Tween SetLoop(TweenLoop loop, int passes = 0) const;
  Tween OnComplete(std::function<void()> action) const;

 private:
  int id_ = 0;
};

namespace Tweens {

Tween Value(Owner owner, float from, float to, float seconds, std::function<void(float)> apply);
// The anchored position.
Tween Move(Handle<Node> node, Vec2 to, float seconds);
Tween MoveLocal(Handle<Node> node, Vec2 to, float seconds);
Tween MoveLocalY(Handle<Node> node, float to, float seconds);
Tween MoveWorld(Handle<Node> node, Vec2 to, float seconds);
Tween Scale(Handle<Node> node, Vec2 to, float seconds);
// Counter-clockwise.
Tween RotateBy(Handle<Node> node, float degrees, float seconds);
// A node fades with everything below it, through a canvas group that is added when it has none.
Tween Alpha(Handle<Node> node, float to, float seconds);
Tween Alpha(Handle<CanvasGroup> group, float to, float seconds);
Tween Alpha(Handle<Graphic> graphic, float to, float seconds);

void Cancel(int id);
// Those of the node and of its components.
void Cancel(Handle<Node> node);
void CancelAll();

}  // namespace Tweens
}  // namespace kest
