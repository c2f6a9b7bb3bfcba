#include "shop/paid/shop_pay_main.h"

#include <regex>

#include "core/config/config.h"
#include "core/define/preference_keys.h"
#include "data/items/stackable_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/render/text.h"
#include "engine/text/format.h"
#include "engine/widgets/slider.h"
#include "net/api_server.h"
#include "protocol/shop_event/mail.h"
#include "protocol/shop_event/paid_shop.h"
#include "protocol/shop_event/shop_refresh.h"
#include "server/call.h"
#include "server/events.h"
#include "server/host/database.h"
#include "shop/paid/package_detail.h"
#include "shop/paid/shop_diamond.h"
#include "shop/paid/shop_purchase.h"
#include "shop/vip/benefits_main.h"
#include "shop/vip/vip_exp_gauge.h"
#include "shop/vip/vip_ticket_use.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "title/platform/stand_in.h"
#include "ui/utils/items.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

using StandIn::Outcome;
using StandIn::TheScript;

constexpr int kFirstDiamondRow = 1;
constexpr int kVipParcel = 84;

class DiamondCell : public test::WindowTest {
 protected:
  Handle<KeUISDiamondShopItem> cell =
      KeUIUtils::CreateItemCell<KeUISDiamondShopItem>(Ui().GetUIRoot(EUIOpenType::Body), "Shop/Shop_Cell_Diamond");
  KeDataManager& data = test::LogIn();

  bool HasText(std::string_view text) {
    const auto texts = cell->GetNode()->GetAllInChildren<Text>();
    return std::ranges::any_of(texts, [&](const auto& each) { return each->GetText() == text; });
  }
  bool Shows(std::string_view name) { return cell->GetNode()->Find(name)->IsActiveInHierarchy(); }
};

// Cells are recycled: each fill must undo what the product before left.
TEST_F(DiamondCell, AFillShowsItsOwnProductOnly) {
  auto row = Share(*KeTableManager::Instance().ShopDia()[kFirstDiamondRow]);
  struct Case {
    float price;
    int reward, bonus, vipExp;
    const char *priceText, *count;
    bool bonusShown;
    const char* vipText;  // null when hidden
  };
  for (const Case& c : {Case{4.99f, 500, 50, 500, "4.99 USD", "X 500", true, "VIP EXP +500"},
                        Case{0.99f, 0, 50, 0, "0.99 USD", "-", false, nullptr},
                        Case{120, 12000, 0, 2000, "120 USD", "X 12,000", false, "VIP EXP +2,000"}}) {
    SCOPED_TRACE(c.priceText);
    row->Price = c.price;
    row->ShowReward = c.reward;
    row->ShowBonus = c.bonus;
    row->VipExp = c.vipExp;
    cell->SetVipShopItem(row);
    Step(0.1);
    EXPECT_TRUE(HasText(c.priceText));
    EXPECT_TRUE(HasText(c.count));
    EXPECT_EQ(Shows("Stack/goBonus"), c.bonusShown);
    EXPECT_EQ(Shows("Column/trVipExp"), c.vipText != nullptr);
    if (c.vipText) EXPECT_TRUE(HasText(c.vipText));
  }
}

class PaidShop : public test::GameTest {
 protected:
  explicit PaidShop(std::vector<std::string> settings = {}) : GameTest({.demo = true, .settings = settings}) {
    Login();
  }

  std::size_t Mails() {
    return Server().game.Read([](server::Call& call) { return call.account.mail_list.size(); });
  }
  // All that the player has earned, over the levels too.
  int ServerVipExp() {
    return Server().game.Read([](server::Call& call) {
      int exp = call.user.vip_exp;
      for (const auto& level : call.tables.Vip()) exp += level->Id < call.user.vip_lv ? level->Exp : 0;
      return exp;
    });
  }
  void GoHome() {
    KeUIUtils::GoShortcut(ShortCutType::SC_Home_Main);
    Wait("Home_Main");
  }
  // The demo player's advertisement pops up first, while its package is still for sale.
  void OpenPayShop(bool withBanner = true) {
    Tap("OnBtnPayShop");
    if (!withBanner) return;
    Wait("PopUp_Shop_Banner");
    Tap("NextBanner");
  }
  void OpenDiamonds() {
    OpenPayShop();
    Tap("m_tgDiaShop");
    Wait("BuyDiamonds");
  }
  // Claims one step by the order of the cells, which follow the table.
  void ClaimStep(int index) {
    const auto cells = Ui().FindByClass<KeUIBenefitsMain>()->GetNode()->GetAllInChildren<KeUISFundItem>();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) cells[i]->GetNode()->SetName(Format("Step{0}", i));
    Tap(Format("Step{0}/ClaimFund", index));
  }
  void WaitForInput() {
    WaitUntil([] { return !KTApiServer::Instance().WaitInfo.ShouldBlockInput(); }, "input to be free");
  }
  void Buy(Outcome outcome) {
    TheScript().purchase = outcome;
    Tap("BuyDiamonds");
    WaitForInput();
    Step(0.5);
  }
};

