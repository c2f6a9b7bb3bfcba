/*
 * Builds tweens from the components' fields and keeps the running one in fx. Most go through Run,
 * which replaces the old tween, applies the curve and sets up either the loop or the completion.
 * On completion CompleteCallback runs first and Clear after it, which for some types also disables
 * the component.
 */
#include "ui/animation/tweens.h"

#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr float kFullTurn = 360;

}  // namespace

KEST_REGISTER(KeTween, Component) {
  KEST_OPTIONAL_FIELDS(duration, delay, animationCurve, isLoop, playImmediately, CompleteCallback);
  KEST_HANDLERS(TweenPlay, Clear);
}
KEST_REGISTER(KeTweenAlpha, KeTween) { KEST_OPTIONAL_FIELDS(from, to); }
KEST_REGISTER(KeTweenMove, KeTween) {
  KEST_OPTIONAL_FIELDS(from, to, targetObj);
  KEST_HANDLERS(ResetBeginning);
}
KEST_REGISTER(KeTweenRotate, KeTween) { KEST_OPTIONAL_FIELDS(isReverse); }
KEST_REGISTER(KeTweenScale, KeTween) { KEST_OPTIONAL_FIELDS(from, to); }
KEST_REGISTER(KeTweenScaleReusable, KeTweenScale) {}
KEST_REGISTER(KeTweenCurveTest, KeTweenScaleReusable) {}

void KeTween::OnEnable() {
  if (playImmediately) TweenPlay();
}

void KeTween::Run(Tween tween) {
  // Cancelled first, so that two tweens never drive the same node from here.
  ClearFX();
  fx = tween.SetEase(animationCurve);
  isLoop ? fx.SetLoop(TweenLoop::PingPong) : fx.OnComplete(Guarded([this] { OnComplete(); }));
}

// A listener may destroy the component, so IsAlive is asked before fx is read.
void KeTween::OnComplete() {
  CompleteCallback.Invoke();
  // Unless a listener has started it again.
  if (IsAlive() && !fx.IsRunning()) Clear();
}

void KeTweenAlpha::Play() { Run(Tweens::Alpha(GetNode(), to, duration).SetFrom(from).SetDelay(delay)); }

void KeTweenAlpha::Clear() {
  ClearFX();
  SetEnabled(false);
}

void KeTweenAlpha::OnDisable() {
  if (!playImmediately) Clear();
}

void KeTweenMove::Play() { Run(Tweens::Move(GetNode(), to, duration).SetFrom(from).SetDelay(delay)); }

void KeTweenMove::Play(Handle<Node> obj) { Run(Tweens::MoveWorld(obj, to, duration).SetFrom(from).SetDelay(delay)); }

void KeTweenMove::ResetBeginning(float time) {
  // Sets no start, so it slides from wherever the node is now. It also goes through Run, so
  // CompleteCallback is invoked at its end too.
  if (!isLoop) Run(Tweens::Move(GetNode(), from, time == 0 ? duration : time));
}

void KeTweenRotate::Play() {
  ClearFX();
  fx = Tweens::RotateBy(GetNode(), isReverse ? kFullTurn : -kFullTurn, duration);
  // Restarting shows no jump, because a full turn ends at the angle where it began.
  if (isLoop) fx.SetLoop(TweenLoop::Restart);
}

void KeTweenScale::Play() { Run(Tweens::Scale(GetNode(), to, duration).SetFrom(from)); }

void KeTweenScale::Clear() {
  ClearFX();
  SetEnabled(false);
}

}  // namespace kest
