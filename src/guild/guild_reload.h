// Applying the player's own guild as the server reports it, and reloading it after she joins one.
#pragma once

#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest::KeGuildReload {

// Her guild, grade, first-visit flag, last leave and the schedules of the guild's buildings.
void Store(const Ref<GuildInfoRes>& res);
// Asks for her guild again and shows the hall's member view; a failure takes her home.
Task<> GuildInfoAsync();
// Asks for her guild again after something that grows it, so that its level and experience follow. Gives the new
// level when the guild reached one, for the caller to tell; otherwise 0.
Task<int> FollowGrowthAsync();
// The same, and says in a line what the guild gained: its experience, and its new level when it reached one.
Task<> FollowAndTellGrowthAsync();

}  // namespace kest::KeGuildReload