// The contents come from the package's reward group: fixed ones, the VIP experience, and the pools it may draw from.
// The card shows the fixed ones too, its chip the VIP experience.
TEST_F(PaidShop, APackageShowsItsContentsAndThePolicyIsAtHand) {
  OpenPayShop();
  const auto& tables = KeTableManager::Instance();
  const auto row = tables.ShopPackage().Find([](const auto& each) { return each->ShopTab == EShopType::PACKAGE; });
  std::size_t fixed = 0;
  for (const int fix : tables.RewardGroup()[row->Rwd]->RwdFix) fixed += tables.RewardFix()[fix]->Rwd.size();
  ASSERT_GT(fixed, 0u);
  EXPECT_EQ(Wait("trContents")->ChildCount(), static_cast<int>(fixed));
  Tap("Contents");
  Wait("PopUp_Shop_Package_Detail");
  const auto detail = Ui().FindByClass<KeUISShopPackageDetail>();
  if (row->VipExp > 0) ++fixed;
  EXPECT_EQ(Wait("m_trRwdRoot")->ChildCount(), static_cast<int>(fixed));
  EXPECT_FALSE(Visible("m_trRwd"));
  WaitForText(std::to_string(row->BuyMax) + "/" + std::to_string(row->BuyMax));

  // A group with pools shows them too; a package without a limit has no count line.
  auto drawing = Share(*row);
  drawing->Rwd = tables.RewardGroup().Find([](const auto& group) { return !group->Rwd.empty(); })->Id;
  drawing->BuyMax = 0;
  detail->SetShopItem(drawing, 0);
  Wait("m_trRwd");
  EXPECT_GT(Visible("m_trRndRwdRoot")->ChildCount(), 0);
  EXPECT_FALSE(Visible("trBuyCount"));
  Tap("PopUp_Shop_Package_Detail/Ok");
  WaitUntil([] { return !Ui().FindByClass<KeUISShopPackageDetail>(); });

  Tap("Policy");
  WaitForText("About purchases");
  Tap("Popup_Long_Msg_Ok/Ok");
}

TEST_F(PaidShop, OnlyASuccessfulPurchasePaysAndEveryAnswerFreesTheScreen) {
  OpenDiamonds();
  const std::size_t mails = Mails();
  const int vipExp = ServerVipExp();

  Buy(Outcome::Cancel);
  EXPECT_EQ(Mails(), mails);

  test::ExpectError("[GamePot] onPurchaseFailure Code=7");
  test::ExpectError("GamePot_PurchaseFailed");
  Buy(Outcome::Fail);
  WaitForText("(Error 3003.7)");
  Tap("OnBtnOk");
  EXPECT_EQ(Mails(), mails);

  const std::string remainingBefore = Visible("m_txExpRemaining")->Get<Text>()->PlainText();
  Buy(Outcome::Succeed);
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  EXPECT_EQ(Mails(), mails + 1);
  // Whichever product was tapped, the experience is that row's, and the level on show has it already.
  const auto row = KeTableManager::Instance().ShopDia().Find(
      [&](const auto& each) { return ServerVipExp() == vipExp + each->VipExp; });
  ASSERT_TRUE(row);
  WaitUntil([&] { return Visible("m_txExpRemaining")->Get<Text>()->PlainText() != remainingBefore; },
            "the store's VIP level to follow the purchase");

  // The diamonds wait in the mailbox across a restart.
  Restart();
  const std::int64_t diamonds = Data().User->DiaPaid.Value() + Data().User->DiaFree.Value();
  Tap("OnBtnMail");
  Wait("Mail_Cell_New");
  Tap("OnBtnAllReward");
  WaitUntil([&] { return Data().User->DiaPaid.Value() + Data().User->DiaFree.Value() >= diamonds + row->ShowReward; },
            "the diamonds");
}

