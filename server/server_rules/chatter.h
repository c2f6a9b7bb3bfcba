// How the neighbours talk: which line comes next, when, and how they answer her.
//
//   int position = state.count;
//   if (const auto index = NextLine(Words().chatter, NeighbourSeed(call), position, DayPartAt(call, call.now))) ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/core/push.h"
#include "server/server_rules/neighbours.h"

namespace kest::server {

DayPart DayPartAt(const Call& call, std::int64_t at);

// The index of the next of these lines, in an order of the account's own, that suits the part of the day, and
// `position` past it. Every line comes once before any comes again. None when no line suits.
std::optional<int> NextLine(const std::vector<ChatterLine>& lines, std::uint64_t seed, int& position, DayPart part);

// "~" in the line becomes the name.
std::string Addressed(std::string_view line, std::string_view name);
std::string WithEmoticon(std::string_view text, int emoticon);

enum class HeardKind { Greeting, Question, Thanks, Other };
HeardKind KindOf(std::string_view text);
// She is answered when she greets, asks or thanks, and otherwise now and then: `count` is how many lines she has said.
bool IsAnswered(HeardKind kind, int count);
// An answer to her, by her name.
std::string AnswerTo(HeardKind kind, int count, std::string_view name);

// A line as the push channel carries it.
ChatMessageNoti SaidBy(ChatMessageType channel, const GuildMemberProto& speaker, std::string text, std::int64_t at);
ChatMessageNoti SaidBy(ChatMessageType channel, const Neighbour& speaker, std::string text, std::int64_t at);

// Someone answers a line or her this long after it, and a little more.
constexpr std::int64_t kAnswerDelay = 8;
constexpr std::int64_t kAnswerSpread = 12;
// After a long absence only the last few lines of chatter are told, and an answer beside them.
constexpr int kMostChatterAtOnce = 3;

// When an answer to what was said at `after` comes, by the dice.
std::int64_t AnswerAt(std::int64_t after, std::uint64_t dice);

// Pushes the lines whose time has come, in order, and keeps the rest. Of many due at once, after a long absence, only
// the last few are told.
void PushDue(Call& call, List<Ref<ChatMessageNoti>>& due);

}  // namespace kest::server
