#include "server/server_rules/presence.h"

#include <algorithm>

#include "protocol/battle_guild/guild_member.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/chatter.h"

namespace kest::server {
namespace {

// The start of the next morning.
std::int64_t MorningAfter(const Call& call, std::int64_t at) {
  std::int64_t morning = at - at % kSecondsPerHour + kSecondsPerHour;
  while (DayPartAt(call, morning) == DayPart::Morning) morning += kSecondsPerHour;
  while (DayPartAt(call, morning) != DayPart::Morning) morning += kSecondsPerHour;
  return morning;
}

}  // namespace

void SeenSpeaking(Call& call, std::int64_t userIdx, std::int64_t at) {
  if (userIdx == call.user.user_idx) return;
  GuildState& guild = call.State<GuildState>();
  for (const auto* people : {&guild.mates, &guild.applicants}) {
    const auto member = FindBy(*people, &GuildMemberProto::member_idx, userIdx);
    if (member && member->time < at) member->time = at;
  }
}

bool IsOnline(Call& call, std::int64_t memberIdx) {
  const auto mate = FindBy(call.State<GuildState>().mates, &GuildMemberProto::member_idx, memberIdx);
  const std::int64_t online = std::int64_t{call.constants.DefineOnlineMinute} * kSecondsPerMinute;
  return mate && call.now - mate->time < online;
}

bool IsGoneForTheNight(Call& call, std::int64_t userIdx) {
  const ChatterState& state = call.State<ChatterState>();
  return call.now < state.asleep_until && std::ranges::find(state.asleep, userIdx) != state.asleep.end();
}

void GoesToBed(Call& call, std::int64_t userIdx, std::int64_t at) {
  ChatterState& state = call.State<ChatterState>();
  if (state.asleep_until <= at) state.asleep.clear();
  state.asleep.push_back(userIdx);
  state.asleep_until = MorningAfter(call, at);
}

}  // namespace kest::server
