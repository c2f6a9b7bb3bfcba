#include "protocol/shop_event/shop_refresh.h"
#include "protocol/core/login.h"
#include "server/handler.h"
#include "server/server_rules/refresh_shops.h"

// The refreshing shops: see server_rules/refresh_shops.h.
namespace kest::server {
namespace {

// Of a shop brought up to date.
template <class Response>
void Answer(const Reading& call, int refreshId, Response& res) {
  const auto shop = FindBy(call.account.shop_refresh_list, &ShopRefreshProto::refresh_id, refreshId);
  res.refresh_info = Share(*Need(shop, KTResult::BadParameter));
  res.resource_list = RefreshShopGoods(call, refreshId);
}

}  // namespace

// Goods of a turn gone by are drawn anew whoever looks at the shop.
KEST_CATCH_UP(ShopRefreshInfoReq) { OpenRefreshShop(call, req.refresh_id); }

KEST_HANDLE(ShopRefreshInfoReq) { Answer(call, req.refresh_id, res); }

KEST_HANDLE(ShopRefreshRenewReq) {
  RenewRefreshShop(call, req.refresh_id);
  Answer(call, req.refresh_id, res);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(ShopRefreshBuyReq) {
  res.buy_cnt = BuyFromRefreshShop(call, req.refresh_id, req.resource_id, req.cnt);
  if (req.refresh_id == static_cast<int>(EShopRefreshType::GENERAL)) {
    call.Raise(Progress{AchieveMissionType::AMT_GENERAL_BUY_COUNT, req.cnt});
  } else if (req.refresh_id == static_cast<int>(EShopRefreshType::PVP)) {
    call.Raise(Progress{AchieveMissionType::AMT_PVP_BUY_COUNT, req.cnt});
  }
  res.change_list = call.TakeChanges();
}

// The renewal counts that the login sends are those of the current shop day.
KEST_AFTER(UserLoginReq) {
  for (const RefreshShopKind& kind : kRefreshShops) OpenRefreshShop(call, int(kind.id));
  res.shop_refresh_list = call.account.shop_refresh_list;
}

}  // namespace kest::server
