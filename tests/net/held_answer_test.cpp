/*
 * Holds back the server's answer to a request and checks that the game stays put meanwhile: more
 * taps charge nothing and the back key closes nothing. A test walks to the button that asks, sets
 * the hold before tapping it, presses again while the answer is held, then disposes of the hold
 * and checks what was sent or shown. HeldBackKey repeats its test for two ways of pressing the
 * key, HeldCharge for the rows of kCharges.
 */
#include "character/gacha/gacha_main.h"
#include "character/gacha/gacha_reward.h"
#include "core/states/game_state_manager.h"
#include "engine/async/main_loop.h"
#include "engine/input/input.h"
#include "engine/records/find_by.h"
#include "net/api_server.h"
#include "protocol/character_item/alba.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/core/item.h"
#include "protocol/shop_event/gacha.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "support/demo_edits.h"
#include "support/game_test.h"
#include "tables/catalogue/item_tables.h"

namespace kest {
namespace {

using test::FillSockets;

// While an answer is held, the screen that asked takes neither taps nor keys, wherever it lies.
class HeldAnswer : public test::GameTest {
 protected:
  HeldAnswer() { Login(); }

  // On return the request has been counted and its held answer has not come, which is when the
  // tests press again. The match is exact, so a count already past the number never ends the wait.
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
  EXPECT_FALSE(TryTapAtOnce("Upgrade"));
  PressBack();
  EXPECT_TRUE(Visible("Upgrade")) << "the back key closed the window while it waited";
  held.Dispose();
  WaitUntil([] { return !KTApiServer::Instance().WaitInfo.ShouldBlockInput(); }, "the answer");
  // Counted after the answer, so that a second request sent late would show too.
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
  // Gives a back press that got through the time to close the window before it is looked for.
  Step(0.5);
  EXPECT_TRUE(Ui().FindByClass<KeUIGachaMain>());
  held.Dispose();
  Wait("BtnSkip");
}

// How the back key is pressed: a device often reports a short press and its release together.
struct BackPress {
  // Also ends the test's name, so it must be unique and made of letters, digits or underscores.
  const char* name;
  bool isInOneFrame;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of raw bytes.
void PrintTo(const BackPress& press, std::ostream* output) { *output << press.name; }

class HeldBackKey : public test::GameTest, public testing::WithParamInterface<BackPress> {
 protected:
  HeldBackKey() { Login(); }

