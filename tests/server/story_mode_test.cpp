/*
 * Sends story and relation requests to the server as the logged-in demo player and checks the
 * answers. Each test pairs a request that succeeds with the same request sent again, which must be
 * refused, so that nothing pays or bonds twice. Refusals are read from the result code of Send,
 * successes from the response that Ok hands back.
 */
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/relation.h"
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
  // The list has one entry per group, not per story: stories 1, 2 and 101 are read by now, which
  // makes group 0 and group 1.
  EXPECT_EQ(stories.Count(), 2);
}

TEST_F(StoryModeHandlers, ARelationshipStoryPaysOnce) {
  const auto first = Send(RelationStoryModeClearReq{kRelationStory});
  // Stops the test on failure, because the next line dereferences the response.
  ASSERT_EQ(first.result, KTResult::KTR_SUCCESS);
  EXPECT_FALSE(first.res->change_list.empty());
  EXPECT_EQ(Send(RelationStoryModeClearReq{kRelationStory}).result, KTResult::BadParameter);
  EXPECT_EQ(Ok(StoryModeInfoReq{})->relation_story_meta_id_list, List<int>{kRelationStory});
}

// The demo has bonded the first friends, owns those of the second relation, and misses one of the fourth.
TEST_F(StoryModeHandlers, ARelationBondsOnceWhenEveryMemberIsOwned) {
  EXPECT_EQ(Send(RelationAddReq{1}).result, KTResult::BadParameter);
  // A relation that misses a member gets the same code as the id 999; BadParameter is what an
  // already bonded one gets.
  EXPECT_EQ(Send(RelationAddReq{4}).result, KTResult::BadMetaId);
  EXPECT_EQ(Send(RelationAddReq{999}).result, KTResult::BadMetaId);
  EXPECT_EQ(Send(RelationStoryModeClearReq{3}).result, KTResult::BadMetaId) << "its relation is not whole";

  const auto bonded = Ok(RelationAddReq{2});
  ASSERT_EQ(bonded->relation_change_list.Count(), 1);
  EXPECT_EQ(bonded->relation_change_list[0]->relation_change_add->relation_id, 2);
  EXPECT_TRUE(bonded->main_char);
  EXPECT_FALSE(bonded->sub_char_list.empty());
  // Relation 2 now answers as relation 1 did at the top, so the bond was recorded.
  EXPECT_EQ(Send(RelationAddReq{2}).result, KTResult::BadParameter);
}

}  // namespace
}  // namespace kest::test
