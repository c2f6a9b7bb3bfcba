#pragma once

#include <set>

#include "protocol/fwd.h"
#include "protocol/shop_event/paid_shop.h"
#include "protocol/shop_event/pass.h"
#include "protocol/shop_event/vip.h"
#include "tables/catalogue/kinds.h"

namespace kest {

struct KeTableShopRefreshResourceData;

// Progress in each season of the battle pass.
class KeShopPass {
 public:
  Ref<PassProto> Get(int id) const;
  void Update(const List<Ref<PassProto>>& passes);
  void Update(Ref<PassProto> pass);
  // These two do nothing for a season without a record.
  Ref<PassProto> UpdateStep(int id, int freeStep, int premiumStep);
  void UpdatePoint(int id, int point);
  void SetPremiumPass(int id);

  List<Ref<PassProto>> ShopPassUserDataList;
};

// The products that pay a reward every day of a period.
class KeShopPeriod {
 public:
  Ref<ShopPeriodProto> Get(int id) const;
  void Update(const List<Ref<ShopPeriodProto>>& periods);
  void Update(Ref<ShopPeriodProto> period);

  List<Ref<ShopPeriodProto>> ShopPeriodUserDataList;
};

class KeShopRefresh {
 public:
  // The rows of a refreshing shop's goods, in the order of display. Goods that the table lacks are left out.
  static List<Ref<KeTableShopRefreshResourceData>> GetRefreshResourceDataList(
      const List<Ref<ShopRefreshResourceProto>>& goods);

  // Whether the goods a shop showed last have passed their time, for the shops whose marks the lobby reads after
  // their windows have closed: the currency shop's general and arena tabs and the VIP shop. Each shop's clock writes
  // its own alone, so one shop's fresh goods never clear another's mark.
  bool IsDue(EShopRefreshType shop) const { return due.contains(shop); }
  void SetDue(EShopRefreshType shop, bool isDue);

 private:
  std::set<EShopRefreshType> due;
};

// The offers that battles raise for a limited time. One is presented at a time.
class KeShopTrigger {
 public:
  Ref<ShopTriggerProto> Get(int id) const;
  void SetTriggerShopData(Ref<ShopTriggerProto> trigger);
  void Update(const List<Ref<ShopTriggerProto>>& offers);
  // Whether the presented offer still runs.
  bool IsEnableShopTrigger() const;
  // Presents the first offer and gives it; null when there is none, or while another runs.
  Ref<ShopTriggerProto> GetTriggerPopupInfo();

  List<Ref<ShopTriggerProto>> ShopTriggerUserDataList;
  // The one presented, or null.
  Ref<ShopTriggerProto> BaseShopTriggerData;
};

// Neither record is ever null.
class KeVipBenefit {
 public:
  void UpdateShopVipExp(Ref<ShopVipExpProto> shopVipExp);
  void UpdateShopVipFund(Ref<ShopVipFundProto> shopVipFund);

  Ref<ShopVipExpProto> ShopVipExp = MakeRef<ShopVipExpProto>();
  Ref<ShopVipFundProto> ShopVipFund = MakeRef<ShopVipFundProto>();
};

}  // namespace kest
