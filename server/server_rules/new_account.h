#pragma once

#include <string_view>

#include "server/call.h"

namespace kest::server {

// Within the length limits, and free of banned words.
bool IsValidName(const Reading& call, std::string_view name);

// Fills an empty account as a level-1 one, and raises NewAccount.
void SetUpAccount(Call& call, JobType job);
// Takes a new account far ahead, and raises DemoAccount.
void AdvanceDemoAccount(Call& call);

}  // namespace kest::server
