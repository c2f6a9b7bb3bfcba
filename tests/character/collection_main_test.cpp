/*
 * Checks the character book: editing favourites, turning the order round and filtering. An edit
 * lives in DummyFavoriteList until a second press of the favourite button sends it to the server,
 * and Saved() shows what has been stored, so the tests compare the two lists to tell a pending
 * edit from a kept one. Cards are read from the grids on screen by the name of their parent node.
 * Restarts show which changes outlive the session.
 */
#include "character/collection/collection_main.h"

#include <algorithm>

#include <gmock/gmock.h>

#include "character/collection/list_options.h"
#include "core/options/option_manager.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/stackable_data.h"
#include "data/user_setting.h"
#include "items/icons/icon_char_collection.h"
#include "protocol/core/user_setting.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_rows.h"

namespace kest {
namespace {

using Cards = List<Handle<KeUISIconCharCollection>>;

class CollectionBook : public test::GameTest {
 protected:
  CollectionBook() {
    Login();
    Tap("OnBtnCharacter");
    Wait("Completed/CharCollection_Icon");
  }

  static Handle<KeUICharCollectionMain> Book() { return Ui().FindByClass<KeUICharCollectionMain>(); }
  // The cards shown in a grid, in order.
  static Cards Shown(std::string_view grid) {
    Cards shown;
    for (const auto& card : Book()->GetNode()->GetAllInChildren<KeUISIconCharCollection>()) {
      const auto node = card->GetNode();
      // The book holds several grids below one node, and the filter hides cards, so both the
      // parent and the active state decide whether a card counts as shown.
      if (node->Parent()->Name() == grid && node->IsActiveInHierarchy()) shown.push_back(card);
    }
    return shown;
  }
  static List<int> Ids(const Cards& cards) {
    List<int> ids;
    for (const auto& card : cards) ids.push_back(card->data->CharacterRef->Id);
    return ids;
  }
  // The cards share one name and Tap goes by name, so the card gets its own for the length of the
  // tap. Without the renaming back, a later TapCard could find two nodes called Chosen.
  void TapCard(const Handle<KeUISIconCharCollection>& card) {
    card->GetNode()->SetName("Chosen");
    Tap("Chosen");
    card->GetNode()->SetName("CharCollection_Icon");
  }
  // Returns a reference to the live list; a test that needs the earlier state has to copy it
  // first.
  static const List<int>& Saved() { return Data().UserSetting->CharFavoriteList; }
};

TEST_F(CollectionBook, FavouritesEditedWhileMaterialsChangeAreSavedAndKept) {
  const List<int> before = Saved();
  const Cards owned = Shown("Completed");
  // Takes an owned card that is not a favourite yet, so that finding its id in the edit list
  // afterwards proves that the tap put it there.
  const auto newcomer =
      std::ranges::find_if(owned, [&](const auto& card) { return !before.Contains(card->data->CharacterRef->Id); });
  ASSERT_NE(newcomer, owned.end());
  const int added = (*newcomer)->data->CharacterRef->Id;

  Tap("Btn_Option/Favorite");
  ASSERT_TRUE(Book()->IsFavoriteEditMode());
  TapCard(*newcomer);
  EXPECT_TRUE(Data().DummyFavoriteList.Contains(added));

  // A material arriving redraws the book, and must not drop the edit.
  Data().Material->UpdatedAt.SetAndNotify(DateTime::Now());
  // Gives the redraw time to run, since the edit could be lost there and not at the notification
  // itself.
  Step(0.2);
  ASSERT_TRUE(Book()->IsFavoriteEditMode());
  EXPECT_TRUE(Data().DummyFavoriteList.Contains(added));

  Tap("Btn_Option/Favorite");
  WaitUntil([&] { return Saved().Contains(added); });
  const auto sent = Hooks().Last<UserSettingUpdateReq>();
  // The request has one flag per list. The favourites' flag alone may be set here, as the edit has
  // nothing to do with the push list.
  EXPECT_TRUE(sent->char_sub_favorite_list_save);
  EXPECT_FALSE(sent->push_off_list_save);
  EXPECT_TRUE(sent->char_sub_favorite_list.Contains(added));
  EXPECT_FALSE(Book()->IsFavoriteEditMode());
  EXPECT_TRUE(Ids(Shown("Favorites")).Contains(added));

  Restart();
  EXPECT_TRUE(Saved().Contains(added));
}

TEST_F(CollectionBook, OtherButtonsDropTheEditWithoutSaving) {
  const List<int> before = Saved();
  Tap("Btn_Option/Favorite");
  for (const auto& card : Shown("Completed")) {
    if (!before.Contains(card->data->CharacterRef->Id)) {
      TapCard(card);
      break;
    }
  }
  Tap("OnBtnOrderDirection");
  EXPECT_FALSE(Book()->IsFavoriteEditMode());
  // The absence of a request can't be waited for, so time passes before the count is read.
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<UserSettingUpdateReq>(), 0);
  EXPECT_EQ(Saved(), before);
  // The next rebuild goes back to what was saved.
  Tap("OnBtnOrderDirection");
  EXPECT_EQ(Data().DummyFavoriteList, before);
}

TEST_F(CollectionBook, MissingCardsCannotBeFavourites) {
  Tap("Btn_Option/Favorite");
  const Cards missing = Shown("Uncompleted");
  ASSERT_FALSE(missing.empty());
  TapCard(missing.front());
  WaitForText("Only characters you own can be favourites.");
  EXPECT_FALSE(Data().DummyFavoriteList.Contains(missing.front()->data->CharacterRef->Id));
}

TEST_F(CollectionBook, DirectionAndFilterReorderAndHideCardsAndAreRemembered) {
  const List<int> descending = Ids(Shown("Completed"));
  ASSERT_GT(descending.Count(), 3);
  Tap("OnBtnOrderDirection");
  EXPECT_EQ(KeOptionManager::Instance().GetData().CharacterCollectionOrderDirection,
            ECharacterOrderDirection::Ascending);
  // Reversing the second reading must give back the first. Characters with equal powers could keep
  // their relative order in both directions and break this.
  List<int> ascending = Ids(Shown("Completed"));
  std::ranges::reverse(ascending);
  EXPECT_EQ(ascending, descending);  // the demo's owned characters have no equal powers

  const int allCards = Shown("Completed").Count();
  Tap("OnBtnFilterBy");
  Tap("Fire");
  Tap("OnBtnClose");
  // The filter's window has to be gone before the cards are counted.
  WaitUntil([] { return !Ui().FindByClass<KeUICharFilterOption>(); });
  const Cards fiery = Shown("Completed");
  ASSERT_FALSE(fiery.empty());
  EXPECT_LT(fiery.Count(), allCards);
  for (const auto& card : fiery) EXPECT_EQ(card->data->CharacterRef->Attr, 1);
  // The filter applies to the characters the player lacks as well, not just to the owned ones.
  for (const auto& card : Shown("Uncompleted")) EXPECT_EQ(card->data->CharacterRef->Attr, 1);

  // Leaving the book writes the options; the hidden cards come back when the filter is cleared.
  Tap("OnBtnClose");
  Restart();
  EXPECT_EQ(KeOptionManager::Instance().GetData().CharacterCollectionFilterBy, ECharacterFilterBy::Fire);
  Tap("OnBtnCharacter");
  Wait("Completed/CharCollection_Icon");
  EXPECT_EQ(Shown("Completed").Count(), fiery.Count());
  // Set on the book directly instead of through the filter window. The next line counts the cards
  // without any step between, so the grids must be rebuilt within this call.
  Book()->FilterBy.Set(ECharacterFilterBy::All);
  EXPECT_EQ(Shown("Completed").Count(), allCards);
}

}  // namespace
}  // namespace kest
