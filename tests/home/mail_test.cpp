#include "protocol/shop_event/mail.h"

#include "core/utils/number_extensions.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/text/strings.h"
#include "engine/widgets/list_view.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/mission.h"
#include "server/handler.h"
#include "server/handlers/goals_state.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/server_test.h"
#include "tools/driver/game.h"
#include "ui/utils/new_marks.h"

namespace kest {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::Not;

constexpr int kDelivery = 3;
constexpr int kGuildNews = 10;
constexpr int kDemoMailDiamonds = 420;
constexpr std::string_view kTaggedName = "<color=red>Mo</color>${1+1}";

Ref<RwdItemProto> Gold(std::int64_t count) { return Share(RwdItemProto{RwdType::GoldFree, 0, count}); }

class Mail : public test::GameTest {
 protected:
  Mail() { Login(); }

  void OpenMail() {
    Tap("OnBtnMail");
    Wait("Mail_Cell_New");
  }
  void ReplaceMailbox(const std::function<void(server::Call&)>& send) {
    Server().game.Edit([&](server::Call& call) {
      call.account.mail_list.clear();
      send(call);
    });
  }
};

// The week's mission that ended with its goal reached and its reward untaken comes by mail, and says which it was.
TEST_F(Mail, AWeeksMissionThatEndedUnclaimedComesByMail) {
  ReplaceMailbox([](server::Call& call) {
    const auto& mission = call.account.time_mission_data_list[0];
    mission->end_at = call.now + 60;
    FindBy(call.account.time_mission_list, &TimeMissionProto::meta_id, mission->meta_id)->total_cnt =
        mission->total_cnt;
  });
  Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
  Restart();
  OpenMail();
  WaitForText("Boss Week has ended. Here is the reward you had earned but not claimed.");
}

TEST_F(Mail, ClaimedRewardsAreShownAndKept) {
  const std::string newTotal = ToNumberString(Data().User->DiaTotal.Value() + kDemoMailDiamonds);
  OpenMail();
  Tap("OnBtnAllReward");
  Wait("PopUp_Com_GetReward/Icon_Item_Diamond");
  Tap("PopUp_Com_GetReward/Ok");
  Tap("OnBtnAllRemoveMail");
  Wait("trEmpty");
  Tap("OnBtnClose");
  WaitForText(newTotal);
  WaitUntil([] { return !KeUIUtils::IsNewMail(); });

  Restart();
  WaitForText(newTotal);
  Tap("OnBtnMail");
  Wait("trEmpty");
}

// A purchase settled meanwhile raised the VIP level; the claim's answer is where the client learns it.
TEST_F(Mail, AClaimThatBringsAVipLevelSaysSoBesideTheRewards) {
  const int level = Data().User->VipLv.Value();
  Server().game.Edit([](server::Call& call) { ++call.user.vip_lv; });
  OpenMail();
  Tap("OnBtnAllReward");
  Wait("PopUp_Com_GetReward/Icon_Item_Diamond");
  Wait("Popup_Common_LineMsgVip");
  EXPECT_EQ(Data().User->VipLv.Value(), level + 1);
}

TEST_F(Mail, AnAnswerThatComesAfterTheWindowClosedIsStillApplied) {
  const int diamonds = Data().User->DiaTotal.Value();
  OpenMail();
  const Disposable held = Hooks().Hold<MailRewardReq>();
  Tap("OnBtnAllReward");
  Ui().Get("Mail_Main").Close();
  held.Dispose();

  Wait("Popup_Common_LineMsgItem");
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + kDemoMailDiamonds);
  EXPECT_FALSE(Visible("PopUp_Com_GetReward"));
}

TEST_F(Mail, AClaimWhoseAnswerIsLostIsPaidOnceAndShownAsDone) {
  const int diamonds = Data().User->DiaTotal.Value();
  OpenMail();
  const Disposable losing = Hooks().LoseAnswer<MailRewardReq>();
  test::ExpectError("ResponseError Msg=MailRewardReq");
  Tap("OnBtnAllReward");
  Wait("PopUp_Com_GetReward/Icon_Item_Diamond");
  EXPECT_EQ(Hooks().Count<MailRewardReq>(), 2);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + kDemoMailDiamonds);
  EXPECT_EQ(Server().game.Read([](server::Call& call) { return call.user.dia + call.user.dia_free; }),
            diamonds + kDemoMailDiamonds);
  EXPECT_FALSE(Visible("Com_Msg_OkOnly"));
  Tap("PopUp_Com_GetReward/Ok");
  Tap("OnBtnAllRemoveMail");
  Wait("trEmpty");
}

// What a damaged save undid is named in her words, a list of texts in one argument.
TEST_F(Mail, ALossIsToldInHerWords) {
  ReplaceMailbox([](server::Call& call) { SendMail(call, 12)->msg_param_list = {"2", "#1500195#1500199"}; });
  OpenMail();
  EXPECT_THAT(Texts(),
              Contains("Part of your save could not be read back, so your last changes were undone (2 in all), "
                       "with all they cost and all they gave: claiming mail, a sale."));
}