// The store's own dialog opens over the waiting overlay of the purchase it asks about: it takes the back key and taps
// while the purchase holds the screen below it.
TEST_F(PaidShop, TheStoresDialogOverTheWaitTakesTheBackKeyAndTaps) {
  OpenDiamonds();
  const std::size_t mails = Mails();
  TheScript().purchase = Outcome::Usual;
  Tap("BuyDiamonds");
  Wait("Platform_Dialog");
  Back();
  WaitForInput();
  EXPECT_FALSE(Visible("Platform_Dialog"));
  EXPECT_EQ(Mails(), mails);

  Tap("BuyDiamonds");
  Tap("Platform_Dialog/Confirm");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  EXPECT_EQ(Mails(), mails + 1);
}

TEST_F(PaidShop, AnOrderToldTwiceIsPaidOnce) {
  const std::size_t mails = Mails();
  const auto row = KeTableManager::Instance().ShopDia()[kFirstDiamondRow];
  const server::StorePurchase purchase{.orderId = "order-1", .productId = row->GoogleProductID, .rowId = row->Id};
  for (int told = 0; told < 2; ++told) Server().game.Edit([&](server::Call& call) { call.Raise(purchase); });
  EXPECT_EQ(Mails(), mails + 1);

  // A product that is not that row's is refused, so that the store gives the money back, and pays nothing.
  EXPECT_THROW(Server().game.Edit([&](server::Call& call) {
    call.Raise(server::StorePurchase{.orderId = "order-2", .productId = "kest.other", .rowId = row->Id});
  }),
               server::Refusal);
  EXPECT_EQ(Mails(), mails + 1);
}

// A purchase paid for just before a crash, or whose settlement went unanswered, is kept and told again at the next
// login; the server pays it once, and an order it has already paid is forgotten without paying again.
TEST_F(PaidShop, AnOrderLeftUnsettledIsToldAgainAtTheNextLoginAndPaidOnce) {
  const auto row = KeTableManager::Instance().ShopDia()[kFirstDiamondRow];
  const std::size_t mails = Mails();
  const auto order = [&](const char* id) {
    return Format(R"({{"order_id":"{0}","product_id":"{1}","row_id":{2}}})", id, row->GoogleProductID, row->Id);
  };
  Server().game.Edit([&](server::Call& call) {
    call.Raise(server::StorePurchase{.orderId = "paid-before", .productId = row->GoogleProductID, .rowId = row->Id});
  });
  Preferences::SetString("StandIn.PendingOrders", "[" + order("lost-answer") + "," + order("paid-before") + "]");
  Preferences::Save();

  Restart();
  WaitUntil([&] { return !Preferences::HasKey("StandIn.PendingOrders"); }, "the orders to be settled");
  EXPECT_EQ(Mails(), mails + 2);

  Restart();
  Linger(1);
  EXPECT_EQ(Mails(), mails + 2);
}

// A purchase that the server cannot take in just now (her account's file held by another program) is kept and sent
// again at the next login: she is told so, and not thanked for diamonds that are not in her mail yet; they come then,
// once.
TEST_F(PaidShop, APurchaseKeptForLaterSaysSoAndComesAtTheNextLogin) {
  OpenDiamonds();
  const std::size_t mails = Mails();
  const auto accounts = ListFiles(DataFolder() / "server" / "accounts");
  const auto account = std::ranges::find(accounts, std::filesystem::path(".db"), &std::filesystem::path::extension);
  ASSERT_NE(account, accounts.end());
  test::ExpectError("could not be settled for now");
  {
    server::Database holder(*account);
    holder.Execute("BEGIN EXCLUSIVE");
    Buy(Outcome::Succeed);
    WaitForText("it is kept");
    Tap("Platform_Dialog/Confirm");
    holder.Execute("ROLLBACK");
  }
  Linger(1);
  EXPECT_FALSE(Visible("Com_Msg_OkOnly")) << "thanked for what is not in her mail";
  EXPECT_EQ(Mails(), mails);
  Restart();
  WaitUntil([&] { return !Preferences::HasKey("StandIn.PendingOrders"); }, "the kept order to be settled");
  EXPECT_EQ(Mails(), mails + 1);
}

