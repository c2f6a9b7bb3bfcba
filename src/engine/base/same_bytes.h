#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

}  // namespace kest
