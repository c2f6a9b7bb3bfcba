#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kest::json {

enum class Kind { Null, Bool, Number, String, Array, Object };

// Objects and arrays nested deeper than this are an error, so that no input can exhaust the stack.
inline constexpr int kMaxDepth = 256;

class ParseError : public std::runtime_error {
 public:
  ParseError(const std::string& message, std::size_t offset) : std::runtime_error(message), offset_(offset) {}

  // In bytes from the start of the input.
  std::size_t Offset() const { return offset_; }

 private:
  std::size_t offset_;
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
  int ReadInt();
  std::int64_t ReadLong();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  // The view points into the input, or into `scratch` when the string has escapes.
  std::string_view ReadString(std::string& scratch);
  void Skip();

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
    if (static_cast<std::size_t>(end_ - at_) < bytes.size() || !SameBytes(at_, bytes)) return false;
    at_ += bytes.size();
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
  // Keys are short, so comparing words in place beats a call to memcmp.
  static bool SameBytes(const char* at, std::string_view bytes) {
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    const std::size_t size = bytes.size();
    // Shorter ones are compared as two words that overlap, or three bytes that cover them.
    if (size < kWord) {
      constexpr std::size_t kHalf = sizeof(std::uint32_t);
      if (size >= kHalf) {
        return HalfWord(at) == HalfWord(bytes.data()) &&
               HalfWord(at + size - kHalf) == HalfWord(bytes.data() + size - kHalf);
      }
      return size == 0 || (at[0] == bytes[0] && at[size / 2] == bytes[size / 2] && at[size - 1] == bytes[size - 1]);
    }
    for (std::size_t i = 0; i + kWord < size; i += kWord) {
      if (Word(at + i) != Word(bytes.data() + i)) return false;
    }
    return Word(at + size - kWord) == Word(bytes.data() + size - kWord);
  }
  static std::uint32_t HalfWord(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
  static std::uint64_t Word(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }
  char SkipBlanks();
  void SkipComment();
  void SkipDigits();
  void Expect(char token);
  void Open(char opener);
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
