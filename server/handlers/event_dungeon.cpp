#include <algorithm>

#include "protocol/core/home.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"
#include "server/battle/fighters.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/events.h"
#include "server/server_rules/levels.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/mission_rows.h"

// The events' dungeons: ladders of stages climbed in order, with a number of tries a day for each ladder.
namespace kest::server {
namespace {

constexpr int kEventDungeonTurns = 15;

// Progress belongs to one round of events; yesterday's tries do not count.
List<Ref<EventDungeonGrpProto>>& Groups(Call& call) {
  EventDungeonState& state = call.State<EventDungeonState>();
  const std::int64_t round = EventRoundStart(call);
  if (state.round_start != round) state = {.round_start = round};
  for (const auto& group : state.groups) {
    if (!call.IsToday(group->last_use_at)) group->use_count = 0;
  }
  return state.groups;
}

struct Stage {
  Ref<KeTableEventDungeonStageData> row;
  Ref<KeTableEventDungeonGrpData> group;
};

Stage NeedStage(const Reading& call, int stageId) {
  const auto row = Need(call.tables.EventDungeonStage()[stageId]);
  const auto group = Need(call.tables.EventDungeonGrp()[row->EventDungeonGrp], KTResult::BadMetaData);
  NeedEventWithDungeon(call, group->EventDungeonMenu);
  return {row, group};
}

// The claimed chapters of an event's story, kept for its round only.
Ref<EventStoryChangeRewardProto> StoryClaims(Call& call, int storyId) {
  EventStoryState& state = call.State<EventStoryState>();
  const std::int64_t round = EventRoundStart(call);
  if (state.round_start != round) state = {.round_start = round};
  return FindOrAdd(state.stories, &EventStoryChangeRewardProto::story_id, storyId);
}

// A new round and a new day are taken in before anything is shown of the dungeons or stories.
void CatchUpEvents(Call& call) {
  Groups(call);
  EventStoryState& state = call.State<EventStoryState>();
  const std::int64_t round = EventRoundStart(call);
  if (state.round_start != round) state = {.round_start = round};
}

// A group never entered shows as a new one would be.
Ref<EventDungeonGrpProto> GroupAsShown(const Reading& call, int dungeonId) {
  const auto found = FindBy(call.State<EventDungeonState>().groups, &EventDungeonGrpProto::dungeon_id, dungeonId);
  return found ? found : Share(EventDungeonGrpProto{.dungeon_id = dungeonId});
}

int ClaimedStep(const Reading& call, int storyId) {
  const auto found = FindBy(call.State<EventStoryState>().stories, &EventStoryChangeRewardProto::story_id, storyId);
  return found ? found->last_reward_step : 0;
}

Ref<KeTableEventStoryData> NeedRunningStory(const Reading& call, int storyId) {
  const auto story = Need(call.tables.EventStory()[storyId]);
  NeedEventWithDungeon(call, story->EventDungeonMenu);
  return story;
}

// A chapter may be played once the stage it names has fallen.
bool IsChapterOpen(const Reading& call, const KeTableEventStoryModeData& chapter) {
  const auto stage = call.tables.EventDungeonStage()[chapter.ReqStage];
  if (!stage) return true;
  return GroupAsShown(call, stage->EventDungeonGrp)->complete_step >= stage->Step;
}

Side Party(const Reading& call) {
  return PartySide(call, PartyOf(call, PartyType::PARTY_EVENT_DUNGEON), BattleType::EVENT_DUNGEON_BATTLE);
}

}  // namespace

KEST_CATCH_UP(EventDungeonInfoReq) { CatchUpEvents(call); }
KEST_CATCH_UP(EventStoryInfoReq) { CatchUpEvents(call); }
KEST_CATCH_UP(HomeInfoReq) { CatchUpEvents(call); }

// Every group of the menu is listed, those never entered too.
KEST_HANDLE(EventDungeonInfoReq) {
  NeedEventWithDungeon(call, req.event_dungeon_menu_id);
  for (const auto& row : call.tables.EventDungeonGrp()) {
    if (row->EventDungeonMenu == req.event_dungeon_menu_id)
      res.event_dungeon_grp_list.push_back(GroupAsShown(call, row->Id));
  }
}

KEST_HANDLE(EventDungeonBattleInfoReq) {
  const Stage stage = NeedStage(call, req.dungeon_stage_id);
  res.ally_list = Entries(Party(call), Team::Ally);
  res.enemy_list = Entries(LineUp(call.tables, stage.row->BtlSet), Team::Enemy);
}

// Every try counts against the day's limit; only a win pays, and a first win opens the next step.
KEST_HANDLE(EventDungeonBattleStartReq) {
  const Stage stage = NeedStage(call, req.dungeon_stage_id);
  const auto group = FindOrAdd(Groups(call), &EventDungeonGrpProto::dungeon_id, stage.group->Id);
  Require(stage.row->Step <= group->complete_step + 1, KTResult::BadMetaId);
  Require(group->use_count < stage.group->DailyUseMax, KTResult::BadCount);
  SetParty(call, PartyType::PARTY_EVENT_DUNGEON, req.char_id_list);

  res.battle_start = Fight(call.tables, {.type = BattleType::EVENT_DUNGEON_BATTLE,
                                         .allies = Party(call),
                                         .enemies = LineUp(call.tables, stage.row->BtlSet),
                                         .maxTurn = kEventDungeonTurns,
                                         .metaId = stage.row->Id,
                                         .btlSetId = stage.row->BtlSet});
  ++group->use_count;
  group->last_use_at = call.now;
  if (res.battle_start->battle_result == BattleResult::WIN) {
    group->complete_step = std::max(group->complete_step, stage.row->Step);
    Grant(call, RollGroup(call, stage.row->RwdGrp));
    GrantExp(call, stage.row->Exp, res);
  }
  res.event_dungeon_change_list = {Share(EventDungeonChangeBaseProto{
      .grp_change = Share(
          EventDungeonChangeGrpProto{group->dungeon_id, group->complete_step, group->use_count, group->last_use_at})})};
  res.item_change_list = call.TakeChanges();
}

// The highest chapter open counts, and the last one claimed.
KEST_HANDLE(EventStoryInfoReq) {
  const auto story = NeedRunningStory(call, req.story_id);
  res.last_reward_step = ClaimedStep(call, story->Id);
  for (const auto& chapter : call.tables.EventStoryMode()) {
    if (chapter->EventStory == story->Id && IsChapterOpen(call, *chapter))
      res.can_reward_step = std::max(res.can_reward_step, chapter->Step);
  }
}

// Chapters pay in order, each once, and only when their stage has fallen.
KEST_HANDLE(EventStoryRewardReq) {
  CatchUpEvents(call);
  const auto story = NeedRunningStory(call, req.story_id);
  const auto chapter = Need(call.tables.EventStoryMode()[req.story_mode_id]);
  Require(chapter->EventStory == story->Id, KTResult::BadMetaId);
  const auto claims = StoryClaims(call, story->Id);
  Require(chapter->Step > claims->last_reward_step, KTResult::BadParameter);
  Require(chapter->Step == claims->last_reward_step + 1, KTResult::BadMetaId);
  Require(IsChapterOpen(call, *chapter), KTResult::BadMetaId);
  claims->last_reward_step = chapter->Step;
  Grant(call, RollFix(call, chapter->RwdFix));
  res.event_story_change_list = {
      Share(EventStoryChangeBaseProto{.event_story_reward = Share(EventStoryChangeRewardProto{*claims})})};
  res.item_change_list = call.TakeChanges();
}

// The lobby's event entry: a running dungeon with tries left today, or a story chapter to claim.
KEST_AFTER(HomeInfoReq) {
  for (const auto& row : call.tables.EventDungeonGrp()) {
    if (!FindEventWithDungeon(call, row->EventDungeonMenu)) continue;
    if (GroupAsShown(call, row->Id)->use_count < row->DailyUseMax) res.new_mark_info->is_event_dungeon = true;
  }
  for (const auto& story : call.tables.EventStory()) {
    if (!FindEventWithDungeon(call, story->EventDungeonMenu)) continue;
    const int claimed = ClaimedStep(call, story->Id);
    for (const auto& chapter : call.tables.EventStoryMode()) {
      if (chapter->EventStory == story->Id && chapter->Step > claimed && IsChapterOpen(call, *chapter)) {
        res.new_mark_info->is_event_story = true;
      }
    }
  }
}

}  // namespace kest::server
