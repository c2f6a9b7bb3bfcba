/*
 * Checks the lessons of the main character: what a level costs, what it changes, and when no
 * request may be sent. Levels and materials are read from the client's data, requests are counted
 * through the hooks, and the window is asked for its selection and its chart's scale. The tests
 * log in and call Open() themselves, because one of them has to change the server's account and
 * restart before the window opens.
 */
#include "character/education/edu_main.h"

#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/items/stackable_data.h"
#include "engine/widgets/button.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/character.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

// The lesson's id, which is also the number in its button's name, Edu3; the request carries it as
// EduType::Harmony.
constexpr int kTeamwork = 3;

class Education : public GameTest {
 protected:
  void Open() {
    Tap("OnBtnCharacter");
    Tap("OnBtnDaughter");
    Tap("Education");
    Wait("Edu_Main");
  }
  static Handle<KeUIEduMain> Window() { return Ui().FindByClass<KeUIEduMain>(); }
  static int Level(int eduId) { return Data().EduPoint->GetEduLevel(eduId); }
  // Goes through the lesson's table row to the material it uses, so the tests need no item ids.
  static int Material(int eduId) {
    return Data().Material->GetCount(KeTableManager::Instance().Education()[eduId]->ItemMat);
  }
  // The price of reaching the given level, not of leaving it: going from 4 to 5 costs what row 5
  // says.
  static int Cost(int level) { return KeTableManager::Instance().EducationLevel()[level]->MatCount; }
};

TEST_F(Education, ALevelSpendsItsMaterialAndMakesHerStronger) {
  Login();
  Open();
  // The demo's lessons are all above the first scale, and within the second.
  EXPECT_EQ(Window()->PolygonMax(), KeTableManager::Instance().GameConstant()->LovePolygonDistancesMax_2);
  const int level = Level(kTeamwork);
  const int owned = Material(kTeamwork);
  const auto power = Data().MainChar->Parameters->battle_point;
  Tap("Edu3");
  EXPECT_EQ(Window()->SelectedEdu(), kTeamwork);
  Tap("Learn");
  WaitUntil([&] { return Level(kTeamwork) == level + 1; }, "the new level");
  EXPECT_EQ(Material(kTeamwork), owned - Cost(level + 1));
  EXPECT_GT(Data().MainChar->Parameters->battle_point, power);
  EXPECT_EQ(Hooks().Last<EduUpgradeReq>()->edu_type, EduType::Harmony);
  Restart();
  EXPECT_EQ(Level(kTeamwork), level + 1);
}

// The second tap of a double tap comes as the first one's lesson is shown, and gives none.
TEST_F(Education, ADoubleTapGivesOneLesson) {
  Login();
  Open();
  const int level = Level(1);
  Tap("Learn");
  Tap("Learn");
  Linger(0.5);
  // Half a second has passed, so a second request would have been counted by now.
  EXPECT_EQ(Hooks().Count<EduUpgradeReq>(), 1);
  EXPECT_EQ(Level(1), level + 1);
  // A tap while the lesson is still being shown gives nothing, so the next one has to wait for
  // this.
  WaitUntil([] { return !Window()->IsLearning(); }, "the lesson to be shown");
  Tap("Learn");
  WaitUntil([&] { return Level(1) == level + 2; }, "the next lesson");
}

TEST_F(Education, AnAnswerAfterTheCloseStillCounts) {
  Login();
  Open();
  const int level = Level(1);
  // Keeps the server's answer back until Dispose(), which lets the window close between the
  // request and its answer. The level is then read from the data, which doesn't need the window.
  Disposable held = Hooks().HoldAnswer<EduUpgradeReq>();
  Tap("Learn");
  WaitUntil([this] { return Hooks().Count<EduUpgradeReq>() == 1; }, "the request");
  Window()->Close();
  held.Dispose();
  WaitUntil([&] { return Level(1) == level + 1; }, "the new level");
}

TEST_F(Education, TheTopLevelAsksForNothingMore) {
  Login();
  // Levels count from 1 with one table row each, so the number of rows is the highest level.
  const int top = KeTableManager::Instance().EducationLevel().Count();
  Server().game.Edit([top](server::Call& call) { call.account.edu_info->affection = top; });
  // The account was edited behind the client's back; the restart makes it load the new level.
  Restart();
  Open();
  EXPECT_FALSE(Visible("Edu1/m_goEduNewMark"));
  EXPECT_TRUE(Visible("Edu2/m_goEduNewMark"));
  EXPECT_FALSE(Visible("OnBtnEducation")->Get<Button>()->IsInteractable());
  // Calls the handler directly, past the disabled button, to show that it refuses by itself at the
  // top level.
  Window()->OnBtnEducation();
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<EduUpgradeReq>(), 0);
  // The chart's scale follows the highest lesson.
  EXPECT_EQ(Window()->PolygonMax(), top);
}

TEST(EducationReactions, FollowTheLessons) {
  // Lessons 1 to 6 map to their id plus 7, so 1 gives 8 and 6 gives 13. The ids just outside that
  // range, 0 and 7, give 0.
  EXPECT_EQ(KeUIEduMain::GetInteractionType(1), 8);
  EXPECT_EQ(KeUIEduMain::GetInteractionType(6), 13);
  EXPECT_EQ(KeUIEduMain::GetInteractionType(0), 0);
  EXPECT_EQ(KeUIEduMain::GetInteractionType(7), 0);
}

}  // namespace
}  // namespace kest::test
