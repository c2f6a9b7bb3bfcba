#include "protocol/shop_event/shop.h"
#include "server/handler.h"
#include "tables/catalogue/shop_tables.h"

// Free diamonds into gold, a few times a day: each exchange of the day asks more and gives more.
namespace kest::server {

KEST_HANDLE(ShopGoldBuyReq) {
  const int left = TokenCount(call, TokenType::GoldBuy);
  Require(left > 0, KTResult::NeedToken);
  const auto vip = Need(call.tables.Vip()[call.user.vip_lv], KTResult::BadVipPermit);
  const int index = std::clamp(vip->GoldBuyToken - left, 0, std::max(vip->GoldBuyToken - 1, 0));
  const auto gold = Need(call.tables.ShopGold()[call.user.lv], KTResult::BadMetaData);
  const auto cost = Need(call.tables.ShopGoldCost()[index + 1], KTResult::BadMetaData);
  Require(index < gold->Gold.Count(), KTResult::BadMetaData);
  Charge(call, CostType::DiaFreeFirst, cost->ReqDia);
  SpendToken(call, TokenType::GoldBuy);
  Grant(call, RwdType::GoldFree, 0, gold->Gold[index]);
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
