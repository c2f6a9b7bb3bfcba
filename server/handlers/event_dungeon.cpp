#include <algorithm>

#include "protocol/core/home.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"
#include "server/battle/fighters.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/rules/characters.h"
#include "server/rules/events.h"
#include "server/rules/levels.h"
#include "server/rules/rewards.h"
#include "tables/catalogue/content_tables.h"

// The events' dungeons: ladders of stages climbed in order, with a number of tries a day for each ladder.
namespace kest::server {
namespace {

constexpr int kEventDungeonTurns = 15;

// The dungeon closes a day before the rest of its event.
void RequireDungeonRuns(const Call& call, int menuId) {
  const auto event = RunningEvents(call).Find([&](const auto& running) {
    return menuId != 0 && running->event_dungeon_menu == menuId && call.now < running->dun_story_end_at;
  });
  Require(event != nullptr, KTResult::BadTime);
}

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

Stage NeedStage(const Call& call, int stageId) {
  const auto row = Need(call.tables.EventDungeonStage()[stageId]);
  const auto group = Need(call.tables.EventDungeonGrp()[row->EventDungeonGrp], KTResult::BadMetaData);
  RequireDungeonRuns(call, group->EventDungeonMenu);
  return {row, group};
}

Side Party(const Call& call) {
  return PartySide(call, PartyOf(call, PartyType::PARTY_EVENT_DUNGEON), BattleType::EVENT_DUNGEON_BATTLE);
}

}  // namespace

KEST_AFTER(HomeInfoReq) { res.event_main_list = RunningEvents(call); }

KEST_HANDLE(EventDungeonInfoReq) {
  RequireDungeonRuns(call, req.event_dungeon_menu_id);
  res.event_dungeon_grp_list = Groups(call).Where([&](const auto& group) {
    const auto row = call.tables.EventDungeonGrp()[group->dungeon_id];
    return row && row->EventDungeonMenu == req.event_dungeon_menu_id;
  });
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

}  // namespace kest::server
