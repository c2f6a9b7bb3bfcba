/*
 * Runs tweens from one list that is stepped in the main loop's Animate phase. A Tween is only an
 * id: its setters look up the running entry and change it in place, and find nothing once that has
 * ended. Each step adds the frame's time, turns it into an eased progress and hands the resulting
 * value to the tween's write function. Ending or cancelling only marks an entry, which is removed
 * after the next walk.
 */
#include "engine/animation/tween.h"

#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"

namespace kest {
namespace {

// StartOn and StartNumber fill the leading fields by position, so their order matters. Plain
// numbers travel in the x of the Vec2 values.
struct Running {
  int id = 0;
  Owner owner;
  std::function<Vec2()> read;
  std::function<void(Vec2)> write;
  Vec2 to;
  float duration = 0;
  bool relative = false;
  // Empty until SetFrom gives it or the first step after the delay reads it.
  std::optional<Vec2> from;
  Curve curve;
  // Negative during the delay.
  float elapsed = 0;
  TweenLoop loop = TweenLoop::None;
  int passes = 1;
  std::function<void()> onComplete;
  bool ended = false;

  bool IsOver() const { return ended || owner.IsGone(); }
  void Step(float seconds);
};

// A list, so that a callback may start tweens while it is walked. Ended ones are swept out after the walk.
struct Registry {
  std::list<Running> tweens;
  int lastId = 0;

  Registry() {
    MainLoop::On(Phase::Animate).Subscribe([this] { Step(); });
    MainLoop::OnShutdown().Subscribe([this] { tweens.clear(); });
  }

