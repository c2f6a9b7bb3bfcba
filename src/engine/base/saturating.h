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

}  // namespace kest
