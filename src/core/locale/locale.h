#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tables/game_language.h"

namespace kest {

namespace KeLanguage {

// `language`, or for System the device's when the game offers it, else the fallback.
GameLanguage DetectLanguage(GameLanguage language, GameLanguage fallbackLanguage);
// From a locale's name, such as "zh_TW.UTF-8".
GameLanguage ToGameLanguage(std::string_view systemLanguage);
bool IsSupportedSystemLanguage(GameLanguage language);
GameLanguage GetSecondaryLanguage(GameLanguage language);
// The languages that have texts, in the order of the settings screen.
std::span<const GameLanguage> GetSupportedLanguagesInSetting();

}  // namespace KeLanguage

// The language in force. Numbers are written the same way in all of them.
struct KeLocale {
  explicit KeLocale(GameLanguage language);

  // English until the first Initialize.
  static const KeLocale& Current();
  static void Initialize(GameLanguage language, GameLanguage fallbackLanguage);
  // By name, in any letter case. A language without texts is ignored.
  static void TryParseAndSet(std::string_view language);

  GameLanguage Language;
  // In lower case, and empty for a language that has none.
  std::string Country;
  std::string LanguageCode;
};

}  // namespace kest
