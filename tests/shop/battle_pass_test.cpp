#include "shop/pass/battle_pass.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/text/date_time.h"
#include "net/api_server.h"
#include "protocol/shop_event/mail.h"
#include "protocol/shop_event/pass.h"
#include "server/call.h"
#include "shop/paid/shop_purchase.h"
#include "support/game_test.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "title/platform/stand_in.h"
#include "ui/utils/new_marks.h"

namespace kest {
namespace {

using StandIn::Outcome;
using StandIn::TheScript;

// The second week of the first season.
constexpr int kSeason = 1;
const DateTime kInSeason(2026, 1, 7, 12);

class BattlePass : public test::GameTest {
 protected:
  BattlePass() : GameTest({.demo = true}) {
    Clock::SetUtcSeconds(kInSeason.ToUnixSeconds());
    Login();
    SetPass({.pass_point = 120});
  }

  void SetPass(PassProto pass) {
    pass.meta_id = kSeason;
    Server().game.Edit([&](server::Call& call) {
      call.account.pass_list.clear();
      call.account.pass_list.push_back(Share(pass));
    });
    KeDataManager::Instance().ShopPass->Update(Share(pass));
  }
  // All that the player has earned, over the levels too.
  int ServerVipExp() {
    return Server().game.Read([](server::Call& call) {
      int exp = call.user.vip_exp;
      for (const auto& level : call.tables.Vip()) exp += level->Id < call.user.vip_lv ? level->Exp : 0;
      return exp;
    });
  }
  PassProto ServerPass() {
    return Server().game.Read([](server::Call& call) { return *call.account.pass_list[0]; });
  }
  void Open() {
    Tap("OnBtnPayShop");
    if (Visible("PopUp_Shop_Banner")) Tap("NextBanner");
    Tap("BattlePass");
    Wait("Shop_BattlePass");
  }
  void WaitForInput() {
    WaitUntil([] { return !KTApiServer::Instance().WaitInfo.ShouldBlockInput(); }, "input to be free");
  }
  void Claim(std::string_view button) {
    Tap(button);
    Wait("PopUp_Com_GetReward");
    Tap("PopUp_Com_GetReward/Ok");
  }
};

// Free steps go in order up to the points; the premium pass comes through the store and its push, and then its
// steps are claimed from the first as well.
TEST_F(BattlePass, StepsAreClaimedInOrderOnEachTrack) {
  Open();
  EXPECT_FALSE(Visible("ClaimPremium"));
  EXPECT_FALSE(Visible("BuyPoints"));
  const std::int64_t diamonds = KeDataManager::Instance().User->DiaTotal.Value();
  Claim("ClaimFree");
  EXPECT_EQ(ServerPass().free_step, 1);
  Claim("ClaimFree");
  EXPECT_EQ(ServerPass().free_step, 2);
  Linger(0.5);
  // 120 points do not reach the third step.
  EXPECT_FALSE(Visible("ClaimFree"));
  EXPECT_EQ(Data().ShopPass->Get(kSeason)->free_step, 2);
  EXPECT_GE(KeDataManager::Instance().User->DiaTotal.Value(), diamonds);

  TheScript().purchase = Outcome::Succeed;
  const int vipExp = ServerVipExp();
  Tap("GetPremium");
  Wait("PopUp_Shop_BattlePass_PremiumBuy");
  Tap("BuyPremium");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().ShopPass->Get(kSeason)->is_premium; }, "the premium push");
  EXPECT_TRUE(ServerPass().is_premium);
  // Its VIP experience comes at once, and the player sees it without a new login.
  EXPECT_EQ(ServerVipExp(), vipExp + KeTableManager::Instance().Pass()[kSeason]->VipExp);
  const auto [vipLv, vipExpInLevel] =
      Server().game.Read([](server::Call& call) { return std::pair{call.user.vip_lv, call.user.vip_exp}; });
  EXPECT_EQ(Data().User->VipLv.Value(), vipLv);
  EXPECT_EQ(Data().User->VipExp.Value(), vipExpInLevel);
  Wait("ClaimPremium");
  EXPECT_FALSE(Visible("GetPremium"));
  Claim("ClaimPremium");
  EXPECT_EQ(ServerPass().premium_step, 1);
  EXPECT_EQ(ServerPass().free_step, 2);
}

// The points that the missions' gauge gives, in the window that the pass opens, show on the pass below it.
TEST_F(BattlePass, TheMissionGaugesPointsShowOnThePass) {
  Open();
  // The pass's own total, which comes before the steps' labels of the same name.
  const auto shownPoints = [] {
    for (const auto& label : Ui().FindByClass<KeUISShopBattlePass>()->GetNode()->GetAllInChildren<Text>()) {
      if (label->GetNode()->Name() == "txBattlePoint") return label->PlainText();
    }
    return std::string();
  };
  ASSERT_EQ(shownPoints(), "120");
  Tap("OnClickMission");
  Wait("AchieveMission/AchieveMission_Cell");
  Tap("OnBtnReward");
  Tap("Btn_Active");
  Tap("PopUp_Com_GetReward/Ok");
  Tap("OnBtnClose");
  Wait("Shop_BattlePass");
  EXPECT_EQ(shownPoints(), "130");
}

