#include "engine/json/reader.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kest::json {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The standard allows no zero before another digit: "08" is no number.
bool HasLeadingZero(const char* digits, const char* end) {
  return digits != end && *digits == '0' && digits + 1 != end && IsDigit(digits[1]);
}
bool StartsFractionOrExponent(char c) { return c == '.' || c == 'e' || c == 'E'; }

constexpr int kWordBytes = 8;
constexpr std::uint64_t kEachByte = 0x0101010101010101;

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many of the eight bytes at `at` come before the first quotation mark, backslash or byte beyond ASCII. A byte is
// one of the first two when it is zero after the exclusive or with either; a borrow out of a byte that is zero only
// spoils the bytes after it.
std::uint64_t Word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Marks the first quotation mark, backslash or byte beyond ASCII of the word by its high bit; what it marks after
// that does not count.
std::uint64_t Stops(std::uint64_t word) {
  const auto zeroBytes = [](std::uint64_t bytes) { return (bytes - kEachByte) & ~bytes & 0x80 * kEachByte; };
  return zeroBytes(word ^ '"' * kEachByte) | zeroBytes(word ^ '\\' * kEachByte) | (word & 0x80 * kEachByte);
}

int PlainBytes(const char* at) {
  const std::uint64_t stops = Stops(Word(at));
  return stops ? std::countr_zero(stops) / 8 : kWordBytes;
}

bool IsPlain(char c) { return c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80; }

// Where the character of more than one byte at `at` ends, or null if it is no well-formed UTF-8: no overlong form,
// no surrogate, nothing beyond U+10FFFF.
const char* SkipMultiByte(const char* at, const char* end) {
  const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(at[i]); };
  const auto lead = byte(0);
  int trailing = 0;
  unsigned char lowest = 0x80;
  unsigned char highest = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    if (lead == 0xE0) lowest = 0xA0;
    if (lead == 0xED) highest = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    if (lead == 0xF0) lowest = 0x90;
    if (lead == 0xF4) highest = 0x8F;
  } else {
    return nullptr;
  }
  if (end - at <= trailing || byte(1) < lowest || byte(1) > highest) return nullptr;
  for (int i = 2; i <= trailing; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return nullptr;
  }
  return at + 1 + trailing;
}

template <class Real>
constexpr auto kExactPowersOfTen = [] {
  // Ten to these powers has no more significant bits than the type holds.
  constexpr int kLargest = std::numeric_limits<Real>::digits < 53 ? 10 : 22;
  std::array<Real, kLargest + 1> powers{};
  Real power = 1;
  for (Real& each : powers) {
    each = power;
    power *= 10;
  }
  return powers;
}();

// A decimal without exponent whose digits make an exact whole number of the type is that number divided by an exact
// power of ten, which one division rounds correctly. Most reals on the wire are such, and far cheaper read this way.
// Gives where the number ends, or null to leave it to the full conversion.
template <class Real>
const char* ReadShortDecimal(const char* at, const char* end, Real& value) {
  constexpr std::uint64_t kLargestWhole = std::uint64_t{1} << std::numeric_limits<Real>::digits;
  std::uint64_t whole = 0;
  const auto readDigits = [&] {
    const char* const start = at;
    for (; at != end && IsDigit(*at); ++at) {
      whole = whole * 10 + (*at - '0');
      if (whole > kLargestWhole) return std::ptrdiff_t{-1};
    }
    return at - start;
  };
  const bool isNegative = at != end && *at == '-';
  at += isNegative;
  if (HasLeadingZero(at, end) || readDigits() <= 0) return nullptr;
  std::ptrdiff_t decimals = 0;
  if (at != end && *at == '.') {
    ++at;
    decimals = readDigits();
    if (decimals <= 0 || decimals >= std::ssize(kExactPowersOfTen<Real>)) return nullptr;
  }
  if (at != end && (*at == 'e' || *at == 'E')) return nullptr;
  const Real magnitude = static_cast<Real>(whole) / kExactPowersOfTen<Real>[decimals];
  value = isNegative ? -magnitude : magnitude;
  return at;
}

