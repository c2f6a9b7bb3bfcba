/*
 * Runs a war of successive stages in which a chosen set of characters carries its wounds along.
 * Opening a run fixes the set and clears old wounds; the info and start requests then both go
 * through NextStage, which admits just the stage after the last one won. The account's defense_war
 * holds group, step and losses, while DefenseWarState holds the lives as shares of full life. A
 * run is cleared by a reset, by the death of the whole set or by reaching the retry limit.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "protocol/battle_guild/defense_war.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/defense_war_state.h"
#include "tables/catalogue/content_tables.h"

namespace kest::server {
namespace {

// A run is fought with the turns that the tables allow, or this many.
constexpr int kDefaultTurns = 15;

List<Ref<KeTableDefenseWarStageData>> StagesOf(const Reading& call, int grpId) {
  return call.tables.DefenseWarStage().GetStageInfoList(grpId);
}

// A group of 0 means no run. A completed run keeps its group, but its step equals the stage count,
// so with 10 stages step 9 is running and step 10 is not, and a new run can open without a reset.
bool IsRunning(const Reading& call) {
  const auto& war = *call.account.defense_war;
  return war.grp_id != 0 && war.step < StagesOf(call, war.grp_id).Count();
}

// The next stage of the run in progress, which must be the one asked for.
Ref<KeTableDefenseWarStageData> NextStage(const Reading& call, int grpId, int step) {
  const auto& war = *call.account.defense_war;
  Require(IsRunning(call) && grpId == war.grp_id, KTResult::BadMetaId);
  // The stored step is the last stage won: after stage 3 only 4 is accepted, so stages are neither
  // repeated nor skipped.
  Require(step == war.step + 1, KTResult::BadStep);
  const auto stages = StagesOf(call, grpId);
  // Found by its Step, not by its place in the list, so the order of the rows does not matter
  // here.
  const auto stage = stages.Find([step](const auto& row) { return row->Step == step; });
  return Need(stage, KTResult::BadMetaData);
}

// The same line-up for the info and the start of a stage, and another one in the next run.
int BtlSetOf(const Reading& call, const KeTableDefenseWarStageData& stage) {
  // An empty list would make the remainder below a division by zero.
  Require(!stage.BtlSet.empty(), KTResult::BadMetaData);
  // The opening time stays fixed during a run, so the pick is repeatable without being stored:
  // 1003 with 4 line-ups gives index 3.
  const auto pick = static_cast<std::size_t>(call.account.defense_war->grp_open_at) % stage.BtlSet.size();
  return stage.BtlSet[pick];
}

float RateOf(Call& call, int charId) {
  const auto life = FindBy(call.State<DefenseWarState>().lives, &DefenseWarLife::char_id, charId);
  // A character without an entry has not been hurt yet and counts as full.
  return life ? life->rate : 1.0F;
}

// The characters as they come to the next stage, hurt by the earlier ones.
Side Hurt(Call& call, const List<Ref<CharProto>>& party) {
  Side side = PartySide(call, party, BattleType::DEFENSE_WAR_BATTLE);
  for (Fighter& fighter : side) {
    if (!fighter.entry) continue;
    // Only the current life is lowered, rounded down: 1001 at a rate of 0.5 gives 500.
    fighter.entry->life_play = std::floor(fighter.entry->life * RateOf(call, fighter.entry->char_id));
  }
  return side;
}

List<Ref<CharProto>> Members(const Reading& call, const List<int>& charIds) {
  List<Ref<CharProto>> members;
  for (const int charId : charIds) members.push_back(NeedChar(call, charId));
  return members;
}

// Keeps what the battle left of each fighter, with the stage's healing after a win.
void CarryLives(Call& call, const BattleStartProto& record, float healRate) {
  // Only fighters in the record are updated, so set members who sat out keep their rate and get no
  // healing. With 300 of 1000 life left and a heal rate of 0.2, a win stores 0.5 and a defeat 0.3.
  auto& lives = call.State<DefenseWarState>().lives;
  const auto left = LivesAfter(record);
  for (const auto& ally : record.ally_list) {
    // Skips entries that are no character, and a full life of 0, which could not be divided by.
    if (ally->char_id == 0 || ally->life <= 0) continue;
    float rate = std::clamp(left.at(ally->actor_type) / ally->life, 0.0F, 1.0F);
    // The fallen stay at 0, since healing needs a rate above 0; the result is capped at full life.
    if (rate > 0 && record.battle_result == BattleResult::WIN) rate = std::min(1.0F, rate + healRate);
    FindOrAdd(lives, &DefenseWarLife::char_id, ally->char_id)->rate = rate;
  }
}

// Looks at the whole set, not the party: one member who has not fought yet, at the default of 1,
// keeps the run alive.
bool IsAllDead(Call& call) {
  return std::ranges::all_of(call.account.defense_war->plan_char_id_list,
                             [&](int charId) { return RateOf(call, charId) <= 0; });
}

Ref<DefenseWarChangeBaseProto> GroupChange(const DefenseWarProto& war) {
  return Share(DefenseWarChangeBaseProto{
      .grp_change = Share(DefenseWarChangeGrpProto{.grp_id = war.grp_id,
                                                   .grp_open_at = war.grp_open_at,
                                                   .step = war.step,
                                                   .lose_count = war.lose_count,
                                                   .last_open_grp_id = war.last_open_grp_id})});
}

// The set, the opening time, the last opened group and the highest completed group stay as they
// are.
void EndRun(Call& call) {
  auto& war = *call.account.defense_war;
  war.grp_id = 0;
  war.step = 0;
  war.lose_count = 0;
  call.State<DefenseWarState>().lives = {};
}

}  // namespace

// A set is the main character first and up to CharPickMax - 1 sub-characters; starting it takes a ticket.
KEST_HANDLE(DefenseWarOpenReq) {
  const auto group = Need(call.tables.DefenseWarGrp()[req.grp_id]);
  auto& war = *call.account.defense_war;
  // Groups unlock in order: with group 2 completed, 1 to 3 may be opened.
  Require(req.grp_id <= war.complete_grp_id + 1 && call.user.hunt_id >= group->ReqHunt, KTResult::BadOpenCondition);
  Require(!IsRunning(call), KTResult::AlreadyPlay);
  const auto& plan = req.plan_char_id_list;
  Require(plan.Count() >= 2 && plan.Count() <= group->CharPickMax, KTResult::BadCount);
  Require(plan[0] == MainChar(call)->char_id, KTResult::BadCharMetaId);
  for (int i = 1; i < plan.Count(); ++i) {
    Require(FindBy(call.account.sub_char_info, &CharProto::char_id, plan[i]) != nullptr, KTResult::BadCharMetaId);
    // IndexOf gives the first position, so a repeated character fails at its second place.
    Require(plan.IndexOf(plan[i]) == i, KTResult::BadCharMetaId);
  }
  // Spent after all the checks on the set, so a refused set does not reach the ticket.
  SpendToken(call, TokenType::DefenseWar);

  war.grp_id = req.grp_id;
  war.grp_open_at = call.now;
  war.step = 0;
  war.lose_count = 0;
  war.plan_char_id_list = plan;
  war.last_open_grp_id = req.grp_id;
  // A completed run does not pass through EndRun, so its wounds would otherwise follow the
  // characters into this one.
  call.State<DefenseWarState>().lives = {};
  // The first stage is fought by the set's first members, as many as her slots hold, until she places others.
  const int slots = std::min(OpenPartySlots(call), plan.Count());
  SetParty(call, PartyType::PARTY_DEFENSE_WAR, {plan.begin(), plan.begin() + slots});
  res.defense_war_change_list = {GroupChange(war)};
  res.item_change_list = call.TakeChanges();
}

KEST_HANDLE(DefenseWarBattleInfoReq) {
  const auto stage = NextStage(call, req.grp_id, req.step);
  const auto& war = *call.account.defense_war;
  // Shows the whole set with its wounds, while ally_list holds just the stored party.
  res.plan_char_list = Entries(Hurt(call, Members(call, war.plan_char_id_list)), Team::Ally);
  const auto party = PartyOf(call, PartyType::PARTY_DEFENSE_WAR).Where([&](const auto& member) {
    return war.plan_char_id_list.Contains(member->char_id);
  });
  res.ally_list = Entries(Hurt(call, party), Team::Ally);
  res.enemy_list = Entries(LineUp(call.tables, BtlSetOf(call, *stage)), Team::Enemy);
}

// A win moves the run on and pays the stage; a defeat uses up a retry. Either way the lives are carried over.
KEST_HANDLE(DefenseWarBattleStartReq) {
  const auto stage = NextStage(call, req.grp_id, req.step);
  const auto group = Need(call.tables.DefenseWarGrp()[req.grp_id]);
  auto& war = *call.account.defense_war;
  Require(war.lose_count < group->RetryLimit, KTResult::BadCount);
  Require(!req.char_id_list.empty(), KTResult::BadCount);
  for (const int charId : req.char_id_list) {
    // A character at rate 0 cannot be fielded again in this run.
    Require(war.plan_char_id_list.Contains(charId) && RateOf(call, charId) > 0, KTResult::BadCharMetaId);
  }
  // Must come before the fight, which reads the party back through PartyOf.
  SetParty(call, PartyType::PARTY_DEFENSE_WAR, req.char_id_list);

  const int turns = call.constants.DefenseWarTurnLimit;
  const int btlSet = BtlSetOf(call, *stage);
  res.battle_start = Fight(call.tables, {.type = BattleType::DEFENSE_WAR_BATTLE,
                                         .allies = Hurt(call, PartyOf(call, PartyType::PARTY_DEFENSE_WAR)),
                                         .enemies = LineUp(call.tables, btlSet),
                                         .maxTurn = turns > 0 ? turns : kDefaultTurns,
                                         .metaId = stage->Id,
                                         .btlSetId = btlSet});
  res.game_result = res.battle_start->battle_result;
  // Runs after wins and defeats alike, and before IsAllDead, which reads the rates stored here.
  CarryLives(call, *res.battle_start, stage->HealRate);
  if (res.game_result == BattleResult::WIN) {
    war.step = stage->Step;
    Grant(call, RollGroup(call, stage->RwdGrp));
    // The maximum keeps the record when a lower group is completed again.
    if (war.step == StagesOf(call, war.grp_id).Count()) war.complete_grp_id = std::max(war.complete_grp_id, war.grp_id);
  } else {
    ++war.lose_count;
  }
  // Has to be asked before EndRun, which empties the lives and would make everyone count as
  // unhurt.
  res.is_all_dead = IsAllDead(call);
  // Built before EndRun too, so it reports the step and losses of this battle instead of zeros.
  res.defense_war_change_list = {Share(DefenseWarChangeBaseProto{
      .battle_change = Share(DefenseWarChangeBattleProto{
          .step = war.step, .lose_count = war.lose_count, .complete_grp_id = war.complete_grp_id})})};
  if (res.is_all_dead || war.lose_count >= group->RetryLimit) EndRun(call);
  res.item_change_list = call.TakeChanges();
}

KEST_HANDLE(DefenseWarResetReq) {
  // Without a run the stored group is 0, so a request for 0 would match; hence the first test.
  Require(req.grp_id != 0 && req.grp_id == call.account.defense_war->grp_id, KTResult::BadMetaId);
  EndRun(call);
  // Sent after EndRun, so the client receives the cleared group, step and losses.
  res.defense_war_change_list = {GroupChange(*call.account.defense_war)};
}

}  // namespace kest::server
