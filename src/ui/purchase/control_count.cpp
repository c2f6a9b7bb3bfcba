/*
 * Runs an action once when a button goes down and again at intervals until it is released,
 * disabled or paused. Buttons find their control among their parents and pass on their step, and
 * one routine at a time does the repeating.
 */
#include "ui/purchase/control_count.h"

#include "engine/async/wait.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

constexpr double kSlowSeconds = 0.2;
constexpr double kFastSeconds = 0.075;
constexpr int kSlowSteps = 6;

}  // namespace

KEST_REGISTER(KeControlCount, Component) { KEST_HANDLERS(OnBtnDown, OnBtnUp); }
KEST_REGISTER(KeControlCountButton, Component) { KEST_FIELDS(step); }

Handle<KeControlCount> KeControlCount::SetAction(std::function<void(int)> action) {
  Rest();
  CheckForCount = std::move(action);
  return this;
}

void KeControlCount::OnBtnDown(int count) {
  if (CoButton.IsRunning()) {
    // The second press adds no steps of its own. It makes the first release be ignored, so
    // repeating goes on until the second.
    isDuplicateClick = true;
  } else {
    CoButton = StartRoutine(Repeat(count));
  }
}

void KeControlCount::OnBtnUp() {
  if (!std::exchange(isDuplicateClick, false)) Rest();
}

Routine KeControlCount::Repeat(int count) {
  for (int done = 0;; ++done) {
    // A copy, since it may set another.
    if (const auto action = CheckForCount) action(count);
    // Six waits of 0.2 seconds, 1.2 in all, then faster ones of 0.075.
    co_await Delay(done < kSlowSteps ? kSlowSeconds : kFastSeconds);
  }
}

void KeControlCount::Rest() {
  StopAllRoutines();
  isDuplicateClick = false;
}

void KeControlCountButton::OnPointerDown(const PointerEvent& event) {
  GetNode()->GetInParents<KeControlCount>()->OnBtnDown(step);
}

void KeControlCountButton::OnPointerUp(const PointerEvent& event) {
  GetNode()->GetInParents<KeControlCount>()->OnBtnUp();
}

}  // namespace kest
