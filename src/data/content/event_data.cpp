/*
 * Tracks the running events and the player's progress in their story, banners, shop and dungeons.
 * The running dungeon event selects the story through its menu, and the steps are remembered per
 * story so that they return with it. Full shop and dungeon lists have daily counts from another
 * day zeroed on arrival, while later changes are merged by id and overwrite the counts.
 */
#include "data/content/event_data.h"

#include "core/define/preference_keys.h"
#include "core/player_prefs.h"
#include "core/time/time.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "engine/io/preferences.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

bool IsOfType(const EventMainDataProto& event, EventSystemType type) {
  // A dungeon menu takes precedence: an event with menu 2 and shop 5 is a Dungeon only. With menu
  // 0, an event that has both a shop and a roulette answers to both types.
  switch (type) {
    case EventSystemType::Dungeon: return event.event_dungeon_menu > 0;
    case EventSystemType::Shop: return event.event_dungeon_menu == 0 && event.event_shop > 0;
    case EventSystemType::Roulette: return event.event_dungeon_menu == 0 && event.event_roulette > 0;
  }
  return false;
}

}  // namespace

void KeEventMainData::Update(const List<Ref<EventMainDataProto>>& events) { Items = WithoutNulls(events); }

Ref<EventMainDataProto> KeEventMainData::GetInProgressEvent(EventSystemType type) const {
  return Items.Find([&](const auto& event) {
    return IsOfType(*event, type) && KeTime::GetIsInProgress(KeTime::ConvertToLocalTime(event->start_at),
                                                             KeTime::ConvertToLocalTime(event->end_at));
  });
}

void KeEventMainStory::SetEventStoryLastRwd(int step) {
  // Written twice: the field serves the selected story, and the map lets SelectStory restore the
  // step later. Both go to StoryId, so the right story must be selected first.
  LastRwdStep = step;
  stepsByStory[StoryId].last = step;
}

void KeEventMainStory::SetEventStoryCanRwd(int step) {
  CanRwdStep = step;
  stepsByStory[StoryId].can = step;
}

void KeEventMainStory::SetEventStoryChange(const List<Ref<EventStoryChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    const auto reward = change->event_story_reward;
    // A reward for another story is skipped, as the setter would store its step under the selected
    // one.
    if (reward && reward->story_id == StoryId) SetEventStoryLastRwd(reward->last_reward_step);
  }
}

// Gives 0 when no dungeon event is running or no story belongs to its menu.
int KeEventMainStory::RunningStoryId() {
  const auto event = KeDataManager::Instance().EventMainData->GetInProgressEvent(EventSystemType::Dungeon);
  if (!event) return 0;
  const auto story = KeTableManager::Instance().EventStory().Find(
      [&](const auto& row) { return row->EventDungeonMenu == event->event_dungeon_menu; });
  return story ? story->Id : 0;
}

void KeEventMainStory::SelectStory(int storyId) {
  // Selecting the same story again keeps the current steps.
  if (storyId == StoryId) return;
  StoryId = storyId;
  const auto found = stepsByStory.find(storyId);
  // A story not seen before starts from blank steps. If story 3 had its last reward at step 5,
  // switching to 4 and back to 3 brings the 5 back.
  const Steps steps = found == stepsByStory.end() ? Steps{} : found->second;
  LastRwdStep = steps.last;
  CanRwdStep = steps.can;
}

// Asking also selects: the step fields follow a change of the running event only after a call like
// this.
int KeEventMainStory::GetEventStoryId() {
  SelectStory(RunningStoryId());
  return StoryId;
}

bool KeEventBanner::GetIsShowed(int eventId) const {
  // The ids are kept as text and compared whole, so 1 does not match a stored 12.
  return KePlayerPrefs::GetStringList(KeDefine::PrefKey_EventBannerShowed).Contains(std::to_string(eventId));
}

