// Arithmetic on numbers from outside: a result that does not fit becomes the nearest one that does.
#pragma once

#include <algorithm>
#include <concepts>
#include <limits>
#include <type_traits>

namespace kest {

// Holds any sum of 64-bit numbers that fits in memory.
using WideInt = __int128_t;

template <std::signed_integral T>
constexpr T Saturate(WideInt value) {
  return static_cast<T>(std::clamp<WideInt>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

template <std::signed_integral T>
constexpr T SaturatingAdd(T a, std::type_identity_t<T> b) {
  return Saturate<T>(WideInt{a} + b);
}

template <std::signed_integral T>
constexpr T SaturatingSubtract(T a, std::type_identity_t<T> b) {
  return Saturate<T>(WideInt{a} - b);
}

// The whole number at or below `value`, kept within [low, high]. Casting a NaN, an infinity or a float past the
// type's range to an integer is undefined; here NaN gives `low`.
template <std::floating_point F>
int FloorWithin(F value, int low, int high) {
  if (!(value > static_cast<F>(low))) return low;
  if (!(value < static_cast<F>(high))) return high;
  // Truncated, then one less below zero: std::floor is a call where the processor has no instruction for it.
  const int truncated = static_cast<int>(value);
  return truncated - (value < static_cast<F>(truncated));
}

// The same, at or above `value`.
template <std::floating_point F>
int CeilWithin(F value, int low, int high) {
  if (!(value > static_cast<F>(low))) return low;
  if (!(value < static_cast<F>(high))) return high;
  const int truncated = static_cast<int>(value);
  return truncated + (value > static_cast<F>(truncated));
}

}  // namespace kest
