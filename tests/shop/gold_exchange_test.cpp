/*
 * Trades diamonds for gold until the day's exchanges run out, with their number taken from the VIP
 * level's row and the gold amounts from the player level's row, both read once before the first
 * trade.
 */
#include "data/user_data.h"
#include "engine/text/format.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

class GoldExchange : public test::GameTest {
 protected:
  GoldExchange() { Login(); }
};

// Each exchange of the day asks more diamonds and gives more gold, up to the VIP level's count.
TEST_F(GoldExchange, EachExchangeStepsUpUntilNoneAreLeftToday) {
  const KeTableManager& tables = KeTableManager::Instance();
  const int most = tables.Vip()[Data().User->VipLv.Value()]->GoldBuyToken;
  const auto gold = tables.ShopGold()[Data().User->Lv.Value()];
  // A single exchange could not show the amounts stepping up.
  ASSERT_GE(most, 2);
  Tap("OnBtnShop");
  Tap("m_tgGoldExchangeShop");
  WaitForText(Format("Left today: {0}/{0}", most));
  for (int done = 0; done < most; ++done) {
    SCOPED_TRACE(done);
    const std::int64_t goldBefore = Data().User->GoldTotal.Value();
    const std::int64_t diamondsBefore = Data().User->DiaTotal.Value();
    Tap("ExchangeGold");
    Tap("OnBtnOk");
    // Gold counts from 0 but the cost rows from 1: the third exchange has done = 2, gains Gold[2],
    // costs row 3, and leaves 2/5 if most is 5.
    WaitUntil([&] { return Data().User->GoldTotal.Value() == goldBefore + gold->Gold[done]; }, "the gold");
    EXPECT_EQ(Data().User->DiaTotal.Value(), diamondsBefore - tables.ShopGoldCost()[done + 1]->ReqDia);
    WaitForText(Format("Left today: {0}/{1}", most - done - 1, most));
  }
  Wait("NoMoreToday");
  EXPECT_FALSE(Visible("ExchangeGold"));
}

}  // namespace
}  // namespace kest
