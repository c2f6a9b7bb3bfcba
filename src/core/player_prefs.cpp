/*
 * Maps booleans, times and lists of strings onto the integers and strings that Preferences holds.
 */
#include "core/player_prefs.h"

#include "core/debug.h"
#include "engine/io/preferences.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {

bool KePlayerPrefs::GetBool(std::string_view key, bool defaultValue) {
  // Only a stored 1 is true: 0 and 2 both read as false, and the default serves an absent key
  // alone.
  return Preferences::HasKey(key) ? Preferences::GetInt(key) == 1 : defaultValue;
}

void KePlayerPrefs::SetBool(std::string_view key, bool value) { Preferences::SetInt(key, value ? 1 : 0); }

DateTime KePlayerPrefs::GetDateTime(std::string_view key) {
  const std::string text = Preferences::GetString(key);
  // Empty text gives the earliest time without a log entry; text that does not parse gives the
  // same time but is logged.
  if (text.empty()) return DateTime::MinValue();
  const std::optional<DateTime> time = DateTime::Parse(text);
  if (!time) KeDebug::LogError(Format("key:{0}, value:{1}, error:not a date and time", key, text));
  return time.value_or(DateTime::MinValue());
}

void KePlayerPrefs::SetDateTime(std::string_view key, DateTime value) { Preferences::SetString(key, value.ToString()); }

List<std::string> KePlayerPrefs::GetStringList(std::string_view key) { return Split(Preferences::GetString(key), ','); }

void KePlayerPrefs::SetStringList(std::string_view key, const List<std::string>& values) {
  // The values must be free of commas, which separate them: "a" and "b" are stored as a,b.
  Preferences::SetString(key, Join(values, ","));
}

bool PlayerPrefsExt::GetBool(std::string_view key, bool defaultValue) {
  // Text that is not a boolean gives the default, whereas the integer form reads an unexpected
  // number as false.
  return ParseBool(Preferences::GetString(key)).value_or(defaultValue);
}

void PlayerPrefsExt::SetBool(std::string_view key, bool value) { Preferences::SetString(key, ToString(value)); }

}  // namespace kest
