#include "server/server_rules/known_answers.h"

#include <algorithm>
#include <array>

#include "engine/text/date_time.h"
#include "protocol/battle_guild/guild.h"
#include "server/events.h"
#include "server/handlers/chatter_state.h"
#include "server/server_rules/land_war.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"

namespace kest::server {
namespace {

constexpr std::int64_t kHappeningsKept = 14 * kSecondsPerDay;
constexpr int kMostHappeningsKept = 24;
// One who asks what she missed hears of the latest few.
constexpr int kMostHappeningsTold = 3;

// What befell the guild, as a mate says it in the middle of a sentence; empty for what nobody tells.
std::string Telling(const GuildHappening& happening) {
  using enum GuildNews::Kind;
  const std::string& name = happening.name;
  if (happening.kind == kHappeningJoined) return name + " joined us";
  if (happening.kind == kHappeningNewLeader) return name + " leads the guild now";
  switch (static_cast<GuildNews::Kind>(happening.kind)) {
    case LevelUp: return "the guild levelled up";
    case RaidOpened: return "a new guild raid opened";
    case PicnicOpened: return "a picnic opened";
    case PicnicHeld: return "we had a picnic";
    case Renamed: return "we're called " + name + " now";
    case Donated: return name + " made a big donation";
    case DefenceBeaten: return name + "'s defence fell in the land war";
    case LandLost: return "we lost a land in the war";
    case LandTaken: return "we took a land in the war";
    case WarDeclared: return name + " declared war on one of our lands";
    case Promoted: return name + " is a sub-leader now";
    case Demoted: return name + " is no longer a sub-leader";
    case Expelled: return name + " left the guild";
    case NoticeChanged: return "there's a new notice up";
    case LandFought:
    case RaidFought: break;
  }
  return "";
}

// "a, b and c", the newest first, of what befell the guild after `since`.
std::string ListSince(const List<Ref<GuildHappening>>& happened, std::int64_t since) {
  std::vector<std::string> told;
  for (int i = happened.Count() - 1; i >= 0 && static_cast<int>(told.size()) < kMostHappeningsTold; --i) {
    if (happened[i]->at <= since) break;
    std::string telling = Telling(*happened[i]);
    if (!telling.empty() && std::ranges::find(told, telling) == told.end()) told.push_back(std::move(telling));
  }
  std::string list;
  for (std::size_t i = 0; i < told.size(); ++i) {
    if (i > 0) list += i + 1 == told.size() ? " and " : ", ";
    list += told[i];
  }
  return list;
}

// A time in the server's time zone as a player says it: "today at 20:00", "on Thursday at 20:00".
std::string WhenSaid(const Reading& call, std::int64_t at) {
  static constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};
  const auto local = [&](std::int64_t time) {
    return DateTime::FromUnixSeconds(static_cast<double>(time)).AddHours(call.constants.BaseTimeZone);
  };
  const DateTime then = local(at);
  const int daysAhead = (then.Date() - local(call.now).Date()).Days();
  const auto twoDigits = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  const std::string clock = twoDigits(then.Hour()) + ":" + twoDigits(then.Minute());
  if (daysAhead == 0) return "today at " + clock;
  if (daysAhead == 1) return "tomorrow at " + clock;
  return "on " + std::string(kDays[static_cast<std::size_t>(then.DayOfWeek())]) + " at " + clock;
}

bool HasAny(const std::vector<std::string>& forms, std::initializer_list<std::string_view> wanted) {
  return std::ranges::any_of(forms, [&](const std::string& form) {
    return std::ranges::any_of(wanted, [&](std::string_view word) { return FormOf(word) == form; });
  });
}

std::vector<std::string> LeaderAnswers(Call& call, ChatMessageType channel, std::int64_t answerer) {
  const std::string& name = call.user.user_name;
  const auto& guild = call.account.guild;
  if (!guild) {
    if (channel == ChatMessageType::GuildChat) return {};
    return {"Every guild has its own leader, " + name + ". The guild list shows them all",
            name + ", each guild's page says who leads it"};
  }
  if (guild->guild_leader_idx == call.user.user_idx) {
    return {"You do, " + name + "! Did you forget?", "That's you, " + name + ". You lead " + guild->guild_name};
  }
  if (guild->guild_leader_idx == answerer) {
    return {"I do, " + name + ". Ask me anything", "Me, " + name + "! Shout if you need something"};
  }
  const std::string& leader = guild->guild_leader_name;
  if (channel == ChatMessageType::GuildChat) {
    return {leader + " leads us, " + name, name + ", " + leader + " is our leader"};
  }
  return {name + ", " + leader + " leads " + guild->guild_name,
          leader + " does, " + name + ". It says on the guild list"};
}

std::vector<std::string> WarAnswers(Call& call) {
  const std::string& name = call.user.user_name;
  LandWarRound round = LandWarRoundAt(call, call.now);
  if (round.type == LandWarRoundType::LAND_WAR_NONE) return {"There's no land war on the calendar, " + name};
  if (round.type == LandWarRoundType::LAND_WAR_BATTLE) {
    const std::string until = WhenSaid(call, round.end);
    return {"It's on now, " + name + ", until " + until, "Right now, " + name + "! The land war runs until " + until};
  }
  const std::string from = WhenSaid(call, round.end);
  return {"The next land war starts " + from + ", " + name, name + ", the land war starts " + from};
}

bool GivesDiamonds(const KeTableSet& tables, int fixId) {
  const auto fix = tables.RewardFix()[fixId];
  if (!fix) return false;
  return std::ranges::any_of(fix->Rwd, [&](int elementId) {
    const auto element = tables.RewardElement()[elementId];
    return element && (element->Type == RwdType::DiaFree || element->Type == RwdType::DiaPaid);
  });
}

std::vector<std::string> DiamondAnswers(Call& call) {
  const auto& tables = call.tables;
  std::vector<std::string> sources;
  if (std::ranges::any_of(tables.Mission(), [&](const auto& row) { return GivesDiamonds(tables, row->RwdFix); })) {
    sources.emplace_back("the daily missions");
  }
  const bool fromAchievements = std::ranges::any_of(tables.Achievement(), [&](const auto& row) {
    return std::ranges::any_of(row->RwdFix, [&](int fix) { return GivesDiamonds(tables, fix); });
  });
  if (fromAchievements) sources.emplace_back("achievements");
  if (sources.empty()) return {};
  const std::string from = sources.size() == 1 ? sources[0] : sources[0] + " and " + sources[1];
  const std::string& name = call.user.user_name;
  return {name + ", " + from + " give diamonds", "From " + from + ", " + name + ". That's where mine come from"};
}

bool ChattedSince(const Reading& call, const List<Ref<ChatMessageNoti>>& said, std::int64_t since) {
  return std::ranges::any_of(
      said, [&](const auto& line) { return line->send_time > since && line->user_idx != call.user.user_idx; });
}

// The world channel knows only its own talk; her guild knows what befell it.
std::vector<std::string> MissedAnswers(Call& call, ChatMessageType channel) {
  const std::string& name = call.user.user_name;
  const std::int64_t awayFrom = call.State<ChatterState>().away_from;
  if (channel != ChatMessageType::GuildChat || !call.account.guild) {
    if (ChattedSince(call, call.State<ChatterState>().said, awayFrom)) {
      return {"Just the usual chatter out here, " + name, "Only chatter out here, " + name};
    }
    return {"Nothing much out here, " + name + ". It's been quiet", "All quiet out here, " + name};
  }
  const auto& talk = call.State<GuildChatterState>();
  const std::int64_t joined = call.account.guild_member ? call.account.guild_member->join_date : 0;
  const std::int64_t since = std::max(awayFrom, joined);
  return {MissedSince(talk.happened, since, ChattedSince(call, talk.said, since), name)};
}

}  // namespace

