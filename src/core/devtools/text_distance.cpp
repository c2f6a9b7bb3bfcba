/*
 * Scores how alike two texts are with the Jaro-Winkler measure. Both are turned into UTF-16, equal
 * units near each other are paired, pairs out of order lower the score, and a common beginning
 * raises it.
 */
#include "core/devtools/text_distance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/text/strings.h"

namespace kest::JaroWinklerDistance {
namespace {

std::u16string ToUtf16(std::string_view text) {
  std::u16string units;
  for (const char32_t point : ToUtf32(text)) {
    if (point < 0x10000) {
      units.push_back(static_cast<char16_t>(point));
    } else {
      // A surrogate pair: U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

}  // namespace

double proximity(std::string_view aString1, std::string_view aString2) {
  const std::u16string a = ToUtf16(aString1), b = ToUtf16(aString2);
  const int len1 = static_cast<int>(a.size()), len2 = static_cast<int>(b.size());
  if (len1 == 0) return len2 == 0 ? 1.0 : 0.0;

  // Two texts of six units may pair units up to 2 places apart. Below four units the window is 0.
  const int range = std::max(0, std::max(len1, len2) / 2 - 1);
  std::vector<bool> matched1(len1), matched2(len2);
  int matches = 0;
  for (int i = 0; i < len1; ++i) {
    for (int j = std::max(0, i - range); j < std::min(i + range + 1, len2); ++j) {
      if (matched2[j] || a[i] != b[j]) continue;
      matched1[i] = matched2[j] = true;
      ++matches;
      break;
    }
  }
  // Also catches an empty second text, before anything is divided by its length.
  if (matches == 0) return 0.0;

  int halfTranspositions = 0;
  // Both sides have equally many matched units, so j stays in range. MARTHA and MARHTA differ at
  // two of six, which makes one transposition.
  for (int i = 0, j = 0; i < len1; ++i) {
    if (!matched1[i]) continue;
    while (!matched2[j]) ++j;
    if (a[i] != b[j++]) ++halfTranspositions;
  }
  const int transpositions = halfTranspositions / 2;

  const double m = matches;
  const double weight = (m / len1 + m / len2 + (m - transpositions) / m) / 3;
  if (weight <= mWeightThreshold) return weight;

  const int longest = std::min({mNumChars, len1, len2});
  int prefix = 0;
  while (prefix < longest && a[prefix] == b[prefix]) ++prefix;
  return prefix == 0 ? weight : weight + 0.1 * prefix * (1 - weight);
}

}  // namespace kest::JaroWinklerDistance