TEST_F(Mail, TabsHoldTheirOwnMailAndTheButtonsActOnThem) {
  ReplaceMailbox([](server::Call& call) {
    SendMail(call, kDelivery, {Gold(5'000'000'000), Gold(0), Gold(2), Gold(3), Gold(4)});
    SendMail(call, kGuildNews)->msg_param_list = {"#2000413"};
    SendMail(call, kGuildNews)->msg_param_list = {"No. #one"};
    SendMail(call, kGuildNews)->msg_param_list = {std::string(kTaggedName)};
    SendMail(call, kGuildNews)->meta_id = 999;
  });
  OpenMail();
  EXPECT_THAT(Texts(), IsSupersetOf({"Gold\u00a0×5,000,000,000, and more", "Gold has joined your guild. Say hello!",
                                     "No. #one has joined your guild. Say hello!"}));
  // Another player's name is shown as it was written.
  std::vector<std::string> shown = Texts();
  for (std::string& text : shown) text = Replace(text, kWordJoiner, "");
  EXPECT_THAT(shown, Contains(std::string(kTaggedName) + " has joined your guild. Say hello!"));
  Tap("OnBtnTabSystem");
  Wait("trEmpty");

  Tap("OnBtnTabGuild");
  Tap("OnBtnAllReward");
  Tap("OnBtnAllRemoveMail");
  Wait("trEmpty");
  EXPECT_EQ(Hooks().Count<MailRewardReq>(), 1);
  EXPECT_EQ(Hooks().Last<MailRewardReq>()->mail_idx_list.Count(), 3);
  EXPECT_FALSE(Visible("PopUp_Com_GetReward"));
}

TEST_F(Mail, AClaimKeepsTheScrollPosition) {
  ReplaceMailbox([](server::Call& call) {
    for (int i = 0; i < 30; ++i) SendMail(call, kDelivery, {Gold(100 + i)});
  });
  OpenMail();
  const auto list = Visible("m_ScList")->Get<ListView>();
  list->MoveTo(15);
  Tap("Mail_Cell_New/Icon_Item_Gold");
  Tap("PopUp_Com_GetReward/Ok");
  EXPECT_EQ(list->Count(), 29);
  EXPECT_TRUE(list->ShownItem(15));
}

TEST_F(Mail, AMailThatExpiresOnTheScreenIsRefused) {
  ReplaceMailbox([](server::Call& call) { SendMail(call, kDelivery, {Gold(1)})->expire_at = call.now + 5; });
  OpenMail();
  EXPECT_THAT(Texts(), Not(Contains("Expired")));
  WaitForText("Expired");
  Tap("OnBtnReward");
  WaitForText("This mail has expired.");
  EXPECT_EQ(Hooks().Count<MailRewardReq>(), 0);
}

// The lobby's mark says what the box will show: never a mail that no tab holds, nor one that expired while she stayed
// in the lobby.
TEST_F(Mail, TheLobbysMarkIsWhatTheBoxWillShow) {
  const auto markShows = [&](bool shows) {
    WaitUntil([&] { return (Visible("m_uiItemMail/New") != nullptr) == shows; }, shows ? "the mark" : "no mark");
  };
  markShows(true);
  ReplaceMailbox([](server::Call& call) { SendMail(call, kGuildNews)->meta_id = 999; });
  Tap("OnBtnMail");
  Wait("trEmpty");
  Tap("OnBtnClose");
  markShows(false);

  constexpr double kLifeSeconds = 600;
  ReplaceMailbox([&](server::Call& call) {
    SendMail(call, kDelivery, {Gold(1)})->expire_at = call.now + static_cast<std::int64_t>(kLifeSeconds);
    // Her pass pays each new day by mail, which a late set time meets within the mail's life, and so do the day's
    // missions that she earned and left unclaimed.
    call.account.shop_period_list.clear();
    call.State<server::GoalsState>().missions.clear();
  });
  OpenMail();
  Tap("OnBtnClose");
  markShows(true);
  PassTime(kLifeSeconds + 2);
  // A new day met so opens its popups over the lobby, as a login does.
  LogIn(*this);
  markShows(false);
  Tap("OnBtnMail");
  Wait("trEmpty");
}

using MailServer = test::ServerTest;

TEST_F(MailServer, ANewPlayerIsWelcomedAndPaidOnce) {
  LogInNew();
  const auto mails = Ok(MailInfoReq{})->mail_list;
  ASSERT_EQ(mails.Count(), 1);
  const std::string idx = mails[0]->mail_idx;
  EXPECT_EQ(Send(MailRewardReq{{idx, idx}}).result, KTResult::BadParameter);
  EXPECT_FALSE(Ok(MailRewardReq{{idx}})->change_list.empty());
  EXPECT_EQ(Send(MailRewardReq{{idx}}).result, KTResult::BadParameter);
}

TEST_F(MailServer, AnExpiredMailPaysNothingAndTheAnswerStillCarriesTheVipLevel) {
  const auto user = LogInDemo()->user_info;
  const auto mail = Ok(MailInfoReq{})->mail_list[0];
  PassSeconds(static_cast<double>(mail->expire_at - kStart + 1));
  const auto res = Ok(MailRewardReq{{mail->mail_idx}});
  EXPECT_TRUE(res->change_list.empty());
  EXPECT_THAT((std::array{res->vip_lv, res->vip_exp}), ElementsAre(user->vip_lv, user->vip_exp));
  // Meanwhile the battle pass's season has ended and mailed what it left: the expired mail alone is gone.
  EXPECT_FALSE(FindBy(Ok(MailInfoReq{})->mail_list, &MailProto::mail_idx, mail->mail_idx));
}

}  // namespace
}  // namespace kest
