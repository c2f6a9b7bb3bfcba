#pragma once

#include "engine/animation/tween.h"
#include "engine/scene/component.h"
#include "engine/templates/event.h"

namespace kest {

// One tween that a template sets up. Code starts it with TweenPlay.
class KeTween : public Component {
 public:
  virtual void TweenPlay() { Play(); }
  virtual void Play() = 0;
  // Also what happens when the tween has ended.
  virtual void Clear() { ClearFX(); }
  void ClearFX() { fx.Cancel(); }

  float duration = 1;
  float delay = 0;
  Curve animationCurve;
  // There and back for ever, without a completion.
  bool isLoop = false;
  // Whenever the component is enabled.
  bool playImmediately = false;
  Event<> CompleteCallback;

 protected:
  void OnEnable() override;
  void OnDisable() override { ClearFX(); }
  // In place of the one that runs.
  void Run(Tween tween);

  Tween fx;

 private:
  void OnComplete();
};

// Disables itself when it ends. With `playImmediately` it plays on while it is hidden.
class KeTweenAlpha : public KeTween {
 public:
  void Play() override;
  void Clear() override;

  float from = 1;
  float to = 1;

 protected:
  void OnDisable() override;
};

class KeTweenMove : public KeTween {
 public:
  void TweenPlay() override { targetObj ? Play(targetObj) : Play(); }
  // Moves its own anchored position, or the world position of `obj`.
  void Play() override;
  void Play(Handle<Node> obj);
  // Slides back to `from`; a time of 0 takes `duration`.
  void ResetBeginning(float time);

  Vec2 from;
  Vec2 to;
  Handle<Node> targetObj;
};

// A full turn, clockwise unless reversed. It has no delay, curve or completion.
class KeTweenRotate : public KeTween {
 public:
  void Play() override;

  bool isReverse = false;
};

// Starts at once whatever its delay, and disables itself when it ends or is hidden.
class KeTweenScale : public KeTween {
 public:
  void Play() override;
  void Clear() override;

  Vec2 from;
  Vec2 to;

 protected:
  void OnDisable() override { Clear(); }
};

// Plays every time it is shown.
class KeTweenScaleReusable : public KeTweenScale {
 public:
  void Clear() override { ClearFX(); }

 protected:
  void OnCreate() override { playImmediately = true; }
};

// For trying out a curve.
class KeTweenCurveTest : public KeTweenScaleReusable {
 public:
  KeTweenCurveTest() { from = to = {1, 1}; }
};

}  // namespace kest
