/*
 * Plays the guild raid through its screens and checks three sides of it: the text shown, the
 * client's data and the requests sent. One test opens a raid, then plays a free try, a refused one
 * and a bought one; the other writes an ended raid into the server's state and collects the share
 * from it. The fixture logs in and stocks the guild with points, and each test enters through the
 * lobby.
 */
#include "protocol/battle_guild/guild_raid.h"
#include "core/utils/number_extensions.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/async/disposable.h"
#include "engine/text/format.h"
#include "server/handlers/guild_raid_state.h"
#include "support/game_test.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using server::Call;

class GuildRaid : public test::GameTest {
 protected:
  GuildRaid() {
    Login();
    Server().game.Edit([](Call& call) { call.account.guild->guild_point = 5000; });
    // The points are edited in after the login, so the client starts again from the changed
    // account.
    Restart();
  }

  void OpenLobby() {
    Tap("OnBtnAcademy");
    Wait("Guild_Main");
    Drag("Map", {-600, 0});
    Tap("OnBtnGuildRaid");
    Wait("GuildRaid_Main");
  }

  // From the skip to the lobby again.
  void SkipToTheResult() {
    Tap("Skip");
    Wait("Popup_GuildRaidResult");
  }

  std::int64_t Diamonds() { return Data().User->DiaTotal.Value(); }

  // False both when no raid is loaded and when the raid has no row for her, so it can be polled
  // before the data arrives.
  bool HasTried() {
    const auto raid = Data().GuildRaidData->RaidData;
    return raid &&
           raid->member_list.IndexWhere([](const auto& m) { return m->member_idx == Data().User->UserIdx; }) >= 0;
  }
};

TEST_F(GuildRaid, StaffOpenItAndTriesGoFreeThenAlongThePriceLadder) {
  OpenLobby();
  Tap("OnBtnOpenRaid");
  WaitForText("for 100 guild points");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([] { return Data().GuildRaidData->RaidData != nullptr; }, "the running raid");
  // The 5000 points from the fixture less the 100 named in the prompt.
  EXPECT_EQ(Data().Guild->Point.Value(), 4900);
  WaitForText("Lv. 1 King Truffle");

  // The free try plays its chain of battles; a skip goes to the one result, on the last battle.
  Tap("OnBtnTryGuildRaid");
  Wait("GuildRaid_PartySetting");
  // Taken before the free try and used twice: unchanged after that try, and 30 lower after the
  // bought one.
  const std::int64_t diamonds = Diamonds();
  Tap("OnBtnBattleStart");
  Wait("GuildRaidBattle_Main");
  EXPECT_EQ(Hooks().Last<GuildRaidBattleStartReq>()->extra_play_cnt, 0);
  const int battles = Data().GuildRaidData->ListForRaidResult.Count();
  // Stops here on an empty chain, since the page checks below use this count.
  ASSERT_GT(battles, 0);
  SkipToTheResult();
  EXPECT_TRUE(Data().GuildRaidData->ListBattelStart.empty());
  WaitForText(ToNumberString(Data().GuildRaidData->RaidPoint));
  // The boss stands after a try, which no title calls a victory.
  WaitForText("Well fought!");
  EXPECT_EQ(std::ranges::count(Texts(), std::string("Victory!")), 0);
  // The pages of the try's battles say which one is shown.
  if (battles > 1) {
    WaitForText(Format("{0}/{0}", battles));
    // The result opens on the last page, so battles - 1 taps lead to the first: with 3 battles,
    // two taps go from 3/3 to 1/3.
    for (int i = 1; i < battles; ++i) Tap("OnBtnLeftArrow");
    WaitForText(Format("1/{0}", battles));
    Tap("OnBtnRightArrow");
    WaitForText(Format("2/{0}", battles));
  }
  Tap("OnBtnOk");
  Wait("GuildRaid_Main");
  WaitUntil([this] { return HasTried(); }, "her row among those who tried");
  EXPECT_EQ(Diamonds(), diamonds);

  // The next try is bought. A refused one keeps its price for the try after.
  Tap("OnBtnTryGuildRaid");
  Wait("GuildRaid_PartySetting");
  WaitForText("30");
  {
    // The failure lasts only for this block, so the next attempt gets a real answer.
    const Disposable refused = Hooks().Fail<GuildRaidBattleStartReq>(KTResult::BadCount);
    Tap("OnBtnBattleStart");
    WaitForText("Buy one more try at the boss?");
    Tap("PopUp_BuyAlert/Buy");
    // Two counts the free try's request and this refused one.
    WaitUntil([this] { return Hooks().Count<GuildRaidBattleStartReq>() == 2; }, "the refused try");
    Tap("Com_Msg_OkOnly/Ok");
  }
  EXPECT_EQ(Data().GuildRaidData->RaidData->extra_play_cnt, 0);
  Tap("OnBtnBattleStart");
  Tap("PopUp_BuyAlert/Buy");
  Wait("GuildRaidBattle_Main");
  EXPECT_EQ(Hooks().Last<GuildRaidBattleStartReq>()->extra_play_cnt, 1);
  // Measured from before the free try, so a charge for the refused attempt would also show here.
  WaitUntil([&] { return Diamonds() == diamonds - 30; }, "the price of one try");
  SkipToTheResult();
  Tap("OnBtnOk");
  Wait("GuildRaid_Main");
  WaitUntil([] { return Data().GuildRaidData->RaidData->extra_play_cnt == 1; }, "the bought try counted");
  WaitForText("Tries left 2/3");

  Tap("OnBtnState");
  Wait("PopUp_GuildRaidState");
  WaitForText(Data().User->Name.Value());
}

TEST_F(GuildRaid, TheEndedRaidShowsItsRecordAndPaysHerShare) {
  Server().game.Edit([](Call& call) {
    auto& state = call.State<server::GuildRaidState>();
    state.raid = Share(GuildRaidProto{.raid_idx = 1, .end_at = call.now - 1, .meta_id = 1, .enemy_revision = 3});
    // The ratios are written by hand and must agree with the points: 300 of 400 is 75, 100 of 400
    // is 25.
    state.raid->member_list = {
        Share(GuildRaidMemberProto{.member_idx = 77, .user_name = "Mate", .raid_point = 300, .raid_point_ratio = 75}),
        Share(GuildRaidMemberProto{.member_idx = call.user.user_idx,
                                   .user_name = call.user.user_name,
                                   .raid_point = 100,
                                   .raid_point_ratio = 25})};
  });
  OpenLobby();
  // The raid is over, so the lobby is ready for the next.
  Wait("GoReadyRaid");
  // The same number as the meta_id given to the raid above; change them together.
  const auto row = KeTableManager::Instance().GuildRaid()[1];
  Tap("OnBtnRecord");
  Wait("PopUp_GuildRaidRecord");
  WaitForText("Lv. 1 King Truffle");
  WaitForText("75%");
  // Her own row shows her share: a quarter of the boss's gold.
  WaitForText(ToNumberString(row->RwdGold / 4));
  Back();

  const std::int64_t gold = Data().User->GoldTotal.Value();
  Tap("OnBtnReward");
  Wait("PopUp_Com_GetItem");
  // Integer division drops any remainder, and the exact match allows no other gold to arrive
  // meanwhile.
  WaitUntil([&] { return Data().User->GoldTotal.Value() == gold + row->RwdGold / 4; }, "her share of the gold");
  EXPECT_FALSE(Data().GuildRaidData->CanReward);
}

}  // namespace
}  // namespace kest
