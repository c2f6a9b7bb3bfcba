// The tournament of 32 guilds: her guild and the bracket guilds of the neighbours, drawn anew every week. Each round
// is fought when its time comes, member against member in the guilds' entry order, and kept, so that the records
// and replays agree with the bracket.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_ranking.h"
#include "protocol/battle_guild/guild_war.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/guild_state.h"
#include "server/handlers/guild_war_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/guild_grades.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/rewards.h"
#include "server/server_rules/schedules.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/reward_rows.h"

namespace kest::server {
namespace {

using Round = GuildWarRoundType;

constexpr int kBracketSize = 32;
constexpr std::int64_t kTurnSeconds = 7 * kSecondsPerDay;
// The first day takes the entries; then a round every half day.
constexpr std::int64_t kReadySeconds = kSecondsPerDay;
constexpr std::int64_t kRoundSeconds = 12 * kSecondsPerHour;
constexpr Round kRounds[] = {Round::Round32, Round::Round16, Round::Round8, Round::Round4, Round::RoundFinal};
constexpr int kRoundCount = static_cast<int>(std::size(kRounds));
constexpr int kBattlesPerMatch = 5;
constexpr int kBattleTurns = 15;
constexpr std::int64_t kMatchesPerTurn = 100;
// The rows of GuildWar, by how far a guild got: none, then the round it fell in, runner-up and winner.
constexpr int kNoPlacement = 0;
constexpr int kRunnerUp = 5;
constexpr int kWinner = 6;
constexpr int kWeeklyScoreSpread = 4000;

GuildWarState& WarState(Call& call) { return call.State<GuildWarState>(); }

std::int64_t TurnStart(const Reading& call, std::int64_t turn) {
  return StartOfSchedules(call) + (turn - 1) * kTurnSeconds;
}

std::int64_t TurnAt(const Reading& call) { return (call.now - StartOfSchedules(call)) / kTurnSeconds + 1; }

// When that round of the turn is fought and the next one drawn.
std::int64_t RoundEnd(const Reading& call, std::int64_t turn, int round) {
  return TurnStart(call, turn) + kReadySeconds + (round + 1) * kRoundSeconds;
}

// How many rounds of the turn have been fought by now.
int RoundsFought(const Reading& call, std::int64_t turn) {
  int fought = 0;
  while (fought < kRoundCount && call.now >= RoundEnd(call, turn, fought)) ++fought;
  return fought;
}

std::int64_t OwnGuildIdx(const Reading& call) { return call.account.guild ? call.account.guild->guild_idx : 0; }

// Entries close as the first round is drawn; each later round is drawn as the one before it is fought.
std::int64_t DrawnAt(const Reading& call, std::int64_t turn, int round) {
  return round == 0 ? TurnStart(call, turn) + kReadySeconds : RoundEnd(call, turn, round - 1);
}

// A round's line-ups are those of its draw: who joined her guild since then waits for the next round, and a guild
// she made since the entries closed waits for the next tournament.
bool WasInGuildAt(const Reading& call, std::int64_t at) {
  return call.account.guild_member && call.account.guild_member->join_date <= at;
}

// She fights with her tournament party, or her usual one until she has set it.
List<Ref<CharProto>> OwnParty(const Reading& call) {
  auto party = PartyOf(call, PartyType::PARTY_GUILD_WAR);
  return party.empty() ? PartyOf(call, PartyType::PARTY_NORMAL) : party;
}

// Everyone the tournament meets, the neighbours and the far guilds' people, read once for the request.
struct World {
  explicit World(const Reading& call)
      : near(SharedNeighbours(call)), far(SharedFarNeighbours(call)), guilds(BracketGuilds(call.tables, *near, *far)) {}

  const Neighbour* Person(std::int64_t idx) const {
    if (!IsNeighbour(idx)) return nullptr;
    const bool isFar = idx >= kFirstFarNeighbourIdx;
    const List<Neighbour>& people = isFar ? *far : *near;
    const auto index = static_cast<int>(idx - (isFar ? kFirstFarNeighbourIdx : kFirstNeighbourIdx));
    return index < people.Count() ? &people[index] : nullptr;
  }
  const NeighbourGuild* Guild(std::int64_t idx) const {
    const auto found =
        std::ranges::find(guilds, idx, [](const NeighbourGuild& guild) { return guild.guild->guild_idx; });
    return found == guilds.end() ? nullptr : &*found;
  }

