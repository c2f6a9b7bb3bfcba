// Applying the player's own guild as the server reports it, and reloading it after she joins one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest::KeGuildReload {

// Her guild, grade, first-visit flag, last leave and the schedules of the guild's buildings.
void Store(const Ref<GuildInfoRes>& res);
// Asks for her guild again and shows the hall's member view; a failure takes her home.
Task<> GuildInfoAsync();
// What the guild gained: its experience, over the levels it rose too, and the level it reached (0 for none).
struct Growth {
  std::int64_t exp = 0;
  int newLevel = 0;
};

// Asks for her guild again after something that grows it, so that its level and experience follow, and gives what
// it gained, for the caller to tell.
Task<Growth> FollowGrowthAsync();
// The line that tells of a new level; empty for none.
std::string NewLevelText(const Growth& growth);
// Says in a line what the guild gained: its experience unless it is shown already, and its new level.
void TellGrowth(const Growth& growth, bool isExpShown);

}  // namespace kest::KeGuildReload
