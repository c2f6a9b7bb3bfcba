#include <chrono>
#include <string>

#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/guild_chatter_state.h"
#include "server/handlers/guild_raid_state.h"
#include "server/handlers/guild_state.h"
#include "server/handlers/land_war_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/known_answers.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/presence.h"
#include "server/server_rules/talk_parts.h"
#include "tables/catalogue/guild_rows.h"

// Her guild's channel: her mates chat, greet when they come online, welcome newcomers, cheer a new leader and answer
// her now and then. She hears them on her push channel, on whichever service carries her own lines.
namespace kest::server {
namespace {

using enum ChatMessageType;

constexpr std::int64_t kFirstGuildChatterDelay = 90;
// A guild of a handful talks a few times an hour, so that its lines last an evening before any comes again.
constexpr std::int64_t kGuildChatterInterval = 12 * kSecondsPerMinute;
constexpr std::int64_t kGuildChatterSpread = 12 * kSecondsPerMinute;
// A boss beaten is spoken of for a day after its raid.
constexpr std::int64_t kRaidTalkedOf = kSecondsPerDay;
// The next level is in reach at this share of its experience.
constexpr double kLevelNearShare = 0.8;
// A welcome or a cheer comes this long after what it is for, and a second one as long again after it.
constexpr std::int64_t kWelcomeDelay = 5;
// No greeting is said again within a day.
constexpr std::int64_t kTalkComesRoundAfter = kSecondsPerDay;
// One mate in this many says hello on coming online.
constexpr int kGreetedEvery = 2;
// Lines drawn, at most, before one is found that the guild bears out and has not said within a day.
constexpr int kGuildTriesPerLine = 64;

// The talk of the guild she is in; another guild's is forgotten.
GuildChatterState& TalkOf(Call& call) {
  GuildChatterState& state = call.State<GuildChatterState>();
  const std::int64_t guildIdx = call.account.guild ? call.account.guild->guild_idx : 0;
  if (state.guild_idx != guildIdx) {
    state = GuildChatterState{.guild_idx = guildIdx,
                              .count = state.count,
                              .greetings = state.greetings,
                              .year = state.year,
                              .said_today = state.said_today,
                              .welcomes = state.welcomes};
  }
  return state;
}

const List<Ref<GuildMemberProto>>& Mates(Call& call) { return call.State<GuildState>().mates; }

// Whether the guild bears the line out now.
bool IsSo(Call& call, const ChatterLine& line);

// One of her mates by the dice, other than the one named; null when there is nobody else.
Ref<GuildMemberProto> MateOf(Call& call, std::uint64_t dice, std::int64_t other = 0) {
  List<Ref<GuildMemberProto>> mates;
  for (const auto& mate : Mates(call)) {
    if (mate->member_idx != other && !IsGoneForTheNight(call, mate->member_idx)) mates.push_back(mate);
  }
  if (mates.empty()) return nullptr;
  return mates[static_cast<int>(Mix(ChatterSeed(call) ^ dice) % static_cast<std::uint64_t>(mates.Count()))];
}

// A line as said, and its sentence as written, before names and slots were filled.
struct Saying {
  std::string text;
  std::string_view sentence;
};

// Not its sentence within a day in the guild, nor the line itself within the hour in either channel.
bool IsFreshInGuild(Call& call, const GuildChatterState& state, const Saying& line) {
  return line.text.empty() || (!IsSaidWithinADay(state.said_today, line.sentence) && !IsSaidLately(call, line.text));
}

// The guild remembers what it said for a day.
void Say(Call& call, GuildChatterState& state, const Ref<GuildMemberProto>& speaker, Saying line, std::int64_t at) {
  if (!speaker || line.text.empty()) return;
  RememberSaid(state.said_today, line.sentence, at, call.now);
  state.due.push_back(Share(SaidBy(GuildChat, *speaker, std::move(line.text), at)));
}

// The first of the lines from the dice's on, "~" made the name, that the guild has not said within a day; empty once
// it has said them all.
Saying FreshOf(Call& call, const GuildChatterState& state, const AddressedLines& lines, std::uint64_t dice,
               std::string_view name) {
  for (std::size_t tried = 0; tried < lines.size(); ++tried) {
    const std::string& sentence = lines[(dice + tried) % lines.size()];
    Saying line{Addressed(sentence, name), sentence};
    if (IsFreshInGuild(call, state, line)) return line;
  }
  return {};
}

// What one who was away since `since` is told they missed, the asker's own lines aside.
std::string MissedBy(const GuildChatterState& state, std::int64_t since, std::int64_t asker, std::string_view name) {
  const bool chatted = std::ranges::any_of(
      state.said, [&](const auto& line) { return line->send_time > since && line->user_idx != asker; });
  return MissedSince(state.happened, since, chatted, name);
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
    // Each guild she joins goes on round the welcomes from where the last left off, so none is said to her twice
    // before all have been.
    const std::uint64_t from = Mix(dice) + static_cast<std::uint64_t>(state.welcomes);
    const auto first = MateOf(call, dice);
    const Saying welcome = FreshOf(call, state, words.welcomes, from, call.user.user_name);
    state.welcomes += welcome.text.empty() ? 0 : 1;
    Say(call, state, first, welcome, call.now + kWelcomeDelay);
    const auto second = MateOf(call, dice + 1, first ? first->member_idx : 0);
    if (second != first) {
      const Saying again = FreshOf(call, state, words.welcomes, from + 1, call.user.user_name);
      state.welcomes += again.text.empty() ? 0 : 1;
      Say(call, state, second, again, call.now + 2 * kWelcomeDelay);
    }
    return;
  }
  const auto newcomer = FindBy(Mates(call), &GuildMemberProto::member_idx, event.member_idx);
  if (!newcomer) return;
  RememberHappening(state.happened, kHappeningJoined, newcomer->member_name, call.now, call.now);
  if (words.newcomerWelcomes.empty() || words.newcomerHellos.empty()) return;
  Say(call, state, MateOf(call, dice, newcomer->member_idx),
      FreshOf(call, state, words.newcomerWelcomes, Mix(dice), newcomer->member_name), call.now + kWelcomeDelay);
  Say(call, state, newcomer, FreshOf(call, state, words.newcomerHellos, Mix(dice + 1), ""),
      call.now + 2 * kWelcomeDelay);
}

KEST_ON(GuildLeaderChanged) {
  if (!call.account.guild) return;
  GuildChatterState& state = TalkOf(call);
  RememberHappening(state.happened, kHappeningNewLeader, NameOf(call, event.leader_idx), call.now, call.now);
  if (Words().leaderCheers.empty()) return;
  const auto dice = static_cast<std::uint64_t>(call.now);
  Say(call, state, MateOf(call, dice, event.leader_idx),
      FreshOf(call, state, Words().leaderCheers, Mix(dice), NameOf(call, event.leader_idx)), call.now + kWelcomeDelay);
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
  if (IsGoneForTheNight(call, event.member_idx)) return;
  if (state.online++ % kGreetedEvery != 0 || SpokeLately(state, event.member_idx, call.now)) return;
  const auto& lines = Words().onlineGreetings;
  auto& greetedAt = state.greeted_at;
  if (greetedAt.Count() != static_cast<int>(lines.size())) greetedAt.assign(lines.size(), 0);
  const auto index = NextLine(lines, ChatterSeed(call), state.greetings, [&](const ChatterLine& line) {
    const auto at = greetedAt[static_cast<int>(&line - lines.data())];
    return SuitsTheTime(call, line, call.now) && IsSo(call, line) && (at == 0 || call.now - at >= kTalkComesRoundAfter);
  });
  const auto mate = FindBy(Mates(call), &GuildMemberProto::member_idx, event.member_idx);
  if (!index || !mate) return;
  const ChatterLine& line = lines[static_cast<std::size_t>(*index)];
  const Saying text{WithEmoticon(Addressed(line.text, call.account.guild->guild_name), line.emoticon), line.text};
  // A hello that asks is answered by someone who is there, or not said; what the mate missed is what befell the guild.
  const auto dice = static_cast<std::uint64_t>(call.now);
  const bool asksWhatWasMissed = line.tells == LineTells::AsksWhatWasMissed;
  const bool asks = !line.answer.empty() || asksWhatWasMissed;
  const auto other = asks ? MateOf(call, dice, mate->member_idx) : nullptr;
  const std::string missed =
      asksWhatWasMissed ? MissedBy(state, event.away_from, mate->member_idx, mate->member_name) : "";
  const Saying answer = !other              ? Saying{}
                        : asksWhatWasMissed ? Saying{missed, missed}
                                            : Saying{Addressed(line.answer, mate->member_name), line.answer};
  if (!IsFreshInGuild(call, state, text) || (asks && (!other || !IsFreshInGuild(call, state, answer)))) return;
  greetedAt[*index] = call.now;
  const std::int64_t at = call.now + kWelcomeDelay;
  Say(call, state, mate, text, at);
  Say(call, state, other, answer, AnswerAt(at, dice));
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
  using enum GuildNews::Kind;
  const auto& lines = Words().guildNews;
  switch (news.kind) {
    case RaidOpened: return isHers ? lines.raidByHer : lines.raidByMate;
    case PicnicOpened: return isHers ? lines.picnicByHer : lines.picnicByMate;
    case PicnicHeld: return lines.picnicHeld;
    case Renamed: return lines.renamed;
    case Donated: return lines.donatedByHer;
    case DefenceBeaten: return isHers ? lines.defenceBeatenHers : lines.defenceBeatenOwn;
    case LandLost: return lines.landLost;
    case LandTaken: return lines.landTaken;
    case WarDeclared: return lines.warDeclared;
    case LandFought:
      return news.amount > 0 ? lines.landFoughtWon : news.close ? lines.landFoughtClose : lines.landFoughtLost;
    case RaidFought: return lines.raidFought;
    case Promoted: return lines.promoted;
    case Demoted: return lines.demoted;
    case Expelled: return lines.expelled;
    case NoticeChanged: return lines.noticeChanged;
    case LevelUp: break;
  }
  return lines.levelUp;
}

// Who speaks of it: the staff mate who opened a raid or picnic, the mate whose defence fell or who was promoted or
// demoted, or anyone.
Ref<GuildMemberProto> NewsSpeaker(Call& call, const GuildNews& news, bool isHers, std::uint64_t dice) {
  using enum GuildNews::Kind;
  const bool byTheMate = news.kind == DefenceBeaten || news.kind == Promoted || news.kind == Demoted;
  if (isHers || (news.kind != RaidOpened && news.kind != PicnicOpened && !byTheMate)) return MateOf(call, dice);
  if (!byTheMate && news.by == 0) return StaffMate(call);
  const auto mate = FindBy(Mates(call), &GuildMemberProto::member_idx, news.by);
  return mate && !IsGoneForTheNight(call, mate->member_idx) ? mate : nullptr;
}

// The guild's new name, the guild that beat a mate's defence or declared war, the mate put out, or she.
std::string NameInNews(Call& call, const GuildNews& news, bool isHers) {
  using enum GuildNews::Kind;
  if (news.kind == Renamed) return call.account.guild->guild_name;
  if (news.kind == WarDeclared || news.kind == Expelled) return news.name;
  if (news.kind != GuildNews::Kind::DefenceBeaten || isHers) return call.user.user_name;
  const auto& lands = call.State<LandWarState>().lands;
  const auto attacked = std::ranges::find_if(lands, [&](const auto& land) {
    return land->guild_idx == call.account.guild->guild_idx && land->attack_guild_idx != 0;
  });
  return attacked != lands.end() ? (*attacked)->attack_guild_name : "";
}

// A donation is thanked when it is many times the daily one.
constexpr std::int64_t kLargeDonationTimes = 10;
// What befell the guild longer ago than this, while she was away, is told when asked, not spoken of as news.
constexpr std::int64_t kNewsStaysNews = 2 * kSecondsPerMinute;

// What the guild keeps of the news, to tell one who was away; her own fights she saw herself.
void RememberNews(Call& call, GuildChatterState& state, const GuildNews& news, std::int64_t at) {
  using enum GuildNews::Kind;
  if (news.kind == LandFought || news.kind == RaidFought) return;
  if (news.kind == RaidOpened && news.by == call.user.user_idx) return;
  std::string name = news.name;
  if (news.kind == Renamed) name = call.account.guild->guild_name;
  if (news.kind == Donated) name = call.user.user_name;
  if (news.kind == DefenceBeaten) name = NameOf(call, news.by);
  RememberHappening(state.happened, static_cast<int>(news.kind), std::move(name), at, call.now);
}

}  // namespace

