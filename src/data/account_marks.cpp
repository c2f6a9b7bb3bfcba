/*
 * Stores numbers as decimal text in the device's preferences; Get, Has, Set and Clear share KeyOf,
 * so they agree on the key and do nothing without a user.
 */
#include "data/account_marks.h"

#include <charconv>
#include <optional>
#include <string>

#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/text/format.h"

namespace kest::KeAccountMarks {
namespace {

std::optional<std::string> KeyOf(std::string_view name) {
  const auto& user = KeDataManager::Instance().User;
  if (!user) return std::nullopt;
  // The name "best" for the user index 42 becomes "best.42".
  return Format("{0}.{1}", name, user->UserIdx);
}

}  // namespace

std::int64_t Get(std::string_view name) {
  const auto key = KeyOf(name);
  if (!key) return 0;
  const std::string kept = Preferences::GetString(*key);
  std::int64_t value = 0;
  // Text that does not begin with a number leaves the 0 in place; Has tells a kept 0 from none.
  std::from_chars(kept.data(), kept.data() + kept.size(), value);
  return value;
}

bool Has(std::string_view name) {
  const auto key = KeyOf(name);
  return key && Preferences::HasKey(*key);
}

void Set(std::string_view name, std::int64_t value) {
  const auto key = KeyOf(name);
  if (!key) return;
  Preferences::SetString(*key, std::to_string(value));
  Preferences::Save();
}

void Clear(std::string_view name) {
  const auto key = KeyOf(name);
  // An absent key needs no write to the device.
  if (!key || !Preferences::HasKey(*key)) return;
  Preferences::DeleteKey(*key);
  Preferences::Save();
}

}  // namespace kest::KeAccountMarks