TEST_F(PaidShop, WithoutAStoreNothingIsAskedAndTheScreenStaysFree) {
  KeConfigManager::Current().GamePotEnabled = false;
  OpenDiamonds();
  Tap("BuyDiamonds");
  Linger(0.5);
  EXPECT_FALSE(KTApiServer::Instance().WaitInfo.ShouldBlockInput());
  EXPECT_FALSE(Visible("Platform_Dialog"));
}

// The next time of day in UTC, the base time zone of the sample tables, as for a player who comes back then.
void ComeBackAtUtc(int hour, int minute) {
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  std::int64_t then = now - now % server::kSecondsPerDay + hour * server::kSecondsPerHour + minute * 60;
  if (then <= now) then += server::kSecondsPerDay;
  Clock::SetUtcSeconds(static_cast<double>(then));
}

// A package that never resets leaves the list once sold out, also after a restart; a daily one bought late in the
// evening comes back by itself at midnight, not a whole day later.
TEST_F(PaidShop, PackagesSellOutOnceAndDailyOnesComeBackOnTheirOwn) {
  TheScript().purchase = Outcome::Succeed;
  const std::size_t mails = Mails();
  OpenPayShop();
  Wait("BuyPackage");
  const float policyAt = Wait("Policy")->WorldRect().min.y;
  Tap("BuyPackage");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  WaitForText("Nothing on sale here right now");
  EXPECT_EQ(Mails(), mails + 1);
  // The empty tab keeps the note on purchases at its foot.
  EXPECT_EQ(Wait("Policy")->WorldRect().min.y, policyAt);
  Restart();
  OpenPayShop(/*withBanner=*/false);
  WaitForText("Nothing on sale here right now");
  EXPECT_FALSE(Visible("PopUp_Shop_Banner"));

  // From a day's last minute the evening is the next day's, which the server starts with the pass mail first.
  ComeBackAtUtc(23, 7);
  Server().game.Edit([](server::Call&) {});
  const std::size_t beforeEvening = Mails();
  Tap("m_tgDaily");
  Tap("BuyPackage");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  Wait("SoldOut");
  EXPECT_EQ(Mails(), beforeEvening + 1);
  Tap("SoldOut");
  WaitForText("Starts again in 52m");
  Tap("OnBtnOk");

  ComeBackAtUtc(0, 3);
  Wait("BuyPackage");
  EXPECT_FALSE(Visible("SoldOut"));
  // The server starts its new day first, with the pass mail of the demo player.
  Server().game.Edit([](server::Call&) {});
  const std::size_t beforeNextDay = Mails();
  Tap("BuyPackage");
  WaitForText("Purchase complete");
  EXPECT_EQ(Mails(), beforeNextDay + 1);
}

// A pass pays its first reward and today's at once, runs for its days, and may be extended near its end.
TEST_F(PaidShop, APeriodPassRunsItsDaysAndIsExtendedNearItsEnd) {
  Server().game.Edit([](server::Call& call) { call.account.shop_period_list.clear(); });
  Restart();
  TheScript().purchase = Outcome::Succeed;
  const std::size_t mails = Mails();
  OpenPayShop();
  Tap("m_tgPeriodShop");
  EXPECT_FALSE(Visible("goExtension"));
  Tap("BuyPass");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  Wait("goCompleteBuy");
  WaitForText("h left");
  EXPECT_EQ(Mails(), mails + 2);

  // Two days before its end it may be bought again, which queues a second period.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + 5 * server::kSecondsPerDay + 1);
  Tap("m_tgDiaShop");
  Tap("m_tgPeriodShop");
  Wait("BuyPass");
  Wait("goExtension");
  Tap("BuyPass");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  Wait("goCompleteBuy");
  EXPECT_FALSE(Visible("goExtension"));
  EXPECT_GT(Data().ShopPeriod->ShopPeriodUserDataList[0]->next_start_at, 0);
}

