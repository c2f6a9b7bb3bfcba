#include "missions/story/story_mode.h"
#include "data/user_data.h"
#include "missions/story/story_main.h"
#include "protocol/battle_guild/story.h"
#include "support/game_test.h"

namespace kest::test {
namespace {

class StoryLibrary : public GameTest {
 protected:
  void SetUp() override {
    Login();
    Tap("m_uiItemStory");
    WaitForText("The Meadow Lantern");
  }

  void ReadToTheEnd(const char* entry) {
    Tap(entry);
    Wait("OnBtn_Skip");
    Tap("OnBtn_Skip");
    Tap("Com_Msg_YesNo/Ok");
    WaitUntil([] { return !Ui().Get<KeUIStoryMain>(); }, "the end of the story");
  }
};

TEST_F(StoryLibrary, AFirstReadingPaysOnceAndAReplayAsksForNothing) {
  const int diamonds = Data().User->DiaTotal.Value();
  EXPECT_FALSE(Visible("Story2/m_goClearMark"));
  ReadToTheEnd("Story2");
  Wait("StoryMode_Rwd");
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 1);
  EXPECT_EQ(Hooks().Last<StoryModeClearReq>()->meta_id, 2);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + 20);
  Tap("OnBtnConfirm");
  Wait("Story2/m_goClearMark");
  EXPECT_TRUE(Data().IsClearStoryInfo(0, 2));

  ReadToTheEnd("Story2");
  Step(1);
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 1);
  EXPECT_FALSE(Visible("StoryMode_Rwd"));
}

TEST_F(StoryLibrary, AStoryLeftBeforeItsEndPaysNothing) {
  Tap("Story2");
  Wait("OnBtn_Skip");
  Back();
  Step(0.3);
  TryTap("Com_Msg_YesNo/Ok");
  WaitUntil([] { return !Ui().Get<KeUIStoryMain>(); }, "the player to close");
  Step(1);
  EXPECT_EQ(Hooks().Count(StoryModeClearReq::kName), 0);
}

}  // namespace
}  // namespace kest::test
