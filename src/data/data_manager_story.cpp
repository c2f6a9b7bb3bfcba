// How far the player has come in the stories and the hunt.
#include "core/define/preference_keys.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/base/saturating.h"
#include "engine/io/preferences.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/battle_guild/story.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

constexpr int kMainStoryGroup = 0;
constexpr int kFirstMainStory = 1001;

}  // namespace

void KeDataManager::SetClearStoryInfoList(const List<Ref<StoryModeProto>>& list) {
  StoryClearList = WithoutNulls(list);
}

// Finds the group's record or adds one, then replaces its id, whether the new one is higher or
// lower. Null is ignored.
void KeDataManager::SetSingleClearStoryInfo(Ref<StoryModeProto> story) {
  if (story) FindOrAdd(StoryClearList, &StoryModeProto::group_id, story->group_id)->meta_id = story->meta_id;
}

// One id per group stands for all stories up to it: with 1005 stored, 1003 counts as cleared and
// 1006 does not. A group without a record has nothing cleared.
bool KeDataManager::IsClearStoryInfo(int groupId, int storyId) const {
  const auto cleared = FindBy(StoryClearList, &StoryModeProto::group_id, groupId);
  return cleared && cleared->meta_id >= storyId;
}

// Announces at most one story per call: the one after the higher of the last announced and the
// last cleared. With 1003 announced and 1004 cleared, that is 1005.
void KeDataManager::CheckNextMainStoryOpen() {
  const auto cleared = FindBy(StoryClearList, &StoryModeProto::group_id, kMainStoryGroup);
  const int announced = Preferences::GetInt(KeDefine::PrefKey_MainStroyPopupId, kFirstMainStory);
  const int next = SaturatingAdd(std::max(announced, cleared ? cleared->meta_id : kFirstMainStory), 1);
  const auto story = KeTableManager::Instance().StoryMode()[next];
  // The hunt test is strict because ClearHuntID() is normally one past the last cleared hunt: with
  // hunt 10 cleared it gives 11, which satisfies a ReqHunt of 10 but not of 11.
  if (!story || ClearHuntID() <= story->ReqHunt || EduPoint->Total() < story->ReqLove) return;
  if (static_cast<int>(User->AgeTypeVar) < story->ReqDaughterAge) return;

  // Stored before the event, so a listener that leads back here doesn't announce the story again.
  // The event carries a number counted from 1: story 1005 gives 5.
  Preferences::SetInt(KeDefine::PrefKey_MainStroyPopupId, next);
  Events->MainStoryOpened.OnNext(next - kFirstMainStory + 1);
}

void KeDataManager::SetClearRelationStory(int storyId) {
  if (!IsClearRelationStory(storyId)) RelationStoryClearIDList.push_back(storyId);
}

// Looks for an uncleared story whose relation has all its members among the sub characters. Rows
// of other relations pass the inner test, so a relation without members passes too.
bool KeDataManager::IsExistNewRelationStory() const {
  const auto& tables = KeTableManager::Instance();
  return std::ranges::any_of(tables.RelationStory(), [&](const auto& story) {
    return !IsClearRelationStory(story->Id) && std::ranges::all_of(tables.RelationChar(), [&](const auto& member) {
      return member->Relation != story->Relation || FindBy(SubChars, &KeCharData::CharId, member->Char);
    });
  });
}

// Gives the hunt after the last cleared one, or the last cleared one itself when the table has no
// next.
int KeDataManager::ClearHuntID() {
  const int cleared = Instance().User->ClearHuntId.Value();
  const int next = SaturatingAdd(cleared, 1);
  return KeTableManager::Instance().Hunt().Has(next) ? next : cleared;
}

// Null is accepted and just drops the stored battle, without an event.
void KeDataManager::SetMainBattle(Ref<HuntBattleStartRes> res) {
  MainBattleRes = std::move(res);
  const auto& battle = MainBattleRes ? MainBattleRes->battle_start : nullptr;
  if (battle && battle->meta_id != ClearHuntID()) Events->HuntGroundChanged.OnNext();
}

bool KeDataManager::IsBossStage(int huntId) {
  const auto& hunts = KeTableManager::Instance().Hunt();
  const auto stage = hunts[huntId];
  if (!stage) return false;
  // Besides the flagged stages, this holds when the player has reached the last hunt of the
  // stage's group.
  return stage->BossStage == 1 || hunts.GetHuntGrp(stage->Grp).back()->Id == ClearHuntID();
}

}  // namespace kest
