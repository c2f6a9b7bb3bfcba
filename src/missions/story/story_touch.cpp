/*
 * Each press overwrites the stored frame number, so a reader gets the latest.
 */
#include "missions/story/story_touch.h"

#include "engine/async/clock.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(KeStoryTouch, Component) {}

void KeStoryTouch::OnPointerDown(const PointerEvent& event) { pressedInFrame = Clock::FrameCount(); }

}  // namespace kest
