/*
 * Handles UTF-8 text: cutting, joining, trimming, case, numbers, UTF-16 lengths, URL escapes and
 * what players write. Code that must see whole characters walks the text with NextCodePoint, which
 * moves a byte offset, and writes with AppendUtf8, so a malformed sequence comes out as U+FFFD.
 * Separators and URL escapes are handled as plain bytes instead. Nothing is remembered between
 * calls.
 */
#include "engine/text/strings.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/text/format.h"

namespace kest {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

int Utf16Units(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

// Gives one code point for each one read, so a letter whose capital takes two letters, such as
// `ß`, stays as it is. The length in bytes can still change.
std::string MapCodePoints(std::string_view text, UChar32 (*map)(UChar32)) {
  std::string mapped;
  for (std::size_t at = 0; at < text.size();) AppendUtf8(mapped, map(NextCodePoint(text, at)));
  return mapped;
}

// Blanks go first, then a leading plus, which from_chars does not take: " +5 " gives 5. In "+-5"
// the plus stays, so that it fails instead of reading as -5.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  text = text.substr(0, text.find_last_not_of(kBlanks) + 1);
  if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);

  Number value{};
  const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
  // Reading must reach the end, so "12px" gives nothing. from_chars takes "inf" and "nan" for
  // floating types; isfinite turns them away.
  if (error != std::errc{} || end != text.end() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

List<std::string> Split(std::string_view text, char separator, EmptyParts empty) {
  return Split(text, std::string_view(&separator, 1), empty);
}

// "a,,b" gives "a", "" and "b", or just "a" and "b" when empty parts are dropped. An empty
// separator gives the whole text as one part; searching for it would match without moving on, and
// the loop would not end.
List<std::string> Split(std::string_view text, std::string_view separator, EmptyParts empty) {
  List<std::string> parts;
  while (true) {
    const std::size_t end = separator.empty() ? std::string_view::npos : text.find(separator);
    const std::string_view part = text.substr(0, end);
    if (!part.empty() || empty == EmptyParts::Keep) parts.emplace_back(part);
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + separator.size());
  }
}

std::string Join(std::span<const std::string> parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  return Join(Split(text, from), to);
}

std::string Trim(std::string_view text) {
  // Starting from the end makes a text of nothing but white space come out empty. For " a b "
  // start becomes 1 and end 4, which gives "a b".
  std::size_t start = text.size();
  std::size_t end = text.size();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t before = at;
    if (u_isUWhiteSpace(NextCodePoint(text, at))) continue;
    start = std::min(start, before);
    end = at;
  }
  return std::string(text.substr(start, end - start));
}

std::string Trim(std::string_view text, std::string_view letters) { return TrimEnd(TrimStart(text, letters), letters); }

std::string TrimStart(std::string_view text, std::string_view letters) {
  return std::string(text.substr(std::min(text.find_first_not_of(letters), text.size())));
}

std::string TrimEnd(std::string_view text, std::string_view letters) {
  return std::string(text.substr(0, text.find_last_not_of(letters) + 1));
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

std::string PadLeft(std::string_view text, int width, char fill) {
  return std::string(std::max(0, width - Utf16Length(text)), fill).append(text);
}

std::string PadRight(std::string_view text, int width, char fill) {
  return std::string(text).append(std::max(0, width - Utf16Length(text)), fill);
}

std::string ToLower(std::string_view text) { return MapCodePoints(text, u_tolower); }
std::string ToUpper(std::string_view text) { return MapCodePoints(text, u_toupper); }
// Capitals bring together letters that differ only in their small forms: `σ` and `ς` both become
// `Σ`, while ToLower would keep them apart.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return ToUpper(a) == ToUpper(b); }

std::optional<int> ParseInt(std::string_view text) { return ParseNumber<int>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text) { return ParseNumber<std::int64_t>(text); }
std::optional<std::uint32_t> ParseUInt32(std::string_view text) { return ParseNumber<std::uint32_t>(text); }
std::optional<std::uint64_t> ParseUInt64(std::string_view text) { return ParseNumber<std::uint64_t>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseNumber<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseNumber<double>(text); }

std::optional<bool> ParseBool(std::string_view text) {
  const std::string word = ToLower(Trim(text));
  if (word != "true" && word != "false") return std::nullopt;
  return word == "true";
}

// Moves on by at least one byte even when the sequence is malformed; the loops here rely on that
// to end.
char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
  UChar32 codePoint = 0;
  U8_NEXT_OR_FFFD(reinterpret_cast<const std::uint8_t*>(text.data()), offset, text.size(), codePoint);
  return codePoint;
}

