/*
 * Runs the story player by itself, opened by story id and without the library or a logged-in
 * player. Play opens a story and has its close action store in cleared whether it was read; the
 * tests then tap, wait or step the clock and look at that value. It is empty while the story is
 * open, true after a full reading or a confirmed skip, and false when the player left or rows were
 * missing. Several tests first change table rows in place, which has to happen before Play reads
 * them.
 */
#include <gmock/gmock.h>

#include "engine/animation/skeleton.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/text.h"
#include "engine/resources/resources.h"
#include "missions/story/story_main.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "tables/catalogue/story_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using testing::Contains;
using testing::HasSubstr;

constexpr int kPrologue = 1;
// Two lines each.
constexpr int kLanternStory = 4;
constexpr int kCoatStory = 5;

// In the title scene, where there is no player data.
class StoryPlayer : public test::GameTest {
 protected:
  // Its steps pass the title of a device that has never played, through the download's box.
  StoryPlayer() : GameTest({.demo = true}, Device::Fresh) {
    Launch();
    for (const char* name : {"OnBtnMovieSkip", "OnBtnGuest", "Com_Msg_OkOnly/Ok", "Platform_Dialog/Confirm"}) Tap(name);
    // Line and Play look rows up in this table, so no test body may start before it is loaded.
    WaitUntil([] { return KeTableManager::Instance().Story().Has(kPrologue); });
  }

  // Hands out the table's own row, so a change through it reaches the player. Ids follow on from
  // the story's first: if that is 40, index 1 is row 41.
  static Ref<KeTableStoryLineData> Line(int storyId, int index) {
    const KeTableManager& tables = KeTableManager::Instance();
    return tables.StoryLine()[tables.Story()[storyId]->Line[0] + index];
  }
  // Forgets the last result first, or a test could take an earlier story's end for this one's. A
  // story whose rows are missing closes within the short step, so cleared is set on return.
  void Play(int storyId) {
    cleared.reset();
    story = KeUIStoryMain::OpenTutorial(storyId);
    story->SetCloseAction([this] { cleared = story->IsCleared(); });
    Step(0.1);
  }
  Handle<Text> Words() { return Wait("Story_Line")->GetInChildren<Text>(); }
  // A negative count means that the whole line shows.
  bool IsTyping() { return Words()->VisibleCharacters() >= 0; }
  // Waits for the touch sign, which comes when a line is complete; a tap before it would finish
  // the line rather than leave it.
  void ReadOn() {
    Wait("Box/Touch");
    Tap("OnBtn_NextLine");
    Step(0.1);
  }
  List<Handle<Skeleton>> Figures() { return story->GetNode()->GetAllInChildren<Skeleton>(); }

  Handle<KeUIStoryMain> story;
  // Set when it closes.
  std::optional<bool> cleared;
};

TEST_F(StoryPlayer, ATouchCompletesALineAndTheNextGoesOnThroughTheChain) {
  // Joins two stories of two lines, so four lines are read before the player closes.
  KeTableManager::Instance().Story()[kLanternStory]->Next = kCoatStory;
  Line(kLanternStory, 1)->Pass = 1;
  Play(kLanternStory);
  EXPECT_TRUE(IsTyping());
  EXPECT_FALSE(Visible("Box/Touch"));
  Tap("OnBtn_NextLine");
  EXPECT_FALSE(IsTyping());
  ReadOn();

  EXPECT_THAT(Texts(), Contains("Father"));
  Tap("OnBtn_NextLine");
  EXPECT_TRUE(IsTyping()) << "this line cannot be hurried";
  // This is the last line of its own story, but Next leads on to another, so it does not close the
  // player.
  EXPECT_FALSE(story->IsCloseLine());
  ReadOn();
  ReadOn();
  EXPECT_TRUE(story->IsCloseLine());
  Tap("OnBtn_Log");
  WaitForText("Meadow Lantern");
  Tap("m_goLogRoot/Close");
  // An optional counts as true once it holds anything, even false, so this says that the story is
  // still open.
  EXPECT_FALSE(cleared);
  ReadOn();
  EXPECT_EQ(cleared, true);
}

// A touch is taken as she pressed it: pressed while the last line types and held until it has ended by itself, it
// finishes the line at the release, and the story stays.
TEST_F(StoryPlayer, APressBegunWhileTheLastLineTypesFinishesIt) {
  Play(kLanternStory);
  ReadOn();
  ASSERT_TRUE(story->IsCloseLine());
  ASSERT_TRUE(IsTyping());
  PointerDown(CenterOf("OnBtn_NextLine"));
  Wait("Box/Touch");
  PointerUp();
  // Gives a wrongly taken release the time to close the story.
  Linger(1);
  EXPECT_FALSE(cleared) << "the story closed";
  EXPECT_TRUE(Visible("Box/Touch"));
  ReadOn();
  EXPECT_EQ(cleared, true);
}

