#pragma once

#include <string>
#include <string_view>

namespace kest::KeUtils {

// Only the letters and digits of the text.
std::string GetPureLetterString(std::string_view text);
// Whether the text, read aloud in Korean, ends in a consonant. That decides the form of a particle after it.
bool HasFinalConsonant(std::string_view text);

}  // namespace kest::KeUtils
