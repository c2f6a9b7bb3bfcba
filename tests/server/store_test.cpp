#include "engine/text/format.h"
#include "protocol/shop_event/paid_shop.h"
#include "server/events.h"
#include "support/server_test.h"
#include "tables/catalogue/shop_tables.h"

namespace kest::test {
namespace {

using server::Call;
using ServerStore = ServerTest;

// One product of the store's tables, and what its purchase delivers at once.
struct Product {
  std::string kind;
  int rowId;
  std::string productId;
  int vipExp;
  // Mails that the purchase sends: the contents, and a pass's first day.
  std::size_t mails;
};

List<Product> EveryProduct(const KeTableSet& tables) {
  List<Product> products;
  for (const auto& row : tables.ShopDia())
    products.push_back({"diamonds", row->Id, row->GoogleProductID, row->VipExp, 1});
  for (const auto& row : tables.ShopPackage())
    products.push_back({"package", row->Id, row->GoogleProductID, row->VipExp, 1});
  for (const auto& row : tables.ShopPeriod())
    products.push_back({"period pass", row->Id, row->GoogleProductID, row->VipExp, 2});
  for (const auto& row : tables.ShopTrigger())
    products.push_back({"offer", row->Id, row->GoogleProductID, row->VipExp, 1});
  for (const auto& row : tables.Pass())
    products.push_back({"battle pass", row->Id, row->GoogleProductID, row->VipExp, 0});
  return products;
}

// All the VIP experience earned, over the levels too.
int VipExpOf(Call& call) {
  int exp = call.user.vip_exp;
  for (const auto& level : call.tables.Vip()) exp += level->Id < call.user.vip_lv ? level->Exp : 0;
  return exp;
}

// Whatever the store sells delivers what it shows at once, and once, however often the store tells of the order.
TEST_F(ServerStore, EveryProductDeliversItsPartsAtOnceAndOnce) {
  LogInDemo();
  const auto products = EveryProduct(Tables());
  ASSERT_FALSE(products.empty());
  int order = 0;
  for (const Product& product : products) {
    SCOPED_TRACE(Format("{0} {1}", product.kind, product.rowId));
    // A fresh account for each, so that no earlier purchase, running pass or VIP ceiling stands in the way.
    Game().Edit([&](Call& call) {
      call.account.mail_list.clear();
      call.account.pass_list.clear();
      call.account.shop_period_list.clear();
      call.user.vip_lv = 1;
      call.user.vip_exp = 0;
      call.account.shop_trigger = Share(ShopTriggerProto{.meta_id = product.rowId, .buy_end_at = call.now + 3600});
    });
    const server::StorePurchase purchase{
        .orderId = Format("order-{0}", ++order), .productId = product.productId, .rowId = product.rowId};
    for (int told = 0; told < 2; ++told) Game().Edit([&](Call& call) { call.Raise(purchase); });
    const auto [vipExp, mails] =
        Game().Read([](Call& call) { return std::pair{VipExpOf(call), call.account.mail_list.size()}; });
    EXPECT_EQ(vipExp, product.vipExp);
    EXPECT_EQ(mails, product.mails);
  }
}

}  // namespace
}  // namespace kest::test