// Back after the pass ran out, she finds its last days in the mail, and the card sells a new week from today rather
// than an extension of the one that is over.
TEST_F(PaidShop, APassThatRanOutWhileSheWasAwayIsBoughtAnew) {
  const auto dailyMails = [this] {
    return Server().game.Read([](server::Call& call) {
      const int mailId = call.tables.ShopPeriod().Get(0)->DailyMailID;
      return std::ranges::count(call.account.mail_list, mailId, [](const auto& mail) { return mail->meta_id; });
    });
  };
  const auto before = dailyMails();
  Clock::SetUtcSeconds(Clock::UtcSeconds() + 10 * server::kSecondsPerDay);
  Restart();
  EXPECT_GT(dailyMails(), before) << "the days she was away";

  TheScript().purchase = Outcome::Succeed;
  OpenPayShop();
  Tap("m_tgPeriodShop");
  Wait("BuyPass");
  EXPECT_FALSE(Visible("goExtension"));
  Tap("BuyPass");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  Wait("goCompleteBuy");
  WaitForText("6d ");
  EXPECT_EQ(Data().ShopPeriod->ShopPeriodUserDataList[0]->next_start_at, 0);
}

// The offer that a boss battle raises pops up as its result closes, waits in the store's tab, and once bought is
// gone from both for good.
TEST_F(PaidShop, ABossBattlesOfferPopsUpAtItsEndAndNeverReturnsOnceBought) {
  Server().game.Edit([](server::Call& call) { call.account.shop_trigger = Share(ShopTriggerProto{}); });
  Restart();
  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
  Wait("Com_PartySetting_Enemy");
  Tap("OnBtnBattleStart");
  Tap("OnBtnBossSkip");
  Wait("Com_BattleResult");
  Tap("OnBtnOk");
  Wait("PopUp_Shop_Trigger");
  WaitForText(":");
  // Like every other card, the offer shows what it adds to the VIP level before it is bought.
  Wait("PopUp_Shop_Trigger/Icon_Item_VipExp");
  Tap("Close");
  ASSERT_TRUE(Data().ShopTrigger->IsEnableShopTrigger());

  GoHome();
  OpenPayShop();
  Tap("m_tgTriggerShop");
  const std::size_t mails = Mails();
  TheScript().purchase = Outcome::Succeed;
  Tap("BuyOffer");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  EXPECT_EQ(Mails(), mails + 1);
  EXPECT_FALSE(Data().ShopTrigger->IsEnableShopTrigger());

  Restart();
  OpenPayShop();
  Wait("BuyPackage");
  EXPECT_FALSE(Visible("m_tgTriggerShop"));
  KeUIUtils::ShowTriggerShop();
  Step(0.5);
  EXPECT_FALSE(Visible("PopUp_Shop_Trigger"));
}

// An advertisement skipped for today stays away until the server's day turns; its button leads to its package.
TEST_F(PaidShop, AnAdvertisementSkippedForTodayComesBackTheNextDay) {
  Tap("OnBtnPayShop");
  Wait("PopUp_Shop_Banner");
  Tap("NotToday");
  Step(0.5);
  EXPECT_FALSE(Visible("PopUp_Shop_Banner"));
  GoHome();
  Tap("OnBtnPayShop");
  Wait("BuyPackage");
  Step(0.5);
  EXPECT_FALSE(Visible("PopUp_Shop_Banner"));

  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
  GoHome();
  Tap("OnBtnPayShop");
  Wait("PopUp_Shop_Banner");
  Tap("GoToBanner");
  Wait("BuyPackage");
  EXPECT_FALSE(Visible("PopUp_Shop_Banner"));
}

