// Who is where: one account of it, which both channels, every guild's members list and the online banners read.
// Whoever speaks, in either channel, is seen then; one who says good night is gone until the morning.
#pragma once

#include <cstdint>

#include "protocol/battle_guild/guild_member.h"
#include "server/call.h"

namespace kest::server {

// She sees that person at `at`, in the members or applicants list of her guild and of any other.
void SeenSpeaking(Call& call, std::int64_t userIdx, std::int64_t at);
// A member's record as a list shows it: when she was last seen, and whether she is in the game now, that is seen
// within the game's online minutes and not gone for the night. `time` holds what her guild knew of her; what she
// said since, in either channel, moves it on. A record of hers is shown so through the call; another, a copy.
void ShowPresence(const Reading& call, GuildMemberProto& member);
// A mate comes online only after she has been away a while, not the moment her online minutes pass.
bool MayComeOnline(Call& call, const GuildMemberProto& mate);
// One who said good night, in either channel, is not seen again before the morning.
bool IsGoneForTheNight(const Reading& call, std::int64_t userIdx);
void GoesToBed(Call& call, std::int64_t userIdx, std::int64_t at);
// She has logged in: she was away since she last heard a line, and CameBack is raised.
void NoteHerBack(Call& call);

}  // namespace kest::server
