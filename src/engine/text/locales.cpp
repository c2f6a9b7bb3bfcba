#include "engine/text/locales.h"

#include <unicode/locid.h>
#include <unicode/ucurr.h>

namespace kest {

std::vector<RegionalLocale> RegionalLocales() {
  std::vector<RegionalLocale> locales;
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    const icu::Locale& locale = available[i];
    if (locale.getCountry()[0] == '\0') continue;
    UChar code[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    if (ucurr_forLocale(locale.getName(), code, 4, &status) != 3 || U_FAILURE(status)) continue;
    locales.push_back({locale.getName(), locale.getCountry(), std::string(code, code + 3)});
  }
  return locales;
}

}  // namespace kest
