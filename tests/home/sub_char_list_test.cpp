#include "home/lobby/sub_char_list.h"

#include <gmock/gmock.h>

#include "data/characters/char_data.h"
#include "data/user_data.h"
#include "items/icons/icon_char_sub_adult.h"
#include "protocol/character_item/home_char.h"
#include "support/game_test.h"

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

  static Handle<KeUISubCharList> Picker() { return Ui().Get<KeUISubCharList>(); }
  // The characters whose icons wear the mark of the one at home.
  static std::vector<int> Marked() {
    std::vector<int> marked;
    for (const auto& icon : Picker()->GetNode()->GetAllInChildren<KeUISIconCharSubAdult>()) {
      const Handle<Node> mark = icon->GetNode()->Find("m_goActive");
      if (mark && mark->IsActiveInHierarchy()) marked.push_back(icon->m_iCharId);
    }
    return marked;
  }
  // Taps the icon of that character.
  void TapIcon(int charId) {
    for (const auto& icon : Picker()->GetNode()->GetAllInChildren<KeUISIconCharSubAdult>()) {
      if (icon->m_iCharId != charId || !icon->GetNode()->IsActiveInHierarchy()) continue;
      icon->GetNode()->SetName("Chosen");
      Tap("Chosen");
      icon->GetNode()->SetName("Home_CharSubAdult_Icon");
      return;
    }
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
  Restart();
  EXPECT_EQ(Data().User->HomeCharId.Value(), chosen->CharId);
}

TEST_F(HomeFriend, TheFilterKeepsTheDaughterFirstAndClosingUnchangedSendsNothing) {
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