void RememberHappening(List<Ref<GuildHappening>>& happened, int kind, std::string name, std::int64_t at,
                       std::int64_t now) {
  std::erase_if(happened, [&](const auto& old) { return old->at < now - kHappeningsKept; });
  // Kept by when it befell: a war that ran out while she was away ended before what came since.
  const auto after = std::ranges::find_if(happened, [&](const auto& old) { return old->at > at; });
  happened.insert(after, Share(GuildHappening{.kind = kind, .at = at, .name = std::move(name)}));
  while (happened.Count() > kMostHappeningsKept) happened.erase(happened.begin());
}

std::string MissedSince(const List<Ref<GuildHappening>>& happened, std::int64_t since, bool chatted,
                        std::string_view name) {
  const std::string list = ListSince(happened, since);
  const std::string who(name);
  if (!list.empty()) return "Since you left, " + who + ": " + list;
  if (chatted) return "Not much, " + who + ", just the usual chatter";
  return "All quiet here, " + who + ". Nothing new since you left";
}

std::string NewsSince(const List<Ref<GuildHappening>>& happened, std::int64_t since, std::string_view name) {
  const std::string list = ListSince(happened, since);
  return list.empty() ? "" : "While you were away, " + std::string(name) + ": " + list;
}

std::vector<std::string> KnownAnswers(Call& call, std::string_view said, HeardKind kind, ChatMessageType channel,
                                      std::int64_t answerer) {
  if (kind != HeardKind::OpenQuestion && kind != HeardKind::YesNoQuestion) return {};
  const std::vector<std::string> forms = WordFormsOf(said);
  const bool asksWho = HasAny(forms, {"who", "whos"});
  // "Who leads here?", "who's the leader of this guild?", but not "which hero do you lead with?".
  if (HasAny(forms, {"leads", "charge"}) && (asksWho || HasAny(forms, {"guild", "here"}))) {
    return LeaderAnswers(call, channel, answerer);
  }
  if (HasAny(forms, {"war", "wars"}) && HasAny(forms, {"when", "time", "start", "next"})) return WarAnswers(call);
  if (HasAny(forms, {"diamonds", "dia", "gems"}) && HasAny(forms, {"get", "earn", "find", "come", "where", "more"})) {
    return DiamondAnswers(call);
  }
  const bool asksWhatsNew = HasAny(forms, {"new", "news"}) && HasAny(forms, {"what", "whats", "anything"});
  if (HasAny(forms, {"miss", "missed", "happened"}) || asksWhatsNew) return MissedAnswers(call, channel);
  return {};
}

}  // namespace kest::server
