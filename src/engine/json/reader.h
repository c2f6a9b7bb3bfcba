#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/same_bytes.h"

namespace kest::json {

enum class Kind { Null, Bool, Number, String, Array, Object };

// Integers of fewer digits than this are read as one word.
inline constexpr int kWordDigits = 8;

// Reads the digits among the eight bytes of `word`, the first in its lowest byte, up to the first other byte, all at
// once, into `value` and says how many there were. Numbers on the wire are mostly short, and a byte at a time costs a
// branch a digit.
inline int LeadingDigitsOf(std::uint64_t word, std::uint64_t& value) {
  constexpr std::uint64_t kEachByte = 0x0101010101010101;
  // Each byte that is no digit has its high bit set by one of the two: taking '0' from a byte below it borrows, and
  // from a byte above 0xB9 leaves it set; adding 0x46 to one from ':' to 0xB9 sets it. No digit sets it, borrows or
  // carries, so the first other byte is found right; what it spoils after it does not count.
  const std::uint64_t others = ((word - '0' * kEachByte) | (word + 0x46 * kEachByte)) & 0x80 * kEachByte;
  // Eight digits where there is no other byte.
  const int count = std::countr_zero(others) / 8;
  if (count == 0) return 0;
  // The first byte is the first digit, so shifting the digits up puts zeros in front of the number.
  std::uint64_t digits = (word & 0x0F * kEachByte) << (8 * (kWordDigits - count));
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFF;
  value = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFF;
  return count;
}

inline int LeadingDigits(const char* at, std::uint64_t& value) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return LeadingDigitsOf(word, value);
}

// Objects and arrays nested deeper than this are an error, so that no input can exhaust the stack.
inline constexpr int kMaxDepth = 256;

class ParseError : public TextError {
 public:
  using TextError::TextError;
};

// Reads one value from text that the caller keeps alive, and throws ParseError on anything else than was asked for.
// It allows a byte-order mark, comments and raw control bytes in strings, and never looks past the value.
//
//   reader.BeginObject();
//   while (reader.NextMember()) {
//     if (reader.ReadKey() == "size") size = reader.ReadInt();
//     else reader.Skip();
//   }
class Reader {
 public:
  explicit Reader(std::string_view text);

  Kind Peek();
  // Whether a number without fraction and exponent comes next.
  bool PeekInteger();
  // Consumes a null, if one comes next.
  bool TryNull() { return Next() == 'n' && TryBytes("null"); }
  bool ReadBool();
  int ReadInt() {
    std::int64_t value;
    return static_cast<int>(TryShortInteger(value) ? value : ReadInteger(std::numeric_limits<int>::max()));
  }
  std::int64_t ReadLong() {
    std::int64_t value;
    return TryShortInteger(value) ? value : ReadInteger(std::numeric_limits<std::int64_t>::max());
  }
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  // The view points into the input, or into `scratch` when the string has escapes.
  std::string_view ReadString(std::string& scratch);
  void Skip();
  // Reads a string without escapes or bytes beyond ASCII that starts right here, and says whether there was one.
  bool TryPlainString(std::string_view& text);
  // The same for one of at most ShortBytes::kMost bytes away from the input's end, in steps that do not depend on
  // its length; false, and nothing read, for anything else.
  bool TryShortPlainString(ShortBytes& text);

  void BeginArray() { Open('['); }
  // False once the array has ended.
  bool NextElement() { return NextItem(']'); }

  void BeginObject() { Open('{'); }
  // False once the object has ended; otherwise a key comes next.
  bool NextMember() { return NextItem('}'); }
  std::string ReadKey();
  // The bytes between the quotation marks, escapes and all.
  std::string_view ReadRawKey();
  // Consumes exactly these bytes, if they come next: the short way past a key that was expected.
  bool TryBytes(std::string_view bytes) {
    if (static_cast<std::size_t>(end_ - at_) < bytes.size() || !SameBytes(at_, bytes.data(), bytes.size())) {
      return false;
    }
    at_ += bytes.size();
    return true;
  }

