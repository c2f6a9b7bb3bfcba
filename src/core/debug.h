#pragma once

#include <string_view>

// The game's log. A tag goes in square brackets before the message. Safe from any thread.
namespace kest::KeDebug {

void Log(std::string_view message);
void LogWarning(std::string_view message, std::string_view tag = {});
void LogError(std::string_view message, std::string_view tag = {});

}  // namespace kest::KeDebug
