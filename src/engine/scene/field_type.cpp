/*
 * Turns the text of a field into its C++ value, one ParseField overload for each type. The numeric
 * overloads go through ParseNumber and ReadsWhole, and a text that does not fit ends in Refuse,
 * which throws with the text quoted. Colours first ask the function held in colorNames, if one is
 * set.
 */
#include "engine/scene/field_type.h"

#include <fmt/core.h>

#include <charconv>
#include <stdexcept>

namespace kest {
namespace {

[[clang::no_destroy]] std::function<bool(std::string_view, Color&)> colorNames;

[[noreturn]] void Refuse(std::string_view text, std::string_view wanted) {
  throw std::invalid_argument(fmt::format("\"{}\" is not {}", text, wanted));
}

template <class T, class... Base>
bool ReadsWhole(std::string_view text, T& value, Base... base) {
  const auto [end, error] = std::from_chars(text.begin(), text.end(), value, base...);
  // from_chars stops at the first character it cannot use, so "12px" would pass as 12 without the
  // test of end.
  return error == std::errc() && end == text.end();
}

template <class T>
void ParseNumber(std::string_view text, T& value) {
  if (!ReadsWhole(text, value)) Refuse(text, std::is_integral_v<T> ? "a whole number" : "a number");
}

}  // namespace

void ParseField(std::string_view text, bool& value) {
  if (text != "true" && text != "false") Refuse(text, "true or false");
  value = text == "true";
}

void ParseField(std::string_view text, int& value) { ParseNumber(text, value); }
void ParseField(std::string_view text, std::int64_t& value) { ParseNumber(text, value); }
void ParseField(std::string_view text, float& value) { ParseNumber(text, value); }
void ParseField(std::string_view text, double& value) { ParseNumber(text, value); }
void ParseField(std::string_view text, std::string& value) { value = text; }

void ParseField(std::string_view text, Vec2& value) {
  const std::size_t gap = text.find(' ');
  // Without a space, gap is npos and the first part is the whole text: "3" gives {3, 3}, "3 4"
  // gives {3, 4}.
  ParseNumber(text.substr(0, gap), value.x);
  ParseNumber(gap == text.npos ? text : text.substr(gap + 1), value.y);
}

void ParseField(std::string_view text, Color& value) {
  if (colorNames && colorNames(text, value)) return;
  constexpr int kHex = 16;
  const bool hasAlpha = text.size() == 9;
  std::uint32_t rgba = 0;
  if (!text.starts_with('#') || (text.size() != 7 && !hasAlpha) || !ReadsWhole(text.substr(1), rgba, kHex)) {
    Refuse(text, "a colour");
  }
  // "#ff8000" reads as 0xff8000 and becomes 0xff8000ff, which splits into 255, 128, 0 and a full
  // alpha of 255.
  if (!hasAlpha) rgba = rgba << 8 | 0xff;
  value = Color::FromBytes(rgba >> 24, rgba >> 16 & 0xff, rgba >> 8 & 0xff, rgba & 0xff);
}

void SetColorNames(std::function<bool(std::string_view, Color&)> lookUp) { colorNames = std::move(lookUp); }

int ParseEnumField(std::string_view text, const EnumInfo& info) {
  if (const std::optional<int> value = info.ValueOf(text)) return *value;
  // A text that names no member may still be a whole number, which is returned without asking info
  // about it.
  int number = 0;
  if (!ReadsWhole(text, number)) Refuse(text, fmt::format("a member of {}", info.TypeName()));
  return number;
}

}  // namespace kest
