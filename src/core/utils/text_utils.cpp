#include "core/utils/text_utils.h"

#include "engine/text/strings.h"

namespace kest::KeUtils {

std::string GetPureLetterString(std::string_view text) {
  std::u32string letters = ToUtf32(text);
  std::erase_if(letters, std::not_fn(IsLetterOrDigit));
  return ToUtf8(letters);
}

bool HasFinalConsonant(std::string_view text) {
  constexpr char32_t kFirstSyllable = 0xAC00;
  constexpr char32_t kLastSyllable = 0xD7AF;
  // Syllables come in runs of this many, and the first of each run has no final consonant.
  constexpr int kFinalCount = 28;
  constexpr std::u32string_view ascCharsHasFinal = U"lmnrLMNR0136789";

  if (text.empty()) return false;
  const char32_t last = ToUtf32(text).back();
  if (last >= kFirstSyllable && last <= kLastSyllable) return (last - kFirstSyllable) % kFinalCount != 0;
  return ascCharsHasFinal.find(last) != std::u32string_view::npos;
}

}  // namespace kest::KeUtils
