/*
 * Picks an offer after a boss battle, by its result and the player's level, and puts it in the
 * account's one offer slot until its time runs out. The ids already offered are kept in
 * TriggerState, and the battle's response carries the new offer to the client.
 */
#include "protocol/battle_guild/boss.h"
#include "server/handler.h"
#include "server/handlers/trigger_state.h"
#include "tables/catalogue/shop_tables.h"

// Offers for a limited time, raised by battles. Each offer is made once; a new one takes the place of the last.
namespace kest::server {
namespace {

constexpr std::int64_t kSecondsPerMinute = 60;

Ref<ShopTriggerChangeBaseProto> Offer(Call& call, ShopTriggerType type) {
  List<int>& offered = call.State<TriggerState>().offered;
  // The first fitting row in table order wins; an LvMax of 0 sets no upper level.
  const auto row = call.tables.ShopTrigger().Find([&](const auto& each) {
    return each->TriggerType == static_cast<int>(type) && call.user.lv >= each->LvMin &&
           (each->LvMax == 0 || call.user.lv <= each->LvMax) && !offered.Contains(each->Id);
  });
  // With nothing left to offer, the offer already in the slot stays.
  if (!row) return nullptr;
  offered.push_back(row->Id);
  const std::int64_t endAt = call.now + row->BuyTimeMinute * kSecondsPerMinute;
  call.account.shop_trigger = Share(ShopTriggerProto{.meta_id = row->Id, .type = type, .buy_end_at = endAt});
  return Share(ShopTriggerChangeBaseProto{
      .add_change = Share(ShopTriggerChangeAddProto{.meta_id = row->Id, .type = type, .buy_end_at = endAt})});
}

}  // namespace

KEST_AFTER(BossBattleStartReq) {
  // A response without a battle counts as a loss.
  const bool isWin = res.battle_start && res.battle_start->battle_result == BattleResult::WIN;
  if (const auto offer = Offer(call, isWin ? ShopTriggerType::BossBattleWin : ShopTriggerType::BossBattleLose))
    res.shop_trigger_change_list = {offer};
}

}  // namespace kest::server
