/*
 * Asks for the festival story and claims its chapters, checking that they follow the dungeon's
 * progress, are paid in order and stop with the event. No battle is fought: ClearMeadowTo writes
 * the progress straight into the dungeon's saved state, which the story's answers then reflect.
 * Claim returns just the result, for the checks that need no more than the refusal or success.
 */
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/events.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

constexpr int kFestivalStory = 1;
constexpr int kFirstChapter = 1;
constexpr int kSecondChapter = 2;
constexpr int kMeadow = 1;

// The sample clock stands half a day before the dungeon closes.
class EventStoryHandlers : public ServerTest {
 protected:
  void SetUp() override { LogInDemo(); }

  void ClearMeadowTo(int step) {
    Game().Edit([step](server::Call& call) {
      auto& dungeon = call.State<server::EventDungeonState>();
      // Replaces the whole state, so the groups start empty and a second call would not leave two
      // entries for the dungeon. The progress is stamped with the round now running.
      dungeon = {.round_start = server::EventRoundStart(call)};
      dungeon.groups.push_back(Share(EventDungeonGrpProto{.dungeon_id = kMeadow, .complete_step = step}));
    });
  }
  KTResult Claim(int chapter) { return Send(EventStoryRewardReq{kFestivalStory, chapter}).result; }
};

TEST_F(EventStoryHandlers, ChaptersOpenWithTheirStagesAndPayOnceInOrder) {
  auto info = Ok(EventStoryInfoReq{kFestivalStory});
  EXPECT_EQ(info->can_reward_step, 0);
  EXPECT_EQ(Claim(kFirstChapter), KTResult::BadMetaId) << "its stage still stands";

  ClearMeadowTo(2);
  info = Ok(EventStoryInfoReq{kFestivalStory});
  EXPECT_EQ(info->last_reward_step, 0);
  // This is the furthest chapter open, not the next to claim: with two stages cleared it is 2
  // while nothing has been paid.
  EXPECT_EQ(info->can_reward_step, 2);
  EXPECT_EQ(Claim(kSecondChapter), KTResult::BadMetaId) << "the first comes first";

  const auto paid = Ok(EventStoryRewardReq{kFestivalStory, kFirstChapter});
  EXPECT_FALSE(paid->item_change_list.empty());
  ASSERT_EQ(paid->event_story_change_list.Count(), 1);
  EXPECT_EQ(paid->event_story_change_list[0]->event_story_reward->story_id, kFestivalStory);
  EXPECT_EQ(paid->event_story_change_list[0]->event_story_reward->last_reward_step, 1);
  EXPECT_EQ(Claim(kFirstChapter), KTResult::BadParameter) << "a claim is paid once";
  EXPECT_EQ(Ok(EventStoryInfoReq{kFestivalStory})->last_reward_step, 1);
  EXPECT_EQ(Claim(kSecondChapter), KTResult::KTR_SUCCESS);
}

TEST_F(EventStoryHandlers, StrangeChaptersAndAnEndedEventAreRefused) {
  ClearMeadowTo(2);
  EXPECT_EQ(Send(EventStoryInfoReq{99}).result, KTResult::BadMetaId);
  EXPECT_EQ(Send(EventStoryRewardReq{99, kFirstChapter}).result, KTResult::BadMetaId);
  // The stages are cleared here, so the refusal is about the chapter's number.
  EXPECT_EQ(Claim(99), KTResult::BadMetaId);

  // The first chapter is open and unpaid at this point, so its refusal below comes from the time
  // alone.
  PassSeconds(server::kSecondsPerDay);
  EXPECT_EQ(Send(EventStoryInfoReq{kFestivalStory}).result, KTResult::BadTime);
  EXPECT_EQ(Claim(kFirstChapter), KTResult::BadTime);
}

}  // namespace
}  // namespace kest::test