void KeEventBanner::SetIsShowed(int eventId) {
  // Keeps an id from being stored twice and spares the save.
  if (GetIsShowed(eventId)) return;
  auto ids = KePlayerPrefs::GetStringList(KeDefine::PrefKey_EventBannerShowed);
  ids.push_back(std::to_string(eventId));
  KePlayerPrefs::SetStringList(KeDefine::PrefKey_EventBannerShowed, ids);
  Preferences::Save();
}

void KeEventShopData::UpdateUserData(const List<Ref<EventShopItemProto>>& items) {
  userDataList = WithoutNulls(items);
  const DateTime today = KeTime::NowOnBaseTimeZone().Date();
  for (const auto& item : userDataList) {
    const auto row = KeTableManager::Instance().EventShopItem()[item->shop_item_id];
    // Only items with a daily limit are reset. One last bought yesterday at 23:00 lies before
    // today's midnight and goes to 0, while one bought today keeps its count.
    if (row && row->BuyDailyMax >= 1 && KeTime::ConvertToLocalTime(item->last_buy_at, true) < today)
      item->buy_daily = 0;
  }
}

void KeEventShopData::UpdateUserData(const List<Ref<EventShopChangeBaseProto>>& changes) {
  for (const auto& change : WithoutNulls(changes)) {
    const auto purchase = change->buy_change;
    if (!purchase) continue;
    // The first purchase of an item creates its record; the counts sent are totals, so they
    // replace the old ones instead of being added.
    const auto item = FindOrAdd(userDataList, &EventShopItemProto::shop_item_id, purchase->shop_item_id);
    item->buy_daily = purchase->buy_daily_count;
    item->buy_event = purchase->buy_event_count;
    item->last_buy_at = purchase->last_buy_at;
  }
}

Ref<EventShopItemProto> KeEventShopData::GetUserData(int shopItemId) const {
  // An item never bought gives a blank record, not null.
  return FindOrBlank(userDataList, &EventShopItemProto::shop_item_id, shopItemId);
}

void KeEventDungeonData::Updata(const List<Ref<EventDungeonGrpProto>>& groups) {
  GrpList = WithoutNulls(groups);
  const DateTime today = KeTime::NowOnBaseTimeZone().Date();
  for (const auto& group : GrpList) {
    // use_count holds for one date only; a last use on any other date clears it, before the event
    // below lets listeners read it.
    if (KeTime::ConvertToLocalTime(group->last_use_at, true).Date() != today) group->use_count = 0;
  }
  KeDataManager::Instance().Events->EventDungeonChanged.OnNext();
}

int KeEventDungeonData::UpdateChanges(const List<Ref<EventDungeonChangeBaseProto>>& changes) {
  int firstClearStage = 0;
  for (const auto& change : WithoutNulls(changes)) {
    const auto sent = change->grp_change;
    if (!sent) continue;
    const auto group = FindOrAdd(GrpList, &EventDungeonGrpProto::dungeon_id, sent->dungeon_id);
    // Compares before complete_step is overwritten below. Going from 2 to 3 with CurrentStageId 31
    // gives 31; sending 3 again gives 0, as nothing new was cleared.
    firstClearStage = group->complete_step < sent->complete_step ? CurrentStageId : 0;
    group->complete_step = sent->complete_step;
    group->use_count = sent->use_count;
    group->last_use_at = sent->last_use_at;
  }
  KeDataManager::Instance().Events->EventDungeonChanged.OnNext();
  return firstClearStage;
}

int KeEventDungeonData::GetStateByGrpId(int grpId) const {
  // Like GetCurrentTrialCount, reads a blank record for a group that has no progress yet.
  return FindOrBlank(GrpList, &EventDungeonGrpProto::dungeon_id, grpId)->complete_step;
}

int KeEventDungeonData::GetCurrentTrialCount(int grpId) const {
  return FindOrBlank(GrpList, &EventDungeonGrpProto::dungeon_id, grpId)->use_count;
}

}  // namespace kest