  std::shared_ptr<const List<Neighbour>> near;
  std::shared_ptr<const List<Neighbour>> far;
  List<NeighbourGuild> guilds;
};

Ref<GuildWarMemberProto> EntryOf(const Neighbour& neighbour) {
  return Share(GuildWarMemberProto{.member_idx = neighbour.user_idx,
                                   .member_name = neighbour.user_name,
                                   .portrait_id = neighbour.portrait_id,
                                   .battle_point = neighbour.battle_point,
                                   .char_count = neighbour.party.Count(),
                                   .lv = neighbour.lv,
                                   .job = neighbour.main_job});
}

struct BracketGuild {
  Ref<GuildProto> guild;
  List<Ref<GuildWarMemberProto>> members;  // in entry order
};

// With `drawnAt`, those who fight in the round drawn then; without, everyone, as the entry list shows them.
List<Ref<GuildWarMemberProto>> OwnMembers(const Reading& call, const World& world,
                                          std::optional<std::int64_t> drawnAt = {}) {
  List<Ref<GuildWarMemberProto>> members;
  const auto party = OwnParty(call);
  if (!drawnAt || WasInGuildAt(call, *drawnAt)) {
    members.push_back(Share(GuildWarMemberProto{.member_idx = call.user.user_idx,
                                                .member_name = call.user.user_name,
                                                .portrait_id = call.user.portrait_id,
                                                .battle_point = PartyBattlePoint(call, PartyType::PARTY_GUILD_WAR),
                                                .char_count = party.Count(),
                                                .lv = call.user.lv,
                                                .job = JobOf(call, MainChar(call)->char_id)}));
  }
  for (const auto& mate : call.State<GuildState>().mates) {
    if (const Neighbour* neighbour = world.Person(mate->member_idx)) members.push_back(EntryOf(*neighbour));
  }
  // Staff's order first; anyone it leaves out follows as they are.
  const auto& order = call.State<GuildWarState>().entry_order;
  const auto place = [&](const Ref<GuildWarMemberProto>& member) {
    const auto found = std::ranges::find(order, member->member_idx);
    return found == order.end() ? order.Count() : static_cast<int>(found - order.begin());
  };
  std::ranges::sort(members, [&](const auto& a, const auto& b) {
    return place(a) != place(b) ? place(a) < place(b) : a->member_idx < b->member_idx;
  });
  return members;
}

List<Ref<GuildWarMemberProto>> MembersOf(const World& world, const NeighbourGuild& other) {
  List<Ref<GuildWarMemberProto>> members;
  for (const auto& member : other.members) {
    if (const Neighbour* neighbour = world.Person(member->member_idx)) members.push_back(EntryOf(*neighbour));
  }
  // The strongest go first.
  std::ranges::sort(members, [](const auto& a, const auto& b) {
    return a->battle_point != b->battle_point ? a->battle_point > b->battle_point : a->member_idx < b->member_idx;
  });
  return members;
}

std::optional<BracketGuild> FindGuild(const Reading& call, const World& world, std::int64_t guildIdx,
                                      std::optional<std::int64_t> drawnAt = {}) {
  if (guildIdx != 0 && guildIdx == OwnGuildIdx(call)) {
    return BracketGuild{call.account.guild, OwnMembers(call, world, drawnAt)};
  }
  const NeighbourGuild* other = world.Guild(guildIdx);
  if (!other) return std::nullopt;
  return BracketGuild{other->guild, MembersOf(world, *other)};
}

BracketGuild NeedGuild(const Reading& call, const World& world, std::int64_t guildIdx) {
  auto found = FindGuild(call, world, guildIdx);
  Require(found.has_value(), KTResult::KTR_GUILD_IDX_WRONG);
  return std::move(*found);
}

// Her guild and as many others as fill the bracket, in an order of the week's own.
// A neighbours' guild that she joined after the entries closed is in as it entered, without her.
List<Ref<GuildProto>> DrawEntrants(const Reading& call, const World& world, std::int64_t turn) {
  List<Ref<GuildProto>> entrants;
  const bool entered = call.account.guild && WasInGuildAt(call, DrawnAt(call, turn, 0));
  if (entered) entrants.push_back(call.account.guild);
  for (const NeighbourGuild& other : world.guilds) {
    if (entrants.Count() == kBracketSize) break;
    if (!entered || other.guild->guild_idx != OwnGuildIdx(call)) entrants.push_back(other.guild);
  }
  std::uint64_t dice = Mix(NeighbourSeed(call) ^ static_cast<std::uint64_t>(turn));
  for (int i = entrants.Count() - 1; i > 0; --i) {
    dice = Mix(dice);
    std::swap(entrants[i], entrants[static_cast<int>(dice % static_cast<std::uint64_t>(i + 1))]);
  }
  return entrants;
}

Ref<GuildWarMatchProto> MatchOf(std::int64_t turn, int round, int slot, const Ref<GuildProto>& attack,
                                const Ref<GuildProto>& defense) {
  // A side that nobody fills stays empty: its index is 0.
  auto match = Share(GuildWarMatchProto{.match_idx = turn * kMatchesPerTurn + round * kBracketSize / 2 + slot,
                                        .round_type = kRounds[round],
                                        .match_slot = slot});
  if (attack) {
    match->attack_guild_idx = attack->guild_idx;
    match->attack_guild_name = attack->guild_name;
    match->attack_guild_leader_portrait_id = attack->guild_leader_portrait_id;
  }
  if (defense) {
    match->defense_guild_idx = defense->guild_idx;
    match->defense_guild_name = defense->guild_name;
    match->defense_guild_leader_portrait_id = defense->guild_leader_portrait_id;
  }
  return match;
}

// A match that ran out of turns leaves the defender standing: it counts as the defender's win.
bool AttackerWon(const GuildWarMatchProto& match) { return match.match_result == BattleResult::WIN; }

std::int64_t WinnerIdx(const GuildWarMatchProto& match) {
  return AttackerWon(match) ? match.attack_guild_idx : match.defense_guild_idx;
}

Side SideOf(Call& call, const World& world, std::int64_t memberIdx) {
  if (memberIdx == call.user.user_idx) return PartySide(call, OwnParty(call), BattleType::GUILD_WAR_BATTLE);
  const Neighbour* neighbour = world.Person(memberIdx);
  Require(neighbour != nullptr, KTResult::UnknownUser);
  return NeighbourSide(call.tables, *neighbour, BattleType::GUILD_WAR_BATTLE);
}

Battle BattleOf(Call& call, const World& world, const GuildWarMatchProto& match, const GuildWarBattleProto& fought) {
  return {.type = BattleType::GUILD_WAR_BATTLE,
          .allies = SideOf(call, world, fought.attack_member_idx),
          .enemies = SideOf(call, world, fought.defense_member_idx),
          .maxTurn = kBattleTurns,
          .metaId = static_cast<int>(match.match_idx),
          .seed = static_cast<std::uint32_t>(Mix(NeighbourSeed(call) ^ static_cast<std::uint64_t>(match.match_idx) ^
                                                 (static_cast<std::uint64_t>(fought.battle_idx) << 40)))};
}

// Member against member in entry order; the match goes to the guild that won more. A battle that runs out of turns
// is the defender's, and so is a draw, or a match that nobody could be sent to.
Ref<GuildWarMatchBattles> FightMatch(Call& call, const World& world, std::int64_t turn, int round,
                                     GuildWarMatchProto& match) {
  auto fought = Share(GuildWarMatchBattles{.match_idx = match.match_idx});
  const std::int64_t drawnAt = DrawnAt(call, turn, round);
  const auto attackers = FindGuild(call, world, match.attack_guild_idx, drawnAt);
  const auto defenders = FindGuild(call, world, match.defense_guild_idx, drawnAt);
  int attackWins = 0;
  int defenseWins = 0;
  const int count =
      attackers && defenders ? std::min({attackers->members.Count(), defenders->members.Count(), kBattlesPerMatch}) : 0;
  for (int i = 0; i < count; ++i) {
    const auto& attacker = attackers->members[i];
    const auto& defender = defenders->members[i];
    auto battle = Share(GuildWarBattleProto{.battle_idx = i + 1,
                                            .attack_member_idx = attacker->member_idx,
                                            .attack_member_name = attacker->member_name,
                                            .defense_member_idx = defender->member_idx,
                                            .defense_member_name = defender->member_name});
    battle->battle_result = Fight(call.tables, BattleOf(call, world, match, *battle))->battle_result;
    attackWins += battle->battle_result == BattleResult::WIN;
    defenseWins += battle->battle_result != BattleResult::WIN;
    fought->battles.push_back(battle);
  }
  match.match_result = attackWins > defenseWins   ? BattleResult::WIN
                       : attackWins < defenseWins ? BattleResult::LOSE
                                                  : BattleResult::TURN_OVER_LOSE;
  return fought;
}

Ref<GuildProto> GuildByIdx(const List<Ref<GuildProto>>& entrants, std::int64_t idx) {
  return FindBy(entrants, &GuildProto::guild_idx, idx);
}

// The first round's matches, the entrants two by two in their order.
List<Ref<GuildWarMatchProto>> FirstRound(const List<Ref<GuildProto>>& entrants, std::int64_t turn) {
  const auto at = [&](int index) { return index < entrants.Count() ? entrants[index] : nullptr; };
  List<Ref<GuildWarMatchProto>> matches;
  for (int slot = 1; slot <= kBracketSize / 2; ++slot) {
    const int first = (slot - 1) * 2;
    matches.push_back(MatchOf(turn, 0, slot, at(first), at(first + 1)));
  }
  return matches;
}

// Fights the rounds whose time has come, and draws the round after each.
void FightRounds(Call& call, const World& world, std::int64_t turn, List<Ref<GuildWarMatchProto>>& matches,
                 List<Ref<GuildWarMatchBattles>>& battles, int rounds) {
  const auto entrants = DrawEntrants(call, world, turn);
  if (matches.empty()) matches = FirstRound(entrants, turn);
  for (int round = 0; round < rounds; ++round) {
    List<Ref<GuildWarMatchProto>> current;
    for (const auto& match : matches) {
      if (match->round_type == kRounds[round]) current.push_back(match);
    }
    const bool pending = std::ranges::any_of(
        current, [](const auto& match) { return match->match_result == BattleResult::BATTLE_RESULT_NONE; });
    if (!pending) continue;
    for (const auto& match : current) battles.push_back(FightMatch(call, world, turn, round, *match));
    if (round + 1 == kRoundCount) break;
    for (int slot = 1; slot * 2 <= current.Count(); ++slot) {
      const auto& left = *current[slot * 2 - 2];
      const auto& right = *current[slot * 2 - 1];
      matches.push_back(MatchOf(turn, round + 1, slot, GuildByIdx(entrants, WinnerIdx(left)),
                                GuildByIdx(entrants, WinnerIdx(right))));
    }
  }
}

// Brings the tournament up to the server's clock.
// The brackets name her guild as it is called now, after a rename too.
void FollowOwnName(const Reading& call, GuildWarState& state) {
  const std::int64_t own = OwnGuildIdx(call);
  if (own == 0) return;
  for (const auto* matches : {&state.matches, &state.previous}) {
    for (const auto& match : *matches) {
      if (match->attack_guild_idx == own) match->attack_guild_name = call.account.guild->guild_name;
      if (match->defense_guild_idx == own) match->defense_guild_name = call.account.guild->guild_name;
    }
  }
}

GuildWarState& Advance(Call& call, const World& world) {
  GuildWarState& state = WarState(call);
  FollowOwnName(call, state);
  const std::int64_t turn = TurnAt(call);
  if (state.turn_idx != turn) {
    if (turn > 1) {
      // A week she missed is fought out whole.
      if (state.turn_idx != turn - 1) {
        state.matches.clear();
        state.battles.clear();
      }
      FightRounds(call, world, turn - 1, state.matches, state.battles, kRoundCount);
      state.previous = std::move(state.matches);
      state.previous_battles = std::move(state.battles);
    }
    state.turn_idx = turn;
    state.matches.clear();
    state.battles.clear();
  }
  const int fought = RoundsFought(call, turn);
  if (call.now >= TurnStart(call, turn) + kReadySeconds)
    FightRounds(call, world, turn, state.matches, state.battles, fought);
  return state;
}

Ref<GuildWarMatchProto> Final(const List<Ref<GuildWarMatchProto>>& matches) {
  return FindBy(matches, &GuildWarMatchProto::round_type, Round::RoundFinal);
}

// The GuildWar row that her guild earned in that tournament.
int PlacementOf(const List<Ref<GuildWarMatchProto>>& matches, std::int64_t guildIdx) {
  int placement = kNoPlacement;
  for (const auto& match : matches) {
    if (match->attack_guild_idx != guildIdx && match->defense_guild_idx != guildIdx) continue;
    if (match->match_result == BattleResult::BATTLE_RESULT_NONE) return kNoPlacement;
    const bool won = WinnerIdx(*match) == guildIdx;
    const int round = static_cast<int>(std::ranges::find(kRounds, match->round_type) - std::begin(kRounds));
    placement = std::max(placement, round + 1 + (won && match->round_type == Round::RoundFinal ? 1 : 0));
  }
  return placement == kRoundCount + 1 ? kWinner : placement == kRoundCount ? kRunnerUp : placement;
}

// The tournament whose reward waits: this week's once its final is fought, else last week's.
std::optional<std::pair<std::int64_t, const List<Ref<GuildWarMatchProto>>*>> Rewardable(const GuildWarState& state) {
  const auto final = Final(state.matches);
  if (final && final->match_result != BattleResult::BATTLE_RESULT_NONE)
    return std::pair{state.turn_idx, &state.matches};
  if (!state.previous.empty()) return std::pair{state.turn_idx - 1, &state.previous};
  return std::nullopt;
}

bool HasReward(const Reading& call, const GuildWarState& state) {
  const auto rewardable = Rewardable(state);
  if (!rewardable || state.rewarded_turn >= rewardable->first || OwnGuildIdx(call) == 0) return false;
  return PlacementOf(*rewardable->second, OwnGuildIdx(call)) != kNoPlacement;
}

Ref<GuildWarMatchBattles> NeedBattles(Call& call, const World& world, int matchIdx) {
  const GuildWarState& state = Advance(call, world);
  // Requests carry the low 32 bits of the match's number.
  for (const auto* list : {&state.battles, &state.previous_battles}) {
    for (const auto& fought : *list) {
      if (static_cast<std::int32_t>(fought->match_idx) == matchIdx) return fought;
    }
  }
  Refuse(KTResult::BadParameter);
}

Ref<GuildWarMatchProto> NeedMatch(Call& call, std::int64_t matchIdx) {
  const GuildWarState& state = WarState(call);
  for (const auto* list : {&state.matches, &state.previous}) {
    if (const auto match = FindBy(*list, &GuildWarMatchProto::match_idx, matchIdx)) return match;
  }
  Refuse(KTResult::BadParameter);
}

// The week's guild points: hers as they stand, the others' made up for the week.
int WeeklyScore(const Reading& call, const GuildProto& guild, std::int64_t turn) {
  if (guild.guild_idx == OwnGuildIdx(call)) return guild.guild_point;
  const auto dice = Mix(NeighbourSeed(call) ^ static_cast<std::uint64_t>(guild.guild_idx * 131 + turn));
  return guild.guild_point + static_cast<int>(dice % kWeeklyScoreSpread);
}

// The round to come of the turn, and when it begins.
std::pair<Round, std::int64_t> NextRound(const Reading& call, std::int64_t turn) {
  const int fought = RoundsFought(call, turn);
  if (call.now < TurnStart(call, turn) + kReadySeconds) return {Round::Round32, TurnStart(call, turn) + kReadySeconds};
  if (fought < kRoundCount) {
    return {fought + 1 < kRoundCount ? kRounds[fought + 1] : Round::RoundFinal, RoundEnd(call, turn, fought)};
  }
  return {Round::RoundReady, TurnStart(call, turn + 1)};
}

// The furthest round that her guild won in the latest tournament that it has won in.
Round LastWinRound(const Reading& call, const GuildWarState& state) {
  const std::int64_t own = OwnGuildIdx(call);
  for (const auto* matches : {&state.matches, &state.previous}) {
    Round best = Round::None;
    for (const auto& match : *matches) {
      const bool won = match->match_result != BattleResult::BATTLE_RESULT_NONE && WinnerIdx(*match) == own;
      if (won && match->round_type > best) best = match->round_type;
    }
    if (best != Round::None) return best;
  }
  return Round::None;
}

}  // namespace

// The tournament's rounds are fought as their times come, whatever she asks of it or of her guild.
KEST_CATCH_UP(GuildInfoReq) {
  if (call.account.guild) Advance(call, World(call));
}
KEST_CATCH_UP(GuildWarInfoReq) { Advance(call, World(call)); }
KEST_CATCH_UP(GuildWarPreviousInfoReq) { Advance(call, World(call)); }

// The hall's tag counts down to the next round, and its flag shows her guild's last win.
KEST_AFTER(GuildInfoReq) {
  if (!call.account.guild) return;
  const auto& state = call.State<GuildWarState>();
  std::tie(res.guild_war_next_round_type, res.guild_war_next_round_time) = NextRound(call, state.turn_idx);
  res.last_guild_war_win_round_type = LastWinRound(call, state);
}

KEST_HANDLE(GuildWarInfoReq) {
  const World world(call);
  const auto& state = call.State<GuildWarState>();
  const std::int64_t turn = state.turn_idx;
  const int fought = RoundsFought(call, turn);
  const bool ready = call.now < TurnStart(call, turn) + kReadySeconds;
  res.turn_idx = turn;
  res.round_type = ready ? Round::RoundReady : kRounds[std::min(fought, kRoundCount - 1)];
  res.round_complete = !ready;
  std::tie(res.next_round_type, res.next_round_time) = NextRound(call, turn);
  // While the entries are open the bracket stands as drawn from them so far, unfought and not yet shown: by it the
  // screen knows that the week has a tournament, and that the last one can be looked back on.
  res.match_list = ready ? FirstRound(DrawEntrants(call, world, turn), turn) : state.matches;
  res.reward = HasReward(call, state);
}

KEST_HANDLE(GuildWarPreviousInfoReq) { res.match_list = call.State<GuildWarState>().previous; }

KEST_HANDLE(GuildWarRewardCollectReq) {
  GuildWarState& state = Advance(call, World(call));
  Require(HasReward(call, state), KTResult::BadTime);
  const auto rewardable = *Rewardable(state);
  const auto row = Need(call.tables.GuildWar()[PlacementOf(*rewardable.second, OwnGuildIdx(call))]);
  state.rewarded_turn = rewardable.first;
  Grant(call, RollFix(call, row->Reward));
  GrowGuild(call, row->RwdGuildExp);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(GuildRankingWeeklyInfoReq) {
  Require(req.guild_ranking_type == GuildRankingWeeklyType::GuildPoint, KTResult::BadType);
  const std::int64_t turn = TurnAt(call);
  List<Ref<GuildProto>> guilds;
  for (const NeighbourGuild& other : World(call).guilds) {
    if (other.guild->guild_idx != OwnGuildIdx(call)) guilds.push_back(other.guild);
  }
  if (call.account.guild) guilds.push_back(call.account.guild);
  std::ranges::sort(guilds, [&](const Ref<GuildProto>& a, const Ref<GuildProto>& b) {
    const int left = WeeklyScore(call, *a, turn);
    const int right = WeeklyScore(call, *b, turn);
    return left != right ? left > right : a->guild_idx < b->guild_idx;
  });
  for (int i = 0; i < guilds.Count(); ++i) {
    const auto& guild = guilds[i];
    const int score = WeeklyScore(call, *guild, turn);
    if (guild->guild_idx == OwnGuildIdx(call)) {
      res.my_guild_rank = i + 1;
      res.my_guild_score = score;
    }
    res.ranking_list.push_back(
        Share(GuildRankingWeeklyProto{.rank = i + 1,
                                      .score = score,
                                      .guild_idx = guild->guild_idx,
                                      .guild_name = guild->guild_name,
                                      .guild_lv = guild->guild_lv,
                                      .member_cnt = guild->member_cnt,
                                      .max_member_cnt = guild->max_member_cnt,
                                      .guild_leader_name = guild->guild_leader_name,
                                      .guild_leader_portrait_id = guild->guild_leader_portrait_id}));
  }
  // The entries close as the next bracket is drawn.
  const std::int64_t entryEnd = TurnStart(call, turn) + kReadySeconds;
  res.turn_end_at = call.now < entryEnd ? entryEnd : TurnStart(call, turn + 1) + kReadySeconds;
}

KEST_HANDLE(GuildWarMemberInfoReq) { res.member_list = NeedGuild(call, World(call), req.guild_idx).members; }

KEST_HANDLE(GuildWarMemberUpdateReq) {
  RequireGuildStaff(call);
  // The whole line-up, each member once.
  const auto members = OwnMembers(call, World(call));
  List<std::int64_t> order = req.member_idx_list;
  auto sorted = order;
  std::ranges::sort(sorted);
  Require(std::ranges::adjacent_find(sorted) == sorted.end() && order.Count() == members.Count(),
          KTResult::BadParameter);
  for (const std::int64_t idx : order) {
    Require(FindBy(members, &GuildWarMemberProto::member_idx, idx) != nullptr, KTResult::BadParameter);
  }
  WarState(call).entry_order = std::move(order);
}

KEST_HANDLE(GuildWarBattleInfoReq) { res.battle_list = NeedBattles(call, World(call), req.match_idx)->battles; }

KEST_HANDLE(GuildWarReplayReq) {
  const World world(call);
  const auto fought = NeedBattles(call, world, req.match_idx);
  const auto battle =
      Need(FindBy(fought->battles, &GuildWarBattleProto::battle_idx, req.battle_idx), KTResult::BadParameter);
  const auto match = NeedMatch(call, fought->match_idx);
  res.battle_info = Fight(call.tables, BattleOf(call, world, *match, *battle));
}

}  // namespace kest::server
