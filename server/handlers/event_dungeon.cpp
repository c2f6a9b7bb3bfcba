#include "protocol/shop_event/event_dungeon.h"
#include "server/handler.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/rules/events.h"
#include "tables/catalogue/content_rows.h"

// The dungeons of the running dungeon event: how far each group is cleared, and today's entries.
namespace kest::server {

KEST_HANDLE(EventDungeonInfoReq) {
  NeedEventWithDungeon(call, req.event_dungeon_menu_id);
  EventDungeonState& state = call.State<EventDungeonState>();
  const std::int64_t round = EventRoundStart(call);
  if (state.round_start != round) state = {.round_start = round};
  for (const auto& row : call.tables.EventDungeonGrp()) {
    if (row->EventDungeonMenu != req.event_dungeon_menu_id) continue;
    const auto group = FindOrAdd(state.groups, &EventDungeonGrpProto::dungeon_id, row->Id);
    if (!call.IsToday(group->last_use_at)) group->use_count = 0;
    res.event_dungeon_grp_list.push_back(group);
  }
}

}  // namespace kest::server
