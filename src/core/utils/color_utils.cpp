/*
 * Converts colours to and from text. HexToColor strips the prefix and reads two digits a channel
 * through HexByte, and one unreadable channel turns the whole colour white. ColorFromString
 * instead keeps the channels it read before a failure.
 */
#include "core/utils/color_utils.h"

#include <charconv>

#include "core/debug.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// Index 1 of "FF8000" reads "80" and gives 128. A pair that the text is too short for gives
// nothing.
std::optional<int> HexByte(std::string_view digits, std::size_t index) {
  if (digits.size() < 2 * index + 2) return std::nullopt;
  const std::string pair = Trim(digits.substr(2 * index, 2));
  const char* end = pair.data() + pair.size();
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(pair.data(), end, value, 16);
  // The pair must be used up: "1G" stops after the 1 and is refused.
  return error == std::errc() && stop == end ? std::optional<int>(value) : std::nullopt;
}

// Clamped first, so a channel of 1.7 gives 255 and still fits two hex digits; 0.5 is 127.5 and
// rounds to 128.
long ToByte(float channel) { return std::lround(std::clamp(channel, 0.0f, 1.0f) * 255); }

}  // namespace

Color KeUtils::HexToColor(std::string_view hex) {
  const std::string digits = Replace(Replace(hex, "0x", ""), "#", "");
  const auto r = HexByte(digits, 0), g = HexByte(digits, 1), b = HexByte(digits, 2);
  // Alpha is read only from eight digits; otherwise the colour is opaque.
  const auto a = digits.size() == 8 ? HexByte(digits, 3) : 255;
  return r && g && b && a ? Color::FromBytes(*r, *g, *b, *a) : kWhite;
}

std::string KeUtils::ColorToHex(Color color) {
  // Alpha is left out, so a colour read back from this text is opaque.
  return Format("{0:X2}{1:X2}{2:X2}", ToByte(color.r), ToByte(color.g), ToByte(color.b));
}

Color KeUtils::ColorFromString(std::string_view colorString) {
  const std::string stripped = Replace(Replace(colorString, "RGBA(", ""), ")", "");
  const List<std::string> parts = Split(stripped, ',');
  // Channels after a break keep this 0: "RGBA(1, 0.5)" gives red 1 and green 0.5, then logs the
  // error for the missing blue.
  Color color = kClear;
  int index = 0;
  for (float* channel : {&color.r, &color.g, &color.b, &color.a}) {
    const std::optional<float> value = parts.HasIndex(index) ? ParseFloat(parts[index++]) : std::nullopt;
    if (!value) {
      KeDebug::LogError("[TileMapEditor]Color string parsing error - " + stripped);
      break;
    }
    *channel = *value;
  }
  return color;
}

}  // namespace kest
