#pragma once

#include <cstdint>
#include <string_view>

// Numbers the device keeps for the account playing, under a name of their own: the device may be played by several
// accounts. Each change is saved at once, as a game that is killed saves nothing as it goes. Without a player signed
// in there is nothing to keep or read.
namespace kest::KeAccountMarks {

// 0 when there is none.
std::int64_t Get(std::string_view name);
bool Has(std::string_view name);
void Set(std::string_view name, std::int64_t value);
void Clear(std::string_view name);

}  // namespace kest::KeAccountMarks
