// What the neighbours know of the world and tell as it is: who leads, when the land war is, where diamonds come from,
// who is online, who donated, what the notice says, and what befell her guild while someone was away.
//
//   const auto known = KnownAnswers(call, said, kind, GuildChat, answerer->member_idx);
//   std::string answer = AnswerTo(call, said, kind, count, name, holds, known);
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/core/push.h"
#include "server/call.h"
#include "server/handlers/guild_chatter_state.h"
#include "server/server_rules/chatter.h"

namespace kest::server {

// A GuildHappening's kind is a GuildNews kind, or one of these.
inline constexpr int kHappeningJoined = 100;
inline constexpr int kHappeningNewLeader = 101;

// The guild keeps what befell it for a fortnight, so that the mates may tell one who was away.
void RememberHappening(List<Ref<GuildHappening>>& happened, int kind, std::string name, std::int64_t at,
                       std::int64_t now);

// What the guild says to one who asks what she missed while away, from `since` until she came back at `until`: what
// befell it then, newest first, or else that it only chatted, when `chatted`, or that all was quiet. `name` is the one
// asking; in `otherWords`, the same said another way.
std::string MissedSince(const List<Ref<GuildHappening>>& happened, std::int64_t since, bool chatted,
                        std::string_view name, std::int64_t until = std::numeric_limits<std::int64_t>::max(),
                        bool otherWords = false);
// The same as news told unasked: empty when nothing befell the guild since then.
std::string NewsSince(const List<Ref<GuildHappening>>& happened, std::int64_t since, std::string_view name);

// Answers to her question of the world from what is so, on that channel, as `answerer` would give them; a few ways of
// saying one thing: who leads, when the land war is or whether one is on, where diamonds come from, who donated
// today, what the notice says, what she missed, and who is online. None when she asks nothing of the world's state;
// empty when she does but that channel does not know it, and then nobody guesses.
std::optional<std::vector<std::string>> KnownAnswers(Call& call, std::string_view said, HeardKind kind,
                                                     ChatMessageType channel, std::int64_t answerer);

}  // namespace kest::server
