/*
 * Plays through the pedlar's cart by tapping the real windows, then checks the outcome on both
 * sides. Server state is read and edited through Server().game, while Data() is the client's own
 * copy, so a test can change one without the other. Edits to the server's account are followed by
 * a restart, so that the client logs in to them.
 */
#include "core/define/preference_keys.h"
#include "data/user_data.h"
#include "engine/io/preferences.h"
#include "engine/render/text.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/shop_vendor.h"
#include "server/call.h"
#include "server/handlers/alba_state.h"
#include "support/game_test.h"
#include "tables/client/text.h"

namespace kest {
namespace {

class BlackMarket : public test::GameTest {
 protected:
  BlackMarket() { Login(); }

  void OpenCart() {
    Tap("Alba");
    Tap("OnClickBlackMarketBtn");
    Wait("Shop_BlackMarket");
  }
  // Adds up the purchases that the server recorded for this visit, so waiting on it proves the
  // sale and not just a changed label.
  int Bought() {
    return Server().game.Read([](server::Call& call) {
      int total = 0;
      for (const auto& item : call.State<server::VendorVisitState>().bought) total += item->buy_cnt;
      return total;
    });
  }
};

TEST_F(BlackMarket, GoodsSellUpToTheirLimitAndTheTalkNeverRepeatsALine) {
  OpenCart();
  Tap("m_goBtnBuy");
  Tap("Buy");
  // The goods cost diamonds, which are asked about once more.
  Tap("Buy");
  WaitUntil([&] { return Bought() == 1; }, "the purchase");
  WaitForText("1/1");

  // Two lines of talk in the sample row: they take turns.
  std::string previous;
  // Three turns, since with two lines the third must bring back the first: a line that stays, or a
  // talk that skips ahead by two, shows the same text again and fails.
  for (int turn = 0; turn < 3; ++turn) {
    Step(5.1);
    const auto texts = Texts();
    const bool first = std::ranges::find(texts, "Psst. Bargains, fresh off the cart.") != texts.end();
    const std::string line = first ? "first" : "second";
    EXPECT_NE(line, previous);
    previous = line;
  }
}

// Straight after a start, before the cart was ever opened from the errands.
TEST_F(BlackMarket, TheLobbyIconOpensThePedlarsCart) {
  Tap("m_goBlackMarketIcon");
  Wait("Shop_BlackMarket");
  // The cart has to ask for its goods itself when it is opened this way, and only once.
  WaitUntil([&] { return Hooks().Count<ShopVendorInfoReq>() == 1; }, "the goods asked for");
  Wait("m_goBtnBuy");
  const Handle<Node> left = Wait("m_txtRemainTime");
  EXPECT_NE(left->Get<Text>()->GetText(), GetString(2000429, ""));
}

TEST_F(BlackMarket, AfterTheVisitEndsNothingIsSoldAndOkClosesTheCart) {
  const std::int64_t now = Server().game.Read([](server::Call& call) { return call.now; });
  // Only the client's copy ends early, three seconds from now, and the four-second step below
  // passes it. The server still has its own end time.
  Data().ShopVendorList.front()->buy_end_at = now + 3;
  OpenCart();
  Step(4);
  Tap("m_goBtnBuy");
  Tap("Buy");
  Tap("Buy");
  WaitForText("This event is over.");
  Tap("OnBtnOk");
  WaitUntil([this] { return !Visible("Shop_BlackMarket"); }, "the cart to close");
  // The refusal came from the client alone: no purchase request was sent.
  EXPECT_EQ(Hooks().Count<ShopVendorBuyReq>(), 0);
}

TEST_F(BlackMarket, APedlarBroughtByAJobIsAnnouncedOnce) {
  // No part-time level-up comes between the reward and the pedlar.
  Server().game.Edit([](server::Call& call) {
    call.account.shop_vendor_list.clear();
    call.account.user_alba->alba_exp = 0;
    // The job is over at once, so its reward can be claimed without waiting.
    call.account.alba_list.front()->alba_end_at = call.now;
  });
  Restart();
  Preferences::SetString(KeDefine::PrefKey_BlackMarektOpen, "");
  const auto vendor =
      Hooks().Amend<AlbaEndReq>([](AlbaEndRes& res) { res.shop_vendor = Share(ShopVendorProto{1, 4'000'000'000}); });
  Tap("Alba");
  EXPECT_FALSE(Visible("m_goBlackMarket"));
  Tap("Location1");
  Tap("PopUp_Alba_GetReward/Ok");
  Tap("m_goBlackMarketAppearance");
  Wait("Popup_BlackMarket_Open");
  Tap("Popup_BlackMarket_Open/Ok");
  const std::string me = std::to_string(Data().User->UserIdx);
  // The device remembers who was told by user index after a comma: user 42 leaves ",42".
  EXPECT_EQ(Preferences::GetString(KeDefine::PrefKey_BlackMarektOpen), "," + me);
  Wait("m_goBlackMarket");

  // Seen on this device: the next pedlar comes unannounced.
  Tap("OnBtnClose");
  Server().game.Edit([](server::Call& call) {
    call.account.shop_vendor_list.clear();
    const auto& job = call.account.alba_list.front();
    // The first reward ended this job, so it needs to be running again, with someone on it, before
    // it can pay a second time.
    job->is_run = true;
    job->char_id_list = {call.account.sub_char_info.front()->char_id};
    job->alba_end_at = call.now;
  });
  Restart();
  Tap("Alba");
  Tap("Location1");
  Tap("PopUp_Alba_GetReward/Ok");
  Tap("m_goBlackMarketAppearance");
  Wait("m_goBlackMarket");
  // Gives the popup time to appear; checked at once, its absence would prove nothing.
  Linger(1);
  EXPECT_FALSE(Visible("Popup_BlackMarket_Open"));
  EXPECT_EQ(Preferences::GetString(KeDefine::PrefKey_BlackMarektOpen), "," + me);
}

}  // namespace
}  // namespace kest
