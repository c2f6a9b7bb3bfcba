/*
 * Picks the game's language and holds it with its codes in one shared KeLocale. A fixed setting is
 * taken as it is, while System goes through the environment's locale name, the language table and
 * the list of offered languages before the fallback is used. Initialize sets this first choice,
 * and TryParseAndSet may then replace it by name.
 */
#include "core/locale/locale.h"

#include <cstdlib>

#include "engine/text/strings.h"

namespace kest {
namespace {

using enum GameLanguage;

// The device code is compared with the system's locale, while code and country are what KeLocale
// gives out. Rows without the last two are recognised on a device but leave those texts empty.
struct LanguageInfo {
  GameLanguage language;
  std::string_view deviceCode;
  std::string_view code;
  std::string_view country;
};

// The tables have one Chinese column, so both scripts share its code.
constexpr LanguageInfo kLanguages[] = {
    {English, "en", "en", "us"},
    {ChineseSimplified, "zh", "zh_t", "cn"},
    {ChineseTraditional, "zh", "zh_t", "tw"},
    {German, "de", "de", "de"},
    {French, "fr", "fr", "fr"},
    {Spanish, "es", "es", "es"},
    {Italian, "it", "it", "it"},
    {Portuguese, "pt", "pt", "pt"},
    {Russian, "ru", "ru", "ru"},
    {Indonesian, "id", "id", "id"},
    {Korean, "ko", "ko", "kr"},
    {Japanese, "ja", "ja", "jp"},
    {Finnish, "fi"},
    {Thai, "th"},
    {Vietnamese, "vi"},
};
// Its order is the one the settings show, and it also decides which languages a device or a saved
// name can select.
constexpr GameLanguage kOffered[] = {Korean, Japanese, ChineseTraditional, ChineseSimplified, English};

std::string_view DeviceLocaleName() {
  // The usual POSIX precedence. A variable that is set but empty is passed over.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) return value;
  }
  return {};
}

KeLocale& CurrentLocale() {
  [[clang::no_destroy]] static KeLocale locale(English);
  return locale;
}

}  // namespace

GameLanguage KeLanguage::DetectLanguage(GameLanguage language, GameLanguage fallbackLanguage) {
  if (language != System) return language;
  const GameLanguage device = ToGameLanguage(DeviceLocaleName());
  // A device in de_DE gives German, which isn't offered and has no secondary language, so the
  // fallback is returned.
  for (const GameLanguage candidate : {device, GetSecondaryLanguage(device)}) {
    if (IsSupportedSystemLanguage(candidate)) return candidate;
  }
  return fallbackLanguage;
}

GameLanguage KeLanguage::ToGameLanguage(std::string_view systemLanguage) {
  // Has to come before the table, where the plain code zh finds the simplified row first. So
  // zh_TW.UTF-8 is traditional, and zh_CN.UTF-8 is cut to zh and is simplified.
  for (const std::string_view traditional : {"zh_TW", "zh_HK", "zh_MO"}) {
    if (systemLanguage.starts_with(traditional)) return ChineseTraditional;
  }
  const std::string_view code = systemLanguage.substr(0, systemLanguage.find_first_of("_.@"));
  const auto* info = std::ranges::find(kLanguages, code, &LanguageInfo::deviceCode);
  return info == std::end(kLanguages) ? Unknown : info->language;
}

bool KeLanguage::IsSupportedSystemLanguage(GameLanguage language) { return std::ranges::count(kOffered, language) > 0; }

GameLanguage KeLanguage::GetSecondaryLanguage(GameLanguage language) {
  if (language == ChineseSimplified) return ChineseTraditional;
  return language == ChineseTraditional ? ChineseSimplified : Unknown;
}

std::span<const GameLanguage> KeLanguage::GetSupportedLanguagesInSetting() { return kOffered; }

KeLocale::KeLocale(GameLanguage language) : Language(language) {
  const auto* info = std::ranges::find(kLanguages, language, &LanguageInfo::language);
  if (info == std::end(kLanguages)) return;
  Country = info->country;
  LanguageCode = info->code;
}

const KeLocale& KeLocale::Current() { return CurrentLocale(); }

void KeLocale::Initialize(GameLanguage language, GameLanguage fallbackLanguage) {
  // Assigns to the one shared object, so references handed out by Current see the new language.
  CurrentLocale() = KeLocale(KeLanguage::DetectLanguage(language, fallbackLanguage));
}

void KeLocale::TryParseAndSet(std::string_view language) {
  for (const GameLanguage offered : kOffered) {
    if (EqualsIgnoreCase(EnumName(offered), language)) CurrentLocale() = KeLocale(offered);
  }
}

}  // namespace kest