// The guild talks of what happened to it: a mate who opened a raid or picnic says so, one she opened is thanked, and
// the mates speak of a picnic held, a new name, a large donation of hers and the land war's blows.
KEST_ON(GuildNews) {
  if (!call.account.guild || Mates(call).empty()) return;
  GuildChatterState& state = TalkOf(call);
  const bool isHers = event.by == call.user.user_idx;
  if (event.kind == GuildNews::Kind::Donated &&
      (!isHers || event.amount < kLargeDonationTimes * call.constants.GuildDonateDia)) {
    return;
  }
  const std::int64_t at = event.at != 0 ? event.at : call.now;
  RememberNews(call, state, event, at);
  if (at < call.now - kNewsStaysNews) return;
  if (event.kind == GuildNews::Kind::RaidFought && event.amount <= 0) return;
  const auto& lines = NewsLines(event, isHers);
  if (lines.empty()) return;
  const auto dice = static_cast<std::uint64_t>(call.now) ^ static_cast<std::uint64_t>(event.kind);
  const std::string name = NameInNews(call, event, isHers);
  Say(call, state, NewsSpeaker(call, event, isHers, dice), FreshOf(call, state, lines, Mix(dice), name),
      call.now + event.lasts + kWelcomeDelay);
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
    Say(call, state, mate, FreshOf(call, state, Words().giftThanks, Mix(dice + 1), call.user.user_name),
        AnswerAt(call.now, dice));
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
  const auto answerer = MateOf(call, dice, NotTheAnswerer(call, state.due, state.said));
  if (!answerer) return;
  std::string answer = AnswerTo(
      call, event.text, kind, ~count, call.user.user_name,
      [&call](const ChatterLine& line) { return IsSo(call, line); },
      KnownAnswers(call, event.text, kind, GuildChat, answerer->member_idx));
  const std::string sentence = answer;
  Say(call, state, answerer, {std::move(answer), sentence}, at);
}

