#include "protocol/battle_guild/chat.h"

#include <string_view>

#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/core/login.h"
#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/known_answers.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/presence.h"
#include "server/server_rules/talk_parts.h"
#include "tables/catalogue/presentation_rows.h"

namespace kest::server {
namespace {

using enum ChatMessageType;

constexpr std::int64_t kFirstChatterDelay = 20;
// A few lines an hour, so that a day of talk has a sentence for each line without saying one twice.
constexpr std::int64_t kChatterInterval = 330;
// Each line comes somewhere in the next this many seconds on top of the interval.
constexpr std::int64_t kChatterSpread = 180;
// Fewer are up at night: the channel talks at two thirds of its pace then, and is never long silent.
constexpr std::int64_t kNightGapTimes = 3;
constexpr std::int64_t kNightGapPer = 2;
constexpr int kSpeechBubbleType = 2;

std::int64_t Spread(std::uint64_t seed, int count, std::int64_t spread) {
  return static_cast<std::int64_t>(Mix(seed ^ static_cast<std::uint64_t>(count)) % static_cast<std::uint64_t>(spread));
}

int SpeakerOf(int everyone, std::uint64_t seed, int count) {
  return static_cast<int>(Mix(seed + static_cast<std::uint64_t>(count)) % static_cast<std::uint64_t>(everyone));
}

// One who said good night is asleep, and `other` waits to answer: the next one speaks instead.
int Awake(Call& call, const List<Neighbour>& everyone, int speaker, std::int64_t other = 0) {
  const auto passed = [&](int at) {
    return everyone[at].user_idx == other || IsGoneForTheNight(call, everyone[at].user_idx);
  };
  for (int tried = 0; tried < everyone.Count() && passed(speaker); ++tried) {
    speaker = (speaker + 1) % everyone.Count();
  }
  return speaker;
}

// What the world shows of a neighbour: her guild as the player sees it, and whether she helps run it.
struct Standing {
  std::string guild;
  bool isStaff = false;
  bool isMate = false;
};

bool IsStaffGrade(GuildGradeType grade) {
  return grade == GuildGradeType::GUILD_GRADE_LEADER || grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
}

Standing StandingOf(Call& call, const List<NeighbourGuild>& guilds, const Neighbour& neighbour) {
  if (call.account.guild) {
    const auto mate = FindBy(call.State<GuildState>().mates, &GuildMemberProto::member_idx, neighbour.user_idx);
    if (mate) return {call.account.guild->guild_name, IsStaffGrade(mate->member_grade), true};
  }
  for (const NeighbourGuild& guild : guilds) {
    if (guild.guild->guild_idx != neighbour.guild_idx) continue;
    const auto member = FindBy(guild.members, &GuildMemberProto::member_idx, neighbour.user_idx);
    return {guild.guild->guild_name, member && IsStaffGrade(member->member_grade), false};
  }
  return {};
}

bool Fits(Who who, const Standing& standing) {
  switch (who) {
    case Who::InAGuild: return !standing.guild.empty();
    case Who::Guildless: return standing.guild.empty();
    case Who::GuildStaff: return standing.isStaff;
    case Who::Anyone: break;
  }
  return true;
}

// A neighbour's line on the world channel, under her guild as the player sees it: a mate's is hers.
ChatMessageNoti WorldLine(Call& call, const Neighbour& speaker, std::string text, std::int64_t at) {
  ChatMessageNoti line = SaidBy(ServerChat, speaker, std::move(text), at);
  const bool isMate = call.account.guild && FindBy(call.State<GuildState>().mates, &GuildMemberProto::member_idx,
                                                   speaker.user_idx) != nullptr;
  if (isMate) line.guild_idx = call.account.guild->guild_idx;
  return line;
}

// What the world channel draws its lines from, for one tick.
struct WorldTalk {
  std::shared_ptr<const List<Neighbour>> everyone;
  List<NeighbourGuild> guilds;
  TalkTopics topics;
  std::uint64_t seed = 0;
};

// A line, its answer if it has one, and who says them.
struct Exchange {
  const ChatterLine* line = nullptr;
  ComposedLine said;
  int speaker = 0;
  int answerer = 0;
  Standing standing;
};

// Whether the world may say that line now: not its sentence within a day on this channel, nor the line as filled
// within the hour on either. No answer at all repeats nothing.
bool IsFresh(Call& call, const ChatterLine& line, const ComposedLine& said) {
  if (IsSaidWithinADay(call.State<ChatterState>().said_today, line.text)) return false;
  return !IsSaidLately(call, said.text) && (said.answer.empty() || !IsSaidLately(call, said.answer));
}

// The first one from `start` round who is up, other than `other`, and of whom the line tells what is so.
std::optional<int> SpeakerFor(Call& call, const WorldTalk& world, Who who, int start, int other, Standing& standing) {
  const List<Neighbour>& everyone = *world.everyone;
  for (int tried = 0; tried < everyone.Count(); ++tried) {
    const int at = (start + tried) % everyone.Count();
    if (at == other || IsGoneForTheNight(call, everyone[at].user_idx)) continue;
    Standing seen = StandingOf(call, world.guilds, everyone[at]);
    if (!Fits(who, seen)) continue;
    standing = std::move(seen);
    return at;
  }
  return std::nullopt;
}

// A line that suits the time, whose sentence the channel has not said within a day; none once it has said all of
// them, since a quiet channel is better than one that says the same twice.
std::optional<Exchange> DrawExchange(Call& call, const WorldTalk& world, int count, std::int64_t at) {
  const auto& lines = Words().chatter;
  const int everyone = world.everyone->Count();
  if (lines.empty() || everyone < 2) return std::nullopt;
  const std::uint64_t dice = Mix(world.seed ^ static_cast<std::uint64_t>(count));
  const std::vector<int> order = OrderOf(static_cast<int>(lines.size()), dice);
  for (std::size_t tried = 0; tried < order.size(); ++tried) {
    const ChatterLine& line = lines[static_cast<std::size_t>(order[tried])];
    if (!SuitsTheTime(call, line, at) || IsSaidWithinADay(call.State<ChatterState>().said_today, line.text)) continue;
    Exchange exchange{.line = &line};
    const int start = SpeakerOf(everyone, world.seed, count + static_cast<int>(tried));
    const auto speaker = SpeakerFor(call, world, line.who, start, -1, exchange.standing);
    if (!speaker) continue;
    const Neighbour& who = (*world.everyone)[*speaker];
    auto said =
        Compose(line, world.topics, {.guild = exchange.standing.guild, .level = who.lv, .power = who.battle_point},
                Mix(dice ^ tried));
    if (!said) continue;
    said->text = WithEmoticon(said->text, line.emoticon);
    if (!IsFresh(call, line, *said)) continue;
    exchange.speaker = *speaker;
    if (!said->answer.empty()) {
      Standing ignored;
      const auto answerer =
          SpeakerFor(call, world, Who::Anyone, SpeakerOf(everyone, ~world.seed, count), *speaker, ignored);
      if (!answerer) continue;
      exchange.answerer = *answerer;
    }
    exchange.said = std::move(*said);
    return exchange;
  }
  return std::nullopt;
}

// What a neighbour says she did is so: one who says good night goes to bed, and a mate of hers who donated did.
void BearOut(Call& call, const Exchange& exchange, const Neighbour& speaker, std::int64_t at) {
  if (exchange.line->tells == LineTells::GoodNight) GoesToBed(call, speaker.user_idx, at);
  if (exchange.line->tells == LineTells::Donated && exchange.standing.isMate) {
    call.Raise(GuildMateDonated{speaker.user_idx});
  }
}

}  // namespace

// Accounts share nothing, so a message comes back to its sender alone.
KEST_HANDLE(ChatMessageReq) {
  const ChatHeard heard{req.chat_message_type, req.chat_message, req.speech_bubble_id};
  RequireSayable(call, heard);
  call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID, HerLine(call, heard));
  call.Raise(heard);
}

