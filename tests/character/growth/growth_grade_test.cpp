/*
 * Uses growth potions on one owned character and follows each roll from the window's request to
 * the stats kept by the server and the client. The constructor opens the window and learns the
 * character's id from the request that the window sends. A normal roll returns the window to
 * UserSetting, while a bad one stops at UserConfirm until the player refuses or keeps it. Hooks
 * count, replace or delay the answers, so the tests can choose the roll and the moment it arrives.
 */
#include "character/growth/growth_grade.h"

#include "character/collection/collection_main.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/stackable_data.h"
#include "engine/widgets/toggle.h"
#include "items/icons/icon_char_collection.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char_growth.h"
#include "protocol/core/character.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "support/game_test.h"

namespace kest {
namespace {

// The material that Use0 spends, named in the request as item_mat_id.
constexpr int kFirstPotion = 38;
using State = KeUIGrowthGrade::ProcessState;

class GrowthGrade : public test::GameTest {
 protected:
  GrowthGrade() {
    Login();
    Tap("OnBtnCharacter");
    Tap("Completed/CharCollection_Icon");
    Tap("OnBtnGrowth");
    // The request has to be there before its char_id is read below, and Use0 before a test can tap
    // it.
    WaitUntil([this] { return Hooks().Count<CharSubGrowInfoReq>() == 1 && Growth() && Visible("Use0"); });
    charId = Hooks().Last<CharSubGrowInfoReq>()->char_id;
  }

  static Handle<KeUIGrowthGrade> Growth() { return Ui().FindByClass<KeUIGrowthGrade>(); }
  // Reads the part of str that growth has added, not the character's whole str. It is 0 before
  // there is a growth record.
  float ServerStr() {
    return Server().game.Read([this](server::Call& call) {
      const auto rolled = FindBy(call.account.sub_char_growth, &server::SubCharGrowth::char_id, charId);
      return rolled && rolled->growth ? rolled->growth->str : 0.0f;
    });
  }
  // The server's next answer is a bad roll of these changes, held for the player.
  void NextRollIsBad() {
    // Server and client must be given the same roll: the account holds what a later Keep puts on
    // the character, and the replaced answer shows the player the same +2 and -3.
    Server().game.Edit([this](server::Call& call) {
      FindOrAdd(call.account.sub_char_growth, &server::SubCharGrowth::char_id, charId)->held =
          Share(CharSubGrowthProto{.str = 2, .dex = -3});
    });
    // Stored in a field because the tap that meets this answer comes after the method has
    // returned.
    badRoll = Hooks().Override<CharSubGrowAddReq>(
        CharSubGrowAddRes{.change_str = 2, .change_dex = -3, .bad_stat_generated = true, .add_count = 1});
  }

  int charId = 0;
  Disposable badRoll;
};

TEST_F(GrowthGrade, APotionRollsTheStatsAndABadRollIsRefusedOrKept) {
  const int potions = Data().Material->GetCount(kFirstPotion);
  Tap("Use0");
  // The window is in UserSetting before the tap too, so the state proves something just together
  // with the count.
  WaitUntil([this] { return Hooks().Count<CharSubGrowAddReq>() == 1 && Growth()->State() == State::UserSetting; });
  EXPECT_EQ(Data().Material->GetCount(kFirstPotion), potions - 1);
  EXPECT_EQ(Hooks().Last<CharSubGrowAddReq>()->item_mat_id, kFirstPotion);
  EXPECT_FALSE(Hooks().Last<CharSubGrowAddReq>()->bundle_add);
  WaitForText("Potions used: 1");

  // Refused, nothing is sent and the roll is forgotten.
  NextRollIsBad();
  Tap("Use0");
  Wait("Refuse");
  EXPECT_EQ(Growth()->State(), State::UserConfirm);
  WaitForText("takes more than it gives");
  Tap("Refuse");
  EXPECT_EQ(Growth()->State(), State::UserSetting);
  EXPECT_EQ(Hooks().Count<CharSubGrowBadStatAcceptReq>(), 0);

  // Kept, it lands on the character.
  NextRollIsBad();
  // Read after the first potion and the refused roll, so the kept roll is the whole difference:
  // from 5, str growth goes to 7.
  const float before = ServerStr();
  Tap("Use0");
  Tap("Keep");
  WaitUntil(
      [this] { return Hooks().Count<CharSubGrowBadStatAcceptReq>() == 1 && Growth()->State() == State::UserSetting; });
  EXPECT_EQ(ServerStr(), before + 2);
  EXPECT_EQ(Data().GetCharById(charId)->Parameters->str,
            Server().game.Read([this](server::Call& call) { return server::FindChar(call, charId)->char_param->str; }));
}

TEST_F(GrowthGrade, AutoKeepsGoingUntilStoppedAndTurnsAcceptanceOffWithIt) {
  // Acceptance waits for auto.
  Tap("m_tgAutoAccept");
  WaitForText("Turn on Auto first.");
  EXPECT_FALSE(Growth()->m_tgAutoAccept->IsOn());

  Tap("m_tgAuto");
  Tap("m_tgAutoAccept");
  ASSERT_TRUE(Growth()->m_tgAuto->IsOn() && Growth()->m_tgAutoAccept->IsOn());
  Tap("Use1");
  Tap("Com_Msg_YesNo/Ok");
  // Use1 was tapped once, so a second request must come from auto itself.
  WaitUntil([this] { return Hooks().Count<CharSubGrowAddReq>() >= 2; }, "a second automatic use");
  EXPECT_TRUE(Hooks().Last<CharSubGrowAddReq>()->bundle_add);
  EXPECT_TRUE(Hooks().Last<CharSubGrowAddReq>()->auto_accept);
  Tap("AutoCancel");
  // A use already under way may still be counted in this half second. The longer wait after it
  // would show a run that had merely paused between two uses.
  Linger(0.5);
  const int sent = Hooks().Count<CharSubGrowAddReq>();
  Linger(2);
  EXPECT_EQ(Hooks().Count<CharSubGrowAddReq>(), sent);
  EXPECT_EQ(Growth()->State(), State::UserSetting);

  Tap("m_tgAuto");
  EXPECT_FALSE(Growth()->m_tgAutoAccept->IsOn());
}

// The potion is spent on the server either way, so its roll must reach the character too.
TEST_F(GrowthGrade, ARollAnsweredAfterTheWindowClosedStillLands) {
  // Placed before the tap, so that the answer cannot arrive while the window is still open.
  const auto held = Hooks().HoldAnswer<CharSubGrowAddReq>();
  Tap("Use0");
  WaitUntil([this] { return Hooks().Count<CharSubGrowAddReq>() == 1; });
  Growth()->Close();
  Step(0.5);
  held.Dispose();
  WaitUntil([] { return !KTApiServer::Instance().IsBusy(); }, "the answer");
  Linger(0.5);
  // The lambda returns a copy of the parameters, which can be compared after the read of the
  // server has ended.
  const auto server = Server().game.Read([this](server::Call& call) { return *FindChar(call, charId)->char_param; });
  const auto client = Data().GetCharById(charId)->Parameters;
  EXPECT_EQ(client->str, server.str);
  EXPECT_EQ(client->battle_point, server.battle_point);
}

}  // namespace
}  // namespace kest
