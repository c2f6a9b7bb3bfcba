#include "protocol/battle_guild/trial_tower.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/rules/rewards.h"
#include "tables/catalogue/content_tables.h"

namespace kest::server {
namespace {

constexpr int kTowerTurns = 15;

Side TowerParty(const Call& call) {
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

// TODO(neighbours): rank the made-up neighbours beside the player once they land.
KEST_HANDLE(TrialTowerRankingListReq) {
  res.ranking_list = {Share(TrialTowerRankingProto{.user_idx = call.user.user_idx,
                                                   .user_name = call.user.user_name,
                                                   .rank = 1,
                                                   .portrait_id = call.user.portrait_id,
                                                   .lv = call.user.lv,
                                                   .meta_id = call.account.trial_tower_meta_id})};
}

}  // namespace kest::server
