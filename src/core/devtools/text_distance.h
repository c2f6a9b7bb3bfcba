#pragma once

#include <string_view>

namespace kest::JaroWinklerDistance {

// Above this likeness a common beginning counts, up to that many letters of it.
inline constexpr double mWeightThreshold = 0.7;
inline constexpr int mNumChars = 4;

// From 0 for nothing alike to 1 for the same text. Letter case counts; letters are UTF-16 code units.
double proximity(std::string_view aString1, std::string_view aString2);
inline double distance(std::string_view aString1, std::string_view aString2) {
  return 1 - proximity(aString1, aString2);
}

}  // namespace kest::JaroWinklerDistance
