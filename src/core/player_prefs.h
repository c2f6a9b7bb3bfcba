#pragma once

#include <string>
#include <string_view>

#include "engine/base/list.h"
#include "engine/text/date_time.h"

// More kinds of value for the stored preferences. Nothing here saves them.
namespace kest::KePlayerPrefs {

// Stored as 1 or 0.
bool GetBool(std::string_view key, bool defaultValue);
void SetBool(std::string_view key, bool value);

// The earliest time when there is none.
DateTime GetDateTime(std::string_view key);
void SetDateTime(std::string_view key, DateTime value);

// Joined with commas, so an absent key reads as one empty text.
List<std::string> GetStringList(std::string_view key);
void SetStringList(std::string_view key, const List<std::string>& values);

}  // namespace kest::KePlayerPrefs

// Booleans stored as "True" or "False". A key must be read the way it was written.
namespace kest::PlayerPrefsExt {

bool GetBool(std::string_view key, bool defaultValue);
void SetBool(std::string_view key, bool value);

}  // namespace kest::PlayerPrefsExt