// The fund is bought once with paid diamonds; its steps pay only in order, each once.
TEST_F(PaidShop, TheVipFundIsBoughtOnceAndPaysItsStepsInOrder) {
  Server().game.Edit([](server::Call& call) { *call.account.shop_vip_fund_info = {}; });
  Restart();
  const KeTableManager& tables = KeTableManager::Instance();
  Tap("OnBtnBenefit");
  Wait("Benefits_Main");
  if (Visible("Popup_Vip_Grade")) Tap("Popup_Vip_Grade/Close");
  EXPECT_FALSE(Visible("ClaimFund"));
  const std::int64_t paid = Data().User->DiaPaid.Value();
  Tap("BuyFund");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().VipBenefit->ShopVipFund->is_buy; }, "the fund");
  EXPECT_EQ(Data().User->DiaPaid.Value(), paid - tables.GameConstant()->ShopVipFundBuyDiaPaidCost);

  // The topmost claim button is the last step's: it must wait for the ones before.
  Wait("ClaimFund");
  const int steps = tables.Fund().Count();
  Tap("ClaimFund");
  WaitForText("Claim the earlier levels first.");
  EXPECT_EQ(Data().VipBenefit->ShopVipFund->rewarded_meta_id, 0);
  int index = 0;
  for (const auto step : tables.Fund()) {
    const std::int64_t diamonds = Data().User->DiaTotal.Value();
    ClaimStep(index++);
    WaitUntil([&] { return Data().VipBenefit->ShopVipFund->rewarded_meta_id == step->Id; }, "the step");
    EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + tables.RewardElement()[step->RwdElement]->ValMin);
  }
  Linger(0.5);
  EXPECT_FALSE(Visible("ClaimFund"));
  EXPECT_GT(steps, 1);
}

// Each VIP parcel of the day costs more, up to the day's count; the next day starts again at the first price.
TEST_F(PaidShop, VipParcelsForDiamondsGetDearerThroughTheDayAndStartAgainAtMidnight) {
  Preferences::SetInt(KeDefine::PrefKey_VIPGradeShowCount, 99);
  const auto row = KeTableManager::Instance().ShopVipExp().Find(
      [](const auto& each) { return each->VipLv == Data().User->VipLv.Value(); });
  ASSERT_TRUE(row);
  const int parcels = Data().Material->GetCount(kVipParcel);
  Tap("OnBtnBenefit");
  Tap("ExpShop");
  WaitForText(Format("Left today: {0}/{0}", row->BuyMax));
  for (int bought = 0; bought < 2; ++bought) {
    const std::int64_t diamonds = Data().User->DiaTotal.Value();
    Tap("BuyVipExp");
    Tap("OnBtnOk");
    WaitUntil([&] { return Data().Material->GetCount(kVipParcel) == parcels + bought + 1; }, "the parcel");
    EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - row->ReqDia[bought]);
    Back();
    WaitForText(Format("Left today: {0}/{1}", row->BuyMax - bought - 1, row->BuyMax));
  }
  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
  Ui().Refresh<KeUIBenefitsMain>();
  WaitForText(Format("Left today: {0}/{0}", row->BuyMax));
}

// The VIP shop sells its drawn goods within their limit, and every renewal is paid, the first one too.
TEST_F(PaidShop, TheVipShopSellsItsGoodsAndEveryRenewalIsPaid) {
  Preferences::SetInt(KeDefine::PrefKey_VIPGradeShowCount, 99);
  Tap("OnBtnBenefit");
  Tap("VipShop");
  Wait("m_trVipRoot/Com_Icon_Shop_Limit/m_goBtnBuy");
  const int sent = Hooks().Count<ShopRefreshBuyReq>();
  Tap("m_goBtnBuy");
  Tap("Buy");
  // The seeded dice draw the first good at a price in diamonds, which is asked about once more.
  Tap("OnBtnOk");
  WaitUntil([&] { return Hooks().Count<ShopRefreshBuyReq>() == sent + 1; }, "the purchase");
  WaitForText("1/3");

  const std::int64_t diamonds = Data().User->DiaTotal.Value();
  Tap("RenewVipShop");
  Tap("OnBtnOk");
  WaitUntil([] { return Data().User->ShopVipRefreshCount.Value() == 1; }, "the renewal");
  EXPECT_LT(Data().User->DiaTotal.Value(), diamonds);
}

class NerionPaidShop : public PaidShop {
 protected:
  NerionPaidShop() : PaidShop({"NerionEnabled=true"}) {}
};

// Nerion tells a cancel before each outcome: the mark drops once, and the outcome still counts.
TEST_F(NerionPaidShop, ACancelBeforeTheOutcomeReleasesOnceAndStillPays) {
  OpenDiamonds();
  const std::size_t mails = Mails();
  Buy(Outcome::Succeed);
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  EXPECT_EQ(Mails(), mails + 1);

  test::ExpectError("Nerion_PurchaseFailed");
  Buy(Outcome::Fail);
  WaitForText("(Error 4003.0)");
  EXPECT_FALSE(KTApiServer::Instance().WaitInfo.ShouldBlockInput());
  EXPECT_EQ(Mails(), mails + 1);
}

