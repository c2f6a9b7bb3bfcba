// What a guild's join row and info popup both check before an application goes out, and what tells a join she asked
// for from one that comes as news.
#pragma once

#include <cstdint>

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

// An application that waits for the guild's staff is kept on the device for her account until she is told of its
// answer, since the guild may take her in while the game is closed, and no push reaches a game that is not running.
void Waits(std::int64_t guildIdx);
// Withdrawn, or a guild she joined herself: nothing to tell.
void Settled();
bool IsWaitingFor(std::int64_t guildIdx);
// The box that tells her a guild took her in.
void TellTakenIn();
// At her return: once she belongs to the guild she waited for, she is told, once; in another guild, she is told
// nothing and the application is over.
void TellIfTakenIn();

}  // namespace kest::KeGuildApply
