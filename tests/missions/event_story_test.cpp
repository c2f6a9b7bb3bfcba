#include "assets/bundles/asset_bundle_manager.h"
#include "data/content/event_data.h"
#include "data/missions/mission_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "missions/story/event_story_mode.h"
#include "missions/story/sound_downloader.h"
#include "missions/story/story_main.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/server_rules/events.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/game_test.h"
#include "support/new_player.h"
#include "title/tutorial/tutorial_manager.h"
#include "tools/driver/way_back.h"

namespace kest::test {
namespace {

constexpr int kMeadow = 1;

class EventStory : public GameTest {
 protected:
  // A week into the festival, its first stage fallen and no chapter claimed.
  void SetUp() override {
    Clock::SetUtcSeconds(DateTime(2027, 3, 10, 6).ToUnixSeconds());
    loginHook = EditAtLogin([this](server::Call& call) {
      call.State<server::EventStoryState>() = {.round_start = server::EventRoundStart(call)};
      auto& dungeon = call.State<server::EventDungeonState>();
      dungeon = {.round_start = server::EventRoundStart(call)};
      dungeon.groups.push_back(Share(EventDungeonGrpProto{.dungeon_id = kMeadow, .complete_step = cleared}));
      if (claimed)
        call.State<server::EventStoryState>().stories.push_back(Share(EventStoryChangeRewardProto{1, claimed}));
      call.account.notice = nullptr;
    });
    Login();
  }

  void OpenChapters() {
    Tap("OnBtnEventDungeon");
    Tap("NotToday");
    Tap("OnBtnReplay");
    Wait("EventStoryMode_Main/Chapter1");
  }

  void PlayToTheEnd(const char* chapter) {
    Tap(chapter);
    Wait("OnBtn_Skip");
    Tap("OnBtn_Skip");
    Tap("Com_Msg_YesNo/Ok");
    WaitUntil([] { return !Ui().FindByClass<KeUIStoryMain>(); }, "the end of the chapter");
  }

  Disposable loginHook;
  int cleared = 1;
  int claimed = 0;
};

// The second chapter speaks; its voices are fetched only when the player says so.
class EventStoryVoices : public EventStory {
 protected:
  void SetUp() override {
    cleared = 2;
    claimed = 1;
    EventStory::SetUp();
  }
  static bool HasVoices() { return !KeAssetBundleManager::Instance().IsNeedOnDemandAssetBundle("Voice_Lantern"); }
  void LeaveTheChapter() {
    Tap("OnBtn_Skip");
    Tap("Com_Msg_YesNo/Ok");
    WaitUntil([] { return !Ui().FindByClass<KeUIStoryMain>(); }, "the end of the chapter");
  }
};

TEST_F(EventStoryVoices, NoPlaysWithoutVoicesAndYesFetchesThemFirst) {
  ASSERT_FALSE(HasVoices());
  OpenChapters();
  Wait("Chapter2/m_goOpen");
  ASSERT_TRUE(KeUIStorySoundDownloader::IsNeeded("Voice_Lantern"));
  Tap("Chapter2");
  Wait("Popup_StorySound_Downloader");
  WaitForText("Download the voices for this story (0.");
  WaitForText("0%");
  Tap("No");
  Wait("OnBtn_Skip");
  EXPECT_FALSE(HasVoices());
  LeaveTheChapter();
  Tap("OnBtnConfirm");

  Tap("Chapter2");
  Wait("Popup_StorySound_Downloader");
  Tap("Yes");
  // The box may already have gone with the first tap.
  TryTap("Yes");
  Wait("OnBtn_Skip");
  EXPECT_TRUE(HasVoices());
  EXPECT_FALSE(Visible("Popup_StorySound_Downloader"));
  LeaveTheChapter();

  // Once they are on the device, nothing is asked.
  Tap("Chapter2");
  Wait("OnBtn_Skip");
  EXPECT_FALSE(Visible("Popup_StorySound_Downloader"));
}

TEST_F(EventStory, TheNextChapterPaysOnceWhenPlayedToItsEndAndLaterOnesWait) {
  OpenChapters();
  EXPECT_EQ(Hooks().Count(EventStoryInfoReq::kName), 1);
  EXPECT_EQ(Hooks().Last<EventStoryInfoReq>()->story_id, 1);
  WaitForText("Runaway Lanterns");
  // The client has not seen the dungeon yet: the server's open chapter counts as met.
  EXPECT_EQ(Data().EventDungeon->GetStateByGrpId(kMeadow), 0);
  EXPECT_TRUE(Visible("Chapter1/m_goReward"));
  EXPECT_FALSE(Visible("Chapter1/m_goClearMark"));
  // Chapters are claimed in order: the one after the next shows its lock alone.
  Wait("Chapter2/m_goLockIcon");
  EXPECT_FALSE(Visible("Chapter2/m_goOpen"));
  Tap("Chapter2");
  Linger(0.5);
  EXPECT_FALSE(Ui().FindByClass<KeUIStoryMain>());

  const int diamonds = Data().User->DiaTotal.Value();
  PlayToTheEnd("Chapter1");
  Wait("StoryMode_Rwd");
  EXPECT_EQ(Hooks().Count(EventStoryRewardReq::kName), 1);
  EXPECT_EQ(Hooks().Last<EventStoryRewardReq>()->story_mode_id, 1);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + 20);
  EXPECT_EQ(Data().EventMainStory->LastRwdStep, 1);
  Tap("OnBtnConfirm");
  Wait("Chapter1/m_goClearMark");
  // Now the second is the next, and says what it waits for.
  WaitForText("Clear stage 2 of the festival dungeon");
  Tap("Chapter2");
  WaitForText("Meet what this story needs first.");
  EXPECT_FALSE(Ui().FindByClass<KeUIStoryMain>());

