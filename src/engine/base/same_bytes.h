#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kest {

// Whether the two hold the same `size` bytes. Keys and names are short, so comparing words in place beats a call to
// memcmp, and where one side is a literal its words are known where they are compared.
inline bool SameBytes(const char* one, const char* other, std::size_t size) {
  const auto word = [](const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
  };
  const auto halfWord = [](const char* at) {
    std::uint32_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
  };
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  // Shorter ones are compared as two words that overlap, or three bytes that cover them.
  if (size < kWord) {
    constexpr std::size_t kHalf = sizeof(std::uint32_t);
    if (size >= kHalf)
      return halfWord(one) == halfWord(other) && halfWord(one + size - kHalf) == halfWord(other + size - kHalf);
    return size == 0 || (one[0] == other[0] && one[size / 2] == other[size / 2] && one[size - 1] == other[size - 1]);
  }
  for (std::size_t i = 0; i + kWord < size; i += kWord) {
    if (word(one + i) != word(other + i)) return false;
  }
  return word(one + size - kWord) == word(other + size - kWord);
}

// Up to sixteen bytes held as two words, zeros after them, so that short names compare and hash as numbers, with no
// branch on their length.
struct ShortBytes {
  static constexpr std::size_t kMost = 16;

  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::size_t size = 0;

  bool operator==(const ShortBytes&) const = default;
};

// At most ShortBytes::kMost of them.
inline ShortBytes ShortBytesOf(std::string_view bytes) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  ShortBytes packed{.size = bytes.size()};
  std::memcpy(&packed.low, bytes.data(), bytes.size() < kWord ? bytes.size() : kWord);
  if (bytes.size() > kWord) std::memcpy(&packed.high, bytes.data() + kWord, bytes.size() - kWord);
  return packed;
}

}  // namespace kest