// The channel keeps her line, and someone answers her now and then. What the chat service tells comes here alone, so
// it meets the same rules as a line sent to the server.
KEST_ON(ChatHeard) {
  RequireSayable(call, event);
  if (event.channel != ServerChat) return;
  ChatterState& state = call.State<ChatterState>();
  Keep(call, state.said, Share(HerLine(call, event)));
  const int count = state.heard++;
  const HeardKind kind = KindOf(event.text);
  if (!IsAnswered(kind, count)) return;
  const std::uint64_t seed = ChatterSeed(call);
  const auto everyone = SharedNeighbours(call);
  const int start = SpeakerOf(everyone->Count(), ~seed, count);
  const Neighbour& answerer = (*everyone)[Awake(call, *everyone, start, NotTheAnswerer(call, state.due, state.said))];
  std::string answer = AnswerTo(call, event.text, kind, count, call.user.user_name, {},
                                KnownAnswers(call, event.text, kind, ServerChat, answerer.user_idx));
  if (answer.empty()) return;
  const std::int64_t at = AnswerAt(call.now, seed ^ static_cast<std::uint64_t>(count));
  state.due.push_back(Share(WorldLine(call, answerer, std::move(answer), at)));
}

KEST_ON(ChannelOpened) { Retell(call, call.State<ChatterState>().said); }

