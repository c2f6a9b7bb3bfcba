// What a guild's join row and info popup both check before an application goes out.
#pragma once

#include "protocol/fwd.h"

namespace kest::KeGuildApply {

// Tells the player why not, in a line message: a full guild, too little battle point, or a rejoin wait.
bool CheckApply(const GuildProto& guild);

}  // namespace kest::KeGuildApply
