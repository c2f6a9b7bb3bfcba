/*
 * Moves the texture rectangle of a RawImage a little each frame, by speed times the frame's
 * duration.
 */
#include "ui/effects/uv_scroll.h"

#include "engine/async/clock.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(UVScroll, Component) { KEST_FIELDS(speedX, speedY); }

void UVScroll::Update() {
  const Handle<RawImage> image = Get<RawImage>();
  if (!image) return;
  const Rect uv = image->UvRect();
  const Vec2 moved = uv.min + Vec2{speedX, speedY} * Clock::DeltaTime();
  // The texture repeats, and small offsets keep their precision.
  const Vec2 corner{std::fmod(moved.x, 1.0f), std::fmod(moved.y, 1.0f)};
  // Adding the old extent keeps the size: a corner going from 0.9 to 1.1 wraps to 0.1.
  image->SetUvRect({corner, corner + uv.max - uv.min});
}

}  // namespace kest
