#pragma once

#include <string_view>

// What the program was doing, written to standard error should it die of a signal. For the main thread.
namespace kest::CrashReport {

void SetMetadata(std::string_view name, std::string_view value);
// For main. A handler that was there before still runs afterwards.
void Install();

}  // namespace kest::CrashReport
