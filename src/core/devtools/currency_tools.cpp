#include "core/devtools/currency_tools.h"

#include <map>

#include "engine/text/locales.h"

namespace kest::KeCurrencyTools {
namespace {

const std::map<std::string, std::string, std::less<>>& Map() {
  static const auto map = [] {
    std::map<std::string, std::string, std::less<>> first;
    for (const RegionalLocale& locale : RegionalLocales()) first.try_emplace(locale.currency, locale.name);
    return first;
  }();
  return map;
}

}  // namespace

bool TryGetCultureInfo(std::string_view ISOCurrencySymbol, std::string& ci) {
  const auto found = Map().find(ISOCurrencySymbol);
  if (found == Map().end()) return false;
  ci = found->second;
  return true;
}

}  // namespace kest::KeCurrencyTools
