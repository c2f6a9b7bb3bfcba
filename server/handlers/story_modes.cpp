#include "protocol/battle_guild/story.h"
#include "protocol/core/home.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/story_tables.h"

// The replayable stories: each pays once, the first time it is played to its end.
namespace kest::server {
namespace {

// The stories of a group are cleared in the order of their ids.
bool IsNextInGroup(const Reading& call, const KeTableStoryModeData& story, int clearedUpTo) {
  const auto before = call.tables.StoryMode()[story.Id - 1];
  return !before || before->Group != story.Group || clearedUpTo >= before->Id;
}

bool HasAllMembers(const Reading& call, int relationId) {
  for (const auto& member : call.tables.RelationChar()) {
    if (member->Relation == relationId && !FindChar(call, member->Char)) return false;
  }
  return true;
}

}  // namespace

KEST_HANDLE(StoryModeClearReq) {
  const auto story = Need(call.tables.StoryMode()[req.meta_id]);
  const auto record = FindOrAdd(call.account.story_mode_list, &StoryModeProto::group_id, story->Group);
  Require(record->meta_id < story->Id, KTResult::BadParameter);
  Require(IsNextInGroup(call, *story, record->meta_id), KTResult::BadMetaId);
  Require(story->ReqHunt == 0 || call.user.hunt_id >= story->ReqHunt, KTResult::BadMetaId);
  record->meta_id = story->Id;
  Grant(call, RollFix(call, story->RwdNormal));
  res.story_mode = record;
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(RelationStoryModeClearReq) {
  const auto story = Need(call.tables.RelationStory()[req.meta_id]);
  Require(!call.account.relation_story_list.Contains(story->Id), KTResult::BadParameter);
  Require(HasAllMembers(call, story->Relation), KTResult::BadMetaId);
  call.account.relation_story_list.push_back(story->Id);
  Grant(call, RollGroup(call, story->RwdGrp));
  res.change_list = call.TakeChanges();
}

// A story that she may play now and has not finished, or a relation story whose cast she has gathered.
KEST_AFTER(HomeInfoReq) {
  for (const auto& story : call.tables.StoryMode()) {
    const auto record = FindBy(call.account.story_mode_list, &StoryModeProto::group_id, story->Group);
    const int cleared = record ? record->meta_id : 0;
    if (cleared < story->Id && IsNextInGroup(call, *story, cleared) &&
        (story->ReqHunt == 0 || call.user.hunt_id >= story->ReqHunt)) {
      res.new_mark_info->is_new_story = true;
    }
  }
  for (const auto& story : call.tables.RelationStory()) {
    if (!call.account.relation_story_list.Contains(story->Id) && HasAllMembers(call, story->Relation)) {
      res.new_mark_info->is_new_story = true;
    }
  }
}

}  // namespace kest::server
