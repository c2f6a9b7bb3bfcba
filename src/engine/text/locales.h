#pragma once

#include <string>
#include <vector>

namespace kest {

// A locale bound to a country or region, such as "de_AT".
struct RegionalLocale {
  std::string name;
  std::string region;
  // ISO 4217, three capital letters.
  std::string currency;
};

// Every regional locale that the locale data knows, in its order. Those of regions without a currency are left out.
std::vector<RegionalLocale> RegionalLocales();

}  // namespace kest
