/*
 * Drives two tabs of the shop through its buttons and checks what was paid and gained against the
 * client's tables and the player's data. The fixture logs in and opens the shop, so each test
 * starts by tapping its own tab. Both tests note the counts beforehand, rename the wanted cell so
 * that a tap can address it, raise the amount, confirm, and wait for the result to arrive before
 * they compare costs.
 */
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "protocol/character_item/char_piece.h"
#include "protocol/shop_event/shop.h"
#include "shop/currency/shop_char_piece.h"
#include "shop/currency/shop_jewel.h"
#include "shop/currency/shop_main.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

class FixedShops : public test::GameTest {
 protected:
  FixedShops() {
    Login();
    Tap("OnBtnShop");
    Wait("Shop_Main");
  }

  static const KeTableManager& Tables() { return KeTableManager::Instance(); }
  static Handle<KeUIShopMain> Shop() { return Ui().FindByClass<KeUIShopMain>(); }
  // What the player holds of the row's cost item, not the price, which is ReqVal.
  static int CostOf(const KeTableShopResourceData& row) { return Data().Material->GetCount(row.CostItem); }
};

// Every type lists its own jewels; a purchase takes both prices and the tab shows the new count.
TEST_F(FixedShops, JewelsGoByTypeAndCostTheirPriceAndGold) {
  Tap("m_tgJewelShop");
  Wait("Shop/Shop_Cell_Jewel");
  const auto tab = Shop()->GetNode()->GetInChildren<KeUISShopJewel>();
  EXPECT_EQ(tab->CurrentType(), 1);
  for (int type = 1; type <= 4; ++type) {
    Tap("JewelType" + std::to_string(type));
    WaitUntil([&] { return tab->CurrentType() == type; });
    for (const auto& row : tab->Shown()) {
      // A row names its jewel only indirectly: RwdElement leads to a reward, whose Par is the
      // jewel's id.
      const auto reward = Tables().RewardElement()[row->RwdElement];
      EXPECT_EQ(Tables().ItemJewel()[reward->Par]->Type, type);
    }
  }
  // The loop ended on type 4, so the tab must be back on type 1 before a row is picked.
  Tap("JewelType1");
  WaitUntil([&] { return tab->CurrentType() == 1; });
  Frame();
  const auto row = tab->Shown().back();
  // With a price of zero gold the last check on gold would pass even if nothing were charged.
  ASSERT_GT(row->Gold, 0);
  const auto reward = Tables().RewardElement()[row->RwdElement];
  const int jewels = Data().Jewel->GetCount(reward->Par);
  const int dust = CostOf(*row);
  const auto gold = Data().User->GoldTotal.Value();
  // The cell is found by the row it shows, not by its position.
  for (const auto& cell : tab->GetNode()->GetAllInChildren<KeUISShopItemJewel>()) {
    if (cell->Shown() == row) cell->GetNode()->SetName("Chosen");
  }
  Tap("Chosen/Buy");
  Tap("Plus");
  Tap("OnBtnOk");
  // Two are bought, so with 5 jewels owned and a ValMin of 1 this waits for 7.
  WaitUntil([&] { return Data().Jewel->GetCount(reward->Par) == jewels + 2 * reward->ValMin; }, "the jewels");
  EXPECT_EQ(Hooks().Last<ShopResourceBuyReq>()->buy_count, 2);
  EXPECT_EQ(CostOf(*row), dust - 2 * row->ReqVal);
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - 2 * row->Gold);

  Restart();
  EXPECT_EQ(Data().Jewel->GetCount(reward->Par), jewels + 2 * reward->ValMin);
}

// Only owned heroes are offered; the price of each exchange comes from the range that holds its number.
TEST_F(FixedShops, HeroPiecesCostMoreAsTheirExchangesAddUp) {
  Tap("m_tgCharPieceShop");
  Wait("Shop/Shop_Cell_CharPiece");
  const auto tab = Shop()->GetNode()->GetInChildren<KeUISShopCharPiece>();
  // Guards the Offered()[0] below, and keeps the loop from passing on an empty list.
  ASSERT_FALSE(tab->Offered().empty());
  for (const auto& piece : tab->Offered()) EXPECT_TRUE(Data().GetCharById(piece->Id)) << piece->Id;

  const auto piece = tab->Offered()[0];
  const int grade = Tables().Character()[piece->Id]->Grade;
  const int made = Data().CharPieceExchange->GetExchangeCount(piece->Id);
  const auto ticketId = Tables().ItemMat().GetIdByType(ItemMatType::CHAR_PIECE_TICKET);
  const int tickets = Data().Material->GetCount(ticketId);
  const int pieces = Data().CharPiece->GetCount(piece->Id);
  constexpr int kExchanges = 6;
  int price = 0;
  int gain = 0;
  // Exchanges are numbered from 1 over all those already made: after 3, these six are numbers 4 to
  // 9. Each is looked up on its own, as the six may cross from one price range into the next.
  for (int n = made + 1; n <= made + kExchanges; ++n) {
    price += Tables().ItemPieceCharExchange().Get(grade, n)->ReqTicketCnt;
    gain += Tables().ItemPieceCharExchange().Get(grade, n)->RwdPieceCnt;
  }
  for (const auto& cell : tab->GetNode()->GetAllInChildren<KeUISShopItemCharPiece>()) {
    if (cell->Shown() == piece) cell->GetNode()->SetName("Chosen");
  }
  Tap("Chosen/Exchange");
  // The amount starts at one, so five taps make six.
  for (int i = 1; i < kExchanges; ++i) Tap("Plus");
  Tap("OnBtnOk");
  WaitUntil([&] { return Data().CharPieceExchange->GetExchangeCount(piece->Id) == made + kExchanges; });
  EXPECT_EQ(Data().Material->GetCount(ticketId), tickets - price);
  EXPECT_EQ(Data().CharPiece->GetCount(piece->Id), pieces + gain);
  // The cell must now quote the exchange after the last one made, number 10 if 3 had been made
  // before.
  const auto next = Tables().ItemPieceCharExchange().Get(grade, made + kExchanges + 1);
  for (const auto& cell : tab->GetNode()->GetAllInChildren<KeUISShopItemCharPiece>()) {
    if (cell->Shown() == piece) EXPECT_EQ(cell->NextExchange(), next);
  }
}

}  // namespace
}  // namespace kest