// The same for fewer than eight digits before the point and after it, each read as one word, away from the input's
// end. Gives null where it cannot tell.
template <class Real>
const char* ReadShortDecimalByWords(const char* at, const char* end, Real& value) {
  constexpr std::uint64_t kLargestWhole = std::uint64_t{1} << std::numeric_limits<Real>::digits;
  if (end - at <= 2 * kWordDigits + 1) return nullptr;
  const bool isNegative = *at == '-';
  at += isNegative;
  std::uint64_t whole = 0;
  const int count = LeadingDigits(at, whole);
  // As for integers, the counts of digits decide in few branches, which do not depend on them.
  if ((count == 0) | (count == kWordDigits) | ((count > 1) & (*at == '0'))) return nullptr;
  const char* after = at + count;
  int decimals = 0;
  if (*after == '.') {
    std::uint64_t fraction = 0;
    decimals = LeadingDigits(after + 1, fraction);
    if ((decimals == 0) | (decimals == kWordDigits)) return nullptr;
    whole = whole * kPowersOfTen[decimals] + fraction;
    after += 1 + decimals;
  }
  if (((*after | 0x20) == 'e') | (whole > kLargestWhole) | (decimals >= std::ssize(kExactPowersOfTen<Real>))) {
    return nullptr;
  }
  const Real magnitude = static_cast<Real>(whole) / kExactPowersOfTen<Real>[decimals];
  value = isNegative ? -magnitude : magnitude;
  return after;
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

void AppendUtf8(std::string& text, char32_t point) {
  constexpr unsigned char kLeads[] = {0x00, 0xC0, 0xE0, 0xF0};
  int trailing = (point >= 0x80) + (point >= 0x800) + (point >= 0x10000);
  text += static_cast<char>(kLeads[trailing] | point >> 6 * trailing);
  while (trailing-- > 0) text += static_cast<char>(0x80 | (point >> 6 * trailing & 0x3F));
}

std::string DescribeByte(char c) {
  if (c >= ' ' && c <= '~') return fmt::format("'{}'", c);
  return fmt::format("byte 0x{:02X}", static_cast<unsigned char>(c));
}

}  // namespace

Reader::Reader(std::string_view text) : begin_(text.data()), at_(begin_), end_(begin_ + text.size()) {
  TryBytes("\xEF\xBB\xBF");
}

Kind Reader::Peek() {
  switch (const char next = Next()) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Bool;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default:
      if (next != '-' && !IsDigit(next)) FailExpecting("a value");
      return Kind::Number;
  }
}

bool Reader::PeekInteger() {
  if (Peek() != Kind::Number) return false;
  const char* after = at_ + 1;
  while (after != end_ && IsDigit(*after)) ++after;
  return after == end_ || !StartsFractionOrExponent(*after);
}

bool Reader::ReadBool() {
  Next();
  if (TryBytes("true")) return true;
  if (!TryBytes("false")) FailExpecting("true or false");
  return false;
}

// What the short way leaves: blanks before, eight digits or more, leading zeros, the end of the input and errors.
std::int64_t Reader::ReadInteger(std::uint64_t max) {
  constexpr std::uint64_t kLargestToExtend = std::numeric_limits<std::int64_t>::max() / 10;
  const bool isNegative = Next() == '-';
  const char* const digits = at_ + isNegative;
  if (HasLeadingZero(digits, end_)) FailExpecting("a number without a leading zero");
  const char* at = digits;
  std::uint64_t magnitude = 0;
  // Sixteen digits cannot overflow, so only longer numbers are checked digit by digit.
  if (end_ - at >= kWordDigits) {
    const int count = LeadingDigits(at, magnitude);
    at += count;
    if (count == kWordDigits && end_ - at >= kWordDigits) {
      std::uint64_t more = 0;
      const int moreCount = LeadingDigits(at, more);
      magnitude = magnitude * kPowersOfTen[moreCount] + more;
      at += moreCount;
    }
  }
  for (; at != end_ && IsDigit(*at); ++at) {
    if (magnitude > kLargestToExtend) FailExpecting("an integer within range");
    magnitude = magnitude * 10 + (*at - '0');
  }
  if (magnitude > max + isNegative) FailExpecting("an integer within range");
  at_ = at;
  if (at == digits || StartsFractionOrExponent(Current())) FailExpecting("an integer");
  return static_cast<std::int64_t>(isNegative ? -magnitude : magnitude);
}