// After days away she is welcomed back, and told what befell the guild meanwhile.
KEST_ON(CameBack) {
  constexpr std::int64_t kLongAway = 2 * kSecondsPerDay;
  if (!call.account.guild || call.now - event.away_from < kLongAway || Words().welcomeBacks.empty()) return;
  // A guild that let her in while she was away welcomes her as a newcomer.
  if (!call.account.guild_member || call.account.guild_member->join_date > event.away_from) return;
  GuildChatterState& state = TalkOf(call);
  const auto dice = static_cast<std::uint64_t>(call.now);
  const auto first = MateOf(call, dice);
  if (!first) return;
  Say(call, state, first, FreshOf(call, state, Words().welcomeBacks, Mix(dice), call.user.user_name),
      call.now + kWelcomeDelay);
  const std::string news = NewsSince(state.happened, event.away_from, call.user.user_name);
  Say(call, state, MateOf(call, dice + 1, first->member_idx), {news, news}, call.now + 2 * kWelcomeDelay);
}

KEST_ON(ChannelOpened) {
  if (call.account.guild) Retell(call, TalkOf(call).said);
}

namespace {

// A neighbours' guild talks of its own things and of some of what every guild does, which of them by its dice, so
// that two guilds sound apart; a guild of her own has all of the common talk.
std::vector<ChatterLine> TalkLines(std::int64_t guildIdx, std::uint64_t seed) {
  constexpr std::uint64_t kCommonShare = 2;
  constexpr std::uint64_t kCommonOf = 5;
  const auto& guilds = Words().guilds;
  const std::int64_t index = guildIdx - kFirstNeighbourGuildIdx;
  const bool isNeighbours = index >= 0 && index < kNeighbourGuildCount && !guilds.empty();
  if (!isNeighbours) return Words().guildChatter;
  std::vector<ChatterLine> lines = guilds[static_cast<std::size_t>(index) % guilds.size()].talk;
  const auto& common = Words().guildChatter;
  for (std::size_t i = 0; i < common.size(); ++i) {
    if (Mix(seed ^ (i + 1)) % kCommonOf < kCommonShare) lines.push_back(common[i]);
  }
  return lines;
}

bool IsRaidBeaten(Call& call) {
  const auto& raid = call.State<GuildRaidState>().raid;
  return raid && !raid->enemy_list.empty() && call.now < raid->end_at + kRaidTalkedOf &&
         std::ranges::all_of(raid->enemy_list, [](const auto& enemy) { return enemy->life_play <= 0; });
}

bool IsRaidOpen(Call& call) {
  const auto& raid = call.State<GuildRaidState>().raid;
  return raid && call.now < raid->end_at &&
         std::ranges::any_of(raid->enemy_list, [](const auto& enemy) { return enemy->life_play > 0; });
}

bool IsLevelNear(Call& call) {
  const auto& guild = *call.account.guild;
  const auto level = call.tables.GuildLv()[guild.guild_lv];
  return level && level->Exp > 0 && call.tables.GuildLv()[guild.guild_lv + 1] &&
         guild.guild_exp >= kLevelNearShare * level->Exp;
}

bool IsSo(Call& call, const ChatterLine& line) {
  switch (line.tells) {
    case LineTells::RaidBeaten: return IsRaidBeaten(call);
    case LineTells::RaidOpen: return IsRaidOpen(call);
    case LineTells::NoRaidOpen: return !IsRaidOpen(call);
    case LineTells::LevelNear: return IsLevelNear(call);
    case LineTells::NoPicnicYet: {
      const ExploreState& picnic = call.State<ExploreState>();
      return !picnic.ing && !picnic.end;
    }
    case LineTells::Nothing:
    case LineTells::Donated:
    case LineTells::GoodNight:
    case LineTells::AsksWhatWasMissed: break;
  }
  return true;
}

// What the speaker said they did is done, as they say it.
void BearOut(Call& call, const ChatterLine& line, const GuildMemberProto& speaker, std::int64_t at) {
  if (line.tells == LineTells::Donated) call.Raise(GuildMateDonated{speaker.member_idx});
  if (line.tells == LineTells::GoodNight) GoesToBed(call, speaker.member_idx, at);
}

}  // namespace

