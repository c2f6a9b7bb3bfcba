#pragma once

#include <string>
#include <string_view>

// Small values kept in the data folder. A key holds one type at a time; reading it as another gives the fallback.
// For the main thread only.
namespace kest::Preferences {

int GetInt(std::string_view key, int fallback = 0);
float GetFloat(std::string_view key, float fallback = 0);
std::string GetString(std::string_view key, std::string_view fallback = {});

void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);

bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();

// Whether the values were read whole when they were first needed. A damaged file is kept beside them, unused.
enum class Health {
  Sound,
  // From the copy that every save also writes.
  Recovered,
  // Neither the file nor its copy could be read whole, and some values may be missing.
  Damaged,
};
Health GetHealth();

// Writes what has changed; a failure is logged. The application also does this when it pauses or ends.
void Save();

}  // namespace kest::Preferences
