#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

// What the memorial day has brought.
struct MemorialGift {
  // The row that describes the gift.
  static Ref<KeTableAttendanceMemorialData> Row();
  // Null for a level without a bonus.
  static Ref<KeTableRwdFixData> VipBonus(int vipLv);
  // Tells the bonus of that level from the rest of the gains.
  static MemorialGift Split(List<Ref<RwdItemProto>> gains, int vipLv);

  List<Ref<RwdItemProto>> rewards;
  List<Ref<RwdItemProto>> vipRewards;
  bool hasVipBonus = false;
};

}  // namespace kest