namespace {

// Most of a guild sleeps at night: it talks at half its pace then.
std::int64_t GuildPace(DayPart part) { return part == DayPart::Night ? 2 : 1; }

// The year in the server's time zone.
int YearAt(const Reading& call, std::int64_t at) {
  using namespace std::chrono;
  const sys_seconds local{seconds{at + call.constants.BaseTimeZone * kSecondsPerHour}};
  return static_cast<int>(year_month_day{floor<days>(local)}.year());
}

// A mate wishes the guild a happy new year once it has come, while she is there.
void CheerTheNewYear(Call& call, GuildChatterState& state) {
  const int year = YearAt(call, call.now);
  if (year <= state.year) return;
  // A guild's talk from before it kept the year only learns it.
  const bool cameWhileHere = state.year != 0;
  state.year = year;
  if (!cameWhileHere) return;
  const auto dice = static_cast<std::uint64_t>(year);
  Say(call, state, MateOf(call, dice), FreshOf(call, state, Words().guildNews.newYear, Mix(dice), ""),
      call.now + kWelcomeDelay);
}

// What the guild draws its lines from, for one tick.
struct GuildTalk {
  std::vector<ChatterLine> lines;
  TalkTopics topics;
  std::uint64_t seed = 0;
};

// One line of the guild's talk, and its answer, that the guild bears out and has not said within a day.
void SayGuildLine(Call& call, GuildChatterState& state, const GuildTalk& talk, int count, std::int64_t at) {
  for (int attempt = 0; attempt < kGuildTriesPerLine && !talk.lines.empty(); ++attempt) {
    const std::uint64_t dice =
        Mix(talk.seed ^ (static_cast<std::uint64_t>(count) << 8 | static_cast<std::uint64_t>(attempt)));
    const ChatterLine& line = talk.lines[dice % talk.lines.size()];
    if (!SuitsTheTime(call, line, at) || IsSaidWithinADay(state.said_today, line.text) || !IsSo(call, line)) continue;
    const auto speaker = MateOf(call, dice);
    if (!speaker) return;
    // "~" is the one spoken to, who answers.
    const auto other = MateOf(call, dice + 1, speaker->member_idx);
    const bool isToSomeone = line.text.find('~') != std::string::npos;
    const bool asksWhatWasMissed = line.tells == LineTells::AsksWhatWasMissed;
    if ((isToSomeone || !line.answer.empty() || asksWhatWasMissed) && !other) continue;
    // Only one who was away asks what they missed.
    if (asksWhatWasMissed && (!MayComeOnline(call, *speaker) || SpokeLately(state, speaker->member_idx, call.now))) {
      continue;
    }
    const SpeakerFigures figures{
        .guild = call.account.guild->guild_name, .level = speaker->lv, .power = speaker->battle_point};
    const auto composed = Compose(line, talk.topics, figures, Mix(dice));
    if (!composed) continue;
    const Saying text{
        WithEmoticon(isToSomeone ? Addressed(composed->text, other->member_name) : composed->text, line.emoticon),
        line.text};
    const std::string missed =
        asksWhatWasMissed ? MissedBy(state, speaker->time, speaker->member_idx, speaker->member_name) : "";
    const Saying answer = asksWhatWasMissed ? Saying{missed, missed}
                                            : Saying{Addressed(composed->answer, speaker->member_name), line.answer};
    if (!IsFreshInGuild(call, state, text) || !IsFreshInGuild(call, state, answer)) continue;
    Say(call, state, speaker, text, at);
    BearOut(call, line, *speaker, at);
    if (answer.text.empty()) return;
    Say(call, state, other, answer, AnswerAt(at, dice));
    return;
  }
}

}  // namespace

