// What a guild's join row and info popup both check before an application goes out, and what tells a join she asked
// for from one that comes as news.
#pragma once

#include "protocol/fwd.h"

namespace kest::KeGuildApply {

// Tells the player why not, in a line message: a full guild, too little battle point, or a rejoin wait.
bool CheckApply(const GuildProto& guild);

// Held while her own request to join is on its way. A guild that lets anyone in answers that request itself, so the
// push of the join it brings is no news; any other join is a guild taking her in, whenever she had applied.
class Asking {
 public:
  Asking();
  ~Asking();
  Asking(const Asking&) = delete;
  Asking& operator=(const Asking&) = delete;
};
bool IsAsking();

}  // namespace kest::KeGuildApply
