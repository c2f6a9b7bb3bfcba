#include "engine/base/log.h"
#include "engine/text/format.h"
#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/store_state.h"
#include "tables/catalogue/shop_tables.h"

// What the store's purchases pay. The store tells of each purchase by its order, perhaps more than once.
namespace kest::server {
namespace {

constexpr std::size_t kOrdersKept = 256;

// Remembers the order; false when it was settled before.
bool IsNewOrder(Call& call, const std::string& orderId) {
  List<NullableString>& settled = call.State<StoreState>().settled_orders;
  if (orderId.empty() || settled.Contains(orderId)) return false;
  settled.push_back(orderId);
  if (settled.size() > kOrdersKept) settled.erase(settled.begin());
  return true;
}

// Diamonds come by mail, and the VIP experience at once.
bool PayDiamonds(Call& call, const StorePurchase& purchase) {
  const auto row = call.tables.ShopDia()[purchase.rowId];
  if (!row || row->GoogleProductID != purchase.productId) return false;
  SendMail(call, row->MailID, RollGroup(call, row->Rwd));
  GrantVipExp(call, row->VipExp);
  return true;
}

// A package's limit starts again once its reset time has passed since the first purchase of the period. One whose
// reset time is 0 never starts again.
Ref<ShopPackageProto> CountPurchase(Call& call, const KeTableShopPackageData& row) {
  const auto record = FindOrAdd(call.account.shop_package_list, &ShopPackageProto::meta_id, row.Id);
  const bool isNewPeriod =
      record->buy_cnt == 0 || (row.BuyResetTime > 0 && call.now >= record->buy_last_reset_at + row.BuyResetTime);
  if (isNewPeriod) {
    record->buy_cnt = 0;
    record->buy_last_reset_at = call.now;
  }
  ++record->buy_cnt;
  return record;
}

// The contents come by mail, the VIP experience at once, and the push tells the client of the new count.
bool PayPackage(Call& call, const StorePurchase& purchase) {
  const auto row = call.tables.ShopPackage()[purchase.rowId];
  if (!row || row->GoogleProductID != purchase.productId) return false;
  const auto record = CountPurchase(call, *row);
  SendMail(call, row->MailID, RollGroup(call, row->Rwd));
  GrantVipExp(call, row->VipExp);
  call.Push(ChannelServerProtocol::SHOP_PACKAGE_BUY_NOTI_ID, ShopPackageBuyNoti{.shop_package_info = record});
  return true;
}

}  // namespace

KEST_ON(StorePurchase) {
  if (!IsNewOrder(call, event.orderId)) return;
  if (PayDiamonds(call, event) || PayPackage(call, event)) return;
  LogWarning(Format("[Server] the store sold {0} as row {1}, which no shop has", event.productId, event.rowId));
}

}  // namespace kest::server