// Points are bought by premium holders, never past what the last step needs.
TEST_F(BattlePass, PointsAreBoughtUpToTheLastStep) {
  SetPass({.pass_point = 120, .is_premium = true});
  Server().game.Edit([](server::Call& call) { call.user.dia_free = 1'000'000; });
  Restart();
  SetPass({.pass_point = 120, .is_premium = true});
  Open();
  Tap("BuyPoints");
  Wait("PopUp_Shop_BattlePoint_Exchange");
  const auto popup = Ui().FindByClass<KeUIPopupShopBattlePointExchange>();
  // 1380 points short of the last step's 1500 at 50 a unit: the 28th unit overshoots by 20, a 29th is refused.
  for (int i = 0; i < 29; ++i) popup->CheckCount(1);
  EXPECT_EQ(popup->Count(), 28);
  popup->CheckCount(-30);
  EXPECT_EQ(popup->Count(), 0);
  popup->CheckCount(28);
  Tap("ExchangePoints");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().ShopPass->Get(kSeason)->pass_point == 1520; }, "the points");
  EXPECT_EQ(ServerPass().pass_point, 1520);
}

// The package tab's free box opens once a day; the day turns at midnight, not 24 hours after.
TEST_F(BattlePass, TheFreeBoxOpensOnceADay) {
  Server().game.Edit([](server::Call& call) { call.user.shop_daily_gift_at = 0; });
  Restart();
  Tap("OnBtnPayShop");
  if (Visible("PopUp_Shop_Banner")) Tap("NextBanner");
  Tap("DailyBox");
  Wait("PopUp_Com_GetReward");
  Tap("PopUp_Com_GetReward/Ok");
  EXPECT_NE(Server().game.Read([](server::Call& call) { return call.user.shop_daily_gift_at; }), 0);
  EXPECT_FALSE(KeUIUtils::IsNewPackageShop());
  // Taken again the same day: the server refuses and the client does not ask.
  Tap("DailyBox");
  Linger(0.5);
  EXPECT_FALSE(Visible("PopUp_Com_GetReward"));
}

// Premium bought in the season's last minutes: the popup says how long is left and that it holds for the next season,
// the box after the purchase says the same, and past midnight the next season opens with Premium and the first one's
// leftovers come by mail.
TEST_F(BattlePass, PremiumBoughtInTheSeasonsLastMinutesHoldsForTheNext) {
  const auto seasonEnd = DateTime::Parse(KeTableManager::Instance().Pass()[kSeason]->EndAt);
  ASSERT_TRUE(seasonEnd);
  Clock::SetUtcSeconds(static_cast<double>(seasonEnd->ToUnixSeconds() - 13 * 60));
  Restart();
  SetPass({.pass_point = 120, .free_step = 2});
  Open();
  Tap("GetPremium");
  Wait("PopUp_Shop_BattlePass_PremiumBuy");
  WaitForText("Season ends in 12m");
  WaitForText("Bought now, Premium holds for the next season too.");

  TheScript().purchase = Outcome::Succeed;
  Tap("BuyPremium");
  WaitForText("Premium is open for this season and the next");
  WaitForText("VIP EXP +500 is yours already.");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().ShopPass->Get(kSeason + 1) && Data().ShopPass->Get(kSeason + 1)->is_premium; },
            "the next season's premium");

  PassTime(13 * 60 + 30);
  WaitUntil([] { return Ui().FindByClass<KeUISShopBattlePass>()->Season()->Id == kSeason + 1; }, "the next season");
  EXPECT_FALSE(Visible("GetPremium"));
  // The first season's two premium steps that 120 points reached, unclaimed, came by mail.
  const auto leftovers = Server().game.Read([](server::Call& call) {
    const auto mail = FindBy(call.account.mail_list, &MailProto::meta_id, 6);
    return mail ? mail->item_list.Count() : 0;
  });
  EXPECT_EQ(leftovers, 2);
}

// Open at its season's end, the pass moves on by itself to the next season, whose countdown shows, even across the
// second between the last of one season and the first of the next; and opened again it shows the countdown at once.
TEST_F(BattlePass, TheOpenPassMovesToTheNextSeasonWithItsCountdown) {
  const auto seasonEnd = DateTime::Parse(KeTableManager::Instance().Pass()[kSeason]->EndAt);
  ASSERT_TRUE(seasonEnd);
  Clock::SetUtcSeconds(static_cast<double>(seasonEnd->ToUnixSeconds() - 20));
  Restart();
  Open();
  WaitForText("Season ends in");
  PassTime(25);
  WaitUntil(
      [] {
        const auto season = Ui().FindByClass<KeUISShopBattlePass>()->Season();
        return season && season->Id == kSeason + 1;
      },
      "the next season");
  EXPECT_FALSE(Visible("trEmpty")) << "no season was running";
  WaitForText("Season ends in 27d");

  Back();
  WaitForAnswers();
  Tap("BattlePass");
  Wait("Shop_BattlePass");
  WaitForText("Season ends in 27d");
}

// Premium that she holds is not sold again. Bought meanwhile where the game has not heard of it yet, the store's
// purchase is refused by the server, charged nothing and explained; once the game knows, the popup says so itself.
TEST_F(BattlePass, PremiumSheHoldsIsNotSoldAgain) {
  Open();
  Tap("GetPremium");
  Wait("PopUp_Shop_BattlePass_PremiumBuy");
  Server().game.Edit([](server::Call& call) { call.account.pass_list[0]->is_premium = true; });
  const int vipExp = ServerVipExp();
  TheScript().purchase = Outcome::Succeed;
  Tap("BuyPremium");
  WaitForText("so nothing was charged");
  Tap("Com_Msg_OkOnly/Ok");
  EXPECT_EQ(ServerVipExp(), vipExp);

  Data().ShopPass->SetPremiumPass(kSeason);
  Tap("BuyPremium");
  WaitForText("You already have Premium for this season.");
  WaitUntil([] { return !Ui().FindByClass<KeUIPopupShopBattlePassPremiumBuy>(); }, "the popup to close");
}

}  // namespace
}  // namespace kest
