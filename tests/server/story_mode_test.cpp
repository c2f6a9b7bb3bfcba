#include "protocol/battle_guild/story.h"
#include "support/server_test.h"

namespace kest::test {
namespace {

constexpr int kFirstMain = 1;
constexpr int kSecondMain = 2;
constexpr int kFirstOfAGroup = 101;
constexpr int kRelationStory = 1;

class StoryModeHandlers : public ServerTest {
 protected:
  void SetUp() override { LogInDemo(); }
};

TEST_F(StoryModeHandlers, AStoryPaysOnceAndOnlyInItsTurn) {
  EXPECT_EQ(Send(StoryModeClearReq{kFirstMain}).result, KTResult::BadParameter) << "the demo has read it";
  const auto cleared = Ok(StoryModeClearReq{kSecondMain});
  EXPECT_EQ(cleared->story_mode->group_id, 0);
  EXPECT_EQ(cleared->story_mode->meta_id, kSecondMain);
  EXPECT_FALSE(cleared->change_list.empty());
  EXPECT_EQ(Send(StoryModeClearReq{kSecondMain}).result, KTResult::BadParameter);
  EXPECT_EQ(Send(StoryModeClearReq{999}).result, KTResult::BadMetaId);

  const auto group = Ok(StoryModeClearReq{kFirstOfAGroup})->story_mode;
  EXPECT_EQ(group->group_id, 1) << "each group keeps its own progress";
  const auto stories = Ok(StoryModeInfoReq{})->story_mode_list;
  EXPECT_EQ(stories.Count(), 2);
}

TEST_F(StoryModeHandlers, ARelationshipStoryPaysOnce) {
  const auto first = Send(RelationStoryModeClearReq{kRelationStory});
  ASSERT_EQ(first.result, KTResult::KTR_SUCCESS);
  EXPECT_FALSE(first.res->change_list.empty());
  EXPECT_EQ(Send(RelationStoryModeClearReq{kRelationStory}).result, KTResult::BadParameter);
  EXPECT_EQ(Ok(StoryModeInfoReq{})->relation_story_meta_id_list, List<int>{kRelationStory});
}

}  // namespace
}  // namespace kest::test