// The diamonds' bar leads to the next level's badge from every level below the top, and to none from the top, and
// writes the experience still needed with its thousands separated.
TEST_F(PaidShop, TheVipBarShowsTheLevelItLeadsTo) {
  const std::regex bareThousands(R"(\d{4})");
  const int top = KeTableManager::Instance().Vip().Count();
  OpenDiamonds();
  Wait("m_goStartVip");
  for (int level = 0; level <= top; ++level) {
    Data().User->VipExp.Set(0);
    Data().User->VipLv.Set(level);
    Frame();
    const Handle<Node> next = Visible("m_goNextVip");
    ASSERT_EQ(next != nullptr, level < top) << "at VIP " << level;
    if (next) EXPECT_THAT(Texts(), testing::Contains(Format("VIP {0}", level + 1))) << "at VIP " << level;
    for (const std::string& text : Texts()) EXPECT_FALSE(std::regex_search(text, bareThousands)) << text;
  }
}

// Opened over the shop it leads back to the shop's diamonds; opened anywhere else, it opens them.
TEST_F(PaidShop, TheVipWindowPagesItsBenefitsWithinTheLevels) {
  const int levels = KeTableManager::Instance().Vip().Count();
  OpenDiamonds();
  const Task<> shopClosed = Ui().FindByClass<KeUIShopPayMain>()->WaitForClose();
  Tap("VipBenefits");
  Wait("Popup_Vip_Main");
  const int level = Data().User->VipLv.Value();
  WaitForText(Format("VIP {0}", level));
  for (int i = level; i < levels; ++i) Tap("NextLevel");
  Step(0.3);
  EXPECT_FALSE(Visible("NextLevel"));
  for (int i = levels; i > 1; --i) Tap("PrevLevel");
  Step(0.3);
  EXPECT_FALSE(Visible("PrevLevel"));
  // Level 1 grants no boss skip in the sample world; every later one does.
  EXPECT_THAT(Texts(), testing::Not(testing::Contains("Skip boss battles")));
  Tap("NextLevel");
  WaitForText("Skip boss battles");

  Tap("ToDiamonds");
  Wait("BuyDiamonds");
  EXPECT_FALSE(Visible("Popup_Vip_Main"));
  EXPECT_FALSE(shopClosed.IsDone());

  GoHome();
  WaitUntil([] { return !Ui().WindowOf<KeUIShopPayMain>().IsOpened(); }, "the shop to close");
  Ui().OpenPopup("Vip/Popup_Vip_Main");
  Tap("ToDiamonds");
  Wait("BuyDiamonds");
  EXPECT_TRUE(Ui().WindowOf<KeUIShopPayMain>().IsOpened());
}

TEST_F(PaidShop, VipParcelsRaiseTheLevelAndTheCountStaysWithinWhatIsOwned) {
  Server().game.Edit([](server::Call& call) {
    call.user.vip_lv = 1;
    call.user.vip_exp = 0;
  });
  Restart();
  const auto popup = Ui().OpenPopup<KeUIVipTicketUse>("Vip/PopUp_Vip_TicketUse");
  popup->Init(KeTableManager::Instance().ItemMat()[kVipParcel]);
  Wait("PopUp_Vip_TicketUse");
  const int owned = Data().Material->GetCount(kVipParcel);
  popup->CheckCount(-5);
  EXPECT_EQ(popup->Count(), 1);
  popup->CheckCount(owned + 10);
  EXPECT_EQ(popup->Count(), owned);
  popup->CheckCount(-(owned - 2));
  ASSERT_EQ(popup->Count(), 2);

  Tap("Use");
  WaitUntil([] { return Data().User->VipLv.Value() > 1; }, "the VIP level to rise");
  EXPECT_EQ(Data().Material->GetCount(kVipParcel), owned - 2);
  EXPECT_EQ(Server().game.Read([](server::Call& call) { return call.user.vip_lv; }), Data().User->VipLv.Value());
  EXPECT_FALSE(Visible("PopUp_Vip_TicketUse"));
}

}  // namespace
}  // namespace kest
