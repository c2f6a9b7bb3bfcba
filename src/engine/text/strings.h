#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/enum.h"
#include "engine/base/list.h"

// Strings are UTF-8. A byte that is not reads as U+FFFD.
namespace kest {

constexpr bool IsDigit(char letter) { return letter >= '0' && letter <= '9'; }
inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

enum class EmptyParts { Keep, Drop };

// Keeping empty parts, the empty text gives one.
List<std::string> Split(std::string_view text, char separator, EmptyParts empty = EmptyParts::Keep);
List<std::string> Split(std::string_view text, std::string_view separator, EmptyParts empty = EmptyParts::Keep);
std::string Join(std::span<const std::string> parts, std::string_view separator);
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

// Removes Unicode white space, or else any of the given ASCII letters.
std::string Trim(std::string_view text);
std::string Trim(std::string_view text, std::string_view letters);
std::string TrimStart(std::string_view text, std::string_view letters);
std::string TrimEnd(std::string_view text, std::string_view letters);
bool IsBlank(std::string_view text);
std::string_view WithoutByteOrderMark(std::string_view text);

std::string PadLeft(std::string_view text, int width, char fill = ' ');
std::string PadRight(std::string_view text, int width, char fill = ' ');

// The same in every language.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The whole text must be the number, blanks around it and a sign aside. Nothing when it is out of range.
std::optional<int> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::optional<std::uint32_t> ParseUInt32(std::string_view text);
std::optional<std::uint64_t> ParseUInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
// "true" or "false" in any case.
std::optional<bool> ParseBool(std::string_view text);

// A member's exact name, or any number.
template <NamedEnum E>
std::optional<E> ParseEnumOrNumber(std::string_view text) {
  const std::optional<int> number = ParseInt(text);
  return number ? static_cast<E>(*number) : ParseEnum<E>(Trim(text));
}

// Reads the code point at `offset`, which must lie inside the text, and moves past it.
char32_t NextCodePoint(std::string_view text, std::size_t& offset);
// An invisible letter. Right after a `<`, `$`, `{`, `}` or `\` it makes that letter plain text: neither a tag of a
// label nor part of an expression.
inline constexpr std::string_view kWordJoiner = "\u2060";
void AppendUtf8(std::string& text, char32_t codePoint);
bool IsLetterOrDigit(char32_t codePoint);
std::u32string ToUtf32(std::string_view text);
std::string ToUtf8(std::u32string_view codePoints);

// Text that a player wrote, safe to show in any label or to pass to a format: tags and `$` expressions stay as
// written, control letters but line breaks go, and it is cut at kPlayerTextLimit UTF-16 units. Passing it through
// again changes nothing.
inline constexpr int kPlayerTextLimit = 200;
std::string AsWritten(std::string_view text);

// Length limits on names and messages count UTF-16 units, as the server's do.
int Utf16Length(std::string_view text);
// The range is clamped to the text. A character that it would cut in half is left out.
std::string Utf16Substring(std::string_view text, int start, int length = INT32_MAX);

// Percent-encodes everything but letters, digits and "-._~".
std::string UrlEncode(std::string_view text);
std::string UrlDecode(std::string_view text);

}  // namespace kest
