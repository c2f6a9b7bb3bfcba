/*
 * Exercises the collection card by filling it with entries built by hand and reading back which
 * nodes are active, what its info text says and which effect modes are set. The fixture logs in
 * and loads one card under the Body root, and the tests refill that same card, so each refill must
 * also undo what the last one showed. SetIconCollection comes first; SetFavorite then acts on the
 * entry and view it has set.
 */
#include "assets/asset_manager.h"
#include "core/options/option_data.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/stackable_data.h"
#include "engine/render/text.h"
#include "items/icons/icon_char_collection.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/ui_effect.h"

namespace kest {
namespace {

using testing::Contains;
using testing::Each;

constexpr int kOwnedChar = 1001;
constexpr int kMissingChar = 1003;

class CollectionCard : public test::WindowTest {
 protected:
  // Joins the table rows with the account's own data. The piece row is the one whose MixResult is
  // the character. With no pieces held, Piece keeps its default; otherwise the count is written
  // into the account's CharPiece, so it outlasts the entry.
  Ref<KeCharacterCollectionItemData> Entry(int charId, int piecesHeld = 0) {
    const KeTableSet& tables = KeTableManager::Instance();
    auto entry = Share(KeCharacterCollectionItemData{});
    entry->CharacterRef = tables.Character()[charId];
    entry->PieceRef = tables.ItemPieceChar().Find([&](const auto& row) { return row->MixResult == charId; });
    entry->Character = data.GetCharById(charId);
    if (piecesHeld > 0) entry->Piece = data.CharPiece->UpdateInternal(entry->PieceRef->Id, piecesHeld);
    return entry;
  }
  // Inactive children are included, so an effect on a hidden node counts as well.
  std::vector<KeUIEffect::EEffectMode> Effects() const {
    std::vector<KeUIEffect::EEffectMode> modes;
    for (const auto& effect : card->GetNode()->GetAllInChildren<KeUIEffect>(Include::Inactive))
      modes.push_back(effect->E_EffectMode());
    return modes;
  }
  // Asks about the whole hierarchy: a node that is itself active still reads as not shown under a
  // hidden parent.
  bool Shows(std::string_view path) const { return card->GetNode()->Find(path)->IsActiveInHierarchy(); }
  std::string Info() const { return card->GetNode()->Find("Info")->Get<Text>()->GetText(); }

  // Members are initialised in the order they are declared, so the login is done before the card
  // is loaded.
  KeDataManager& data = test::LogIn();
  Handle<KeUISIconCharCollection> card =
      KeAssetManager::Instance()
          .GetAsset(EAssetType::UI, "Character/CharCollection_Icon", Ui().GetUIRoot(EUIOpenType::Body))
          ->Get<KeUISIconCharCollection>();
};

TEST_F(CollectionCard, AMissingCharacterIsGreyUntilItsPiecesAreEnough) {
  const int needed = KeTableManager::Instance().ItemPieceChar()[kMissingChar]->MixCount;
  const int piece = static_cast<int>(ECharacterOrderBy::Piece);
  // One piece short is the boundary. If MixCount were 40, the text would read from 39 and 40 and
  // the card stay grey, while 40 held clears it below.
  card->SetIconCollection(Entry(kMissingChar, needed - 1), piece, false);
  EXPECT_EQ(Info(), GetString(2000132, needed - 1, needed));
  EXPECT_FALSE(Shows("New"));
  EXPECT_THAT(Effects(), Each(KeUIEffect::EEffectMode::Grayscale));
  EXPECT_FALSE(Shows("GoStarLv"));

  card->SetIconCollection(Entry(kMissingChar, needed), piece, false);
  EXPECT_TRUE(Shows("New"));
  EXPECT_THAT(Effects(), Each(KeUIEffect::EEffectMode::None));
}

TEST_F(CollectionCard, AnOwnedCardShowsTheSortedFigureAndItsAwakening) {
  const auto character = data.GetCharById(kOwnedChar);
  // Written to the account's character, which Entry looks up again by id. Five digits make the
  // grouping comma visible in the text.
  character->Parameters->atk = 12'345;
  card->SetIconCollection(Entry(kOwnedChar), static_cast<int>(ECharacterOrderBy::Atk), false);
  EXPECT_EQ(Info(), GetString(2002114, "12,345"));
  EXPECT_TRUE(Shows("GoStarLv"));
  EXPECT_FALSE(Shows("GoBGMax"));
  card->SetIconCollection(Entry(kOwnedChar), static_cast<int>(ECharacterOrderBy::AwakenLv), false);
  EXPECT_EQ(Info(), "");

  // The number of border rows serves as the top awakening level, the point at which GoBGMax
  // appears.
  character->AwakenLv = KeTableManager::Instance().AwakenLvBorder().Count();
  card->SetIconCollection(Entry(kOwnedChar), static_cast<int>(ECharacterOrderBy::AwakenLv), false);
  EXPECT_TRUE(Shows("GoBGMax"));
}

TEST_F(CollectionCard, TheFavouriteToggleShowsOnlyOnOwnCardsOfOwnedCharactersWhileEditing) {
  const auto piece = static_cast<int>(ECharacterOrderBy::Piece);
  struct Case {
    int charId;
    bool friendView, editing, shows;
  };
  for (const Case& c : {Case{kOwnedChar, false, true, true}, Case{kOwnedChar, false, false, false},
                        Case{kOwnedChar, true, true, false}, Case{kMissingChar, false, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.charId << (c.friendView ? " friend" : "") << (c.editing ? " editing" : ""));
    card->SetIconCollection(Entry(c.charId), piece, c.friendView);
    card->SetFavorite(c.editing, true);
    EXPECT_EQ(Shows("favoriteEdit"), c.shows);
    // The inner mark is asked for only where the toggle shows, since a hidden parent would make it
    // read as hidden anyway.
    if (c.shows) EXPECT_TRUE(Shows("favoriteEdit/favoriteOn"));
  }
  card->SetIconCollection(Entry(kOwnedChar), piece, false);
  card->SetFavorite(true, false);
  EXPECT_TRUE(Shows("favoriteEdit/favoriteOff"));
  EXPECT_FALSE(Shows("favoriteEdit/favoriteOn"));
  // Another player's card never shows the mark of better equipment.
  card->SetIconCollection(Entry(kOwnedChar), piece, true);
  EXPECT_FALSE(Shows("New"));
}

}  // namespace
}  // namespace kest
