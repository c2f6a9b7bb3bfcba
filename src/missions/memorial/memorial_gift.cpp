/*
 * Looks up the memorial gift in the tables and sorts what was received into the gift itself and
 * the VIP bonus.
 */
#include "missions/memorial/memorial_gift.h"

#include "protocol/core/item.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

// The first row with a reward stands for the gift; null if there is none.
Ref<KeTableAttendanceMemorialData> MemorialGift::Row() {
  return KeTableManager::Instance().AttendanceMemorial().Find([](const auto& row) { return row->Rwd != 0; });
}

Ref<KeTableRwdFixData> MemorialGift::VipBonus(int vipLv) {
  const auto row = Row();
  if (!row || vipLv < 1 || vipLv > row->VipRwd.Count()) return nullptr;
  // Levels count from 1 and the list from 0: level 3 reads entry 2.
  return KeTableManager::Instance().RewardFix()[row->VipRwd[vipLv - 1]];
}

MemorialGift MemorialGift::Split(List<Ref<RwdItemProto>> gains, int vipLv) {
  const auto bonus = VipBonus(vipLv);
  // The flag tells that the level has a bonus, even if none of the gains match it.
  MemorialGift gift{.rewards = std::move(gains), .hasVipBonus = bonus != nullptr};
  if (!bonus) return gift;

  // Each bonus element moves at most one gain, matched by type and id but not by amount.
  for (const int id : bonus->Rwd) {
    const auto element = KeTableManager::Instance().RewardElement()[id];
    const auto reward = gift.rewards.Find(
        [&](const auto& each) { return element && each->rwd_type == element->Type && each->meta_id == element->Par; });
    if (!reward) continue;
    gift.rewards.Remove(reward);
    gift.vipRewards.push_back(reward);
  }
  return gift;
}

}  // namespace kest