KEST_ON(Tick) {
  if (!call.account.guild) return;
  GuildChatterState& state = TalkOf(call);
  if (DropUnheard(event, call.now, state.next_at, state.due)) state.next_at = 0;
  PushDue(call, state.due, state.said);
  if (Mates(call).empty()) return;
  if (state.next_at == 0) {
    state.next_at = call.now + kFirstGuildChatterDelay;
    state.year = YearAt(call, call.now);
    return;
  }
  CheerTheNewYear(call, state);
  // Each guild draws its lines with dice of its own.
  GuildTalk talk{.seed = Mix(ChatterSeed(call) ^ static_cast<std::uint64_t>(state.guild_idx))};
  while (state.next_at <= call.now) {
    if (talk.lines.empty()) {
      talk.lines = TalkLines(state.guild_idx, talk.seed);
      talk.topics = TopicsOf(call.tables);
    }
    const int count = state.count++;
    const std::int64_t at = state.next_at;
    const auto spread =
        static_cast<std::int64_t>(Mix(talk.seed ^ static_cast<std::uint64_t>(count)) % kGuildChatterSpread);
    state.next_at += GuildPace(DayPartAt(call, at)) * (kGuildChatterInterval + spread);
    SayGuildLine(call, state, talk, count, at);
  }
  PushDue(call, state.due, state.said);
}

}  // namespace kest::server