  void Press() {
    if (!GetParam().isInOneFrame) return PressBack();
    // Both events are posted with no frame run between them, then the queue is left to empty.
    Input::Post({.kind = InputEvent::Kind::KeyDown, .press = {Key::Escape}});
    Input::Post({.kind = InputEvent::Kind::KeyUp, .press = {Key::Escape}});
    WaitUntil([] { return !Input::HasPendingEvents(); }, "the back key");
  }
  // A window that cannot be found counts as closed.
  static bool IsOpen(Handle<KeUIWindow> window) { return window && window->IsOpened(); }
};

TEST_P(HeldBackKey, ASummonBackedOutOfWhileItWaitsOpensOverItsOwnWindowAndTakesTheBackKey) {
  Tap("OnBtnGacha");
  Wait("Cells");
  Disposable held = Hooks().HoldAnswer(GachaOncePickReq::kName);
  Tap("BtnPickOnce/BtnPick");
  Tap("Buy");
  WaitUntil([&] { return Hooks().Count<GachaOncePickReq>() == 1; }, "the summon");
  Press();
  held.Dispose();
  Wait("BtnSkip");
  EXPECT_TRUE(IsOpen(Ui().FindByClass<KeUIGachaMain>())) << "the summon's window closed while it waited";
  EXPECT_EQ(KeGameStateManager::Instance().CurrentState(), EGameState::Gacha);

  Tap("BtnSkip");
  // Each poll also taps away what covers the results. The wait ends once the reward window accepts
  // the back key: pressed sooner, the key could be refused and the last wait would not be met.
  WaitUntil(
      [this] {
        // Whether gems are left to open, or a character is completed, depends on the draw.
        if (Visible("BtnOpenAll")) TryTap("BtnOpenAll");
        if (Visible("GetChar")) TryTap("GetChar/OnBtnClose");
        const Handle<KeUIGachaReward> reward = Ui().FindByClass<KeUIGachaReward>();
        return reward && reward->IsAllowedBackNavigation() && !reward->IsLocked();
      },
      "the results");
  Press();
  WaitUntil([] { return !IsOpen(Ui().FindByClass<KeUIGachaReward>()); }, "the back key to close the results");
}

INSTANTIATE_TEST_SUITE_P(, HeldBackKey,
                         testing::Values(BackPress{"HeldOverFrames", false}, BackPress{"InOneFrame", true}),
                         [](const auto& info) { return info.param.name; });

// The bakery's job has an hour to go, and a ticket to shorten it.
void RunBakery(server::Call& call) {
  constexpr int kBakery = 1;
  constexpr int kTicket = 17;
  // The row is used unchecked, so the account must already have a job at location 1. The material
  // may be missing, and FindOrAdd then makes it.
  FindBy(call.account.alba_list, &AlbaProto::location, kBakery)->alba_end_at = call.now + 3600;
  FindOrAdd(call.account.materials, &MaterialProto::material_id, kTicket)->count = 2;
  call.account.shop_vendor_list.clear();
}

// Every character that pieces make is hers, so that no pull completes one and its full-screen welcome covers the
// results.
void OwnEveryCharacter(server::Call& call) {
  for (const auto& piece : call.tables.ItemPieceChar()) {
    if (!server::FindChar(call, piece->MixResult)) server::AddSubChar(call, piece->MixResult);
  }
}

struct Charge {
  // The key for counting and holding, and the test's name as well, so no two rows may share it.
  const char* request;
  // The driver's commands from the lobby; the last one asks.
  std::vector<const char*> steps;
  // Tapped where they were, at once after the last step: the same button is tapped first.
  std::vector<const char*> others;
  // Null for a row that needs nothing beyond a plain login.
  void (*prepare)(server::Call&) = nullptr;
};

void PrintTo(const Charge& charge, std::ostream* output) { *output << charge.request; }

const Charge kCharges[] = {
    {"EquipReforgeReq", {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnReforge", "tap Upgrade"}, {"Plus"}},
    {"EquipEnchantReq",
     {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_1", "tap IconItem/Icon_Item_Equ", "tap OnBtnEnchant",
      "tap Enchant"},
     {"Plus"}},
    {"GachaOncePickReq",
     {"tap OnBtnGacha", "wait Cells", "tap BtnPickOnce/BtnPick", "tap Buy"},
     {"BtnPickOnce/BtnPick"}},
    // Again from the results, which lie on a canvas of their own.
    {"GachaRegularPickReq",
     {"tap OnBtnGacha", "wait Cells", "tap ArrowRight", "tap ArrowRight", "tap ArrowRight", "tap ArrowRight",
      "tap BtnPickLeft/BtnPick", "tap Buy", "tap BtnSkip", "tap BtnPickAgain/BtnPick", "tap Buy"},
     {"BtnPickAgain/BtnPick", "Ok"},
     OwnEveryCharacter},
    {"ShopResourceBuyReq", {"tap OnBtnShop", "tap m_tgJewelShop", "tap Buy", "tap OnBtnOk"}, {"Buy"}},
    {"CharMainActSkillUpgradeReq",
     {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap MainSkillInfo", "tap OnBtnUpgrade", "tap UpMulti"},
     {"OnBtnUpgrade"}},
    {"JewelComposeReq",
     {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnJewel", "tap OnBtnJewelCompose", "tap Compose"},
     {"OnBtnJewelCompose"},
     FillSockets},
    {"GuildDonateReq",
     {"tap OnBtnAcademy", "tap OnBtnGuildDonate", "tap Plus", "tap OnBtnDonate", "tap Buy"},
     {"OnBtnDonate"}},
    {"MailRewardReq", {"tap OnBtnMail", "wait Mail_Cell_New", "tap OnBtnAllReward"}, {"OnBtnAllRemoveMail"}},
    {"AlbaReduceOrEndReq", {"tap Alba", "tap Location1", "tap OnBtnTicket", "tap Use"}, {}, RunBakery},
};

class HeldCharge : public test::GameTest, public testing::WithParamInterface<Charge> {
 protected:
  static bool IsWaiting() {
    return MainLoop::HasBackgroundWork() || KTApiServer::Instance().WaitInfo.ShouldBlockInput();
  }
};

TEST_P(HeldCharge, ASecondTapWhileTheAnswerIsAwaitedChargesNothing) {
  const Charge& charge = GetParam();
  charge.prepare ? LoginWith(charge.prepare) : Login();
  std::ostringstream ignored;
  for (std::size_t i = 0; i + 1 < charge.steps.size(); ++i) Execute(charge.steps[i], ignored);
  // Positions are taken before the last step, because after it a button may be covered or gone.
  // Dropping the four characters of "tap " turns "tap Upgrade" into "Upgrade", so the last step of
  // a row must be a tap and not a wait.
  std::vector<Vec2> again = {CenterOf(std::string_view(charge.steps.back()).substr(std::string_view("tap ").size()))};
  for (const char* other : charge.others) again.push_back(CenterOf(other));

  // Counted after the earlier steps, so that their own requests stay out of it: the
  // GachaRegularPickReq row buys one summon on its way. The hold is set this late too, or it could
  // keep back an answer that those steps wait for.
  const int before = Hooks().Count(charge.request);
  Disposable held = Hooks().HoldAnswer(charge.request);
  Execute(charge.steps.back(), ignored);
  for (const Vec2 position : again) {
    PointerDown(position);
    PointerUp();
  }
  // Only if a tap above got through: a box that asks before it charges.
  TryTapAny({"Buy", "OnBtnOk", "Use", "Com_Msg_YesNo/Ok"});
  // Asks for more than before, not for exactly one more: two charges could step over an exact
  // match, while the check at the end reports their number.
  WaitUntil([&] { return Hooks().Count(charge.request) > before; }, charge.request);
  held.Dispose();
  WaitUntil([] { return !IsWaiting(); }, "the answers");
  EXPECT_EQ(Hooks().Count(charge.request), before + 1);
}

INSTANTIATE_TEST_SUITE_P(, HeldCharge, testing::ValuesIn(kCharges),
                         [](const auto& info) { return info.param.request; });

}  // namespace
}  // namespace kest