  // A claimed chapter may be played again, for nothing; the kept steps spare the next opening a question.
  PlayToTheEnd("Chapter1");
  Linger(1);
  EXPECT_EQ(Hooks().Count(EventStoryRewardReq::kName), 1);
  EXPECT_FALSE(Visible("StoryMode_Rwd"));
  Back();
  Wait("Event_Main");
  Tap("OnBtnReplay");
  Wait("EventStoryMode_Main/Chapter1/m_goClearMark");
  EXPECT_EQ(Hooks().Count(EventStoryInfoReq::kName), 1);
}

TEST_F(EventStory, AChapterLeftBeforeItsEndPaysNothing) {
  OpenChapters();
  Tap("Chapter1");
  Wait("OnBtn_Skip");
  Back();
  WaitUntil([] { return !Ui().FindByClass<KeUIStoryMain>(); }, "the player to close");
  Linger(1);
  EXPECT_EQ(Hooks().Count(EventStoryRewardReq::kName), 0);
  EXPECT_TRUE(Visible("EventStoryMode_Main/Chapter1/m_goReward"));
}

// Steps are kept by story: a new round of events asks again, and the old claims do not carry over.
TEST_F(EventStory, StepsBelongToTheirStory) {
  auto& story = *Data().EventMainStory;
  story.GetEventStoryId();
  story.SetEventStoryLastRwd(1);
  story.SetEventStoryCanRwd(2);
  story.StoryId = 7;  // as if another event had been looked at before
  story.LastRwdStep = 5;
  story.CanRwdStep = 5;
  EXPECT_EQ(story.GetEventStoryId(), 1);
  EXPECT_EQ(story.LastRwdStep, 1);
  EXPECT_EQ(story.CanRwdStep, 2);
}

TEST_F(EventStoryVoices, AFailedDownloadSaysSoAndPlaysNothing) {
  OpenChapters();
  Wait("Chapter2/m_goOpen");
  KeAssetBundleManager::Instance().AssetUrl = "http://127.0.0.1:9/nowhere";
  AllowError("[DL]");
  AllowError("DownloadFileNetworkFailed");
  ExpectError("The voices at Voice_Lantern could not be fetched");
  Tap("Chapter2");
  Tap("Popup_StorySound_Downloader/Yes");
  WaitForText("The voices could not be downloaded.");
  EXPECT_FALSE(Ui().FindByClass<KeUIStoryMain>());
  EXPECT_FALSE(HasVoices());
  EXPECT_TRUE(Visible("Popup_StorySound_Downloader")) << "the player may try again, or go without";
  Tap("Popup_StorySound_Downloader/No");
  Wait("OnBtn_Skip");
}

// A new player comes to the festival's chapters after the opening stories and the tour have had the story window.
class EventStoryNewPlayer : public NewPlayer, public testing::WithParamInterface<bool> {
 protected:
  void OpenChaptersWithTheFirstStageCleared() {
    StartPlaying();
    WaitUntil([] { return !KeTutorialManager::Instance().IsPlaying(); }, "the tour's end");
    Edit([](server::Call& call) {
      auto& dungeon = call.State<server::EventDungeonState>();
      dungeon = {.round_start = server::EventRoundStart(call)};
      dungeon.groups.push_back(Share(EventDungeonGrpProto{.dungeon_id = kMeadow, .complete_step = 1}));
    });
    Tap("OnBtnHome");
    Tap("OnBtnSelectConfirm");
    // Her day is today: its present, her first day's stamp cards and the week's missions follow the choice, the
    // missions last.
    WaitUntil(
        [&] {
          FindWayToLobby(*this);
          return !Data().TimeMission->IsFirstShow();
        },
        "the week's missions");
    Tap("OnBtnEventDungeon");
    TryTap("NotToday");
    Tap("OnBtnReplay");
    Wait("EventStoryMode_Main/Chapter1/m_goOpen");
  }

