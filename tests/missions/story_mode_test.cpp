/*
 * Plays the story library by taps on its widgets, and checks the requests sent, the diamonds paid
 * and the marks shown. The fixture logs in and stands at the main list before a test body runs;
 * the character and friendship stories are reached from there by their own buttons. A reading ends
 * in the player closing, then a clear request with its reward window if the story had not been
 * cleared. Request counts run on through a whole test, so a replay is judged by a count that stays
 * the same, read after a linger that lets a late request show itself.
 */
#include "missions/story/story_mode.h"
#include "data/characters/growth_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/widgets/list_view.h"
#include "missions/story/story_main.h"
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/relation.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/story_rows.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

class StoryLibrary : public GameTest {
 protected:
  // Ends on a wait for text in the list, so that a test body may begin with a tap on an entry.
  void SetUp() override {
    Login();
    Tap("m_uiItemStory");
    WaitForText("The Meadow Lantern");
  }

  // Skips the story and confirms it, which counts as reading it. It returns once no player window
  // is found, and that can be before the reward window is up, so callers wait for StoryMode_Rwd
  // themselves.
  void ReadToTheEnd(const char* entry) {
    Tap(entry);
    Wait("OnBtn_Skip");
    Tap("OnBtn_Skip");
    Tap("Com_Msg_YesNo/Ok");
    WaitUntil([] { return !Ui().FindByClass<KeUIStoryMain>(); }, "the end of the story");
  }
};

TEST_F(StoryLibrary, AFirstReadingPaysOnceAndAReplayAsksForNothing) {
  // Read before the story, so that the check measures the reward alone: an account that starts
  // with 100 diamonds must end with 120.
  const int diamonds = Data().User->DiaTotal.Value();
  EXPECT_FALSE(Visible("Story2/m_goClearMark"));
  ReadToTheEnd("Story2");
  Wait("StoryMode_Rwd");
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 1);
  EXPECT_EQ(Hooks().Last<StoryModeClearReq>()->meta_id, 2);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + 20);
  Tap("OnBtnConfirm");
  Wait("Story2/m_goClearMark");
  // The first argument keeps the kinds of story apart: 0 for the main stories, 1 for the character
  // story 101 further down.
  EXPECT_TRUE(Data().IsClearStoryInfo(0, 2));

  ReadToTheEnd("Story2");
  // Without this second a replay that did ask again could pass, its request not yet counted.
  Linger(1);
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 1);
  EXPECT_FALSE(Visible("StoryMode_Rwd"));
}

// Read line by line, a story of two lines pays once its last line is read, and not before.
TEST_F(StoryLibrary, AStoryPaysOnlyOnceItsLastLineIsRead) {
  Tap("Story2");
  const auto player = [] { return Ui().FindByClass<KeUIStoryMain>(); };
  // The window can be found before it has opened, so both are asked.
  WaitUntil([&] { return player() && player()->IsOpened(); }, "the story");
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    Wait("Box/Touch");
    // The line is complete here but not yet tapped. On the second pass that is the last line, and
    // half a second shows that its end alone pays nothing; the tap below has to do it.
    Linger(0.5);
    EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 0);
    EXPECT_FALSE(Visible("StoryMode_Rwd"));
    EXPECT_TRUE(Visible("Story_Line"));
    Tap("OnBtn_NextLine");
  }
  Wait("StoryMode_Rwd");
  // Passes whether the window is gone or is still found but no longer open.
  EXPECT_FALSE(player() && player()->IsOpened());
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 1);
}

// Read again from the library, every line of the prologue, its title's too, is finished by a tap while it types and
// goes on at the next; the last of those taps alone ends it.
TEST_F(StoryLibrary, ThePrologueReadAgainFinishesATypingLineAtATap) {
  const KeTableManager& tables = KeTableManager::Instance();
  const auto prologue = tables.Story()[tables.GameConstant()->IntroStory_1];
  // Takes the line ids as one unbroken run: a first id of 11 and a last of 15 give 15 - 11 + 1 = 5
  // lines.
  const int lines = prologue->Line.back() - prologue->Line.front() + 1;
  const auto player = [] { return Ui().FindByClass<KeUIStoryMain>(); };
  Tap("Story1");
  for (int line = 0; line < lines; ++line) {
    SCOPED_TRACE(line);
    const Handle<Text> words = Wait("Story_Line")->GetInChildren<Text>();
    // The count is zero or more while letters are still coming and -1 once the whole line shows.
    // The first tap must fall in between, or it would go on to the next line instead of finishing
    // this one.
    WaitUntil([&] { return words->VisibleCharacters() >= 0; }, "the line typing");
    Tap("OnBtn_NextLine");
    Wait("Box/Touch");
    // On the last pass this shows that the finishing tap left the story open, so that the tap
    // below is the one that ends it.
    ASSERT_TRUE(player() && player()->IsOpened());
    EXPECT_EQ(words->VisibleCharacters(), -1);
    Tap("OnBtn_NextLine");
  }
  WaitUntil([&] { return !player(); }, "the end of the prologue");
  Linger(1);
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 0) << "read before";
}

TEST_F(StoryLibrary, AStoryLeftBeforeItsEndPaysNothing) {
  Tap("Story2");
  Wait("OnBtn_Skip");
  // Leaves without the skip and its confirmation, the two steps that make ReadToTheEnd count as a
  // reading.
  Back();
  WaitUntil([] { return !Ui().FindByClass<KeUIStoryMain>(); }, "the player to close");
  Linger(1);
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 0);
}

