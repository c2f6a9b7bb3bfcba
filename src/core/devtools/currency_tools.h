#pragma once

#include <string>
#include <string_view>

namespace kest::KeCurrencyTools {

// The first regional locale, such as "en_US", whose region pays in that ISO 4217 code. The code is matched exactly, so
// "usd" finds nothing.
bool TryGetCultureInfo(std::string_view ISOCurrencySymbol, std::string& ci);

}  // namespace kest::KeCurrencyTools
