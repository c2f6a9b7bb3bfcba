/*
 * Tells who runs the guild, for the player herself and for her mates, where staff means the leader
 * or a sub-leader. Her own grade comes from her account, the mates' grades from GuildState.
 * StaffMateToOpen first asks StaffMateOnline and then falls back on a search of its own.
 */
#include "server/server_rules/guild_grades.h"

#include <algorithm>

#include "server/handlers/guild_state.h"
#include "server/server_rules/presence.h"

namespace kest::server {

GuildGradeType OwnGuildGrade(const Reading& call) {
  return call.account.guild_member ? call.account.guild_member->member_grade : GuildGradeType::GUILD_GRADE_NONE;
}

bool IsGuildStaff(const Reading& call) {
  const GuildGradeType grade = OwnGuildGrade(call);
  return grade == GuildGradeType::GUILD_GRADE_LEADER || grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
}

bool HasStaffMate(Call& call) {
  if (!call.account.guild) return false;
  return std::ranges::any_of(call.State<GuildState>().mates, [](const auto& mate) {
    return mate->member_grade == GuildGradeType::GUILD_GRADE_LEADER ||
           mate->member_grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
  });
}

Ref<GuildMemberProto> StaffMateOnline(Call& call) {
  if (!call.account.guild) return nullptr;
  Ref<GuildMemberProto> found;
  for (const auto& mate : call.State<GuildState>().mates) {
    const bool isStaff = mate->member_grade == GuildGradeType::GUILD_GRADE_LEADER ||
                         mate->member_grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
    if (!isStaff) continue;
    // is_online is read after ShowPresence has brought this mate up to date.
    ShowPresence(call, *mate);
    if (!mate->is_online) continue;
    if (mate->member_grade == GuildGradeType::GUILD_GRADE_LEADER) return mate;
    // The first sub-leader is kept while the search goes on, since the leader may stand later in
    // the list.
    if (!found) found = mate;
  }
  return found;
}

Ref<GuildMemberProto> StaffMateToOpen(Call& call, std::int64_t dueAt) {
  if (const auto online = StaffMateOnline(call)) return online;
  // Ticks come every second or so while she is there.
  constexpr std::int64_t kOnTime = 2 * kSecondsPerMinute;
  // Up to 120 seconds after dueAt a mate who is offline will do too; from 121 on there is none.
  if (call.now - dueAt > kOnTime) return nullptr;
  const auto& mates = call.State<GuildState>().mates;
  const auto staff = std::ranges::find_if(mates, [](const auto& mate) {
    return mate->member_grade == GuildGradeType::GUILD_GRADE_LEADER ||
           mate->member_grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
  });
  return staff != mates.end() ? *staff : nullptr;
}

void RequireGuildMember(const Reading& call) {
  Require(call.account.guild != nullptr, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
}

void RequireGuildStaff(const Reading& call) {
  // Comes first, so that a player without a guild gets that refusal and not the one about her
  // grade.
  RequireGuildMember(call);
  Require(IsGuildStaff(call), KTResult::KTR_GUILD_MEMBER_GRADE_WRONG);
}

}  // namespace kest::server