  // Opens an object whose opening brace and first key are exactly these bytes, if they come next.
  bool TryOpenWith(std::string_view bytes) {
    if (depth_ == kMaxDepth || !TryBytes(bytes)) return false;
    ++depth_;
    return true;
  }

  // Closes the object, if its closing brace comes right here after a member's value.
  bool TryCloseObject() {
    if (at_ == end_ || *at_ != '}') return false;
    ++at_;
    --depth_;
    return true;
  }

  // Where the next token starts.
  std::size_t Offset();
  [[noreturn]] void FailExpecting(std::string_view expected) const;

 private:
  // The first byte of the next token; 0 at the end.
  char Next() { return at_ != end_ && *at_ > ' ' && *at_ != '/' ? *at_ : SkipBlanks(); }
  bool NextItem(char closer) {
    const char next = Next();
    const bool isFirst = justOpened_;
    justOpened_ = false;
    if (next == closer) {
      ++at_;
      --depth_;
      return false;
    }
    if (isFirst) return true;
    if (next != ',') FailExpecting(closer == '}' ? "',' or '}'" : "',' or ']'");
    ++at_;
    return true;
  }

  char Current() const { return at_ == end_ ? '\0' : *at_; }
  // Most integers have fewer than eight digits, which fit any type and need no check but of what follows them. Left
  // to the full reading where it cannot tell, blanks before the number included.
  [[gnu::always_inline]] bool TryShortInteger(std::int64_t& value) {
    if (end_ - at_ <= kWordDigits + 1) return false;
    // Minus signs are rare, so a branch on one is foreseen, and the digits' word is read without waiting for the
    // first byte to say where it starts.
    std::uint64_t magnitude = 0;
    if (*at_ == '-') [[unlikely]] {
      if (!TryShortMagnitude(at_ + 1, magnitude)) return false;
      value = -static_cast<std::int64_t>(magnitude);
      return true;
    }
    if (!TryShortMagnitude(at_, magnitude)) return false;
    value = static_cast<std::int64_t>(magnitude);
    return true;
  }
  [[gnu::always_inline]] bool TryShortMagnitude(const char* digits, std::uint64_t& magnitude) {
    std::uint64_t word;
    std::memcpy(&word, digits, sizeof word);
    const int count = LeadingDigitsOf(word, magnitude);
    // The byte after fewer than eight digits is in the same word: no read of memory waits for the count.
    const char after = static_cast<char>(word >> (8 * count % 64));
    const char first = static_cast<char>(word);
    // One branch for all: how many digits a number has is as good as random, so a branch on it is mispredicted.
    const bool isLeft = (count == 0) | (count == kWordDigits) | ((count > 1) & (first == '0')) | (after == '.') |
                        ((after | 0x20) == 'e');
    if (isLeft) return false;
    at_ = digits + count;
    return true;
  }
  char SkipBlanks();
  void SkipComment();
  void SkipDigits();
  void Expect(char token) {
    if (Next() != token) FailExpectingByte(token);
    ++at_;
  }
  void Open(char opener) {
    if (Next() != opener) FailExpectingByte(opener);
    if (depth_ == kMaxDepth) FailExpecting("less nesting");
    ++at_;
    ++depth_;
    justOpened_ = true;
  }
  [[noreturn]] void FailExpectingByte(char token) const;
  std::int64_t ReadInteger(std::uint64_t max);
  std::string_view ReadNumberText();
  template <class Real>
  Real ReadReal();
  std::string_view ReadPlainRun();
  std::string_view ReadRawString();
  void ReadEscape(std::string& text);
  char32_t ReadCodePoint();
  char32_t ReadHexUnit();

  const char* begin_;
  const char* at_;
  const char* end_;
  int depth_ = 0;
  bool justOpened_ = false;
};

}  // namespace kest::json
