/*
 * Reads insets from one, two or four numbers separated by spaces.
 */
#include "engine/render/insets.h"

#include <array>

#include "engine/scene/field_type.h"

namespace kest {

void ParseField(std::string_view text, Insets& value) {
  constexpr std::size_t kMostSides = 4;
  std::array<float, kMostSides> sides{};
  std::size_t count = 0;
  for (std::size_t start = text.find_first_not_of(' '); start != text.npos;
       start = text.find_first_not_of(' ', start)) {
    const std::string_view word = text.substr(start, text.find(' ', start) - start);
    float side = 0;
    ParseField(word, side);
    if (count < kMostSides) sides[count] = side;
    // Counted past four as well, so that a fifth number is refused below rather than dropped.
    ++count;
    start += word.size();
  }
  if (count != 1 && count != 2 && count != 4) {
    throw std::invalid_argument('"' + std::string(text) + "\" is not one, two or four numbers");
  }
  // Missing sides wrap around: "5 6" gives 5 left and right, 6 top and bottom. A count of 0 has
  // thrown before it could divide.
  value = {sides[0], sides[1 % count], sides[2 % count], sides[3 % count]};
}

}  // namespace kest
