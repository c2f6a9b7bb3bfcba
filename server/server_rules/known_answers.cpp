/*
 * Answers, from the server's own state and tables, chat questions whose answer is a fact: who
 * leads, when the land war is, where diamonds come from, who donated, what the notice says, what
 * she missed and who is online. KnownAnswers reduces the line to word forms, tries the topics in a
 * fixed order and hands over to the one that matches; its helpers return one or more wordings of
 * the same facts. No value means that no topic matched, an empty list that the topic has nothing
 * to say there. RememberHappening keeps the guild's happenings sorted by time, and the functions
 * that tell them rely on that.
 */
#include "server/server_rules/known_answers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <optional>

#include "engine/text/date_time.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/guild.h"
#include "server/events.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/land_war.h"
#include "server/server_rules/levels.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/presence.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/string_tables.h"

namespace kest::server {
namespace {

// Happenings go after 14 days, or sooner once more than 24 are kept.
constexpr std::int64_t kHappeningsKept = 14 * kSecondsPerDay;
constexpr int kMostHappeningsKept = 24;
// One who asks what she missed hears of the latest few.
constexpr int kMostHappeningsTold = 3;

// What befell the guild, as a mate says it in the middle of a sentence; empty for what nobody tells.
std::string Telling(const GuildHappening& happening) {
  using enum GuildNews::Kind;
  // What the name holds depends on the kind: a player for most, the guild's new name after a
  // renaming.
  const std::string& name = happening.name;
  // This kind and the next are not members of GuildNews::Kind, so they are compared as numbers
  // before the cast.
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
    // These two fall through to the empty text, and ListSince passes them over without using up
    // one of its three places.
    case LandFought:
    case RaidFought: break;
  }
  return "";
}

// "Ruby, Pim and you".
std::string ListOf(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name takes " and " and the ones between take a comma; a single name stands alone,
    // and no names give an empty text.
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

// "a, b and c", the newest first, of what befell the guild after `since`.
std::string ListSince(const List<Ref<GuildHappening>>& happened, std::int64_t since, std::int64_t until) {
  std::vector<std::string> told;
  // The list runs from oldest to newest, so walking back from its end meets the latest first and
  // can stop once three are told.
  for (int i = happened.Count() - 1; i >= 0 && static_cast<int>(told.size()) < kMostHappeningsTold; --i) {
    // Everything before this one is at least as old, so the walk can end. A happening at exactly
    // `since` counts as already known.
    if (happened[i]->at <= since) break;
    // Skipped and not a reason to stop: the walk starts with the newest, and older ones inside the
    // span may still follow.
    if (happened[i]->at > until) continue;
    std::string telling = Telling(*happened[i]);
    // The same sentence is told once. Two lands taken in one war both read "we took a land in the
    // war", and the second would waste a place.
    if (!telling.empty() && std::ranges::find(told, telling) == told.end()) told.push_back(std::move(telling));
  }
  return ListOf(told);
}

// A time in the server's time zone as a player says it: "today at 20:00", "on Thursday at 20:00".
std::string WhenSaid(const Reading& call, std::int64_t at) {
  // Indexed by DayOfWeek, which counts from Sunday as 0, so the order must stay.
  static constexpr std::array<std::string_view, 7> kDays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};
  const auto local = [&](std::int64_t time) {
    // Both times are shifted to the server's zone before their dates are compared; otherwise
    // "today" could turn over at another hour than it does for the players.
    return DateTime::FromUnixSeconds(static_cast<double>(time)).AddHours(call.constants.BaseTimeZone);
  };
  const DateTime then = local(at);
  // Counts calendar days, not spans of 24 hours: at 23:00, a war at 01:00 is two hours off and yet
  // "tomorrow".
  const int daysAhead = (then.Date() - local(call.now).Date()).Days();
  // Pads the hour and the minute, so that 9 and 5 read "09:05".
  const auto twoDigits = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  const std::string clock = twoDigits(then.Hour()) + ":" + twoDigits(then.Minute());
  if (daysAhead == 0) return "today at " + clock;
  if (daysAhead == 1) return "tomorrow at " + clock;
  return "on " + std::string(kDays[static_cast<std::size_t>(then.DayOfWeek())]) + " at " + clock;
}

bool HasAny(const std::vector<std::string>& forms, std::initializer_list<std::string_view> wanted) {
  return std::ranges::any_of(forms, [&](const std::string& form) {
    // The wanted words pass through FormOf as the line's own words have, so the lists in this file
    // can hold plain words.
    return std::ranges::any_of(wanted, [&](std::string_view word) { return IsLike(form, FormOf(word)); });
  });
}

// Another guild that the line names, by its whole name, of those the world knows.
std::optional<NeighbourGuild> GuildNamed(Call& call, std::string_view said) {
  const std::vector<std::string> words = WordFormsOf(said);
  for (NeighbourGuild& guild : NeighbourGuilds(call)) {
    const std::vector<std::string> named = WordFormsOf(guild.guild->guild_name);
    // Her own guild is passed over here, so that a question naming it gets the answers of a member
    // and not those about another guild.
    const bool isHers = call.account.guild && call.account.guild->guild_idx == guild.guild->guild_idx;
    // The name must appear as whole words in a row: "who leads Red Moon" names the guild Red Moon,
    // "red or blue moon" does not.
    if (!isHers && !named.empty() && !std::ranges::search(words, named).empty()) return std::move(guild);
  }
  return std::nullopt;
}

std::vector<std::string> LeaderAnswers(Call& call, std::string_view said, ChatMessageType channel,
                                       std::int64_t answerer) {
  const std::string& name = call.user.user_name;
  // A guild named in the line goes before her own, since the question is then about that one
  // whatever the channel.
  if (const auto other = GuildNamed(call, said)) {
    const std::string& leader = other->guild->guild_leader_name;
    // `answerer` is the one who will say the line, so a leader who answers speaks of himself or
    // herself as "I".
    if (other->guild->guild_leader_idx == answerer) return {"I do, " + name + "! Come and say hello"};
    return {leader + " leads " + other->guild->guild_name + ", " + name,
            name + ", " + leader + " does. It says on the guild list"};
  }
  const auto& guild = call.account.guild;
  if (!guild) {
    // The guild channel has nothing to say to a player without a guild; in the world the question
    // can still be answered in general.
    if (channel == ChatMessageType::GuildChat) return {};
    return {"Every guild has its own leader, " + name + ". The guild list shows them all",
            name + ", each guild's page says who leads it"};
  }
  // Tested before the answerer, since the asker may be the leader herself.
  if (guild->guild_leader_idx == call.user.user_idx) {
    return {"You do, " + name + "! Did you forget?", "That's you, " + name + ". You lead " + guild->guild_name};
  }
  if (guild->guild_leader_idx == answerer) {
    return {"I do, " + name + ". Ask me anything", "Me, " + name + "! Shout if you need something"};
  }
  const std::string& leader = guild->guild_leader_name;
  // Mates speak of "us" and "our leader"; in the world channel the guild has to be named.
  if (channel == ChatMessageType::GuildChat) {
    return {leader + " leads us, " + name, name + ", " + leader + " is our leader"};
  }
  return {name + ", " + leader + " leads " + guild->guild_name,
          leader + " does, " + name + ". It says on the guild list"};
}

// Whether the war that round tells of falls on the day that the question names, or at all.
bool IsOnTheDayAsked(const Call& call, const LandWarRound& round, const std::vector<std::string>& forms) {
  if (round.type == LandWarRoundType::LAND_WAR_NONE) return false;
  // During a battle round the war is on; in the other rounds it is still to come.
  const bool isOn = round.type == LandWarRoundType::LAND_WAR_BATTLE;
  // "Now" asks for a war that is running, so one that starts later today is a no.
  if (HasAny(forms, {"now", "currently", "right"})) return isOn;
  // Outside a battle the round's end is the start of the war. "Today" therefore holds if the war
  // is running, or if that end falls on the same server day as now.
  if (HasAny(forms, {"today", "tonight"})) return isOn || call.StartOfDay(round.end) == call.StartOfToday();
  // No day was named, so a war on the calendar is enough for a yes.
  return true;
}

// When the next land war is, or until when this one runs; asked yes or no, yes or no first.
std::vector<std::string> WarAnswers(Call& call, HeardKind kind, const std::vector<std::string>& forms) {
  const std::string& name = call.user.user_name;
  // What round.end means depends on the type: in a battle it is when the war stops, in the rounds
  // before one it is when the war starts. The branches below word it accordingly.
  const LandWarRound round = LandWarRoundAt(call, call.now);
  const bool asksYesOrNo = kind == HeardKind::YesNoQuestion;
  if (round.type == LandWarRoundType::LAND_WAR_NONE) {
    return {(asksYesOrNo ? "No, " : "") + std::string("there's no land war on the calendar, ") + name};
  }
  if (round.type == LandWarRoundType::LAND_WAR_BATTLE) {
    const std::string until = WhenSaid(call, round.end);
    // Put in front of each wording, and empty for a question such as "when is the war?".
    const std::string yes = asksYesOrNo ? "Yes! " : "";
    return {yes + "It's on now, " + name + ", until " + until,
            yes + "Right now, " + name + ". The land war runs until " + until,
            yes + "The land war is on until " + until + ", " + name};
  }
  const std::string from = WhenSaid(call, round.end);
  // A question that asks when needs no yes or no, and the day it names plays no part here.
  if (!asksYesOrNo) {
    return {"The next land war starts " + from + ", " + name, name + ", the land war starts " + from,
            "It starts " + from + ", " + name, "Next land war: " + from + ", " + name};
  }
  // Asked "is there a war today?" with the start at 20:00 tonight, she hears yes; with the start
  // tomorrow she gets the wordings below, which still give the time.
  if (IsOnTheDayAsked(call, round, forms)) return {"Yes, " + name + ", it starts " + from};
  return {"Not yet, " + name + ". The next land war starts " + from, "No, " + name + ". It starts " + from};
}

bool GivesDiamonds(const KeTableSet& tables, int elementId) {
  const auto element = tables.RewardElement()[elementId];
  // A missing row gives nothing, so an id without a row in the tables is no error here or in the
  // two functions below.
  return element && (element->Type == RwdType::DiaFree || element->Type == RwdType::DiaPaid);
}

bool FixGivesDiamonds(const KeTableSet& tables, int fixId) {
  const auto fix = tables.RewardFix()[fixId];
  // A fixed reward lists elements, so it gives diamonds if one of them does.
  return fix && std::ranges::any_of(fix->Rwd, [&](int element) { return GivesDiamonds(tables, element); });
}

bool GroupGivesDiamonds(const KeTableSet& tables, int groupId) {
  const auto group = tables.RewardGroup()[groupId];
  if (!group) return false;
  // A group leads to pools and a pool to elements. A diamond that may be drawn counts as much as a
  // sure one, as the answer says where they come from and not how often.
  const bool drawn = std::ranges::any_of(group->Rwd, [&](int rndId) {
    const auto pool = tables.RewardRnd()[rndId];
    return pool && std::ranges::any_of(pool->Rwd, [&](int element) { return GivesDiamonds(tables, element); });
  });
  // The group's fixed rewards are looked at when no pool had any.
  return drawn || std::ranges::any_of(group->RwdFix, [&](int fix) { return FixGivesDiamonds(tables, fix); });
}

template <class Rows, class Gives>
bool AnyGives(const Rows& rows, Gives gives) {
  // Ends at the first row that gives them, since one is enough to name the source.
  for (const auto& row : rows) {
    if (gives(*row)) return true;
  }
  return false;
}

// Every place that the tables and the shops give diamonds, as a player names it; the shop's own, with what it asks,
// apart.
struct DiamondSources {
  std::vector<std::string> earned;
  std::string shop;
};

// Reads the tables anew for each question, so the answer follows them when their rewards change.
// The sources are named in the order of the checks below, which is the order in which the player
// hears them.
DiamondSources DiamondSourcesOf(const KeTableSet& tables) {
  const auto element = [&](int id) { return GivesDiamonds(tables, id); };
  const auto fix = [&](int id) { return FixGivesDiamonds(tables, id); };
  const auto group = [&](int id) { return GroupGivesDiamonds(tables, id); };
  DiamondSources sources;
  // The attendance tables point at rewards in different ways: the first three hold elements, while
  // the memorial one holds groups and fixed rewards. Each column needs the test that fits its ids.
  const bool stamps =
      AnyGives(tables.AttendanceFive(),
               [&](const auto& row) {
                 return std::ranges::any_of(row.NormalRwd, element) || std::ranges::any_of(row.VipRwd, element) ||
                        element(row.FixedRwd);
               }) ||
      AnyGives(tables.AttendanceSeven(),
               [&](const auto& row) { return std::ranges::any_of(row.Rwd, element) || element(row.FirstRwd); }) ||
      AnyGives(tables.AttendanceSpecial(), [&](const auto& row) { return std::ranges::any_of(row.Rwd, element); }) ||
      AnyGives(tables.AttendanceMemorial(),
               [&](const auto& row) { return group(row.Rwd) || std::ranges::any_of(row.VipRwd, fix); });
  if (stamps) sources.earned.emplace_back("the daily stamps");
  const bool missions =
      AnyGives(tables.Mission(), [&](const auto& row) { return fix(row.RwdFix); }) ||
      AnyGives(tables.StarterMission(), [&](const auto& row) { return fix(row.RwdFix); }) ||
      AnyGives(tables.MissionGrp(), [&](const auto& row) { return std::ranges::any_of(row.PointRwdFix, fix); });
  if (missions) sources.earned.emplace_back("missions");
  if (AnyGives(tables.Achievement(), [&](const auto& row) { return std::ranges::any_of(row.RwdFix, fix); })) {
    sources.earned.emplace_back("achievements");
  }
  // The reward for a level is a constant and not a table row, so this source disappears if the
  // constant is set to 0.
  if (kDiamondsPerLevel > 0) sources.earned.emplace_back("levelling up");
  const bool hunts =
      AnyGives(tables.StgDrop(),
               [&](const auto& row) {
                 return std::ranges::any_of(row.Rwd, element) || std::ranges::any_of(row.RwdFix, fix);
               }) ||
      AnyGives(tables.Hunt(), [&](const auto& row) { return group(row.RwdGrp) || group(row.RwdGrpBoss); });
  if (hunts) sources.earned.emplace_back("hunts");
  if (AnyGives(tables.TrialTower(), [&](const auto& row) { return group(row.RwdGrp); })) {
    sources.earned.emplace_back("the trial tower");
  }
  if (AnyGives(tables.Mail(), [&](const auto& row) { return fix(row.RwdFix); })) {
    sources.earned.emplace_back("gifts in the mail");
  }
  // What the shop asks for them: gold, say, or other things.
  bool forGold = false;
  bool forOther = false;
  const auto sells = [&](const auto& row) {
    // Here RwdElement is what the shop row sells; a row that sells anything else says nothing
    // about diamonds, whatever its price.
    if (!element(row.RwdElement)) return;
    (row.CostType == CostType::Gold ? forGold : forOther) = true;
  };
  for (const auto& row : tables.ShopResource()) sells(*row);
  for (const auto& row : tables.ShopRefreshResource()) sells(*row);
  for (const auto& row : tables.ShopVendorItem()) sells(*row);
  // A sale for gold wins, as it is the more useful thing to say; another price is mentioned
  // without naming it.
  if (forGold)
    sources.shop = "the shop sells them for gold";
  else if (forOther)
    sources.shop = "the shop sells some";
  return sources;
}

// Her running challenges that give diamonds, by name: "Boss Week".
std::vector<std::string> DiamondChallenges(const Call& call) {
  std::vector<std::string> names;
  for (const auto& mission : call.account.time_mission_data_list) {
    const bool gives = std::ranges::any_of(mission->item_list, [](const auto& item) {
      return item->rwd_type == RwdType::DiaFree || item->rwd_type == RwdType::DiaPaid;
    });
    // The mission on the account carries the rewards and the end time, and its name is found
    // through this row and the string table.
    const auto row = call.tables.TimeMissionText()[mission->meta_id];
    // Passes over challenges without diamonds, those that have ended (the end time itself
    // included) and those without a name to say.
    if (!gives || call.now >= mission->end_at || !row || row->Name == 0) continue;
    std::string name = call.tables.String().GetString(row->Name);
    // Two challenges with the same name are told once.
    if (!name.empty() && std::ranges::find(names, name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> DiamondAnswers(Call& call, const std::vector<std::string>& forms) {
  DiamondSources sources = DiamondSourcesOf(call.tables);
  // Running challenges are hers alone, so they are added here, after the sources that hold for
  // everyone.
  for (std::string& challenge : DiamondChallenges(call)) sources.earned.push_back(std::move(challenge));
  const std::string& name = call.user.user_name;
  const std::string earned = ListOf(sources.earned);
  const auto capital = [](std::string text) {
    // An empty text has no first letter to change. The cast to unsigned char is needed because
    // toupper is undefined for negative values, which a char outside ASCII can have.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
  };
  // The cases below keep an empty part out of the sentence: earned sources alone, the shop alone,
  // then both.
  if (sources.shop.empty()) {
    // With no source at all there is nothing true to say, so the list stays empty.
    if (earned.empty()) return {};
    return {name + ", diamonds come from " + earned, "From " + earned + ", " + name + ". That's where mine come from"};
  }
  if (earned.empty()) return {capital(sources.shop) + ", " + name};
  // One who asks where to buy them hears of the shop first.
  if (HasAny(forms, {"buy", "shop", "purchase", "sell"})) {
    return {capital(sources.shop) + ", " + name + ". They also come from " + earned};
  }
  return {name + ", diamonds come from " + earned + ", and " + sources.shop,
          capital(earned) + " give diamonds, " + name + ", and " + sources.shop};
}

// Whether anyone but she spoke there after `since` and before `until`.
bool ChattedSince(const Reading& call, const List<Ref<ChatMessageNoti>>& said, std::int64_t since,
                  std::int64_t until = std::numeric_limits<std::int64_t>::max()) {
  return std::ranges::any_of(said, [&](const auto& line) {
    // Both ends are left out, so a line sent exactly at `since` or `until` does not count. Her own
    // lines never do, as she cannot have missed them.
    return line->send_time > since && line->send_time < until && line->user_idx != call.user.user_idx;
  });
}

// The world channel knows only its own talk; her guild knows what befell it while she was away, from when she last
// heard a line until she came back.
std::vector<std::string> MissedAnswers(Call& call, ChatMessageType channel) {
  const std::string& name = call.user.user_name;
  const ChatterState& state = call.State<ChatterState>();
  const std::int64_t awayFrom = state.away_from;
  // A back_at of 0 means that no return has been noted, and the time away then runs until now.
  const std::int64_t backAt = state.back_at != 0 ? state.back_at : call.now;
  // Guild news belongs in the guild channel; elsewhere, or without a guild, she hears at most
  // whether others were talking.
  if (channel != ChatMessageType::GuildChat || !call.account.guild) {
    if (ChattedSince(call, state.said, awayFrom)) {
      return {"Just the usual chatter out here, " + name, "Only chatter out here, " + name};
    }
    return {"Nothing much out here, " + name + ". It's been quiet", "All quiet out here, " + name};
  }
  // Without a member record the time is 0, which leaves the span below to start when she went
  // away.
  const std::int64_t joined = call.account.guild_member ? call.account.guild_member->join_date : 0;
  // Nobody is away from a guild that she joined since she came.
  if (joined >= backAt) return {"You've only just joined us, " + name + "! Nothing to catch up on yet"};
  const auto& talk = call.State<GuildChatterState>();
  // What came before she joined is not news of hers: away from 1000 and joined at 1500, she hears
  // of what came after 1500.
  const std::int64_t since = std::max(awayFrom, joined);
  // Bounded by her return, so that talk she was there for does not pass as missed.
  const bool chatted = ChattedSince(call, talk.said, since, backAt);
  // Two wordings of one list: both calls get the same span and differ in otherWords alone.
  return {MissedSince(talk.happened, since, chatted, name, backAt),
          MissedSince(talk.happened, since, chatted, name, backAt, true)};
}

// Whom a question names, of those she may ask after: her mates in her guild's channel, and anyone of the world in its
// own. The longest name that the line holds, word for word.
std::optional<GuildMemberProto> PersonNamed(Call& call, std::string_view said, ChatMessageType channel) {
  const std::vector<std::string> words = WordFormsOf(said);
  const auto holds = [&](std::string_view name) {
    const std::vector<std::string> named = WordFormsOf(name);
    // A search for no words succeeds at the start of the line, so without this a person whose name
    // gives no word forms would be found in any question.
    if (named.empty()) return false;
    // The name's words must stand next to each other and in order, as for the guild names above.
    return std::ranges::search(words, named).begin() != words.end();
  };
  std::optional<GuildMemberProto> found;
  const auto consider = [&](const GuildMemberProto& person) {
    if (!holds(person.member_name)) return;
    // With both Ruby and Ruby Lee in the game, "is Ruby Lee on?" holds both names, and the longer
    // one is meant. Between names of equal length the first stays, so a mate goes before a
    // neighbour.
    if (!found || person.member_name.size() > found->member_name.size()) found = person;
  };
  // Mates can be asked after in either channel; the neighbours are added for the world channel
  // alone.
  for (const auto& mate : call.State<GuildState>().mates) consider(*mate);
  if (channel == ChatMessageType::ServerChat) {
    for (const Neighbour& neighbour : *SharedNeighbours(call)) {
      // Carries the three fields that OnlineAnswers works from, with last_seen standing as the
      // time she was last on.
      consider({.member_idx = neighbour.user_idx, .member_name = neighbour.user_name, .time = neighbour.last_seen});
    }
  }
  return found;
}

// "5 minutes ago", "3 hours ago", "2 days ago".
std::string Ago(std::int64_t seconds) {
  const auto count = [](std::int64_t amount, std::string_view one, std::string_view many) {
    // Amounts of 0 and 1 both take the single form: 30 seconds read "a minute ago", and 7,500
    // seconds divide down to "2 hours ago".
    return amount <= 1 ? std::string(one) : std::to_string(amount) + " " + std::string(many);
  };
  if (seconds < kSecondsPerHour) return count(seconds / kSecondsPerMinute, "a minute", "minutes") + " ago";
  if (seconds < kSecondsPerDay) return count(seconds / kSecondsPerHour, "an hour", "hours") + " ago";
  return count(seconds / kSecondsPerDay, "a day", "days") + " ago";
}

// Whether that one is in the game, as every list shows it.
std::vector<std::string> OnlineAnswers(Call& call, GuildMemberProto person, std::int64_t answerer) {
  const std::string& name = call.user.user_name;
  // Whoever gives the answer is there by giving it, so presence is not asked and cannot contradict
  // the line.
  if (person.member_idx == answerer) return {"I'm here, " + name + "!", "That's me, " + name + ". I'm on"};
  // The person was passed by value, so this marks a copy and leaves the guild's own record alone.
  // It must run before is_online and time are read.
  ShowPresence(call, person);
  const std::string& who = person.member_name;
  if (person.is_online) return {"Yes, " + who + " is on, " + name, who + " is online right now, " + name};
  const std::string ago = Ago(call.now - person.time);
  return {"No, " + name + ". " + who + " was last on " + ago, "Not right now, " + name + ". " + who + " was on " + ago};
}

// Who is in the game: in her guild, the mates whom the members list shows online; in the world, how many.
std::vector<std::string> WhoIsOnAnswers(Call& call, ChatMessageType channel, std::int64_t answerer) {
  const std::string& name = call.user.user_name;
  if (channel == ChatMessageType::ServerChat) {
    int online = 0;
    for (const Neighbour& neighbour : *SharedNeighbours(call)) {
      GuildMemberProto person{.member_idx = neighbour.user_idx, .time = neighbour.last_seen};
      ShowPresence(call, person);
      // Adds 1 or 0 for each neighbour. The answerer counts even when shown as offline, since a
      // voice that says "us" must be among them.
      online += person.is_online || neighbour.user_idx == answerer;
    }
    return {std::to_string(online) + " of us are on right now, " + name};
  }
  if (!call.account.guild) return {};
  constexpr std::size_t kMostNamed = 3;
  std::vector<std::string> names;
  int more = 0;
  for (const auto& mate : call.State<GuildState>().mates) {
    // A copy, so that answering a question does not change the mates' records.
    GuildMemberProto person = *mate;
    ShowPresence(call, person);
    // The answerer is left out here because "me" is added at the end.
    if (!person.is_online || person.member_idx == answerer) continue;
    // Names at most three and counts the rest, so that a large guild still fits in one line of
    // chat.
    if (names.size() < kMostNamed) {
      names.push_back(person.member_name);
    } else {
      ++more;
    }
  }
  if (names.empty()) return {"Just you and me right now, " + name};
  // With five mates on besides the answerer this gives "Ruby, Pim, Ann, 2 others and me", as the
  // count goes through ListOf like a name.
  if (more > 0) names.push_back(std::to_string(more) + (more == 1 ? " other" : " others"));
  names.emplace_back("me");
  return {ListOf(names) + ", " + name};
}

// Who of her guild donated since the day began, as its history shows: she among them as "you".
std::vector<std::string> DonatedAnswers(Call& call, ChatMessageType channel) {
  if (channel != ChatMessageType::GuildChat || !call.account.guild) return {};
  const std::string& name = call.user.user_name;
  // The day begins where StartOfToday puts it, not 24 hours ago.
  const std::int64_t today = call.StartOfToday();
  std::vector<std::string> donors;
  for (const auto& entry : call.State<GuildState>().history) {
    // The history holds other entries than donations too, and ones from earlier days; both are
    // passed over.
    if (entry->history_type != GuildDonateGiftHistoryType::Donate || entry->action_at < today) continue;
    // The entry is matched by user name, as that is what is compared here, and she then reads
    // "you" in place of her own name.
    std::string donor = entry->user_name == name ? "you" : entry->user_name;
    // Someone who donated twice today is named once, at the place of the first entry met.
    if (std::ranges::find(donors, donor) == donors.end()) donors.push_back(std::move(donor));
  }
  if (donors.empty()) return {"Nobody has donated yet today, " + name, "No donations yet today, " + name};
  std::string who = ListOf(donors);
  // The list may begin with "you", which needs a capital at the start of a sentence. The second
  // wording builds the list again, because there it follows a colon.
  who[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(who[0])));
  return {who + " donated today, " + name, "So far today: " + ListOf(donors) + ". Thanks for asking, " + name};
}

// What her guild's notice says; the world does not read it.
std::vector<std::string> NoticeAnswers(Call& call, ChatMessageType channel) {
  if (channel != ChatMessageType::GuildChat || !call.account.guild) return {};
  const std::string& name = call.user.user_name;
  const std::string& notice = call.account.guild->notice;
  // A notice of nothing but blanks counts as none, since quoting it would show empty quotation
  // marks.
  if (Trim(notice).empty()) return {"There's no notice up, " + name};
  return {"It says \"" + notice + "\", " + name, name + ", the notice says \"" + notice + "\""};
}

}  // namespace

void RememberHappening(List<Ref<GuildHappening>>& happened, int kind, std::string name, std::int64_t at,
                       std::int64_t now) {
  // Age is measured from now and not from the new happening's own time, which may lie well back.
  std::erase_if(happened, [&](const auto& old) { return old->at < now - kHappeningsKept; });
  // Kept by when it befell: a war that ran out while she was away ended before what came since.
  const auto after = std::ranges::find_if(happened, [&](const auto& old) { return old->at > at; });
  // Goes in before the first later one, and so after those of the same time. With happenings at
  // 100 and 300, one at 200 lands between them. ListSince stops early on the strength of this
  // order, and the trimming below takes the oldest from the front.
  happened.insert(after, Share(GuildHappening{.kind = kind, .at = at, .name = std::move(name)}));
  while (happened.Count() > kMostHappeningsKept) happened.erase(happened.begin());
}

std::string MissedSince(const List<Ref<GuildHappening>>& happened, std::int64_t since, bool chatted,
                        std::string_view name, std::int64_t until, bool otherWords) {
  const std::string list = ListSince(happened, since, until);
  const std::string who(name);
  // Happenings come first, then talk, and silence is claimed only when there was neither. So
  // `chatted` matters just when the list is empty.
  if (!list.empty()) return (otherWords ? "While you were out, " : "Since you left, ") + who + ": " + list;
  if (chatted)
    return otherWords ? "Just chatter while you were out, " + who : "Not much, " + who + ", just the usual chatter";
  return otherWords ? "Nothing happened while you were out, " + who
                    : "All quiet here, " + who + ". Nothing new since you left";
}

std::string NewsSince(const List<Ref<GuildHappening>>& happened, std::int64_t since, std::string_view name) {
  // Has no upper bound, unlike MissedSince, so it tells everything after `since` up to the newest.
  const std::string list = ListSince(happened, since, std::numeric_limits<std::int64_t>::max());
  // Empty when there is nothing to tell: this is news brought unasked, where MissedSince has to
  // answer something.
  return list.empty() ? "" : "While you were away, " + std::string(name) + ": " + list;
}

std::optional<std::vector<std::string>> KnownAnswers(Call& call, std::string_view said, HeardKind kind,
                                                     ChatMessageType channel, std::int64_t answerer) {
  // Other kinds of line are left alone, even when they hold the same words as a question.
  if (kind != HeardKind::OpenQuestion && kind != HeardKind::YesNoQuestion) return std::nullopt;
  const std::vector<std::string> forms = WordFormsOf(said);
  const bool asksWho = HasAny(forms, {"who", "whos"});
  // These words show that the guild is meant when the line has no "who", as in "which of us runs
  // the guild?".
  const bool ofTheGuild = HasAny(forms, {"guild", "here", "our", "us"});
  // "Who leads here?", "who's the boss of this guild?", but not "which hero do you lead with?" nor the raid's boss.
  const bool namesLeading = HasAny(forms, {"leads", "charge", "runs"}) ||
                            (HasAny(forms, {"boss", "head", "master", "chief"}) && !HasAny(forms, {"raid"}));
  // Words such as "boss" and "runs" are common, so one of them is not enough: the line must also
  // ask who, or speak of the guild.
  if (namesLeading && (asksWho || ofTheGuild)) return LeaderAnswers(call, said, channel, answerer);
  // "When is the war?", "is there a war today?", but not "any tips for the land war?".
  const bool asksWhen = HasAny(forms, {"when", "whens", "time", "start", "begin", "next", "today", "tonight", "now",
                                       "soon", "there", "on", "running"});
  if (HasAny(forms, {"war", "wars"}) && asksWhen && !HasAny(forms, {"tip", "how", "advice", "help"})) {
    return WarAnswers(call, kind, forms);
  }
  const bool asksWhere = HasAny(forms, {"get", "earn", "find", "come", "where", "more", "buy", "shop", "purchase"});
  // Naming diamonds is not enough either; the line must ask how to come by them.
  if (HasAny(forms, {"diamonds", "dia", "gems"}) && asksWhere) return DiamondAnswers(call, forms);
  if (HasAny(forms, {"donate", "donated", "donation", "donations"})) {
    // A donation question that asks neither who nor about today falls through, and the topics
    // below still get their turn.
    if (asksWho || HasAny(forms, {"today", "anyone", "anybody"})) return DonatedAnswers(call, channel);
  }
  if (HasAny(forms, {"notice", "notices"})) return NoticeAnswers(call, channel);
  // "New" alone could describe anything, so it needs "what" or "anything" beside it: "anything
  // new?" passes, "is the new hero good?" does not.
  const bool asksWhatsNew = HasAny(forms, {"new", "news"}) && HasAny(forms, {"what", "whats", "anything"});
  if (HasAny(forms, {"miss", "missed", "happened"}) || asksWhatsNew) return MissedAnswers(call, channel);
  // "Is Ruby online?", "who's on?".
  if (HasAny(forms, {"online", "on", "around", "playing", "here"})) {
    // Words such as "on" and "here" turn up in many questions, so this topic stands last and also
    // wants a known name or a "who". A name goes first, so that "who is Ruby, is she on?" is
    // answered about Ruby.
    if (const auto person = PersonNamed(call, said, channel)) return OnlineAnswers(call, *person, answerer);
    if (asksWho) return WhoIsOnAnswers(call, channel, answerer);
  }
  // Differs from an empty list: here the line was not recognised as one of these topics at all.
  return std::nullopt;
}

}  // namespace kest::server
