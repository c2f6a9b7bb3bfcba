/*
 * Buys goods with medals in the defence shop, then renews them twice, first free and then for
 * diamonds. The fixture leaves the shop open with its goods drawn, and the steps of the test build
 * on one another: the paid renewal is only reached once the free one is used.
 */
#include "content/defense/defense_shop.h"

#include "core/utils/number_extensions.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "protocol/shop_event/shop_refresh.h"
#include "support/game_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

class DefenseShop : public GameTest {
 protected:
  void SetUp() override {
    Login();
    Tap("OnBtnQuest");
    Tap("Defense/Open");
    Tap("OnBtnExchange");
    WaitUntil([] { return Ui().FindByClass<KeUIDefenseShop>() != nullptr; }, "the shop");
    WaitForText("0/");
  }
  static std::int64_t Medals() {
    return Data().Material->GetCount(
        KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::DEFENSE_WAR_VICTORY));
  }
};

TEST_F(DefenseShop, GoodsAreBoughtWithMedalsAndRenewedFreeThenInTheRowsCurrency) {
  EXPECT_EQ(Hooks().Last<ShopRefreshInfoReq>()->refresh_id, static_cast<int>(EShopRefreshType::DEFENSE));
  const std::int64_t medals = Medals();
  Tap("m_goBtnBuy");
  Tap("Buy");
  // Only a drop is asked for, so the test doesn't depend on the price of the first row.
  WaitUntil([&] { return Medals() < medals; }, "the purchase");
  WaitForText("1/3");
  WaitForText(ToNumberString(Medals()));

  // Read once for both renewals: the free one must leave it alone, and the paid one must take
  // exactly the price.
  const std::int64_t diamonds = Data().User->DiaTotal.Value();
  Tap("OnBtnRefreshFree");
  WaitUntil([] { return Data().User->ShopDefenseRefreshCount.Value() == 1; }, "the free renewal");
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds);
  // The 1 is the number of renewals already made, so this is the price of the second.
  const auto price = KeTableManager::Instance().ShopRefreshCost().GetNextCost(EShopRefreshType::DEFENSE, 1)->ReqVal;
  Tap("OnBtnRefresh");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().User->ShopDefenseRefreshCount.Value() == 2; }, "the paid renewal");
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - price);

  // The help tells where tickets come from.
  Tap("WhereToGet");
  Wait("Popup_Tooltip_ItemMethod");
}

}  // namespace
}  // namespace kest::test
