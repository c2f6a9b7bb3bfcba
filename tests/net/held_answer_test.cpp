#include "character/gacha/gacha_main.h"
#include "net/api_server.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/shop_event/gacha.h"
#include "support/game_test.h"

namespace kest {
namespace {

// While an answer is held, the screen that asked takes neither taps nor keys, wherever it lies.
class HeldAnswer : public test::GameTest {
 protected:
  HeldAnswer() { Login(); }

  void WaitForTheServer(std::string_view request, int count) {
    WaitUntil([&] { return Hooks().Count(request) == count; }, request);
  }
};

TEST_F(HeldAnswer, NeitherASecondTapNorTheBackKeyReachesAnUnansweredReforge) {
  Tap("OnBtnInven");
  Tap("Icon_Item_Equ");
  Tap("OnBtnReforge");
  Disposable held = Hooks().HoldAnswer(EquipReforgeReq::kName);
  Tap("Upgrade");
  WaitForTheServer(EquipReforgeReq::kName, 1);
  EXPECT_FALSE(TryTap("Upgrade"));
  PressBack();
  EXPECT_TRUE(Visible("Upgrade")) << "the back key closed the window while it waited";
  held.Dispose();
  WaitUntil([] { return !KTApiServer::Instance().WaitInfo.ShouldBlockInput(); }, "the answer");
  EXPECT_EQ(Hooks().Count<EquipReforgeReq>(), 1);
}

TEST_F(HeldAnswer, TheBackKeyWaitsForAnUnansweredSummon) {
  Tap("OnBtnGacha");
  Wait("Cells");
  Disposable held = Hooks().HoldAnswer(GachaOncePickReq::kName);
  Tap("BtnPickOnce/BtnPick");
  Tap("Buy");
  WaitForTheServer(GachaOncePickReq::kName, 1);
  PressBack();
  Step(0.5);
  EXPECT_TRUE(Ui().Get<KeUIGachaMain>());
  held.Dispose();
  Wait("BtnSkip");
}

}  // namespace
}  // namespace kest
