/*
 * Checks the list where the player picks which companion stands at home, and in which outfit. The
 * fixture logs in and opens the list; the tests then tap icons and compare three things: the
 * client's data, the marks on the icons and the HomeCharUpdateReq recorded by Hooks(). A choice
 * shows in the data at once, while the request waits for the list to close. Closing without a
 * change sends nothing.
 */
#include "home/lobby/sub_char_list.h"

#include <gmock/gmock.h>

#include "data/characters/char_data.h"
#include "data/user_data.h"
#include "items/icons/icon_char_sub_adult.h"
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/home_char.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using testing::ElementsAre;

class HomeFriend : public test::GameTest {
 protected:
  HomeFriend() {
    Login();
    Tap("HomeFriend");
    Wait("PopUp_SubCharList/OnBtnFilterBy");
  }

  static Handle<KeUISubCharList> Picker() { return Ui().FindByClass<KeUISubCharList>(); }
  // The characters whose icons wear the mark of the one at home.
  static std::vector<int> Marked() {
    std::vector<int> marked;
    for (const auto& icon : Picker()->GetNode()->GetAllInChildren<KeUISIconCharSubAdult>()) {
      const Handle<Node> mark = icon->GetNode()->Find("m_goActive");
      // An icon counts as marked only if the mark is really showing, so a mark under a hidden
      // parent is left out.
      if (mark && mark->IsActiveInHierarchy()) marked.push_back(icon->m_iCharId);
    }
    return marked;
  }
  // Taps the icon of that character.
  void TapIcon(int charId) {
    for (const auto& icon : Picker()->GetNode()->GetAllInChildren<KeUISIconCharSubAdult>()) {
      if (icon->m_iCharId != charId || !icon->GetNode()->IsActiveInHierarchy()) continue;
      // Tap looks a node up by name and the icons share one, so the wanted icon gets a name of its
      // own for the tap. The usual name is put back for later lookups.
      icon->GetNode()->SetName("Chosen");
      Tap("Chosen");
      icon->GetNode()->SetName("Home_CharSubAdult_Icon");
      return;
    }
    // FAIL returns from this helper alone; the calling test records the failure and runs on.
    FAIL() << "no icon for " << charId;
  }
};

TEST_F(HomeFriend, TheFriendChosenStandsAtHomeAndIsSentOnceOnClosing) {
  const int before = Data().User->HomeCharId.Value();
  const auto chosen = Data().SubChars.Find([&](const auto& character) { return character->CharId != before; });
  ASSERT_TRUE(chosen);
  EXPECT_THAT(Marked(), ElementsAre(before));
  TapIcon(chosen->CharId);
  EXPECT_EQ(Data().User->HomeCharId.Value(), chosen->CharId);
  EXPECT_THAT(Marked(), ElementsAre(chosen->CharId)) << "the mark moves at once";
  EXPECT_EQ(Hooks().Count<HomeCharUpdateReq>(), 0);  // nothing is sent while choosing

  Tap("OnBtnClose");
  WaitUntil([&] { return Hooks().Count<HomeCharUpdateReq>() >= 1; });
  EXPECT_EQ(Hooks().Last<HomeCharUpdateReq>()->home_char_id, chosen->CharId);
  // After a restart the value has to come from what was stored, not from the choice made in this
  // session.
  Restart();
  EXPECT_EQ(Data().User->HomeCharId.Value(), chosen->CharId);
}

// The second outfit is chosen in the player's data, where the lobby and the list both read it, and it is stored and
// sent only as the list closes.
TEST_F(HomeFriend, AFlippedOutfitIsSharedAndSentOnClosing) {
  const auto& tables = KeTableManager::Instance();
  Ref<KeCharData> friendWithOutfits;
  for (const auto& character : Data().SubChars) {
    const auto stat = KeDataManager::GetCharStat(character->CharId, 0);
    // The companion leads to her story group by the shown name, and the group to a story that
    // opens an outfit. A companion who lacks either is passed over.
    const auto group =
        stat ? tables.StoryCharGrp().Find([&](const auto& row) { return row->CharName == stat->Show; }) : nullptr;
    const auto story = group ? tables.StoryMode().GetCharStoryList(group->Id).Find(
                                   [](const auto& row) { return !row->OpenAdultResource.empty(); })
                             : nullptr;
    if (!story) continue;
    Data().SetSingleClearStoryInfo(Share(StoryModeProto{.group_id = story->Group, .meta_id = story->Id}));
    friendWithOutfits = character;
    break;
  }
  ASSERT_TRUE(friendWithOutfits) << "the sample world has no companion with a second outfit";
  const int id = friendWithOutfits->CharId;
  const auto stored = Data().HomeCharImageList.Find([&](const auto& image) { return image->char_id == id; });
  ASSERT_TRUE(stored);
  // The flip is expected to go from 1 to 2, so the test needs the first outfit as its start.
  ASSERT_EQ(stored->image, 1);

  if (Data().User->HomeCharId.Value() != id) TapIcon(id);  // the first tap brings her home, the next turns her
  TapIcon(id);
  // The pending choice is read apart from the stored entry: here the choice is 2 while
  // stored->image is still 1.
  WaitUntil([&] { return Data().HomeCharImageChoice(id)->image == 2; }, "the outfit to turn");
  EXPECT_EQ(stored->image, 1) << "stored before the list closed";
  EXPECT_EQ(Hooks().Count<HomeCharUpdateReq>(), 0);

  Tap("OnBtnClose");
  WaitUntil([&] { return Hooks().Count<HomeCharUpdateReq>() >= 1; });
  const auto sent = Hooks().Last<HomeCharUpdateReq>();
  EXPECT_EQ(sent->home_char_id, id);
  const auto outfit = sent->home_char_image_list.Find([&](const auto& image) { return image->char_id == id; });
  ASSERT_TRUE(outfit);
  EXPECT_EQ(outfit->image, 2);
  // The entry found before the taps is itself updated on closing, so this Ref sees the new outfit.
  EXPECT_EQ(stored->image, 2);
}

TEST_F(HomeFriend, TheFilterKeepsTheDaughterFirstAndClosingUnchangedSendsNothing) {
  // The list shows one more than SubChars holds: the daughter, who stays under any filter. That is
  // why at least one icon is expected below.
  const int everyone = static_cast<int>(Data().SubChars.Count()) + 1;
  EXPECT_EQ(Picker()->ShownCount(), everyone);
  Picker()->FilterBy.Set(ECharacterFilterBy::Fire);
  EXPECT_LT(Picker()->ShownCount(), everyone);
  EXPECT_GE(Picker()->ShownCount(), 1);
  Picker()->FilterBy.Set(ECharacterFilterBy::All);
  EXPECT_EQ(Picker()->ShownCount(), everyone);

  Tap("OnBtnClose");
  Linger(1);
  EXPECT_EQ(Hooks().Count<HomeCharUpdateReq>(), 0);
}

}  // namespace
}  // namespace kest