TEST_F(StoryPlayer, AutoGoesOnExceptWhileTheInterfaceIsHidden) {
  Play(kLanternStory);
  Tap("m_tgAuto");
  Tap("OnBtn_Hide");
  // Long enough for auto to have moved on, yet the first line must still stand when the interface
  // returns.
  Step(20);
  Tap("OnBtn_Show");
  EXPECT_THAT(Words()->GetText(), HasSubstr("Meadow Lantern"));
  WaitUntil([&] { return cleared.has_value(); });
  EXPECT_EQ(cleared, true);

  Play(kLanternStory);
  Step(20);
  EXPECT_FALSE(cleared) << "auto does not carry over";
}

TEST_F(StoryPlayer, ALineLastsAsLongAsItsVoiceAndAMissingVoiceIsNone) {
  constexpr char kVoice[] = "Sound/BGM/Story";
  const double length = Resources::Load<AudioClip>(kVoice)->Length();
  Line(kLanternStory, 0)->Voice = kVoice;
  Line(kLanternStory, 1)->Voice = "Sound/NoSuchVoice";
  for (const int index : {0, 1}) Line(kLanternStory, index)->Pass = 4;
  Play(kLanternStory);
  Tap("OnBtn_Log");
  Step(5);
  Tap("m_goLogRoot/Close");
  // Time under the log must not count. With a voice of 30 seconds, the 5 spent there would make 34
  // in all and the second line would be showing; without them it is 29.
  Step(length - 1);
  EXPECT_THAT(Words()->GetText(), HasSubstr("Meadow Lantern"));
  // Covers the voice's last second and the second line, which its missing voice must not lengthen.
  Step(4);
  EXPECT_EQ(cleared, true);
}

TEST_F(StoryPlayer, OnlyAConfirmedSkipOfThisStoryClearsIt) {
  Play(kPrologue);
  Tap("OnBtn_Skip");
  Tap("Com_Msg_YesNo/Cancel");
  Back();
  EXPECT_EQ(cleared, false);

  Play(kPrologue);
  Tap("OnBtn_Skip");
  // Closes the story while its skip question is still up. The answer given below, over the next
  // story, must not clear that one.
  story->Close();
  Play(kLanternStory);
  Tap("Com_Msg_YesNo/Ok");
  EXPECT_FALSE(cleared);
  Tap("OnBtn_Skip");
  Tap("Com_Msg_YesNo/Ok");
  EXPECT_EQ(cleared, true);
}

TEST_F(StoryPlayer, MissingRowsCloseItWithoutAClear) {
  test::ExpectError("Table story 999 error.");
  Play(999);
  EXPECT_EQ(cleared, false);

  test::ExpectError("Table story line 9999 error.");
  // The story row exists here and only its first line is missing, a different failure from the one
  // above.
  KeTableManager::Instance().Story()[kCoatStory]->Line[0] = 9999;
  Play(kCoatStory);
  EXPECT_EQ(cleared, false);
}

TEST_F(StoryPlayer, TheStageKeepsTintsAndRemovesAndIsLeftEmpty) {
  Line(kPrologue, 2)->Talker = List<int>{0, 0, 0, 1};
  Line(kPrologue, 2)->ZSpine = List<int>{0, 0, 0, 5};
  Play(kPrologue);
  EXPECT_TRUE(Visible("Story_Title_Prologue"));
  EXPECT_FALSE(Visible("Story_Name"));
  ReadOn();
  // Held on to so that the next line can show the same figure kept, not a new one made in its
  // place.
  const Handle<Skeleton> father = Figures()[0];
  ReadOn();
  EXPECT_FALSE(Visible("Story_Title_Prologue"));
  const Handle<Skeleton> daughter = Figures()[0];
  EXPECT_EQ(Figures()[1], father) << "he is kept, and stands in front";
  EXPECT_FLOAT_EQ(father->GetColor().r, 0.3f);
  EXPECT_FLOAT_EQ(daughter->GetColor().r, 1);
  EXPECT_EQ(daughter->CurrentName(0), "Sad");

  // The pooled figures and the pooled window serve the next story.
  Back();
  // A figure left at the 0.3 tint would come out of the pool dark in the next story.
  EXPECT_EQ(father->GetColor(), kWhite);
  Play(kPrologue);
  EXPECT_TRUE(Figures().empty());
}

}  // namespace
}  // namespace kest
