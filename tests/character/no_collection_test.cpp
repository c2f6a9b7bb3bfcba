/*
 * Checks the view of a character not yet owned: moving between such characters, summoning one from
 * its pieces, and sharing the newcomer for a reward. The constructor opens the view from the book
 * and keeps the book's list of missing entries, which gives the tests their expected order and
 * ids. Pieces, ownership and the share reward are checked in the client's data, and a restart
 * shows that they were also kept by the server. The share tests point the pictures folder at a
 * temporary path before they summon.
 */
#include "character/collection/no_collection.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "character/collection/collection_main.h"
#include "character/gacha/get_char.h"
#include "character/interaction/swipe_manager.h"
#include "core/define/asset_paths.h"
#include "core/utils/transform_utils.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/text/format.h"
#include "engine/widgets/scroll_rect.h"
#include "items/icons/icon_char_collection.h"
#include "protocol/character_item/sub_char.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_rows.h"

namespace kest {
namespace {

// The grey view of the first character that the book lists as missing.
class MissingCharacter : public test::GameTest {
 protected:
  MissingCharacter() {
    Login();
    Tap("OnBtnCharacter");
    Wait("Completed/CharCollection_Icon");
    // Down to the missing ones.
    const auto book = Ui().FindByClass<KeUICharCollectionMain>()->GetNode();
    // Position 0, 0 is the bottom end of the list. The cards are searched after half a second
    // there.
    book->GetInChildren<ScrollRect>()->SetNormalizedPosition({0, 0});
    Step(0.5);
    missing = Data().CharacterCollection->FilteredUncompletedItems;
    // The swipe test needs a second entry to move to. A constructor cannot hold an ASSERT, which
    // returns from its function, so this one reports and goes on.
    EXPECT_GE(missing.Count(), 2);
    for (const auto& card : book->GetAllInChildren<KeUISIconCharCollection>()) {
      // The parent's name picks the card in the missing section. The new name gives Tap a single
      // target among cards that share one name.
      if (card->data == missing.front() && card->GetNode()->Parent()->Name() == "Uncompleted")
        card->GetNode()->SetName("Chosen");
    }
    Tap("Chosen");
    Wait("OnBtnCollect");
  }

  static Handle<KeUICharNoCollection> View() { return Ui().FindByClass<KeUICharNoCollection>(); }
  // Feeds the swipe stream directly instead of moving a pointer, then gives the view time to
  // change before its id is read.
  int Swipe(bool leftwards) {
    const auto& swipes = KeSwipeManager::Instance();
    (leftwards ? swipes.OnSwipeLeft : swipes.OnSwipeRight).OnNext(1);
    Step(1.5);
    return View()->ShownCharId();
  }
  // A missing entry is identified through its pieces: the character they combine into is its id.
  static int IdOf(const Ref<KeCharacterCollectionItemData>& entry) { return entry->PieceRef->MixResult; }