  void Step() {
    // Tweens started by a callback land at the end of the list with higher ids. They are passed
    // over here and take their first step in the next frame.
    const int newest = lastId;
    for (Running& tween : tweens) {
      if (tween.id > newest || tween.IsOver()) continue;
      try {
        tween.Step(Clock::DeltaTime());
      } catch (...) {
        // A tween that throws is ended, so it cannot throw again every frame, and the walk goes on
        // with the others.
        tween.ended = true;
        ReportException(std::current_exception(), "a tween");
      }
    }
    tweens.remove_if([](const Running& tween) { return tween.IsOver(); });
  }
};

Registry& All() {
  // Built on first use, which is also when it subscribes to the main loop. It is never destroyed;
  // the shutdown handler empties it instead.
  [[clang::no_destroy]] static Registry registry;
  return registry;
}

void Running::Step(float seconds) {
  elapsed += seconds;
  if (elapsed < 0) return;
  if (!from) from = read();

  const bool returns = loop == TweenLoop::PingPong;
  const float legs = duration > 0 ? elapsed / duration : 0;
  // A leg is one run of the duration, and there and back takes two. With 0.5 s and two PingPong
  // passes, the tween is done after four legs, at 2 s.
  const bool done = duration <= 0 || (passes > 0 && legs >= passes * (returns ? 2 : 1));
  // PingPong folds the legs into a rise and a fall: 1.25 legs give 1 - |1.25 - 1| = 0.75, on the
  // way back.
  float progress = returns ? 1 - std::abs(std::fmod(legs, 2.0f) - 1) : std::fmod(legs, 1.0f);
  // Set outright, because a whole number of legs wraps to 0 and a finished one-way tween would
  // jump back to its start.
  if (done) progress = returns ? 0 : 1;

  const Vec2 end = relative ? *from + to : to;
  const float eased = curve.Evaluate(progress);
  write(eased == 1 ? end : Lerp(*from, end, eased));
  // The write may itself have cancelled the tween or destroyed its owner, and then the completion
  // must not run.
  if (!done || IsOver()) return;
  // Marked first, so the completion already finds the tween no longer running.
  ended = true;
  if (onComplete) onComplete();
}

// Searches from the newest, which is the one being set up.
Running* Find(int id) {
  // Ids rise along the list, so the search can stop at the first one below `id`.
  for (auto tween = All().tweens.rbegin(); tween != All().tweens.rend() && tween->id >= id; ++tween)
    if (tween->id == id && !tween->IsOver()) return &*tween;
  return nullptr;
}

Tween Start(Running tween) {
  tween.id = ++All().lastId;
  return Tween(All().tweens.emplace_back(std::move(tween)).id);
}

Tween StartOn(Handle<Node> node, Vec2 (Node::*read)() const, void (Node::*write)(Vec2), Vec2 to, float seconds) {
  // A null target gives the default Tween, whose id 0 matches no entry since ids start at 1, so
  // chained setters do nothing.
  if (!node) return {};
  return Start({0, node, [node, read] { return (*node.*read)(); }, [node, write](Vec2 value) { (*node.*write)(value); },
                to, seconds});
}

template <class Target, class Read, class Write>
Tween StartNumber(Handle<Target> target, Read read, Write write, float to, float seconds, bool relative = false) {
  if (!target) return {};
  return Start({0,
                target,
                [=] { return Vec2{read(*target)}; },
                [=](Vec2 value) { write(*target, value.x); },
                {to},
                seconds,
                relative});
}

}  // namespace

bool Tween::IsRunning() const { return Find(id_) != nullptr; }

void Tween::Cancel() const {
  if (Running* tween = Find(id_)) tween->ended = true;
}

Tween Tween::SetEase(Curve curve) const {
  if (Running* tween = Find(id_)) tween->curve = std::move(curve);
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  // The delay is a negative start time: with -0.5, the first value is written once 0.5 s have been
  // added, and any excess counts towards the journey. On a tween under way this sets its progress
  // back.
  if (Running* tween = Find(id_)) tween->elapsed = -std::max(seconds, 0.0f);
  return *this;
}

Tween Tween::SetFrom(Vec2 value) const {
  if (Running* tween = Find(id_)) {
    tween->from = value;
    tween->write(value);
  }
  return *this;
}

Tween Tween::SetLoop(TweenLoop loop, int passes) const {
  if (Running* tween = Find(id_)) {
    tween->loop = loop;
    tween->passes = loop == TweenLoop::None ? 1 : passes;
  }
  return *this;
}

Tween Tween::OnComplete(std::function<void()> action) const {
  if (Running* tween = Find(id_)) tween->onComplete = std::move(action);
  return *this;
}

namespace Tweens {

Tween Value(Owner owner, float from, float to, float seconds, std::function<void(float)> apply) {
  // No read function is given, so `from` has to be set here: the first step would otherwise call
  // an empty function.
  return Start({.owner = owner,
                .write = [apply = std::move(apply)](Vec2 value) { apply(value.x); },
                .to = {to},
                .duration = seconds,
                .from = Vec2{from}});
}

Tween Move(Handle<Node> node, Vec2 to, float seconds) {
  return StartOn(node, &Node::AnchoredPosition, &Node::SetAnchoredPosition, to, seconds);
}

Tween MoveLocal(Handle<Node> node, Vec2 to, float seconds) {
  return StartOn(node, &Node::LocalPosition, &Node::SetLocalPosition, to, seconds);
}

Tween MoveLocalY(Handle<Node> node, float to, float seconds) {
  return StartNumber(
      node, [](Node& target) { return target.LocalPosition().y; },
      [](Node& target, float y) { target.SetLocalPosition({target.LocalPosition().x, y}); }, to, seconds);
}

Tween MoveWorld(Handle<Node> node, Vec2 to, float seconds) {
  return StartOn(node, &Node::WorldPosition, &Node::SetWorldPosition, to, seconds);
}

Tween Scale(Handle<Node> node, Vec2 to, float seconds) {
  return StartOn(node, &Node::Scale, &Node::SetScale, to, seconds);
}

Tween RotateBy(Handle<Node> node, float degrees, float seconds) {
  // Relative: the end is the angle found at the first step plus `degrees`, so a start at 30 with
  // 90 aims for 120.
  return StartNumber(
      node, [](Node& target) { return target.Rotation(); },
      [](Node& target, float angle) { target.SetRotation(angle); }, degrees, seconds, true);
}

Tween Alpha(Handle<Node> node, float to, float seconds) {
  return node ? Alpha(node->GetOrAdd<CanvasGroup>(), to, seconds) : Tween();
}

Tween Alpha(Handle<CanvasGroup> group, float to, float seconds) {
  return StartNumber(
      group, [](CanvasGroup& target) { return target.alpha; },
      [](CanvasGroup& target, float alpha) { target.alpha = Clamp01(alpha); }, to, seconds);
}

Tween Alpha(Handle<Graphic> graphic, float to, float seconds) {
  return StartNumber(
      graphic, [](Graphic& target) { return target.GetColor().a; },
      [](Graphic& target, float alpha) { target.SetAlpha(Clamp01(alpha)); }, to, seconds);
}

void Cancel(int id) { Tween(id).Cancel(); }

void Cancel(Handle<Node> node) {
  if (!node) return;
  for (Running& tween : All().tweens) {
    // An owner is either the node itself or a component, which has to be asked for its node.
    const auto* component = dynamic_cast<const Component*>(tween.owner.id.Find());
    if (tween.owner.id == node.Id() || (component && component->GetNode() == node)) tween.ended = true;
  }
}

void CancelAll() {
  for (Running& tween : All().tweens) tween.ended = true;
}

}  // namespace Tweens
}  // namespace kest
