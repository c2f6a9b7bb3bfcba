#include "core/utils/color_utils.h"

#include <charconv>

#include "engine/text/strings.h"

namespace kest {
namespace {

std::optional<int> HexByte(std::string_view digits, std::size_t index) {
  if (digits.size() < 2 * index + 2) return std::nullopt;
  const std::string pair = Trim(digits.substr(2 * index, 2));
  const char* end = pair.data() + pair.size();
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(pair.data(), end, value, 16);
  return error == std::errc() && stop == end ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

Color KeUtils::HexToColor(std::string_view hex) {
  const std::string digits = Replace(Replace(hex, "0x", ""), "#", "");
  const auto r = HexByte(digits, 0), g = HexByte(digits, 1), b = HexByte(digits, 2);
  const auto a = digits.size() == 8 ? HexByte(digits, 3) : 255;
  return r && g && b && a ? Color::FromBytes(*r, *g, *b, *a) : kWhite;
}

}  // namespace kest