void AppendUtf8(std::string& text, char32_t codePoint) {
  // U8_APPEND_UNSAFE checks nothing, so surrogates and values above U+10FFFF must be replaced
  // before it.
  if (codePoint > UCHAR_MAX_VALUE || U_IS_SURROGATE(codePoint)) codePoint = kReplacement;
  char bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, codePoint);
  text.append(bytes, length);
}

bool IsLetterOrDigit(char32_t codePoint) { return u_isalnum(codePoint); }

std::u32string ToUtf32(std::string_view text) {
  std::u32string codePoints;
  for (std::size_t at = 0; at < text.size();) codePoints += NextCodePoint(text, at);
  return codePoints;
}

std::string ToUtf8(std::u32string_view codePoints) {
  std::string text;
  for (const char32_t codePoint : codePoints) AppendUtf8(text, codePoint);
  return text;
}

int Utf16Length(std::string_view text) {
  int length = 0;
  for (std::size_t at = 0; at < text.size();) length += Utf16Units(NextCodePoint(text, at));
  return length;
}

std::string Utf16Substring(std::string_view text, int start, int length) {
  // In 64 bits, as the default length of INT32_MAX plus a start would overflow an int.
  const std::int64_t end = std::int64_t{start} + length;
  std::string part;
  int position = 0;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t codePoint = NextCodePoint(text, at);
    // In "a😀b" the emoji takes units 1 and 2. Two units from 0 give "a", as the emoji would end at
    // 3; from 2 on it is skipped for starting too early, which gives "b".
    if (position + Utf16Units(codePoint) > end) break;
    if (position >= start) AppendUtf8(part, codePoint);
    position += Utf16Units(codePoint);
  }
  return part;
}

std::string UrlEncode(std::string_view text) {
  std::string encoded;
  for (const char letter : text) {
    const auto byte = static_cast<unsigned char>(letter);
    // Works byte by byte, so `é` becomes "%C3%A9". The ASCII test comes first because isalnum can
    // take higher bytes for letters in some locales.
    if ((byte < 0x80 && std::isalnum(byte)) || Contains("-._~", {&letter, 1})) {
      encoded += letter;
    } else {
      encoded += Format("%{0:X2}", byte);
    }
  }
  return encoded;
}

std::string UrlDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view hex = text.substr(at + 1, 2);
    unsigned char byte = 0;
    // Only a `%` with two hex digits after it is an escape; in "100%" or "%4x" it stays as
    // written. A `+` stays a plus.
    const bool escaped = text[at] == '%' && std::from_chars(hex.begin(), hex.end(), byte, 16).ptr - hex.begin() == 2;
    decoded += escaped ? static_cast<char>(byte) : text[at];
    if (escaped) at += 2;
  }
  return decoded;
}

std::string AsWritten(std::string_view text) {
  constexpr std::u32string_view kMarked = U"<${}\\";
  const std::string cut = Utf16Substring(text, 0, kPlayerTextLimit);
  std::string shown;
  shown.reserve(cut.size() + cut.size() / 8);
  for (std::size_t at = 0; at < cut.size();) {
    const char32_t letter = NextCodePoint(cut, at);
    if ((letter < U' ' && letter != U'\n') || letter == 0x7f) continue;
    AppendUtf8(shown, letter);
    // `at` already stands behind the letter, so this looks at what follows: "<b" gets a joiner
    // between its two letters, and one that is there already is not doubled.
    if (kMarked.find(letter) != kMarked.npos && !std::string_view(cut).substr(at).starts_with(kWordJoiner))
      shown += kWordJoiner;
  }
  return shown;
}

}  // namespace kest
