#include "server/server_rules/presence.h"

#include <algorithm>

#include "protocol/battle_guild/guild_member.h"
#include "server/events.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/guild_chatter_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/chatter.h"

namespace kest::server {
namespace {

// A mate who came online, or spoke, is back in the game only after this long away.
constexpr std::int64_t kAwayBeforeComingBack = 2 * kSecondsPerHour;

// The start of the next morning.
std::int64_t MorningAfter(const Reading& call, std::int64_t at) {
  std::int64_t morning = at - at % kSecondsPerHour + kSecondsPerHour;
  while (DayPartAt(call, morning) == DayPart::Morning) morning += kSecondsPerHour;
  while (DayPartAt(call, morning) != DayPart::Morning) morning += kSecondsPerHour;
  return morning;
}

Ref<PersonSeen> HeardOf(const Reading& call, std::int64_t userIdx) {
  return FindBy(call.State<ChatterState>().seen, &PersonSeen::user_idx, userIdx);
}

std::int64_t OnlineSeconds(const Reading& call) {
  return std::int64_t{call.constants.DefineOnlineMinute} * kSecondsPerMinute;
}

}  // namespace

void SeenSpeaking(Call& call, std::int64_t userIdx, std::int64_t at) {
  if (userIdx == call.user.user_idx) return;
  GuildState& guild = call.State<GuildState>();
  for (const auto* people : {&guild.mates, &guild.applicants}) {
    const auto member = FindBy(*people, &GuildMemberProto::member_idx, userIdx);
    if (member && member->time < at) member->time = at;
  }
  // One heard of in no list of hers may be in another guild's that she opens.
  auto& seen = call.State<ChatterState>().seen;
  if (const auto heard = HeardOf(call, userIdx)) {
    heard->at = std::max(heard->at, at);
  } else {
    seen.push_back(Share(PersonSeen{.user_idx = userIdx, .at = at}));
  }
}

void ShowPresence(const Reading& call, GuildMemberProto& member) {
  if (member.member_idx == call.user.user_idx) {
    member.time = call.now;
    member.is_online = true;
    return;
  }
  const auto heard = HeardOf(call, member.member_idx);
  const bool isGone = IsGoneForTheNight(call, member.member_idx);
  // One gone for the night was last seen saying so, whatever was made up of her before.
  if (heard && (isGone || heard->at > member.time)) member.time = heard->at;
  member.is_online = !isGone && call.now - member.time < OnlineSeconds(call);
}

bool MayComeOnline(Call& call, const GuildMemberProto& mate) {
  return call.now - mate.time >= kAwayBeforeComingBack && !IsGoneForTheNight(call, mate.member_idx);
}

bool IsGoneForTheNight(const Reading& call, std::int64_t userIdx) {
  const ChatterState& state = call.State<ChatterState>();
  return call.now < state.asleep_until && std::ranges::find(state.asleep, userIdx) != state.asleep.end();
}

void NoteHerBack(Call& call) {
  ChatterState& state = call.State<ChatterState>();
  // She heard every line that the channels told before she left.
  std::int64_t left = state.here_at;
  for (const auto* said : {&state.said, &call.State<GuildChatterState>().said}) {
    for (const auto& line : *said) left = std::max(left, line->send_time);
  }
  state.back_at = call.now;
  if (left == 0) return;
  state.away_from = left;
  call.Raise(CameBack{left});
}

void GoesToBed(Call& call, std::int64_t userIdx, std::int64_t at) {
  ChatterState& state = call.State<ChatterState>();
  if (state.asleep_until <= at) state.asleep.clear();
  state.asleep.push_back(userIdx);
  state.asleep_until = MorningAfter(call, at);
}

}  // namespace kest::server
