// Who is where: one account of it, which both channels, the guild's members list and its online banners read.
// Whoever speaks, in either channel, is seen then; one who says good night is gone until the morning.
#pragma once

#include <cstdint>

#include "server/call.h"

namespace kest::server {

// She sees that person at `at`, in the members or applicants list of her guild too.
void SeenSpeaking(Call& call, std::int64_t userIdx, std::int64_t at);
// A mate of her guild shows as online: seen within the game's online minutes.
bool IsOnline(Call& call, std::int64_t memberIdx);
// One who said good night, in either channel, is not seen again before the morning.
bool IsGoneForTheNight(Call& call, std::int64_t userIdx);
void GoesToBed(Call& call, std::int64_t userIdx, std::int64_t at);

}  // namespace kest::server
