/*
 * Opens the purchase popups for a logged-in sample player and checks what they let through. A test
 * sets a price, changes the balance if it needs to, taps the buttons and then reads bought, which
 * grows only when a popup confirms. Balances may change while a popup is open, and the popup has
 * to follow.
 */
#include "ui/purchase/buy_alert.h"

#include <gmock/gmock.h>

#include "core/define/asset_paths.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "ui/purchase/buy_alert_count.h"
#include "ui/purchase/control_count.h"
#include "ui/purchase/cost.h"

namespace kest {
namespace {

class BuyAlert : public test::WindowTest {
 protected:
  template <class Popup = KeUIBuyAlertCount>
  Handle<Popup> OpenCount(std::string_view path = KeDefine::UI_BUYALERT_COUNT) {
    const auto popup = Ui().OpenPopup<Popup>(path);
    popup->SetOnConfirm([this](int count) { bought += count; });
    return popup;
  }
  Handle<KeUIBuyAlert> OpenAlert(CostType type, int price) {
    const auto popup = Ui().OpenPopup<KeUIBuyAlert>(KeDefine::UI_BUYALERT);
    popup->SetCost(type, price);
    popup->SetOnConfirm([this] { ++bought; });
    return popup;
  }
  std::string Read(std::string_view label) { return Wait(label)->Get<Text>()->GetText(); }
  bool IsRed(std::string_view label) { return Wait(label)->Get<Text>()->GetColor() == kShortfallColor; }

  // Logs in as the fixture is built, so a player exists before any popup opens. It refers to the
  // live data: setting a balance here is what the popups see.
  KeUserData& user = *test::LogIn().User;
  // Adds up over a whole test: counts from the count popups, one for each confirmed alert, single
  // steps from the stepper.
  int bought = 0;
};

TEST_F(BuyAlert, ConfirmsOnlyWhatCanBePaidAndForgetsItsTexts) {
  OpenAlert(CostType::Gold, 10'001)->SetText("Refresh?", "Details", "Twice today");
  EXPECT_TRUE(IsRed("uiPrice/txtCostValue"));
  Tap("OnBtnOk");
  EXPECT_EQ(bought, 0);
  // The texts are compared whole below, so what the refusal put on the screen needs time to leave.
  Step(6);

  OpenAlert(CostType::DiaFreeFirst, 600);
  Frame();
  EXPECT_FALSE(IsRed("uiPrice/txtCostValue"));
  user.DiaFree.Set(1500);
  EXPECT_THAT(Texts(), testing::ElementsAre("Confirm", "Do you want to spend this?", "Free diamonds are spent first.",
                                            "You have", "Free", "1,500", "Paid", "100", "Cancel", "OK", "600"));
  Tap("OnBtnOk");
  EXPECT_EQ(bought, 1);
}

TEST_F(BuyAlert, TheCountStopsAtTheLimitOrTheBalance) {
  const auto limited = OpenCount();
  limited->SetCost(CostType::Gold, 3000);
  limited->SetMaxBuyCount(2);
  Tap("More");
  Tap("Plus");
  Wait("You have reached the purchase limit.");
  Tap("Cancel");

  OpenCount()->SetCost(CostType::Gold, 3000);
  Tap("More");
  Tap("Plus");
  Wait("You cannot afford that many.");
  // The balance stops it at three: 3 x 3,000 can be paid, a fourth cannot.
  EXPECT_EQ(Read("txtTotalCost"), "9,000");

  // The chosen three now cost more than the balance, so OK is refused. After Fewer a single one is
  // left, which 5,000 can pay.
  user.GoldFree.Set(5000);
  EXPECT_TRUE(IsRed("txtTotalCost"));
  Tap("OnBtnOk");
  Tap("Fewer");
  Tap("OnBtnOk");
  EXPECT_EQ(bought, 1);
}

TEST_F(BuyAlert, TieredPricesCountOnFromEarlierPurchases) {
  // Three were bought before, so counting starts at the fourth. Four more are numbers 4 to 7: 10 +
  // 10 + 20 + 20 = 60. More stops at six, since 10 + 10 + 4 x 20 uses up the 100 paid diamonds.
  OpenCount()->SetCost(CostType::DiaPaidOnly, {{1, 5, 10}, {6, 10, 20}}, 0, 3);
  for (int i = 0; i < 3; ++i) Tap("Plus");
  EXPECT_EQ(Read("txtTotalCost"), "60");
  Tap("More");
  Tap("OnBtnOk");
  EXPECT_EQ(bought, 6);

  OpenCount()->SetCost(CostType::DiaPaidOnly, {{1, 5, 10}}, 0, 5);
  Tap("OnBtnOk");
  EXPECT_EQ(bought, 6) << "no section prices it";
}

TEST_F(BuyAlert, FreeGoodsAndHugeTotalsAreSafe) {
  user.GoldFree.Set(9'000'000'000);
  OpenCount<KeUIBuyAlertCountGold>(KeDefine::UI_BUYALERT_COUNT_GOLD)
      ->SetCost(CostType::DiaFreeFirst, 0, 0, 2'000'000'000);
  Tap("More");
  // 2,000,000,000 at four gold each: the count fits in 32 bits, the total does not.
  EXPECT_EQ(Read("txtTotalGold"), "8,000,000,000");
  user.GoldFree.Set(1);
  EXPECT_TRUE(IsRed("txtTotalGold"));
  EXPECT_FALSE(IsRed("txtTotalCost"));
  Tap("OnBtnOk");
  EXPECT_EQ(bought, 0);
}

TEST_F(BuyAlert, AHeldStepperSpeedsUpAndOutlastsASecondFinger) {
  const auto stepper = Build<KeControlCount>("<Stepper/>")->SetAction([this](int step) { bought += step; });
  Hold("Plus", 1.1);
  Step(1);
  // Six steps in 1.1 s of holding, and none in the second after the release.
  EXPECT_EQ(bought, 6);

  bought = 0;
  stepper->OnBtnDown(1);
  stepper->OnBtnDown(-1);
  // One finger is still down, so the stepping goes on, and upwards, as the first finger began it.
  // Two seconds give about 16 steps, against 6 in the first 1.1: the pace rises.
  stepper->OnBtnUp();
  Step(2);
  stepper->OnBtnUp();
  Step(1);
  EXPECT_NEAR(bought, 16, 1);
}

}  // namespace
}  // namespace kest
