#include <string>

#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/guild_chatter_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/neighbours.h"

// Her guild's channel: her mates chat, greet when they come online, welcome newcomers, cheer a new leader and answer
// her now and then. She hears them on her push channel, on whichever service carries her own lines.
namespace kest::server {
namespace {

using enum ChatMessageType;

constexpr std::int64_t kFirstGuildChatterDelay = 90;
constexpr std::int64_t kGuildChatterInterval = 200;
constexpr std::int64_t kGuildChatterSpread = 200;
// A welcome or a cheer comes this long after what it is for, and a second one as long again after it.
constexpr std::int64_t kWelcomeDelay = 5;
// One mate in this many says hello on coming online.
constexpr int kGreetedEvery = 2;

// The talk of the guild she is in; another guild's is forgotten.
GuildChatterState& TalkOf(Call& call) {
  GuildChatterState& state = call.State<GuildChatterState>();
  const std::int64_t guildIdx = call.account.guild ? call.account.guild->guild_idx : 0;
  if (state.guild_idx != guildIdx) {
    state = GuildChatterState{.guild_idx = guildIdx, .count = state.count, .greetings = state.greetings};
  }
  return state;
}

const List<Ref<GuildMemberProto>>& Mates(Call& call) { return call.State<GuildState>().mates; }

// One of her mates by the dice, other than the one named; null when there is nobody else.
Ref<GuildMemberProto> MateOf(Call& call, std::uint64_t dice, std::int64_t other = 0) {
  List<Ref<GuildMemberProto>> mates;
  for (const auto& mate : Mates(call)) {
    if (mate->member_idx != other) mates.push_back(mate);
  }
  if (mates.empty()) return nullptr;
  return mates[static_cast<int>(Mix(ChatterSeed(call) ^ dice) % static_cast<std::uint64_t>(mates.Count()))];
}

void Say(GuildChatterState& state, const Ref<GuildMemberProto>& speaker, std::string text, std::int64_t at) {
  if (speaker && !text.empty()) state.due.push_back(Share(SaidBy(GuildChat, *speaker, std::move(text), at)));
}

template <class T>
const T& Nth(const std::vector<T>& list, std::uint64_t index) {
  return list[index % list.size()];
}

std::string NameOf(Call& call, std::int64_t memberIdx) {
  if (memberIdx == call.user.user_idx) return call.user.user_name;
  const auto mate = FindBy(Mates(call), &GuildMemberProto::member_idx, memberIdx);
  return mate ? mate->member_name : "";
}

}  // namespace

KEST_ON(GuildJoined) {
  if (!call.account.guild) return;
  GuildChatterState& state = TalkOf(call);
  const NeighbourWords& words = Words();
  const auto dice = static_cast<std::uint64_t>(event.member_idx);
  if (event.member_idx == call.user.user_idx) {
    if (words.welcomes.empty()) return;
    const auto first = MateOf(call, dice);
    Say(state, first, Addressed(Nth(words.welcomes, Mix(dice)), call.user.user_name), call.now + kWelcomeDelay);
    const auto second = MateOf(call, dice + 1, first ? first->member_idx : 0);
    if (second != first) {
      Say(state, second, Addressed(Nth(words.welcomes, Mix(dice) + 1), call.user.user_name),
          call.now + 2 * kWelcomeDelay);
    }
    return;
  }
  const auto newcomer = FindBy(Mates(call), &GuildMemberProto::member_idx, event.member_idx);
  if (!newcomer || words.newcomerWelcomes.empty() || words.newcomerHellos.empty()) return;
  Say(state, MateOf(call, dice, newcomer->member_idx),
      Addressed(Nth(words.newcomerWelcomes, Mix(dice)), newcomer->member_name), call.now + kWelcomeDelay);
  Say(state, newcomer, Nth(words.newcomerHellos, Mix(dice + 1)), call.now + 2 * kWelcomeDelay);
}

KEST_ON(GuildLeaderChanged) {
  if (!call.account.guild || Words().leaderCheers.empty()) return;
  GuildChatterState& state = TalkOf(call);
  const auto dice = static_cast<std::uint64_t>(call.now);
  Say(state, MateOf(call, dice, event.leader_idx),
      Addressed(Nth(Words().leaderCheers, Mix(dice)), NameOf(call, event.leader_idx)), call.now + kWelcomeDelay);
}

namespace {

// A mate who spoke within the hour was here already, and says no hello.
bool SpokeLately(const GuildChatterState& state, std::int64_t memberIdx, std::int64_t now) {
  const auto spoke = [&](const auto& line) {
    return line->user_idx == memberIdx && line->send_time >= now - kSecondsPerHour;
  };
  return std::ranges::any_of(state.said, spoke) || std::ranges::any_of(state.due, spoke);
}

}  // namespace

KEST_ON(GuildMateOnline) {
  if (!call.account.guild) return;
  GuildChatterState& state = TalkOf(call);
  if (state.online++ % kGreetedEvery != 0 || SpokeLately(state, event.member_idx, call.now)) return;
  const auto& lines = Words().onlineGreetings;
  const auto index = NextLine(lines, ChatterSeed(call), state.greetings, DayPartAt(call, call.now));
  const auto mate = FindBy(Mates(call), &GuildMemberProto::member_idx, event.member_idx);
  if (!index || !mate) return;
  const ChatterLine& line = lines[static_cast<std::size_t>(*index)];
  const std::string text = WithEmoticon(line.text, line.emoticon);
  if (!IsSaidLately(call, text)) Say(state, mate, text, call.now + kWelcomeDelay);
}

namespace {

// A staff mate opens raids and picnics for the guild.
Ref<GuildMemberProto> StaffMate(Call& call) {
  const auto& mates = Mates(call);
  const auto staff = std::ranges::find_if(mates, [](const auto& mate) {
    return mate->member_grade == GuildGradeType::GUILD_GRADE_LEADER ||
           mate->member_grade == GuildGradeType::GUILD_GRADE_SUB_LEADER;
  });
  return staff != mates.end() ? *staff : MateOf(call, static_cast<std::uint64_t>(call.now));
}

const AddressedLines& NewsLines(const GuildNews& news, bool isHers) {
  const auto& lines = Words().guildNews;
  switch (news.kind) {
    case GuildNews::Kind::RaidOpened: return isHers ? lines.raidByHer : lines.raidByMate;
    case GuildNews::Kind::PicnicOpened: return isHers ? lines.picnicByHer : lines.picnicByMate;
    case GuildNews::Kind::LevelUp: break;
  }
  return lines.levelUp;
}

// A mate who speaks was there: the members list shows them seen then.
void SeenSpeaking(Call& call, const GuildChatterState& state) {
  for (const auto& line : state.said) {
    const auto mate = FindBy(Mates(call), &GuildMemberProto::member_idx, line->user_idx);
    if (mate && mate->time < line->send_time) mate->time = line->send_time;
  }
}

}  // namespace

// The guild talks of what happened to it: a mate who opened a raid or picnic says so, and one she opened is thanked.
KEST_ON(GuildNews) {
  if (!call.account.guild || Mates(call).empty()) return;
  GuildChatterState& state = TalkOf(call);
  const bool isHers = event.by == call.user.user_idx;
  const auto& lines = NewsLines(event, isHers);
  if (lines.empty()) return;
  const auto dice = static_cast<std::uint64_t>(call.now) ^ static_cast<std::uint64_t>(event.kind);
  const auto speaker = event.kind != GuildNews::Kind::LevelUp && !isHers ? StaffMate(call) : MateOf(call, dice);
  Say(state, speaker, Addressed(Nth(lines, Mix(dice)), call.user.user_name), call.now + kWelcomeDelay);
}

// One of those who got her gifts thanks her for them.
KEST_ON(GuildGiftsSent) {
  if (!call.account.guild || event.receivers.empty() || Words().giftThanks.empty()) return;
  GuildChatterState& state = TalkOf(call);
  const auto dice = static_cast<std::uint64_t>(call.now);
  for (std::size_t i = 0; i < event.receivers.size(); ++i) {
    const std::int64_t idx = event.receivers[(Mix(dice) + i) % event.receivers.size()];
    const auto mate = FindBy(Mates(call), &GuildMemberProto::member_idx, idx);
    if (!mate) continue;
    Say(state, mate, Addressed(Nth(Words().giftThanks, Mix(dice + 1)), call.user.user_name), AnswerAt(call.now, dice));
    return;
  }
}

KEST_ON(ChatHeard) {
  if (event.channel != GuildChat || !call.account.guild) return;
  GuildChatterState& state = TalkOf(call);
  Keep(call, state.said, Share(HerLine(call, event)));
  const int count = state.heard++;
  const HeardKind kind = KindOf(event.text);
  if (!IsAnswered(kind, count)) return;
  // Not the same dice as the world's answer to her, so that the two channels do not answer in one voice.
  const auto dice = ~static_cast<std::uint64_t>(count);
  const std::int64_t at = AnswerAt(call.now, dice);
  Say(state, MateOf(call, dice), AnswerTo(call, kind, ~count, call.user.user_name), at);
}

KEST_ON(ChannelOpened) {
  if (call.account.guild) Retell(call, TalkOf(call).said);
}

KEST_ON(Tick) {
  if (!call.account.guild) return;
  GuildChatterState& state = TalkOf(call);
  if (IsLongOverdue(state.next_at, call.now, kGuildChatterInterval + kGuildChatterSpread)) {
    DropOverdue(state.due, call.now);
    state.next_at = 0;
  }
  PushDue(call, state.due, state.said);
  if (Mates(call).empty()) return;
  if (state.next_at == 0) {
    state.next_at = call.now + kFirstGuildChatterDelay;
    return;
  }
  const auto& lines = Words().guildChatter;
  const std::uint64_t seed = ChatterSeed(call);
  while (state.next_at <= call.now) {
    const int count = state.count;
    const auto index = NextLine(lines, seed, state.count, DayPartAt(call, state.next_at));
    if (!index) break;
    const ChatterLine& line = lines[static_cast<std::size_t>(*index)];
    const auto dice = static_cast<std::uint64_t>(count);
    const auto speaker = MateOf(call, dice);
    state.due.push_back(Share(SaidBy(GuildChat, *speaker, WithEmoticon(line.text, line.emoticon), state.next_at)));
    if (!line.answer.empty()) {
      const std::int64_t at = AnswerAt(state.next_at, dice);
      Say(state, MateOf(call, dice + 1, speaker->member_idx), line.answer, at);
    }
    state.next_at += kGuildChatterInterval + static_cast<std::int64_t>(Mix(seed ^ dice) % kGuildChatterSpread);
  }
  PushDue(call, state.due, state.said);
  SeenSpeaking(call, state);
}

}  // namespace kest::server