// Bramble's first story asks for an awakening that the demo has reached.
TEST_F(StoryLibrary, ACharacterStoryPlaysFromHerCarouselAndBackLeadsToTheCharacters) {
  Tap("OnBtnCharStory");
  WaitForText("Character Stories");
  Tap("CharGroup1");
  Wait("Card101");
  WaitForText("Needs awakening 3");
  // The cards have taken the place of the group list, which the first Back at the end must bring
  // up again.
  EXPECT_FALSE(Visible("CharGroup1"));
  // The outfit that the story unlocks leads its rewards, framed.
  Wait("Card101/StoryMode_Rwd_Icon/Icon/Border");

  const int diamonds = Data().User->DiaTotal.Value();
  ReadToTheEnd("Card101");
  Wait("StoryMode_Rwd");
  EXPECT_EQ(Hooks().Last<StoryModeClearReq>()->meta_id, 101);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + 20);
  EXPECT_TRUE(Data().IsClearStoryInfo(1, 101));
  Tap("OnBtnConfirm");
  // A second window follows the reward and has to be closed before the card can be reached again.
  Wait("GetAdultChar");
  WaitForText("Bramble");
  Tap("GetAdultChar/OnBtnClose");
  Wait("Card101/m_goClear");
  EXPECT_TRUE(Visible("Card101")) << "the carousel stays after a clear";

  // Back goes one level at a time: from the cards to the groups, then out of the library.
  Back();
  Wait("CharGroup1");
  Back();
  WaitUntil([] { return !Ui().FindByClass<KeUIStoryMode>(); }, "the library to close");
}

TEST_F(StoryLibrary, OnlyTheCardAtTheCentreOfTheCarouselIsFramed) {
  Tap("OnBtnCharStory");
  Tap("CharGroup1");
  Wait("Card101");
  const auto carousel = Ui().FindByClass<KeUIStoryMode>()->GetNode()->GetInChildren<ListView>();
  // Collects the index of each framed card on show. Compared with a list of one, it fails when no
  // card is framed and also when two are.
  const auto framed = [&] {
    List<int> indices;
    for (const auto& item : carousel->ShownItems()) {
      const auto card = item.node->Get<KeUISStoryCharacterModeItem>();
      if (card && card->IsSelectFrameShown()) indices.push_back(item.index);
    }
    return indices;
  };
  // With a single card on show, a carousel that framed all its cards would pass too.
  ASSERT_GE(carousel->ShownItems().Count(), 2);
  WaitUntil([&] { return framed() == List<int>{carousel->SnapIndex()}; }, "the centred card to be framed");
  const int next = carousel->SnapIndex() + 1;
  carousel->SnapTo(next);
  // Asks for both at once, because the snap index may change before the frame has moved.
  WaitUntil([&] { return carousel->SnapIndex() == next && framed() == List<int>{next}; }, "the frame to follow");
}

// Selka's group comes first by its order, but she has not been met.
TEST_F(StoryLibrary, CharactersNotYetMetWaitAtTheEndOfTheList) {
  Tap("OnBtnCharStory");
  Wait("CharGroup3");
  // Heights grow upwards, so the smaller y is the lower entry: from the top the order is 1, 2, 3.
  EXPECT_LT(CenterOf("CharGroup3").y, CenterOf("CharGroup2").y) << "lower on the screen";
  EXPECT_LT(CenterOf("CharGroup2").y, CenterOf("CharGroup1").y);
  EXPECT_TRUE(Visible("CharGroup3/m_goLock"));
  Tap("CharGroup3");
  WaitForText("Meet Selka first.");
  EXPECT_TRUE(Visible("CharGroup1")) << "the list stays";
}

// The demo owns the friends of the kites but has not bonded them yet, and misses one singer.
TEST_F(StoryLibrary, FriendshipStoriesOpenWithAllTheirFriendsAndPayOnce) {
  const auto bonded = [] {
    return std::ranges::any_of(Data().RelationData->relations, [](const auto& r) { return r->relation_id == 2; });
  };
  // If the bond were there already, the wait below would pass without anything having been asked.
  ASSERT_FALSE(bonded());
  Tap("OnBtnRelationshipStory");
  WaitForText("Friendship Stories");
  Wait("Relation2/m_goReward");
  // No tap asks for the bond; opening the friendship stories is enough to send the one request.
  WaitUntil(bonded, "the bond of the kites' friends");
  EXPECT_EQ(Hooks().Count(RelationAddReq::kName), 1);
  EXPECT_EQ(Hooks().Last<RelationAddReq>()->relation_id, 2);
  EXPECT_TRUE(Visible("Relation1/m_goOpen"));

  Wait("Relation3/m_goLock");
  EXPECT_FALSE(Visible("Relation3/m_goOpen"));
  EXPECT_TRUE(Visible("Relation3/CharRelation_Item"));
  // A tap on a locked entry explains what is missing and must not open the player.
  Tap("Relation3/m_txName");
  WaitForText("Gather every friend of \"Songs by the Well\" first.");
  EXPECT_FALSE(Ui().FindByClass<KeUIStoryMain>());

  ReadToTheEnd("Relation2");
  Wait("StoryMode_Rwd");
  EXPECT_EQ(Hooks().Count(RelationStoryModeClearReq::kName), 1);
  EXPECT_EQ(Hooks().Last<RelationStoryModeClearReq>()->meta_id, 2);
  EXPECT_TRUE(Data().IsClearRelationStory(2));
  Tap("OnBtnConfirm");
  Wait("Relation2/m_goClearMark");
  EXPECT_EQ(Hooks().Count(RelationAddReq::kName), 1) << "the bond is there now";

  ReadToTheEnd("Relation2");
  Linger(1);
  EXPECT_EQ(Hooks().Count(RelationStoryModeClearReq::kName), 1);
  EXPECT_FALSE(Visible("StoryMode_Rwd"));
}

}  // namespace
}  // namespace kest::test
