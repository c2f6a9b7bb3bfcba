// How the neighbours talk: which line comes next, when, and how they answer her.
//
//   int position = state.count;
//   if (const auto index = NextLine(Words().chatter, ChatterSeed(call), position, DayPartAt(call, call.now))) ...
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/core/push.h"
#include "server/events.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/presence.h"
#include "server/server_rules/talk_parts.h"

namespace kest::server {

// The dice of the talk: her account's seed, mixed with a number that her world drew once and keeps, so that two
// servers do not play the same script while one server stays the same across restarts.
std::uint64_t ChatterSeed(Call& call);

// The numbers from 0 to `count` in an order of the dice's, the same for the same dice.
std::vector<int> OrderOf(int count, std::uint64_t seed);

DayPart DayPartAt(const Reading& call, std::int64_t at);
// Whether the line may be said at that time: in its part of the day, on its days of the week.
bool SuitsTheTime(const Reading& call, const ChatterLine& line, std::int64_t at);

// The index of the next of these lines, in an order of the account's own, that suits the part of the day, and
// `position` past it. Every line comes once before any comes again. None when no line suits.
std::optional<int> NextLine(const std::vector<ChatterLine>& lines, std::uint64_t seed, int& position, DayPart part);
// The same, of the lines that `suits` takes.
std::optional<int> NextLine(const std::vector<ChatterLine>& lines, std::uint64_t seed, int& position,
                            const std::function<bool(const ChatterLine&)>& suits);

// "~" in the line becomes the name.
std::string Addressed(std::string_view line, std::string_view name);
std::string WithEmoticon(std::string_view text, int emoticon);

// A question asks what or which (or how, where, who...), asks yes or no, asks who is in, or asks who is still there;
// one that is none of these is Unclear, and nobody pretends to understand it. It is heard as players type it: with
// marks doubled, without its mark when it opens with an asking word, and with a slip in its asking word.
enum class HeardKind { Greeting, OpenQuestion, YesNoQuestion, Invitation, Unclear, Thanks, Other, Presence };
HeardKind KindOf(std::string_view text);
// A word without the endings of its forms, so that "leads", "leader" and "leading" read alike, as do "diamonds" and
// "diamond".
std::string FormOf(std::string_view word);
// Whether a typed word is that known word, or it with one slip of the keys past its first letter: two letters swapped
// or one missed, and in a longer word one changed or added. A word of two letters is only itself.
bool IsLike(std::string_view typed, std::string_view known);
// The words of a line, in lower case and in those forms.
std::vector<std::string> WordFormsOf(std::string_view text);
// She is answered when she greets, asks plainly or thanks, and otherwise now and then: `count` is how many lines she
// has said.
bool IsAnswered(HeardKind kind, int count);
// The answers that fit that kind of line, before her name is put in; none for an unclear question.
const AddressedLines& AnswersOf(HeardKind kind);
// Whether what a line tells of the guild holds where it is said; none where no guild is spoken of.
using TellsHold = std::function<bool(const ChatterLine&)>;
// What may answer what she said, her name put in: first the answers of its topic, when a question names one, then
// those of its kind. Of the topic's, one that tells of the guild comes first, and only when `holds` bears it out.
// `dice` picks the heroes that they name and where they start.
std::vector<std::string> AnswersTo(const TalkTopics& topics, std::string_view said, HeardKind kind,
                                   std::string_view name, std::uint64_t dice, const TellsHold& holds = {});
// Every answer that may come to it, whatever the dice.
std::vector<std::string> PossibleAnswersTo(const TalkTopics& topics, std::string_view said, HeardKind kind,
                                           std::string_view name);
// An answer to her, by her name, that neither channel has heard within the hour; empty when every fitting one has.
// What is `known` of her question, from the world's own state, is told before anything else, and alone; a question of
// the world's state that the channel cannot tell is not answered.
std::string AnswerTo(Call& call, std::string_view said, HeardKind kind, int count, std::string_view name,
                     const TellsHold& holds = {}, const std::optional<std::vector<std::string>>& known = {});
// Whether either channel said that line within the last hour, or is about to.
bool IsSaidLately(Call& call, std::string_view text);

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

// Her own line as the channel carries it.
ChatMessageNoti HerLine(const Reading& call, const ChatHeard& heard);

// What the chat window lets her say, whichever way a line comes: on a channel, some text no longer than the chat
// allows, with an emoticon after it or not; on the server channel, at her level; on the guild's, in a guild.
void RequireSayable(const Reading& call, const ChatHeard& heard);

// How many of a channel's last lines are kept: as many as the open chat shows.
int KeptLineCount(const Reading& call);
// The line joins the channel's last lines, `said`. Of those before the last KeptLineCount, only the neighbours' of
// the last hour stay; and the channel never holds more than a few times what it shows, of the longest lines.
void Keep(const Reading& call, List<Ref<ChatMessageNoti>>& said, Ref<ChatMessageNoti> line);
// Pushes the lines whose time has come, in order, keeps them in `said`, and leaves the rest due; their speakers are
// seen then. Of many due at once, after a long absence, only the last few are told.
void PushDue(Call& call, List<Ref<ChatMessageNoti>>& due, List<Ref<ChatMessageNoti>>& said);
// Who should not answer her now on a channel with those lines due and said: one about to say something, who would
// answer twice in a row, and otherwise the one whose line is the channel's last when it asks something, who waits
// for another's answer. 0 for none.
std::int64_t NotTheAnswerer(const Reading& call, const List<Ref<ChatMessageNoti>>& due,
                            const List<Ref<ChatMessageNoti>>& said);
// Tells the channel's last KeptLineCount lines again, oldest first, as to a client that has just come.
void Retell(Call& call, const List<Ref<ChatMessageNoti>>& said);

// Ticks come every second or so while she is there; a longer gap is time when nobody was, which had no talk.
constexpr std::int64_t kNobodyThere = 2 * kSecondsPerMinute;
// Talk that should have gone on while nobody was there, the server stopped or she away, is not made up afterwards:
// a line stamped then was never said, nor an answer to her, which comes at its time or not at all. Drops the lines
// due before she logged in; over a gap in a session's ticks, the server running on, what was already on its way is
// said at its time. True when the talk, due at `nextAt`, was due then too and starts again from now.
bool DropUnheard(const Tick& tick, std::int64_t now, std::int64_t nextAt, List<Ref<ChatMessageNoti>>& due);

}  // namespace kest::server
