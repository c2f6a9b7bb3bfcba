#pragma once

#include "protocol/battle_guild/guild_member.h"
#include "server/call.h"

namespace kest::server {

// The player's grade in her guild; none outside one.
GuildGradeType OwnGuildGrade(const Reading& call);

// The leader and the sub-leaders run the guild's contents.
bool IsGuildStaff(const Reading& call);

// Whether one of her mates runs the guild's contents too, and so may open them on the server's clock.
bool HasStaffMate(Call& call);
// One of those mates who is in the game now, to run what the guild does on the clock as one who is there; null when
// none is. The leader first.
Ref<GuildMemberProto> StaffMateOnline(Call& call);
// The staff mate who opens what the guild runs, due at `dueAt`: on time while she is there, and one in the game for
// what fell due while nobody was, so that nothing opens the moment she comes back. Null for none.
Ref<GuildMemberProto> StaffMateToOpen(Call& call, std::int64_t dueAt);

// Refuses a player who is in no guild.
void RequireGuildMember(const Reading& call);

// Refuses a player in no guild, and one who is not of its staff.
void RequireGuildStaff(const Reading& call);

}  // namespace kest::server
