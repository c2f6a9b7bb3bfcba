#include <algorithm>
#include <tuple>

#include "protocol/battle_guild/trial_tower.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/content_tables.h"

namespace kest::server {
namespace {

constexpr int kTowerTurns = 15;
// How far a neighbour has climbed.
constexpr int kLevelsPerFloor = 6;

Side TowerParty(const Reading& call) {
  return PartySide(call, PartyOf(call, PartyType::PARTY_TRIAL_TOWER), BattleType::TRIAL_TOWER_BATTLE);
}

}  // namespace

KEST_HANDLE(TrialTowerBattleInfoReq) {
  const auto floor = Need(call.tables.TrialTower()[req.meta_id]);
  for (const auto& member : PartyOf(call, PartyType::PARTY_TRIAL_TOWER))
    res.ally_char_id_list.push_back(member->char_id);
  for (const auto& enemy : Entries(LineUp(call.tables, floor->BtlSet), Team::Enemy)) {
    res.enemy_list.push_back(
        Share(TrialTowerEnemyProto{.char_id = enemy->char_id, .battle_point = enemy->battle_point}));
  }
}

// Only the floor above the highest cleared one can be fought. Its clear pays once; a defeat costs nothing.
KEST_HANDLE(TrialTowerBattleStartReq) {
  Require(req.meta_id == call.account.trial_tower_meta_id + 1, KTResult::BadMetaId);
  const auto floor = Need(call.tables.TrialTower()[req.meta_id]);
  SetParty(call, PartyType::PARTY_TRIAL_TOWER, req.char_id_list);

  res.battle_start = Fight(call.tables, {.type = BattleType::TRIAL_TOWER_BATTLE,
                                         .allies = TowerParty(call),
                                         .enemies = LineUp(call.tables, floor->BtlSet),
                                         .maxTurn = kTowerTurns,
                                         .metaId = floor->Id,
                                         .btlSetId = floor->BtlSet});
  if (res.battle_start->battle_result == BattleResult::WIN) {
    call.account.trial_tower_meta_id = floor->Id;
    Grant(call, RollGroup(call, floor->RwdGrp));
  }
  res.meta_id = call.account.trial_tower_meta_id;
  res.item_change_list = call.TakeChanges();
}

// The neighbours have climbed by their level; the player stands among them by her own highest floor.
KEST_HANDLE(TrialTowerRankingListReq) {
  List<Ref<TrialTowerRankingProto>> climbers{
      Share(TrialTowerRankingProto{.user_idx = call.user.user_idx,
                                   .user_name = call.user.user_name,
                                   .portrait_id = call.user.portrait_id,
                                   .lv = call.user.lv,
                                   .meta_id = call.account.trial_tower_meta_id})};
  const int floors = call.tables.TrialTower().Count();
  for (const auto& neighbour : *SharedNeighbours(call)) {
    climbers.push_back(Share(TrialTowerRankingProto{.user_idx = neighbour.user_idx,
                                                    .user_name = neighbour.user_name,
                                                    .portrait_id = neighbour.portrait_id,
                                                    .lv = neighbour.lv,
                                                    .meta_id = std::min(floors, neighbour.lv / kLevelsPerFloor)}));
  }
  // On a tie the player goes first, then by idx, so that the order holds from one request to the next.
  const std::int64_t me = call.user.user_idx;
  std::ranges::sort(climbers, [me](const auto& a, const auto& b) {
    return std::tuple(a->meta_id, a->user_idx == me, -a->user_idx) >
           std::tuple(b->meta_id, b->user_idx == me, -b->user_idx);
  });
  for (int i = 0; i < climbers.Count(); ++i) climbers[i]->rank = i + 1;
  res.ranking_list = std::move(climbers);
}

}  // namespace kest::server
