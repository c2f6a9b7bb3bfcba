#include "protocol/battle_guild/boss.h"
#include "engine/text/random.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "tables/catalogue/hunt_tables.h"

namespace kest::server {
namespace {

// A stage that has been cleared, or the next one.
Ref<KeTableHuntData> ReachedStage(const Reading& call, int huntId) {
  const auto stage = Need(call.tables.Hunt()[huntId]);
  Require(huntId <= call.user.hunt_id + 1, KTResult::BadMetaId);
  return stage;
}

Side BossParty(const Reading& call) {
  return PartySide(call, PartyOf(call, PartyType::PARTY_BOSS), BattleType::BOSS_BATTLE);
}

void PayFirstClear(Call& call, const KeTableHuntData& stage, BossBattleStartRes& res) {
  call.user.hunt_id = stage.Id;
  res.first_clear = true;
  Grant(call, RwdType::GoldFree, 0, stage.BossGold);
  GrantExp(call, stage.BossExp, res);
  call.Raise(Progress{AchieveMissionType::AMT_HUNT_STAGE});
}

}  // namespace

KEST_HANDLE(BossBattleInfoReq) {
  res.try_hunt_id = req.try_hunt_id;
  res.ally_list = Entries(BossParty(call), Team::Ally);
  res.enemy_list = Entries(LineUp(call.tables, ReachedStage(call, req.try_hunt_id)->BtlSetBoss), Team::Enemy);
}

// Beating a boss again takes a ticket and pays its drops; where the stage offers no retry, it is only practice.
// A defeat costs nothing.
KEST_HANDLE(BossBattleStartReq) {
  const auto stage = ReachedStage(call, req.try_hunt_id);
  const bool isNew = stage->Id > call.user.hunt_id;
  const bool takesTicket = !isNew && stage->BossRetry;
  Require(!takesTicket || TokenCount(call, TokenType::Boss) > 0, KTResult::NeedToken);
  // A beginner with no hero fights alone without a party screen: that is no choice to keep, and the first party she is
  // shown is her strongest.
  if (call.account.sub_char_info.empty()) {
    RequireLineUp(call, req.char_id_list);
  } else {
    SetParty(call, PartyType::PARTY_BOSS, req.char_id_list);
  }

  res.battle_start = Fight(call.tables, {.type = BattleType::BOSS_BATTLE,
                                         .allies = BossParty(call),
                                         .enemies = LineUp(call.tables, stage->BtlSetBoss),
                                         .maxTurn = call.tables.HuntGroup()[stage->Grp]->TurnBoss,
                                         .metaId = stage->Id,
                                         .btlSetId = stage->BtlSetBoss});
  if (res.battle_start->battle_result == BattleResult::WIN && (isNew || takesTicket)) {
    isNew ? PayFirstClear(call, *stage, res) : SpendToken(call, TokenType::Boss);
    if (Random::Value() < stage->RwdProBoss) Grant(call, RollGroup(call, stage->RwdGrpBoss));
    call.Raise(Progress{AchieveMissionType::AMT_BOSS_WIN_COUNT});
  }
  res.hunt_id = call.user.hunt_id;
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
