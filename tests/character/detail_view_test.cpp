/*
 * Walks through another player's characters in the detail view, by swipes and by way of that
 * player's collection. The fixture gets there by taps from the ranking, and the tests then compare
 * character ids, with 0 standing for no character shown. Swipes are sent straight to the swipe
 * manager's streams, so no touch input is involved.
 */
#include "character/collection/detail_view.h"

#include "character/collection/collection_detail_view.h"
#include "data/characters/character_collection_data.h"
#include "items/icons/icon_char_collection.h"

#include <gmock/gmock.h>

#include "character/interaction/swipe_manager.h"
#include "data/characters/char_data.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// Another player's characters, reached from the ranking: her main character and five companions.
class DetailView : public test::GameTest {
 protected:
  DetailView() {
    Login();
    Tap("OnBtnRank");
    Tap("scv/Com_Icon_User");
    Tap("OnBtnDetailView");
    Tap("OnBtnDetail");
    Wait("UIChar");
  }

  // Finds the view again at each call, because the collection test leaves it and comes back; 0
  // also covers the time when it has no character.
  int Shown() {
    const auto view = Ui().FindByClass<KeUICharacterDetailViewMain>();
    return view && view->ShownChar() ? view->ShownChar()->CharId : 0;
  }
  int Swipe(bool leftwards, int fingers = 1) {
    const auto& swipes = KeSwipeManager::Instance();
    (leftwards ? swipes.OnSwipeLeft : swipes.OnSwipeRight).OnNext(fingers);
    Step(0.1);
    return Shown();
  }
  static bool IsMain(int charId) {
    const auto row = KeTableManager::Instance().Character()[charId];
    return row && row->Type == CharType::CT_CHAR_MAIN;
  }
};

TEST_F(DetailView, SwipesGoRoundThePlayersCharactersThroughHerMainOne) {
  const int start = Shown();
  ASSERT_NE(start, 0);
  List<int> round{start};
  // The start and five swipes make six ids. The sixth swipe must close the circle, and each id may
  // occur just once.
  for (int i = 0; i < 5; ++i) round.push_back(Swipe(true));
  EXPECT_EQ(Swipe(true), start);
  EXPECT_EQ(std::ranges::count_if(round, IsMain), 1);
  for (const int id : round) EXPECT_EQ(std::ranges::count(round, id), 1) << id;
  // Right goes back the same way.
  EXPECT_EQ(Swipe(false), round.back());
  // The view stood at the start again, so the first swipe back gives round[5] and this one
  // round[4].
  EXPECT_EQ(Swipe(false), round[4]);
  // Two fingers are no swipe.
  EXPECT_EQ(Swipe(true, 2), round[4]);
}

TEST_F(DetailView, HiddenControlsStayHiddenOnTheNextCharacter) {
  Tap("OnBtnRemoveUI");
  const int before = Shown();
  // Makes sure that the character really changed; otherwise the hidden controls would prove
  // nothing.
  EXPECT_NE(Swipe(true), before);
  EXPECT_TRUE(Visible("OnBtnShowUI"));
  EXPECT_FALSE(Visible("OnBtnPopupState"));
  Tap("OnBtnShowUI");
  Wait("OnBtnPopupState");
}

// Their collection lists what they own; a card leads back to that character's detail.
TEST_F(DetailView, TheirCollectionOpensTheCharacterTapped) {
  Tap("OnBtnCollection");
  Wait("Completed/CharCollection_Icon");
  const auto view = Ui().FindByClass<KeUICharCollectionDetailViewMain>();
  const auto cards = view->GetNode()->GetAllInChildren<KeUISIconCharCollection>();
  ASSERT_FALSE(cards.empty());
  // The id is kept before the tap, since the cards belong to the window that the tap leaves.
  const int tapped = cards.back()->data->Character->CharId;
  cards.back()->GetNode()->SetName("Chosen");
  Tap("Chosen");
  Wait("UIChar");
  EXPECT_EQ(Shown(), tapped);
}

}  // namespace
}  // namespace kest
