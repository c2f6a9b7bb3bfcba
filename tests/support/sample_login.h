#pragma once

#include <cstdint>

#include "data/data_manager.h"
#include "protocol/core/character.h"
#include "protocol/core/login.h"
#include "protocol/core/user.h"

namespace kest::test {

// Wednesday, 11 March 2026, 12:00 UTC.
inline constexpr std::int64_t kLoginTime = 1'773'230'400;

Ref<CharProto> SampleChar(int charId, std::int64_t battlePoint = 100);

// A swordswoman of level 10 at kLoginTime, with sub-characters 1001 and 1002, 500 free and 100 paid diamonds, 10,000
// gold and no items or tickets. Change it before logging in.
Ref<UserLoginRes> SampleLogin();

// Loads the sample tables unless some are loaded, sets the device's clock to the server's, and logs in without a
// server.
KeDataManager& LogIn(Ref<UserLoginRes> res = SampleLogin());

}  // namespace kest::test