  KeCharacterCollectionData::Items missing;
};

// With missing ids 10, 20 and 30, the view goes 10, 20, 10, 30, 10: a right swipe on the first
// wraps to the last, and a left swipe on the last wraps back.
TEST_F(MissingCharacter, SwipesGoRoundTheMissingOnesInTheBooksOrder) {
  EXPECT_EQ(View()->ShownCharId(), IdOf(missing.front()));
  EXPECT_EQ(Swipe(true), IdOf(missing[1]));
  EXPECT_EQ(Swipe(false), IdOf(missing.front()));
  EXPECT_EQ(Swipe(false), IdOf(missing.back()));
  EXPECT_EQ(Swipe(true), IdOf(missing.front()));
}

TEST_F(MissingCharacter, EnoughPiecesSummonTheCharacterOnceAndTheBookMovesIt) {
  const auto entry = missing.front();
  const int charId = IdOf(entry);
  const int pieceId = entry->PieceRef->Id;
  const int held = Data().CharPiece->GetCount(pieceId);
  // The test relies on the account starting with enough pieces. Holding 35 with a MixCount of 30,
  // it would be left with 5.
  ASSERT_GE(held, entry->PieceRef->MixCount);
  WaitForText(Format("{0}/{1}", held, entry->PieceRef->MixCount));

  Tap("OnBtnCollect");
  WaitUntil([&] { return Data().GetCharById(charId) != nullptr; });
  EXPECT_EQ(Data().CharPiece->GetCount(pieceId), held - entry->PieceRef->MixCount);
  WaitUntil([] { return !View() || !View()->IsActive(); });
  const auto& collection = *Data().CharacterCollection;
  // IndexWhere gives a negative index when nothing matches, so the character must now be found
  // among the completed entries and no longer among the missing ones.
  EXPECT_GE(collection.CompletedItems.IndexWhere([&](const auto& item) { return item->CharacterRef->Id == charId; }),
            0);
  EXPECT_LT(collection.UncompletedItems.IndexWhere([&](const auto& item) { return IdOf(item) == charId; }), 0);
  EXPECT_EQ(Hooks().Count<CharSubSummonReq>(), 1);

  // After a new login the client has its data from the server, so this shows that the summon was
  // stored there.
  Restart();
  EXPECT_NE(Data().GetCharById(charId), nullptr);
  EXPECT_EQ(Data().CharPiece->GetCount(pieceId), held - entry->PieceRef->MixCount);
}

// The summon presents the character; its first share pays, later ones do not.
TEST_F(MissingCharacter, TheNewcomersFirstSharePaysOnce) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto pictures = std::filesystem::temp_directory_path() / Format("kest-pictures-{0}", getpid());
  setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
  const int charId = IdOf(missing.front());
  const auto diamonds = Data().User->DiaTotal.Value();
  Tap("OnBtnCollect");
  Wait("OnClickShare");
  Tap("OnClickShare");
  Tap("OnClickFacebookShare");
  Wait("PopUp_Com_GetReward/Ok");
  Tap("PopUp_Com_GetReward/Ok");
  // The size of the reward is left open; it is enough that the diamonds grew.
  EXPECT_GT(Data().User->DiaTotal.Value(), diamonds);
  EXPECT_TRUE(Data().GetCharById(charId)->SnsReward);
  // is_empty throws if the folder does not exist, so the test also fails when no picture was
  // written.
  EXPECT_FALSE(std::filesystem::is_empty(pictures / "Kest"));

  const auto paid = Data().User->DiaTotal.Value();
  Tap("OnClickShare");
  Tap("OnClickLineShare");
  Wait("OnClickShare");
  EXPECT_EQ(Hooks().Count<CharSubSnsRewardCollectReq>(), 1);
  EXPECT_EQ(Data().User->DiaTotal.Value(), paid);

  Restart();
  EXPECT_TRUE(Data().GetCharById(charId)->SnsReward);
  EXPECT_EQ(Data().User->DiaTotal.Value(), paid);
  std::filesystem::remove_all(pictures);
}

// A picture that could not be saved is not shared, and pays nothing.
TEST_F(MissingCharacter, AShareWhosePictureWasNotSavedGoesBack) {
  const auto blocker = std::filesystem::temp_directory_path() / Format("kest-not-a-folder-{0}", getpid());
  // A plain file stands where the pictures folder should be, so no folder can be made under it and
  // the save fails. The temporary stream closes at the end of this statement, before the path is
  // used.
  std::ofstream(blocker) << "x";
  setenv("XDG_PICTURES_DIR", blocker.c_str(), 1);
  Tap("OnBtnCollect");
  Tap("OnClickShare");
  Step(0.5);
  Wait("OnClickShare");
  EXPECT_FALSE(KeTransformUtils::FindDeepChild(Ui().FindByClass<KeUIGacha>()->GetNode(), "SNS")->IsActive());
  EXPECT_EQ(Hooks().Count<CharSubSnsRewardCollectReq>(), 0);
  std::filesystem::remove(blocker);
}

TEST_F(MissingCharacter, TooFewPiecesOfferNoSummon) {
  const auto entry = missing.front();
  Server().game.Edit([&](server::Call& call) {
    for (const auto& stack : call.account.char_pieces) {
      // One piece short is the nearest case that must be refused: 29 where 30 are needed.
      if (stack->char_piece_id == entry->PieceRef->Id) stack->count = entry->PieceRef->MixCount - 1;
    }
  });
  // The edit touched the server alone; the client learns the new count at its next login.
  Restart();
  EXPECT_EQ(Data().CharPiece->GetCount(entry->PieceRef->Id), entry->PieceRef->MixCount - 1);
  Ui().OpenBody<KeUICharNoCollection>(KeDefine::UI_CHAR_NOCOLLECTION)->Init(IdOf(entry));
  Wait("m_txPieceCount");
  const auto collect =
      KeTransformUtils::FindDeepChild(Ui().FindByClass<KeUICharNoCollection>()->GetNode(), "m_btnCollect");
  // The button must exist and be inactive, so that a renamed node cannot pass for a hidden one.
  ASSERT_TRUE(collect);
  EXPECT_FALSE(collect->IsActive());
}

}  // namespace
}  // namespace kest
