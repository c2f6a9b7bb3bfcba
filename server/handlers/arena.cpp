/*
 * Runs a player's arena: a ladder of user ids in rank order, fights that can swap two places on
 * it, and a reward for the rank held. The handlers share ArenaState, and Arena brings it up to
 * date: it seeds an empty ladder, and in a new period it notes the rank, reopens the reward and
 * lets a neighbour attack. A fight passes through Fight, then Settle for the ranks, then Keep for
 * the record and replay. Handlers that only read the state rely on a catch-up that calls Arena.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "protocol/battle_guild/arena.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/arena_state.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/schedules.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_tables.h"

namespace kest::server {
namespace {

constexpr int kArenaTurns = 15;
constexpr int kKeptRecords = 20;
constexpr int kWinPoints = 20;
constexpr int kLossPoints = 5;

bool IsWin(BattleResult result) { return result == BattleResult::WIN; }

// Ranks count from 1, so a rank's entry is ladder[rank - 1]; 0 means the id is not on the ladder.
int RankOf(const ArenaState& arena, std::int64_t userIdx) {
  const auto found = std::ranges::find(arena.ladder, userIdx);
  return found == arena.ladder.end() ? 0 : static_cast<int>(found - arena.ladder.begin()) + 1;
}

// 0 while a table leaves the period without length: then the first one never ends.
std::int64_t PeriodLength(const Reading& call) {
  return std::int64_t{call.constants.PvpPeriodTurnMinute} * kSecondsPerMinute;
}

// Counts from 1, which leaves 0 in ArenaState to mark a player who has not visited yet. With a
// length of 3600 and 7300 seconds gone since the start, 7300 / 3600 + 1 gives period 3.
std::int64_t PeriodNow(const Reading& call) {
  const std::int64_t length = PeriodLength(call);
  // Avoids a division by zero and holds the period at 1, so that it turns only on the first visit.
  if (length <= 0) return 1;
  return (call.now - StartOfSchedules(call)) / length + 1;
}

// The defence is fought as the period begins; it comes after every record kept and after she began to play, so that
// the records stay in the order they were fought, however long she was away.
std::int64_t DefenceTime(const Reading& call, const ArenaState& arena) {
  const std::int64_t length = PeriodLength(call);
  std::int64_t time = length <= 0 ? call.now : StartOfSchedules(call) + (PeriodNow(call) - 1) * length;
  time = std::max(time, call.account.created_at);
  if (!arena.records.empty()) time = std::max(time, arena.records.front()->start_time + 1);
  // Comes last, so that the steps above cannot date a fight in the future, even when the newest
  // record is from this second.
  return std::min(time, call.now);
}

PvpRankingProto RankingOf(const Reading& call, const Neighbour& neighbour, int rank) {
  return {.user_idx = neighbour.user_idx,
          .user_name = neighbour.user_name,
          .rank = rank,
          .portrait_id = neighbour.portrait_id,
          .lv = neighbour.lv,
          .guild_name = GuildNameOf(call, neighbour),
          .battle_point = neighbour.battle_point};
}

std::int64_t OwnBattlePoint(const Reading& call) { return PartyBattlePoint(call, PartyType::PARTY_PVP); }

Side ArenaParty(const Reading& call) {
  return PartySide(call, PartyOf(call, PartyType::PARTY_PVP), BattleType::PVP_BATTLE);
}

// A win over a better-ranked player takes her rank, and gives her the winner's.
PvpResultProto Settle(ArenaState& arena, std::int64_t attacker, std::int64_t defender, BattleResult result) {
  const int attackRank = RankOf(arena, attacker);
  const int defenseRank = RankOf(arena, defender);
  // The smaller number is the better rank. Rank 7 beating rank 4 leaves the attacker at 4 and the
  // defender at 7; rank 4 beating rank 7 moves nobody.
  if (IsWin(result) && defenseRank < attackRank) {
    std::swap(arena.ladder[attackRank - 1], arena.ladder[defenseRank - 1]);
  }
  return {.battle_result = result, .old_rank = attackRank, .new_rank = RankOf(arena, attacker)};
}

// Puts the newest fight first in both lists and cuts both alike, so that records[i] and replays[i]
// stay the same fight. Indexes shift with each insert, so a fight is named by record_idx, which
// goes on rising as old ones drop off.
void Keep(ArenaState& arena, PvpBattleRecordProto record, Ref<BattleStartProto> battle) {
  record.record_idx = ++arena.last_record_idx;
  arena.records.insert(arena.records.begin(), Share(std::move(record)));
  arena.replays.insert(arena.replays.begin(), std::move(battle));
  if (arena.records.Count() <= kKeptRecords) return;
  arena.records.resize(kKeptRecords);
  arena.replays.resize(kKeptRecords);
}

// While the player was away, the neighbour ranked just below her tried her party.
void DefendAgainstNeighbour(Call& call, ArenaState& arena) {
  const int rank = RankOf(arena, call.user.user_idx);
  // The last on the ladder has nobody below, so the one above attacks, and a win from there moves
  // no rank. With 10 places, rank 4 meets 5 and rank 10 meets 9. Alone at rank 1, this gives 0 and
  // no fight.
  const int attackerRank = rank < arena.ladder.Count() ? rank + 1 : rank - 1;
  if (attackerRank < 1) return;
  const auto attacker = FindNeighbour(call, arena.ladder[attackerRank - 1]);
  if (!attacker || PartyOf(call, PartyType::PARTY_PVP).empty()) return;

  // The neighbour fights as the allies, so the result is the attacker's: a WIN here is the
  // player's defeat. Records keep that view for both kinds of fight, while their target fields
  // name the other player.
  auto battle = Fight(call.tables, {.type = BattleType::PVP_BATTLE,
                                    .allies = NeighbourSide(call.tables, *attacker, BattleType::PVP_BATTLE),
                                    .enemies = ArenaParty(call),
                                    .maxTurn = kArenaTurns});
  PvpBattleRecordProto record{.start_time = DefenceTime(call, arena),
                              .attack_user_idx = attacker->user_idx,
                              .defense_user_idx = call.user.user_idx,
                              .attack_rank = attackerRank,
                              .defense_rank = rank,
                              .battle_result = battle->battle_result,
                              .target_user_name = attacker->user_name,
                              .target_user_portrait_id = attacker->portrait_id,
                              .target_user_lv = attacker->lv};
  Settle(arena, attacker->user_idx, call.user.user_idx, battle->battle_result);
  Keep(arena, std::move(record), std::move(battle));
}

// The player joins the ladder by her party's strength, and a new period pays for the rank held as it began.
ArenaState& Arena(Call& call) {
  auto& arena = call.State<ArenaState>();
  if (arena.ladder.empty()) {
    // The battle point comes first in each pair, so the descending sort goes by strength, then by
    // the larger id. Ids 5, 7 and 8 with 900, 900 and 1200 points stand as 8, 7, 5.
    std::vector<std::pair<std::int64_t, std::int64_t>> strengths{{OwnBattlePoint(call), call.user.user_idx}};
    for (const auto& neighbour : *SharedNeighbours(call))
      strengths.emplace_back(neighbour.battle_point, neighbour.user_idx);
    std::ranges::sort(strengths, std::ranges::greater{});
    for (const auto& [battlePoint, idx] : strengths) arena.ladder.push_back(idx);
  }

  const std::int64_t period = PeriodNow(call);
  if (arena.period == period) return arena;
  const bool isFirstVisit = arena.period == 0;
  // Read before the defence below, which may cost her a place. However many periods went by, one
  // rank is noted and at most one defence is fought.
  arena.prev_rank = isFirstVisit ? 0 : RankOf(arena, call.user.user_idx);
  arena.prev_reward = false;
  arena.period = period;
  // Nobody tries a party before she has joined the ladder: her first visit is what puts her on it.
  if (!isFirstVisit) DefendAgainstNeighbour(call, arena);
  return arena;
}

int MyRank(const Reading& call) { return RankOf(call.State<ArenaState>(), call.user.user_idx); }

// Both ends of a band count, and the first band that fits is taken. Null means no band holds the
// rank, which the reward handler refuses.
Ref<KeTablePvpRankData> BandOf(const Reading& call, int rank) {
  for (const auto& band : call.tables.PvpRank()) {
    if (band->RankStart <= rank && rank <= band->RankEnd) return band;
  }
  return nullptr;
}

void GrantPoints(Call& call, int points) {
  const int id = call.tables.ItemMat().GetIdByType(ItemMatType::PVP_POINT);
  // Without a valid item id the points are left out, and the battle still goes through.
  if (id > 0) Grant(call, RwdType::Material, id, points);
}

}  // namespace

// Her place on the ladder and its new period are hers whatever she asks of the arena.
KEST_CATCH_UP(PvpInfoReq) { Arena(call); }
// The handlers of these requests only read the state, so the ladder and period must be ready
// beforehand; the battle and reward handlers call Arena themselves.
KEST_CATCH_UP(PvpBattleRecordReq) { Arena(call); }
KEST_CATCH_UP(PvpBattleReplayReq) { Arena(call); }
KEST_CATCH_UP(PvpRankingListReq) { Arena(call); }

// The players just above, or below for the first.
KEST_HANDLE(PvpInfoReq) {
  const auto& arena = call.State<ArenaState>();
  res.rank = MyRank(call);
  res.prev_rank = arena.prev_rank;
  res.prev_reward = arena.prev_reward;
  const int count = std::max(call.constants.PvpMatchListCnt, 1);
  const int first = std::max(1, std::min(res.rank - count, arena.ladder.Count() - count));
  // Walks one rank more than the list holds, since her own is skipped. With count 5 on a ladder of
  // 100, rank 10 sees 5 to 9, rank 3 sees 1, 2, 4, 5 and 6, and rank 1 sees 2 to 6. An id with no
  // neighbour shortens the list.
  for (int rank = first; rank < first + count + 1 && rank <= arena.ladder.Count(); ++rank) {
    if (rank == res.rank || res.target_list.Count() == count) continue;
    if (const auto rival = FindNeighbour(call, arena.ladder[rank - 1])) {
      res.target_list.push_back(Share(RankingOf(call, *rival, rank)));
    }
  }
}

// Ranks of 0 are a revenge, which checks none. Every attack takes a ticket.
KEST_HANDLE(PvpBattleStartReq) {
  auto& arena = Arena(call);
  const auto rival = NeedNeighbour(call, req.target_user_idx);
  // Both have to be 0; a single 0 is compared with the ladder like any other rank.
  const bool isRevenge = req.rank == 0 && req.target_rank == 0;
  if (!isRevenge) {
    Require(req.rank == MyRank(call), KTResult::KTR_PVP_ALREADY_MY_RANK_CHANGE);
    Require(req.target_rank == RankOf(arena, rival.user_idx), KTResult::KTR_PVP_ALREADY_TARGET_RANK_CHANGE);
  }
  // Checked before the ticket is spent, so that a refusal here does not cost one.
  Require(TokenCount(call, TokenType::Pvp) >= 1, KTResult::NeedToken);
  Require(!PartyOf(call, PartyType::PARTY_PVP).empty(), KTResult::BadParameter);
  SpendToken(call, TokenType::Pvp);

  res.battle_start_proto = Fight(call.tables, {.type = BattleType::PVP_BATTLE,
                                               .allies = ArenaParty(call),
                                               .enemies = NeighbourSide(call.tables, rival, BattleType::PVP_BATTLE),
                                               .maxTurn = kArenaTurns});
  const BattleResult result = res.battle_start_proto->battle_result;
  // Taken before Settle, since a win may hand the rival the player's old rank.
  const int targetRank = RankOf(arena, rival.user_idx);
  res.pvp_result_proto = Share(Settle(arena, call.user.user_idx, rival.user_idx, result));
  Keep(arena,
       {.start_time = call.now,
        .attack_user_idx = call.user.user_idx,
        .defense_user_idx = rival.user_idx,
        .attack_rank = res.pvp_result_proto->old_rank,
        .defense_rank = targetRank,
        .battle_result = result,
        .target_user_name = rival.user_name,
        .target_user_portrait_id = rival.portrait_id,
        .target_user_lv = rival.lv},
       res.battle_start_proto);
  GrantPoints(call, IsWin(result) ? kWinPoints : kLossPoints);
  call.Raise(Progress{.type = AchieveMissionType::AMT_PVP_COUNT});
  if (IsWin(result)) call.Raise(Progress{.type = AchieveMissionType::AMT_PVP_WIN_COUNT});
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(PvpRewardCollectReq) {
  // May begin a new period, so it must come before prev_reward and prev_rank are read.
  auto& arena = Arena(call);
  Require(!arena.prev_reward, KTResult::BadParameter);
  const auto band = Need(BandOf(call, arena.prev_rank), KTResult::BadParameter);
  Grant(call, RollFix(call, band->RwdRank));
  arena.prev_reward = true;
  res.prev_reward = true;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(PvpBattleRecordReq) { res.battle_record_list = call.State<ArenaState>().records; }

KEST_HANDLE(PvpBattleReplayReq) {
  const auto& arena = call.State<ArenaState>();
  for (int i = 0; i < arena.records.Count(); ++i) {
    if (arena.records[i]->record_idx == req.record_idx) res.battle_start_proto = arena.replays[i];
  }
  // A number that matches no kept record, such as one already dropped past the limit of 20, leaves
  // the battle unset and is refused.
  Need(res.battle_start_proto, KTResult::BadParameter);
}

// The whole ladder, the player's own row among them.
KEST_HANDLE(PvpRankingListReq) {
  const auto& arena = call.State<ArenaState>();
  res.my_rank = MyRank(call);
  res.guild_name = call.account.guild ? call.account.guild->guild_name : "";
  for (int rank = 1; rank <= arena.ladder.Count(); ++rank) {
    const std::int64_t idx = arena.ladder[rank - 1];
    if (const auto rival = FindNeighbour(call, idx)) {
      res.ranking_list.push_back(Share(RankingOf(call, *rival, rank)));
      continue;
    }
    // The ladder is seeded from the neighbours and the player alone, so an id that finds no
    // neighbour is taken for hers.
    res.ranking_list.push_back(Share(PvpRankingProto{.user_idx = idx,
                                                     .user_name = call.user.user_name,
                                                     .rank = rank,
                                                     .portrait_id = call.user.portrait_id,
                                                     .lv = call.user.lv,
                                                     .guild_name = res.guild_name,
                                                     .battle_point = OwnBattlePoint(call)}));
  }
}

}  // namespace kest::server
