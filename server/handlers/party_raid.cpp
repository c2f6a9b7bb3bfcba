#include "protocol/battle_guild/party_raid.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/party_raid_state.h"
#include "tables/catalogue/content_tables.h"

namespace kest::server {
namespace {

constexpr int kDefaultTurns = 15;

Side RaidParty(const Call& call) {
  return PartySide(call, PartyOf(call, PartyType::PARTY_RAID), BattleType::PARTY_RAID_BATTLE);
}

}  // namespace

KEST_HANDLE(PartyRaidBattleInfoReq) {
  const auto raid = Need(call.tables.PartyRaid()[req.meta_id]);
  res.ally_list = Entries(RaidParty(call), Team::Ally);
  res.enemy_list = Entries(LineUp(call.tables, raid->BtlSet), Team::Enemy);
}

// A fight alone takes a ticket; a win pays the first-win rewards once, and the usual ones after.
KEST_HANDLE(PartyRaidSoloBattleStartReq) {
  const auto raid = Need(call.tables.PartyRaid()[req.meta_id]);
  SetParty(call, PartyType::PARTY_RAID, req.char_id_list);
  Require(BattlePoint(PartyOf(call, PartyType::PARTY_RAID)) >= raid->NeedAtt, KTResult::BadCount);
  SpendToken(call, TokenType::PartyRaid);

  res.battle_start = Fight(call.tables, {.type = BattleType::PARTY_RAID_BATTLE,
                                         .allies = RaidParty(call),
                                         .enemies = LineUp(call.tables, raid->BtlSet),
                                         .maxTurn = raid->Turn > 0 ? raid->Turn : kDefaultTurns,
                                         .metaId = raid->Id,
                                         .btlSetId = raid->BtlSet});
  res.game_result = res.battle_start->battle_result;
  res.time_reward_event_rate = 1;
  if (res.game_result == BattleResult::WIN) {
    auto& cleared = call.State<PartyRaidState>().solo_cleared;
    const bool isFirst = !cleared.Contains(raid->Id);
    if (isFirst) cleared.push_back(raid->Id);
    Grant(call, RollGroup(call, isFirst ? raid->RwdSoloFirst : raid->RwdSolo));
  }
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
