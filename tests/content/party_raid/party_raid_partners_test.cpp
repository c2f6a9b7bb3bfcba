#include "battle/modes/party_raid_battle.h"
#include "content/party_raid/party_raid_main.h"
#include "content/party_raid/party_raid_matching.h"
#include "content/party_raid/party_raid_setting.h"
#include "data/user_data.h"
#include "engine/async/disposable.h"
#include "protocol/battle_guild/party_raid.h"
#include "server/call.h"
#include "server/handlers/party_raid_state.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

class PartyRaidPartners : public GameTest {
 protected:
  void SetUp() override {
    Login();
    Tap("OnBtnQuest");
    Tap("PartyRaid/Open");
    Wait("Slot0");
    Tap("Start");
    Wait("Com_PartySetting_Enemy");
    Tap("OnBtnAutoSetting");
  }

  void EnterRoom() {
    Tap("Party");
    Wait("PopUp_PartyRaid_Matching");
  }

  bool HasRoom() {
    return Server().game.Read([](server::Call& call) { return call.State<server::PartyRaidState>().room != nullptr; });
  }
};

TEST_F(PartyRaidPartners, NeighboursFillTheRoomAndThePartyFightsForATicket) {
  const int tickets = Data().User->PartyRaidTicket.Value();
  EnterRoom();
  EXPECT_EQ(Hooks().Last<PartyRaidJoinReq>()->meta_id, Ui().FindByClass<KeUIPartyRaidMain>()->GetCurrentRaidID());
  // Partners come one by one; each arrival is pushed, and the room asks again.
  WaitUntil([this] { return Hooks().Count<PartyRaidRefreshReq>() >= 2; }, "a partner's arrival");
  WaitUntil([] { return Ui().FindByClass<KeUIPartyRaidBattle>() != nullptr; }, "the party's battle");
  EXPECT_EQ(Hooks().Count<PartyRaidBattleStartReq>(), 1);
  EXPECT_EQ(Hooks().Count<PartyRaidLeaveReq>(), 0);
  EXPECT_FALSE(Ui().FindByClass<KeUIPartyRaidSetting>());
  const auto& members = Ui().FindByClass<KeUIPartyRaidBattle>()->PartyMembers();
  ASSERT_EQ(members.Count(), 3);
  EXPECT_EQ(members[0]->user_idx, Data().User->UserIdx);
  EXPECT_EQ(Data().User->PartyRaidTicket.Value(), tickets - 1);

  Wait("PopUp_PartyRaid_Result", kLongestFight);
  // Every member's fighters are filed under that member.
  const auto& displays = Ui().FindByClass<KeUIPartyRaidBattle>()->MemberDisplays();
  for (int member = 1; member <= 3; ++member) EXPECT_TRUE(displays.contains(member)) << member;
  Tap("m_ListIconMatching");
  Wait("OnClickSwap");
  Tap("OnClickSwap");
  Tap("OnBtnOk");
  WaitUntil([] { return !Ui().FindByClass<KeUIPartyRaidBattle>(); }, "the raid screen");
  Wait("Slot0");
}

// The members' shares of the damage are told after a win; a loss shows no empty bar for them.
TEST_F(PartyRaidPartners, TheDamageSharesShowForAWinOnly) {
  for (const BattleResult outcome : {BattleResult::WIN, BattleResult::LOSE}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    const Disposable told = Hooks().Amend<PartyRaidBattleStartReq>(
        [outcome](PartyRaidBattleStartRes& res) { res.battle_start->battle_result = outcome; });
    EnterRoom();
    Wait("PopUp_PartyRaid_Result", kLongestFight);
    EXPECT_EQ(Visible("DamageShares") != nullptr, outcome == BattleResult::WIN);
    Tap("OnBtnOk");
    WaitUntil([] { return !Ui().FindByClass<KeUIPartyRaidBattle>(); }, "the raid screen");
    Wait("Slot0");
    Tap("Start");
    Wait("Com_PartySetting_Enemy");
  }
}

TEST_F(PartyRaidPartners, ACancelLeavesOnceAndLateAnswersAreIgnored) {
  // The room's answer that the battle is on comes only after she has cancelled: it may start nothing.
  const Disposable full = Hooks().Amend<PartyRaidRefreshReq>([](PartyRaidRefreshRes& res) { res.is_battle = true; });
  auto held = Hooks().HoldAnswer<PartyRaidRefreshReq>();
  EnterRoom();
  // The held answer keeps the screen waiting, so the room is closed as its cancel button would.
  Ui().FindByClass<KeUIPartyRaidMatching>()->Close();
  held.Dispose();
  WaitUntil([this] { return Hooks().Count<PartyRaidLeaveReq>() == 1; }, "the leave");
  // Both late answers handled, and then the room's time to ask again.
  WaitForAnswers();
  Linger(10);
  EXPECT_EQ(Hooks().Count<PartyRaidLeaveReq>(), 1);
  EXPECT_EQ(Hooks().Count<PartyRaidBattleStartReq>(), 0);
  EXPECT_FALSE(Ui().FindByClass<KeUIPartyRaidBattle>());
  EXPECT_FALSE(HasRoom());
}

TEST_F(PartyRaidPartners, AFailedStartLeavesTheRoomAndThePartySettingUsable) {
  const Disposable refused = Hooks().Fail<PartyRaidBattleStartReq>(KTResult::BadTime);
  EnterRoom();
  WaitUntil([this] { return Hooks().Count<PartyRaidBattleStartReq>() == 1; }, "the refused start");
  WaitUntil([this] { return Hooks().Count<PartyRaidLeaveReq>() == 1; }, "the leave");
  // The refusal is told in a box, which the leave's answer uncovers.
  Tap("Com_Msg_OkOnly/Ok");
  const auto matching = Ui().FindByClass<KeUIPartyRaidMatching>();
  EXPECT_FALSE(matching && matching->IsOpened());
  // She may try again from the party setting.
  EnterRoom();
  WaitUntil([] { return Ui().FindByClass<KeUIPartyRaidBattle>() != nullptr; }, "the party's battle");
}

}  // namespace
}  // namespace kest::test