  // Waits until the line is written out and asks for a touch, reads it a while, and taps it on; `twice` taps the same
  // spot again a frame later, over whatever is there by then.
  void ReadLine(bool twice) {
    Wait("Story_Main/Touch");
    Step(1);
    const Vec2 spot = CenterOf("Story_Main/TouchArea");
    for (int tap = 0; tap < (twice ? 2 : 1); ++tap) {
      PointerDown(spot);
      PointerUp();
      RunFrames(1);
    }
  }
};

// With a hasty second tap, the first lands on a line and the second a frame later, on the next line or, at the end,
// on the chapters below.
TEST_P(EventStoryNewPlayer, TheRewardComesOnceTheLastLineIsRead) {
  const bool hasty = GetParam();
  OpenChaptersWithTheFirstStageCleared();
  const int diamonds = Data().User->DiaTotal.Value();
  Tap("Chapter1");
  ReadLine(hasty);
  Linger(1);
  ASSERT_TRUE(Ui().FindByClass<KeUIStoryMain>()) << "the chapter has a second line";
  EXPECT_EQ(Hooks().Count(EventStoryRewardReq::kName), 0);
  EXPECT_FALSE(Visible("StoryMode_Rwd"));
  EXPECT_FALSE(Visible("Chapter1/m_goClearMark"));

  ReadLine(hasty);
  Wait("StoryMode_Rwd");
  EXPECT_FALSE(Ui().FindByClass<KeUIStoryMain>());
  Tap("OnBtnConfirm");
  Wait("Chapter1/m_goClearMark");
  Linger(1);
  EXPECT_FALSE(Ui().FindByClass<KeUIStoryMain>());
  EXPECT_FALSE(Visible("StoryMode_Rwd"));
  EXPECT_EQ(Hooks().Count(EventStoryRewardReq::kName), 1);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + 20);
}

INSTANTIATE_TEST_SUITE_P(, EventStoryNewPlayer, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AHastySecondTap" : "ATapALine"; });

}  // namespace
}  // namespace kest::test
