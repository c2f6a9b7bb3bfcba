#include "core/options/option_manager.h"
#include "protocol/shop_event/gacha.h"
#include "server/call.h"
#include "support/game_test.h"
#include "title/platform/stand_in.h"
#include "tools/driver/way_back.h"

namespace kest {
namespace {

// The game as a player has it: frames at the window's pace, taps and keys through the window's own events.
class WindowLoop : public test::GameTest {
 protected:
  WindowLoop() : GameTest({.demo = true, .inWindow = true}) {}

  int Mails() {
    return Server().game.Read([](server::Call& call) { return call.account.mail_list.Count(); });
  }
};

TEST_F(WindowLoop, TheTitleLeadsToTheLobby) {
  Login();
  EXPECT_TRUE(IsInLobby());
  Tap("OnBtnMail");
  Wait("Mail_Main");
}

TEST_F(WindowLoop, ABossIsFoughtAndItsResultClosed) {
  LoginWith([](server::Call& call) {
    call.user.hunt_id = 4;
    call.account.notice = nullptr;
  });
  Tap("OnBtnBattle");
  Tap("OnBtnTryBoss");
  Wait("Com_PartySetting_Enemy");
  Tap("OnBtnBattleStart");
  Wait("BossTitle");
  Tap("OnBtnBossSkip");
  Wait("Com_BattleResult");
  Tap("OnBtnOk");
  Wait("HuntMap_Main");
}

// The advert's stand-in is a dialog of the game's own, which must go on taking taps while the game is paused for it.
TEST_F(WindowLoop, ASummonForAnAdvertIsPaidOnceTheAdvertIsWatched) {
  Login();
  Tap("OnBtnGacha");
  Wait("Cells");
  for (int arrow = 0; arrow < 2; ++arrow) Tap("ArrowRight");
  Tap("BtnWatchAd");
  Tap("Platform_Dialog/Confirm");
  WaitUntil([&] { return Hooks().Count<GachaAdPickReq>() == 1; }, "the summon");
  Tap("BtnSkip");
}

TEST_F(WindowLoop, APurchaseIsPaidIntoTheMailbox) {
  Login();
  const int mails = Mails();
  Tap("OnBtnPayShop");
  Wait("PopUp_Shop_Banner");
  Tap("NextBanner");
  Tap("m_tgDiaShop");
  Tap("BuyDiamonds");
  Tap("Platform_Dialog/Confirm");
  WaitForText("Purchase complete");
  Tap("OnBtnOk");
  EXPECT_EQ(Mails(), mails + 1);
}

TEST_F(WindowLoop, ASettingIsSaved) {
  Login();
  Tap("OnBtnUserInfo");
  Tap("PopUp_UserInfo_Main/Settings");
  Tap("Setting_Main/Sound");
  Tap("m_Master/m_tgMute");
  Tap("OnBtn_Save");
  WaitUntil([] { return KeOptionManager::Instance().GetData().SoundMasterMute; }, "the saved mute");
  Back();
}

}  // namespace
}  // namespace kest
