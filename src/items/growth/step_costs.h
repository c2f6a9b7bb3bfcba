#pragma once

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

}  // namespace kest