void Reader::SkipDigits() {
  if (!IsDigit(Current())) FailExpecting("a number");
  const char* at = at_;
  while (at != end_ && IsDigit(*at)) ++at;
  at_ = at;
}

std::string_view Reader::ReadNumberText() {
  Next();
  const char* const start = at_;
  TryBytes("-");
  if (HasLeadingZero(at_, end_)) FailExpecting("a number without a leading zero");
  SkipDigits();
  if (TryBytes(".")) SkipDigits();
  if (TryBytes("e") || TryBytes("E")) {
    if (!TryBytes("+")) TryBytes("-");
    SkipDigits();
  }
  return {start, at_};
}

template <class Real>
Real Reader::ReadReal() {
  Real value = 0;
  Next();
  if (const char* const after = ReadShortDecimalByWords(at_, end_, value)) {
    at_ = after;
    return value;
  }
  if (const char* const after = ReadShortDecimal(at_, end_, value)) {
    at_ = after;
    return value;
  }
  const std::string_view text = ReadNumberText();
  if (std::from_chars(text.data(), at_, value).ec == std::errc{}) return value;
  // Out of range: the nearest to a tiny number is zero, and a huge one has no nearest.
  if (std::abs(std::strtod(std::string(text).c_str(), nullptr)) < 1) return 0;
  at_ = text.data();
  FailExpecting("a number within range");
}

float Reader::ReadFloat() { return ReadReal<float>(); }

double Reader::ReadDouble() { return ReadReal<double>(); }

std::string Reader::ReadString() {
  std::string scratch;
  return std::string(ReadString(scratch));
}

std::string_view Reader::ReadString(std::string& scratch) {
  Expect('"');
  const std::string_view run = ReadPlainRun();
  if (*at_++ == '"') return run;
  scratch = run;
  do {
    ReadEscape(scratch);
    scratch += ReadPlainRun();
  } while (*at_++ == '\\');
  return scratch;
}

// Stops on a quotation mark or a backslash, and checks that the bytes between are UTF-8.
std::string_view Reader::ReadPlainRun() {
  const char* const start = at_;
  const char* at = start;
  while (true) {
    while (end_ - at >= kWordBytes) {
      const int plain = PlainBytes(at);
      at += plain;
      if (plain < kWordBytes) break;
    }
    while (at != end_ && IsPlain(*at)) ++at;
    if (at == end_ || *at == '"' || *at == '\\') break;
    const char* const after = SkipMultiByte(at, end_);
    if (!after) {
      at_ = at;
      FailExpecting("UTF-8");
    }
    at = after;
  }
  at_ = at;
  if (at == end_) FailExpecting("the end of the string");
  return {start, at};
}

bool Reader::TryPlainString(std::string_view& text) {
  if (at_ == end_ || *at_ != '"') return false;
  const char* const start = at_ + 1;
  const char* at = start;
  while (end_ - at >= kWordBytes) {
    const int plain = PlainBytes(at);
    at += plain;
    if (plain < kWordBytes) break;
  }
  while (at != end_ && IsPlain(*at)) ++at;
  if (at == end_ || *at != '"') return false;
  text = {start, at};
  at_ = at + 1;
  return true;
}

bool Reader::TryShortPlainString(ShortBytes& text) {
  // The opening quotation mark, the most bytes and the closing one.
  constexpr std::ptrdiff_t kReadBytes = ShortBytes::kMost + 2;
  if (end_ - at_ < kReadBytes || *at_ != '"') return false;
  const char* const start = at_ + 1;
  const std::uint64_t low = Word(start);
  const std::uint64_t high = Word(start + kWordBytes);
  // Where the first stop lies, counted so that no step depends on it: a word's top bit set first saves the branch
  // that a count of a zero word's trailing zeros otherwise costs, and a word without a stop then adds its last byte.
  const std::uint64_t lowStops = Stops(low);
  const std::uint64_t highStops = Stops(high);
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  const int highPlain = std::countr_zero(highStops | kTop) / 8 + (highStops == 0);
  const int size = std::countr_zero(lowStops | kTop) / 8 + (lowStops == 0) * (1 + highPlain);
  if (start[size] != '"') return false;
  const auto keep = [](int bytes) {
    return bytes >= kWordBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
  };
  text.low = low & keep(size);
  text.high = high & keep(std::max(size - kWordBytes, 0));
  text.size = static_cast<std::size_t>(size);
  at_ = start + size + 1;
  return true;
}