KEST_AFTER(UserLoginReq) { NoteHerBack(call); }

// The neighbours chat on the server channel now and then, while the player is there to read it, and answer each
// other's questions; no line comes round within a day.
KEST_ON(Tick) {
  ChatterState& state = call.State<ChatterState>();
  if (DropUnheard(event, call.now, state.next_at, state.due)) state.next_at = 0;
  PushDue(call, state.due, state.said);
  if (state.next_at == 0 || state.next_at > call.now + kFirstChatterDelay +
                                                kNightGapTimes * (kChatterInterval + kChatterSpread) / kNightGapPer) {
    // She comes in at some moment of the talk's own pace, not at the start of a line's wait each time.
    const std::int64_t wait = kChatterInterval + kChatterSpread - kFirstChatterDelay;
    const std::uint64_t dice = ChatterSeed(call) ^ static_cast<std::uint64_t>(call.now);
    state.next_at = call.now + kFirstChatterDelay + Spread(dice, state.count, wait);
    return;
  }
  if (state.next_at > call.now) return;

  const auto bubble = call.tables.Emoticon().Find([](const auto& row) { return row->Type == kSpeechBubbleType; });
  const WorldTalk world{.everyone = SharedNeighbours(call),
                        .guilds = NeighbourGuilds(call),
                        .topics = TopicsOf(call.tables),
                        .seed = ChatterSeed(call)};
  while (state.next_at <= call.now) {
    const int count = state.count++;
    const std::int64_t at = state.next_at;
    const std::int64_t gap = kChatterInterval + Spread(world.seed, count, kChatterSpread);
    state.next_at += DayPartAt(call, at) == DayPart::Night ? gap * kNightGapTimes / kNightGapPer : gap;
    const auto exchange = DrawExchange(call, world, count, at);
    if (!exchange) continue;
    const Neighbour& speaker = (*world.everyone)[exchange->speaker];
    auto said = WorldLine(call, speaker, exchange->said.text, at);
    said.speech_bubble_id = bubble && count % 3 == 0 ? bubble->Id : 0;
    state.due.push_back(Share(std::move(said)));
    RememberSaid(state.said_today, exchange->line->text, at, call.now);
    BearOut(call, *exchange, speaker, at);
    if (exchange->said.answer.empty()) continue;
    const std::int64_t answerAt = AnswerAt(at, world.seed ^ static_cast<std::uint64_t>(count));
    state.due.push_back(Share(WorldLine(call, (*world.everyone)[exchange->answerer], exchange->said.answer, answerAt)));
  }
  PushDue(call, state.due, state.said);
}

}  // namespace kest::server
