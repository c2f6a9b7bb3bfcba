/*
 * Taps through the daughter's stat tree and compares what the client shows and counts with the
 * account held by the test's own server. The fixture's constructor opens the tree, so a test
 * begins with Node1 on screen. A tap on a node opens its tooltip, whose button raises it one
 * level, and the tests wait for the answer before they read balances. Expected prices come from
 * the game's tables.
 */
#include "character/growth/char_stat_tree.h"

#include "data/characters/char_data.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "net/api_server.h"
#include "protocol/character_item/stat_tree.h"
#include "protocol/core/character.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "ui/buttons/button_ex.h"

namespace kest {
namespace {

// The material that node 1 takes, ReqItemCnt of it for each level.
constexpr int kLeaf = 92;

class StatTree : public test::GameTest {
 protected:
  StatTree() {
    Login();
    Tap("OnBtnCharacter");
    Tap("OnBtnDaughter");
    Tap("OnBtnCharStatTree");
    Wait("Node1");
  }

  static Handle<KeUICharStatTree> Tree() { return Ui().FindByClass<KeUICharStatTree>(); }
  // A node without an entry in the server's list counts as level 0, which covers one not yet
  // raised as well as one that a reset has cleared.
  int ServerLevel(int node) {
    return Server().game.Read([node](server::Call& call) {
      const auto found = FindBy(server::MainChar(call)->stat_tree_list, &StatTreeProto::meta_id, node);
      return found ? found->lv : 0;
    });
  }
};

TEST_F(StatTree, ANodeIsRaisedForItsCostsAndTheNextOneOpensWhenItIsFull) {
  const auto row = KeTableManager::Instance().StatTree()[1];
  const int points = Tree()->ClacRemainStatTreePoint();
  const int leaves = Data().Material->GetCount(kLeaf);
  const auto gold = Data().User->GoldTotal.Value();
  // A node below an unfinished one shows nothing but still tells what it is.
  EXPECT_FALSE(Visible("Node2/Off"));

  Tap("Node1");
  // Counting from 1 relies on the node starting at level 0. Each round waits for server and
  // client, so that no tap comes while the last raise is under way. With LvMax 5 and ReqPoint 2,
  // the check below would expect 10 points fewer.
  for (int level = 1; level <= row->LvMax; ++level) {
    Tap("OnBtnStatTreeUpgrade");
    WaitUntil([&] { return ServerLevel(1) == level && Tree()->GetUserStatLv(1) == level; }, "the next level");
  }
  EXPECT_EQ(Tree()->ClacRemainStatTreePoint(), points - row->LvMax * row->ReqPoint);
  EXPECT_EQ(Data().Material->GetCount(kLeaf), leaves - row->LvMax * row->ReqItemCnt);
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - row->LvMax * row->ReqGold);
  // At the top the tooltip offers no more.
  Step(0.5);
  EXPECT_FALSE(Visible("OnBtnStatTreeUpgrade"));
  Wait("Node2/Off");
}

// After a refusal the button is given back, so the window is not left dead.
TEST_F(StatTree, AFailedRaiseLeavesTheButtonUsable) {
  // This meets the first request alone: the second tap below gets through while the hook is still
  // in scope.
  const auto failing = Hooks().Fail<StatTreeUpgradeReq>(KTResult::BadCount);
  Tap("Node1");
  Tap("OnBtnStatTreeUpgrade");
  Tap("Com_Msg_OkOnly/Ok");
  EXPECT_EQ(ServerLevel(1), 0);
  Tap("Node1");
  EXPECT_TRUE(Tree()->m_btnUpgrade->IsInteractable());
  Tap("OnBtnStatTreeUpgrade");
  // Level 1 and not 2, as the refused raise left nothing behind on the server.
  WaitUntil([&] { return ServerLevel(1) == 1; });
}

TEST_F(StatTree, AResetGivesBackWhatTheNodesTookForItsDiamonds) {
  // With no node raised, a reset ends in a message instead of the preview.
  Tap("OnClickReset");
  WaitForText("Nothing in the tree has been raised yet.");
  Tap("Com_Msg_OkOnly/Ok");

  Tap("Node1");
  Tap("OnBtnStatTreeUpgrade");
  WaitUntil([&] { return ServerLevel(1) == 1 && Tree()->GetUserStatLv(1) == 1; });
  Step(0.5);
  // Read after the raise, so the difference to expect is one level's gold back and the reset's own
  // price in diamonds.
  const auto gold = Data().User->GoldTotal.Value();
  const auto diamonds = Data().User->DiaTotal.Value();
  Tap("OnClickReset");
  Tap("Popup_ItemList_Desc/Reset");
  Wait("Popup_ItemList/Ok");
  EXPECT_EQ(ServerLevel(1), 0);
  EXPECT_TRUE(Data().MainChar->StatTree.empty());
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold + KeTableManager::Instance().StatTree()[1]->ReqGold);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - KeTableManager::Instance().GameConstant()->StatTreeResetCostDia);
  EXPECT_FALSE(Visible("Popup_ItemList_Desc"));
}

// The raise's stat line shows in the middle; once the reset's preview comes up it stands below the popup, clear of
// its title.
TEST_F(StatTree, TheStatLineMakesWayForAPopupsTitle) {
  Tap("Node1");
  Tap("OnBtnStatTreeUpgrade");
  const Handle<Node> line = Wait("Popup_Common_LineMsg/m_trMsgPos");
  WaitForText("HP +");
  const float middle = line->WorldRect().min.y;
  Tap("OnClickReset");
  const Handle<Node> title = Wait("Popup_ItemList_Desc/Header");
  Step(0.2);
  // The line may have gone by itself during the wait, and its rectangle must not be read then.
  ASSERT_TRUE(line);
  EXPECT_LT(line->WorldRect().min.y, middle);
  // World y grows upwards, so the line's top edge has to lie under the title's bottom edge.
  EXPECT_LT(line->WorldRect().max.y, title->WorldRect().min.y);
}

}  // namespace
}  // namespace kest