std::string_view Reader::ReadRawString() {
  Expect('"');
  const char* const start = at_;
  for (ReadPlainRun(); *at_++ == '\\'; ReadPlainRun()) {
    if (at_ != end_) ++at_;
  }
  return {start, at_ - 1};
}

void Reader::ReadEscape(std::string& text) {
  if (TryBytes("u")) return AppendUtf8(text, ReadCodePoint());
  const std::size_t index = std::string_view("\"\\/bfnrt").find(Current());
  if (index == std::string_view::npos) FailExpecting("an escape");
  text += "\"\\/\b\f\n\r\t"[index];
  ++at_;
}

// Half a surrogate pair has no UTF-8 form and becomes the replacement character.
char32_t Reader::ReadCodePoint() {
  const char32_t first = ReadHexUnit();
  if (!IsHighSurrogate(first)) return IsLowSurrogate(first) ? kReplacement : first;
  const char* const afterFirst = at_;
  const char32_t second = TryBytes("\\u") ? ReadHexUnit() : 0;
  if (IsLowSurrogate(second)) return 0x10000 + ((first & 0x3FF) << 10 | (second & 0x3FF));
  at_ = afterFirst;
  return kReplacement;
}

char32_t Reader::ReadHexUnit() {
  constexpr std::ptrdiff_t kDigits = 4;
  const char* const start = at_;
  std::uint16_t unit = 0;
  at_ = std::from_chars(start, start + std::min(kDigits, end_ - start), unit, 16).ptr;
  if (at_ - start != kDigits) FailExpecting("four hexadecimal digits");
  return unit;
}

std::string Reader::ReadKey() {
  std::string key = ReadString();
  Expect(':');
  return key;
}

std::string_view Reader::ReadRawKey() {
  const std::string_view key = ReadRawString();
  Expect(':');
  return key;
}

void Reader::Skip() {
  switch (Peek()) {
    case Kind::Null:
      if (!TryNull()) FailExpecting("null");
      return;
    case Kind::Bool: ReadBool(); return;
    case Kind::Number: ReadNumberText(); return;
    case Kind::String: {
      std::string scratch;
      ReadString(scratch);
      return;
    }
    case Kind::Array:
      for (BeginArray(); NextElement();) Skip();
      return;
    case Kind::Object:
      for (BeginObject(); NextMember(); Skip()) ReadRawKey();
      return;
  }
}

std::size_t Reader::Offset() {
  Next();
  return at_ - begin_;
}

void Reader::FailExpecting(std::string_view expected) const {
  const std::size_t offset = at_ - begin_;
  const std::string found = at_ == end_ ? "the end of the input" : DescribeByte(*at_);
  throw ParseError(fmt::format("expected {} but found {} at offset {}", expected, found, offset), offset);
}

char Reader::SkipBlanks() {
  while (true) {
    switch (const char next = Current()) {
      case ' ':
      case '\t':
      case '\r':
      case '\n': ++at_; break;
      case '/': SkipComment(); break;
      default: return next;
    }
  }
}

void Reader::SkipComment() {
  if (TryBytes("//")) {
    while (at_ != end_ && *at_ != '\n' && *at_ != '\r') ++at_;
    return;
  }
  if (!TryBytes("/*")) FailExpecting("a comment");
  for (; !TryBytes("*/"); ++at_) {
    if (at_ == end_) FailExpecting("the end of the comment");
  }
}

void Reader::FailExpectingByte(char token) const { FailExpecting(DescribeByte(token)); }

}  // namespace kest::json
