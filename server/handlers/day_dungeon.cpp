/*
 * Opens, previews and fights dungeon stages grouped by weekday. A start request goes through
 * OpenStage, which checks the day and the progress, then stores the party, simulates the battle
 * and writes progress on a win. That progress sits in two account lists: group rows with the next
 * step and the purchase time, and stage rows with win counts. IsOpen reads the purchase time back,
 * so a purchase needs no other flag.
 */
#include "protocol/battle_guild/day_dungeon.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/server_rules/rewards.h"
#include "tables/catalogue/content_tables.h"

namespace kest::server {
namespace {

// Adds the row when it is missing, so it serves the purchase and the win; the checks use FindBy
// and leave no row behind.
Ref<DayDungeonGrpProto> GroupOf(Call& call, int grpId) {
  return FindOrAdd(call.account.day_dungeon_grp_list, &DayDungeonGrpProto::meta_id, grpId);
}

// Its own weekday, a purchase made today, or the player's memorial day.
bool IsOpen(const Reading& call, int grpId) {
  // Group ids share the numbering of the weekdays. The memorial test ignores grpId, so on that
  // weekday every group is open.
  if (grpId == static_cast<int>(call.Weekday()) || call.user.memorial_day_type == call.Weekday()) return true;
  const auto group = FindBy(call.account.day_dungeon_grp_list, &DayDungeonGrpProto::meta_id, grpId);
  // A purchase lapses by itself once buy_at is no longer today; 0 means none was made.
  return group && group->buy_at > 0 && call.IsToday(group->buy_at);
}

// A group not yet begun offers its first stage; the stages up to the next one to clear may be fought.
Ref<KeTableDayDungeonStageData> OpenStage(const Reading& call, int stageId) {
  const auto stage = Need(call.tables.DayDungeonStage()[stageId]);
  Require(IsOpen(call, stage->Day), KTResult::BadTime);
  const auto group = FindBy(call.account.day_dungeon_grp_list, &DayDungeonGrpProto::meta_id, stage->Day);
  const int reached = group ? group->step : 0;
  // With step 3, stages 1 to 3 pass and 4 is refused; a step of 0 still allows stage 1.
  Require(stage->Step <= std::max(reached, 1), KTResult::BadMetaId);
  return stage;
}

PartyType PartyOfDay(int grpId) {
  // The range check keeps the offset inside seven consecutive party types: group 3 gives the first
  // one plus 2.
  Require(grpId >= 1 && grpId <= 7, KTResult::BadMetaId);
  return static_cast<PartyType>(static_cast<int>(PartyType::PARTY_DAY_DUNGEON_MON) + grpId - 1);
}

Ref<DayDungeonChangeBaseProto> GroupChange(const DayDungeonGrpProto& group) {
  return Share(DayDungeonChangeBaseProto{.grp_change =
                                             Share(DayDungeonChangeGrpProto{group.meta_id, group.step, group.buy_at})});
}

// Stage rewards, with the memorial day's on top.
void PayWin(Call& call, const KeTableDayDungeonStageData& stage, DayDungeonStartRes& res) {
  // Memorial experience is added before the single GrantExp call, so 100 and 50 arrive as 150;
  // guild points stay the same on such a day.
  const bool memorial = call.user.memorial_day_type == call.Weekday();
  Grant(call, RollGroup(call, stage.Rwd));
  if (memorial) Grant(call, RollGroup(call, stage.MemorialDayRwd));
  GrantExp(call, stage.Exp + (memorial ? stage.MemorialDayExp : 0), res);
  res.guild_change_list = ChangeGuild(call, stage.GuildPoint);
  res.guild_member_change_list = Contribute(call, stage.GuildPoint);
}

}  // namespace

KEST_HANDLE(DayDungeonGrpBuyReq) {
  const auto row = Need(call.tables.DayDungeonGrp()[req.meta_id]);
  // An open group is refused before the charge, so nobody pays twice for one day.
  Require(!IsOpen(call, row->Id), KTResult::BadParameter);
  Charge(call, CostType::DiaFreeFirst, row->ReqDia);
  const auto group = GroupOf(call, row->Id);
  group->buy_at = call.now;
  res.day_dungeon_change_list = {GroupChange(*group)};
  res.item_change_list = call.TakeChanges();
}

KEST_HANDLE(DayDungeonBattleInfoReq) {
  const auto stage = Need(call.tables.DayDungeonStage()[req.meta_id]);
  res.ally_list =
      Entries(PartySide(call, PartyOf(call, PartyOfDay(stage->Day)), BattleType::DAY_DUNGEON_BATTLE), Team::Ally);
  res.enemy_list = Entries(LineUp(call.tables, stage->BtlSet), Team::Enemy);
}

// A win takes the tickets, counts against the day's limit and pays; a defeat costs nothing.
KEST_HANDLE(DayDungeonStartReq) {
  const auto stage = OpenStage(call, req.meta_id);
  const auto won = FindBy(call.account.day_dungeon_stage_list, &DayDungeonStageProto::meta_id, stage->Id);
  // No record means no wins yet. With a limit of 3, a count of 2 passes and 3 fails.
  Require(!won || won->win_count < stage->TryLimit, KTResult::BadCount);
  // Tickets are checked before the fight but spent after it, so a win can be paid for.
  Require(TokenCount(call, TokenType::DayDungeon) >= stage->ReqTicket, KTResult::NeedToken);
  const PartyType partyType = PartyOfDay(stage->Day);
  SetParty(call, partyType, req.char_id_list);

  res.battle_start =
      Fight(call.tables, {.type = BattleType::DAY_DUNGEON_BATTLE,
                          .allies = PartySide(call, PartyOf(call, partyType), BattleType::DAY_DUNGEON_BATTLE),
                          .enemies = LineUp(call.tables, stage->BtlSet),
                          .maxTurn = call.constants.DayDungeonTurnLimit,
                          .metaId = stage->Id,
                          .btlSetId = stage->BtlSet});
  res.game_result = res.battle_start->battle_result;
  if (res.game_result != BattleResult::WIN) return;

  SpendToken(call, TokenType::DayDungeon, stage->ReqTicket);
  // Only a win leaves a record of the stage, which then offers a skip.
  const auto record = FindOrAdd(call.account.day_dungeon_stage_list, &DayDungeonStageProto::meta_id, stage->Id);
  ++record->win_count;
  const auto group = GroupOf(call, stage->Day);
  // The maximum protects progress when an earlier stage is repeated: at step 5, winning stage 2
  // keeps 5, while winning stage 5 gives 6.
  group->step = std::max(group->step, stage->Step + 1);
  PayWin(call, *stage, res);
  res.day_dungeon_change_list = {
      GroupChange(*group),
      Share(DayDungeonChangeBaseProto{
          .stage_change = Share(DayDungeonChangeStageProto{.meta_id = stage->Id, .win_count = record->win_count})})};
  // Taken last, after the ticket and the rewards have been booked.
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
