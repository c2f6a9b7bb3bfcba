#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kest {

// The first of the steps `first` to `last` that, with those before it, costs more in some slot than `held`; 0 when
// all of them can be paid. `rowAt(step)` is the step's table row, or null past the table, where counting stops.
template <std::size_t kSlots, class RowAt, class NeedOf>
int FirstUnpaidStep(int first, int last, const std::array<std::int64_t, kSlots>& held, RowAt rowAt, NeedOf need) {
  std::array<std::int64_t, kSlots> running{};
  for (int step = first; step <= last; ++step) {
    const auto row = rowAt(step);
    if (!row) return 0;
    bool isShort = false;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
      running[slot] += need(*row, static_cast<int>(slot));
      isShort = isShort || running[slot] > held[slot];
    }
    if (isShort) return step;
  }
  return 0;
}

// What the steps `first` to `last` cost together in each slot; a step past the table costs nothing.
template <std::size_t kSlots, class RowAt, class NeedOf>
std::array<std::int64_t, kSlots> SumOfSteps(int first, int last, RowAt rowAt, NeedOf need) {
  std::array<std::int64_t, kSlots> sum{};
  for (int step = first; step <= last; ++step) {
    const auto row = rowAt(step);
    if (!row) continue;
    for (std::size_t slot = 0; slot < kSlots; ++slot) sum[slot] += need(*row, static_cast<int>(slot));
  }
  return sum;
}

// What stopped steps being added. PaidUpTo: the steps stop at the last she can pay; Unpaid: not even the first.
enum class StepLimit { None, Top, PlayerLevel, PaidUpTo, Unpaid };

// A window's choice below is `count` steps from the level `current` it starts at, which reach the level `target`.

// Stops the choice short of the step `unpaid` that cannot be paid (0 for none), keeping one step at least.
inline StepLimit StopShortOf(int& count, int& target, int current, int unpaid) {
  if (unpaid <= 0) return StepLimit::None;
  target = std::max(unpaid - 1, current + 1);
  count = target - current;
  return unpaid - 1 > current ? StepLimit::PaidUpTo : StepLimit::Unpaid;
}

// Adds `n` steps to the choice. Past the table's `top` nothing is added; past the player's `level` the steps stop
// there; and they stop short of the first step that `unpaidUpTo(target)` finds cannot be paid.
template <class UnpaidUpTo>
StepLimit AddSteps(int& count, int& target, int current, int n, int top, int level, UnpaidUpTo unpaidUpTo) {
  if (target + n > top) return StepLimit::Top;
  count += n;
  target += n;
  if (level < target) {
    count -= target - level;
    target = level;
    if (count <= 0) {
      count = 1;
      target = level + 1;
    }
    return StepLimit::PlayerLevel;
  }
  return StopShortOf(count, target, current, unpaidUpTo(target));
}

// Takes `n` steps off the choice, keeping one.
inline void TakeOffSteps(int& count, int& target, int current, int n) {
  count = std::max(count - n, 1);
  target = current + count;
}

}  // namespace kest
