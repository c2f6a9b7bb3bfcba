/*
 * Runs the client against a server that refuses, holds back or spoils the answer to one request,
 * and checks that the player gets to the lobby. A row of the errand table names the request and
 * the taps that send it. The fixture brings the account and the client to the row's starting
 * point, installs a hook for the request and performs the taps; the hook supplies the fault. Then
 * the hooks are cleared, so that recovery meets a sound server, and the game is stepped until the
 * lobby holds. Last, the table is compared with the client's requests.
 */
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "content/hunt/boss_ticket_refill.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/game_lifecycle_manager.h"
#include "data/content/event_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "engine/resources/resources.h"
#include "home/chat/chat_manager.h"
#include "items/tooltips/tooltip_item_mat.h"
#include "items/tooltips/tooltip_pieces.h"
#include "net/api_server.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/explore.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/character_item/job.h"
#include "protocol/character_item/sub_char_growth.h"
#include "protocol/core/account.h"
#include "protocol/core/character.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/event_dungeon.h"
#include "protocol/shop_event/pass.h"
#include "server/battle/simulator.h"
#include "server/call.h"
#include "server/handlers/alba_state.h"
#include "server/handlers/arena_state.h"
#include "server/handlers/event_dungeon_state.h"
#include "server/handlers/event_shop_state.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/goals_state.h"
#include "server/handlers/guild_chatter_state.h"
#include "server/handlers/guild_raid_state.h"
#include "server/handlers/guild_state.h"
#include "server/handlers/guild_war_state.h"
#include "server/handlers/land_war_state.h"
#include "server/handlers/profile_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/events.h"
#include "server/server_rules/land_war.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/pass_seasons.h"
#include "server/server_rules/refresh_shop_state.h"
#include "shop/paid/shop_pay_main.h"
#include "shop/pass/battle_pass.h"
#include "support/demo_edits.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/temp_folder.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_rows.h"
#include "title/platform/stand_in.h"
#include "tools/driver/game.h"
#include "tools/driver/way_back.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_features.h"

namespace kest {
namespace {

using test::FillSockets;

// A request, and what makes the client send it.
struct Errand {
  // The protocol's name for the request. RunErrand hooks and counts arrivals under it, and the
  // suite uses it as the name of the row's test, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* request;
  // The driver's commands, from the lobby. Without any, the request is sent on the way there.
  std::vector<const char*> steps;
  // Edits the account before the login.
  void (*prepare)(server::Call&) = nullptr;
  // Comes before the steps, for what no short series of taps does.
  void (*begin)() = nullptr;
  // For how long the answer is on the screen before the player leaves.
  double seconds = 0.5;
  // The server takes the player for a new one, who is led through the intro.
  bool isNewcomer = false;
  // The way there or back waits for battles to end, which need not last: one blow each.
  bool isBattleOnTheWay = false;
  // Each run logs in anew, since what the client keeps from the run before would change its way.
  bool isLoginEachTime = false;
  // Build settings under which the game sends the request at all.
  std::vector<std::string> settings = {};
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing row
// would be shown as the raw bytes of the struct.
void PrintTo(const Errand& errand, std::ostream* output) { *output << errand.request; }

constexpr int kLastFriend = 1012;
constexpr int kTradeEvent = 12;
constexpr int kWheel = 1;
constexpr int kFestival = 11;

// Both records are assigned through their pointers, so they stay the same objects, and a member
// left out of the braces goes back to its default. The special list has to hold at least one
// entry, since the first is written without a check.
void ClearStamps(server::Call& call) {
  *call.account.attendance_basic_info = {.five_meta_id = 1};
  *call.account.attendance_special_info[0] = {.meta_id = 1};
}
void ForgetEventDungeon(server::Call& call) { call.State<server::EventDungeonState>() = {}; }
// The festival's first stage has fallen, and its chapter is unclaimed.
void OpenFirstChapter(server::Call& call) {
  // Both states are built anew here, since ResetAccount puts back only the account and its user.
  // The round's start comes from the server's own rule, so the state is dated in the round that is
  // running, and the single group records one completed step.
  call.State<server::EventStoryState>() = {};
  auto& dungeon = call.State<server::EventDungeonState>();
  dungeon = {.round_start = server::EventRoundStart(call)};
  dungeon.groups.push_back(Share(EventDungeonGrpProto{.dungeon_id = 1, .complete_step = 1}));
}
void MakeItMemorialDay(server::Call& call) { call.user.memorial_day_type = call.Weekday(); }
void ForgetMemorialDay(server::Call& call) { call.user.memorial_day_type = DayType::DAY_NONE; }
void FinishTimeMission(server::Call& call) {
  // Copies the wanted count over the reached one for the first mission. It relies on both lists
  // having an entry and on their first entries belonging together: with 3 of 10 done, the mission
  // then stands at 10 of 10.
  call.account.time_mission_list[0]->total_cnt = call.account.time_mission_data_list[0]->total_cnt;
}
// Each errand starts from its own goals, since the account's reset leaves them as they were.
void ReopenMissions(server::Call& call) {
  // The record is rebuilt in place from its first three members by position: its id and type are
  // kept, the third becomes 3 and whatever follows takes its default. A new member at the front of
  // the message would shift these values.
  for (const auto& mission : call.State<server::GoalsState>().missions) *mission = {mission->meta_id, mission->type, 3};
}
void ReopenAchievements(server::Call& call) {
  for (const auto& achievement : call.State<server::GoalsState>().achieves) achievement->step = 1;
}
void ReachGaugeStep(server::Call& call) {
  call.State<server::GoalsState>().mission_point = 20;
  call.State<server::GoalsState>().gauge_claimed = 0;
}
void ReopenStarterMissions(server::Call& call) { call.State<server::GoalsState>().starter_rewards.clear(); }
void EarnStarterPoints(server::Call& call) {
  call.State<server::GoalsState>().starter_rewards = {1, 2};
  call.State<server::GoalsState>().starter_special_step = 0;
}
// The last portrait of the list is then hers to pick.
void MeetTheLastFriend(server::Call& call) { server::AddSubChar(call, kLastFriend); }
void ForgetCoupons(server::Call& call) { call.State<server::ProfileState>().used_coupons.clear(); }
void ForgetTutorials(server::Call& call) { call.account.tutorial_group_id = 0; }
void DismissFestivalBanner() { KeDataManager::Instance().EventBanner->SetIsShowed(kFestival); }
void DismissWheelBanner() { KeDataManager::Instance().EventBanner->SetIsShowed(kWheel); }
void ForgetEventPurchases(server::Call& call) { call.State<server::EventShopState>() = {}; }
void GrowASkill(server::Call& call) { server::MainChar(call)->act_skill_list.front()->skill_lv = 2; }
// She has not put on an outfit yet, so the one shown is hers to wear.
void Undress(server::Call& call) { call.user.avatar_id = 0; }
// Far enough from the top star that one training item does not reach it.
void LowerStars(server::Call& call) {
  // Stars and their progress go to zero, but awakening is only raised, to 2 at the least: a
  // character at 0 goes to 2 and one at 5 stays at 5.
  for (const auto& character : call.account.sub_char_info) {
    character->star_lv = 0;
    character->star_exp = 0;
    character->awaken_lv = std::max(character->awaken_lv, 2);
  }
}
void RaiseATreeNode(server::Call& call) {
  server::MainChar(call)->stat_tree_list = {Share(StatTreeProto{.meta_id = 1, .lv = 1})};
}
// The server keeps a bad roll for everyone, and the next potion shows it, so that there is one to accept.
server::Hooks* theHooks = nullptr;
// Adds one entry for each sub-character, with a gain of 2 in one stat and a loss of 3 in another.
// The entries do not pile up over the runs, because ResetAccount has put the account's list back
// just before it calls this.
void HoldBadRolls(server::Call& call) {
  for (const auto& character : call.account.sub_char_info) {
    call.account.sub_char_growth.push_back(Share(
        server::SubCharGrowth{.char_id = character->char_id, .held = Share(CharSubGrowthProto{.str = 2, .dex = -3})}));
  }
}
// The answer to the potion is replaced by one that reports a bad roll, to match what HoldBadRolls
// stored on the server. It goes through the global pointer because a begin function takes no
// arguments, and it has to run for each errand anew, since ExpectToGoOn clears the hooks.
void ShowABadRoll() {
  theHooks->Override<CharSubGrowAddReq>(CharSubGrowAddRes{.bad_stat_generated = true, .add_count = 1});
}
void DismissTradeBanner() { KeDataManager::Instance().EventBanner->SetIsShowed(kTradeEvent); }
// The day is added to the clock as it stands. A row that stays in the lobby between runs does not
// pass through SetCalendar, so its second run is a day later than its first, and each run crosses
// a day boundary of its own.
void PassDay() { Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay); }
// The arena's first period has passed, so its reward is due and a defence is on record.
void EndArenaPeriod(server::Call& call) { call.State<server::ArenaState>().period = -1; }
// The reward of last week's tournament waits again.
void ForgetTournamentReward(server::Call& call) { call.State<server::GuildWarState>().rewarded_turn = 0; }
void WatchAdverts() { StandIn::TheScript().advert = StandIn::Outcome::Succeed; }
void ForgetVendorPurchases(server::Call& call) { call.State<server::VendorVisitState>() = {}; }
void FinishJobs(server::Call& call) {
  // Taking the smaller time can only bring an end forward: with now at 1000, a job ending at 1500
  // ends at 1000, and one that ended at 900 keeps its 900.
  for (const auto& job : call.account.alba_list) job->alba_end_at = std::min(job->alba_end_at, call.now);
}
// The shop's goods are no part of the account, so the purchases of one run would sell them out for the next.
void ForgetPurchases(server::Call& call) {
  for (const auto& goods : call.State<server::RefreshShopState>().goods) goods->buy_cnt = 0;
}
// Her job at the start of its chain, so that she can advance.
void LowerHerJob(server::Call& call) {
  // Only the entry of her current job type is changed, to the first job that the table lists for
  // that type. Entries of other types keep their progress, and if none matches, nothing changes.
  for (const auto& held : call.account.main_job_list) {
    if (held->job_type == call.user.main_job_type) held->job = call.tables.JobType()[held->job_type]->Job.front();
  }
}
void ForgetVipParcels(server::Call& call) { *call.account.shop_vip_exp_info = {}; }
void ForgetVipFund(server::Call& call) { *call.account.shop_vip_fund_info = {}; }
// All but the last step claimed, so that its button, the topmost, may be pressed.
void ForgetVipFundClaims(server::Call& call) {
  // The loop stops one short of the table's end, so it leaves the id of the last step but one:
  // with ids 1 to 5, i runs from 0 to 3 and the result is 4, which leaves step 5 open. With a
  // single step the loop does not run, and the 0 stands for no claim.
  int beforeLast = 0;
  const auto& steps = call.tables.Fund();
  for (int i = 0; i + 1 < steps.Count(); ++i) beforeLast = steps.Get(i)->Id;
  *call.account.shop_vip_fund_info = {.is_buy = true, .rewarded_meta_id = beforeLast};
}
// The VIP grade popup has had its showings on this device.
void SeenVipGrade() {
  Preferences::SetInt(KeDefine::PrefKey_VIPGradeShowCount, 99);
  Preferences::Save();
}
// A membership is recorded in four places: the guild, the member record, the user's guild index
// and the guild state. They go together, for a leftover in one of them would contradict the
// others. Code that runs after this must not reach through the guild pointer, which is null.
void DropGuild(server::Call& call) {
  call.account.guild = nullptr;
  call.account.guild_member = nullptr;
  call.user.guild_idx = 0;
  call.State<server::GuildState>() = {};
}
// She has no guild and has just asked to join a neighbour's, whose staff is away for the day: an application due
// would be answered at the login.
void ApplyToAGuild(server::Call& call) {
  // The order matters: DropGuild replaces the whole guild state, so an application written before
  // it would be lost. The index comes from the first guild in the server's list of neighbours,
  // which must not be empty.
  DropGuild(call);
  auto& state = call.State<server::GuildState>();
  state.apply_guild_idx = server::NeighbourGuilds(call).front().guild->guild_idx;
  state.apply_at = call.now;
  state.answer_at = call.now + server::kSecondsPerDay;
}
// Earlier runs change the demo guild's mates and take its applicants in: four mates, the first a sub-leader, and one
// applicant, all neighbours without a guild.
void ResetGuild(server::Call& call) {
  constexpr int kDemoMates = 4;
  auto& state = call.State<server::GuildState>();
  state.mates.clear();
  state.applicants.clear();
  for (const auto& neighbour : server::Neighbours(call)) {
    // Only neighbours without a guild are taken. With six of them in a row, the first becomes the
    // sub-leader, the next three plain mates and the fifth the applicant; the sixth finds four
    // mates and an applicant and ends the loop.
    if (neighbour.guild_idx != 0) continue;
    const bool isMate = state.mates.Count() < kDemoMates;
    if (!isMate && !state.applicants.empty()) break;
    const GuildGradeType grade = !isMate               ? GuildGradeType::GUILD_GRADE_APPLY
                                 : state.mates.empty() ? GuildGradeType::GUILD_GRADE_SUB_LEADER
                                                       : GuildGradeType::GUILD_GRADE_NORMAL;
    (isMate ? state.mates : state.applicants)
        .push_back(Share(GuildMemberProto{.guild_idx = call.account.guild->guild_idx,
                                          .member_idx = neighbour.user_idx,
                                          .member_grade = grade,
                                          .member_name = neighbour.user_name,
                                          .portrait_id = neighbour.portrait_id,
                                          .lv = neighbour.lv,
                                          .time = call.now}));
  }
  // The player herself is not in the list of mates, hence the one more: four mates make a count of
  // 5.
  call.account.guild->member_cnt = state.mates.Count() + 1;
}
// She is one of her guild's members, under a leader who has long been away.
template <GuildGradeType kGrade>
void ServeUnderAbsentLeader(server::Call& call) {
  // ResetGuild comes first because the rest needs its result: the first mate, who is there if at
  // least one neighbour has no guild, is promoted from sub-leader to leader. The reference below
  // reaches the record in the list, so no writing back is needed.
  ResetGuild(call);
  const auto& leader = call.State<server::GuildState>().mates[0];
  leader->member_grade = GuildGradeType::GUILD_GRADE_LEADER;
  // The time lies an hour beyond the limit, so that the limit is clearly passed: if it were 1440
  // minutes, the leader would have been away for 1500 minutes, or 90,000 seconds.
  leader->time = call.now - (call.constants.GuildLeaderChangeMinute + 60) * server::kSecondsPerMinute;
  // Nobody away that long has spoken in the guild's channel since.
  auto& talk = call.State<server::GuildChatterState>();
  talk.said.clear();
  talk.due.clear();
  call.account.guild->guild_leader_idx = leader->member_idx;
  call.account.guild_member->member_grade = kGrade;
}
void DropGuildMates(server::Call& call) {
  call.State<server::GuildState>().mates.clear();
  call.account.guild->member_cnt = 1;
}
// A picnic whose time is up, for staff to finish; and one finished before it, with its results.
void EndPicnic(server::Call& call) {
  // The running picnic's end lies one second in the past, so that it is over at the moment of the
  // call. The finished one has an index of its own, and its member list holds her alone, so the
  // results have a line to show.
  auto& state = call.State<server::ExploreState>();
  state.ing = Share(ExploreProto{.explore_idx = 2, .meta_id = 1, .total_score = 10, .end_at = call.now - 1});
  state.end = Share(ExploreProto{.explore_idx = 1, .meta_id = 1, .total_score = 10, .closed = true});
  state.end_members = {Share(ExploreMemberProto{.member_idx = call.user.user_idx, .score = 10})};
}
void RunPicnic(server::Call& call) {
  auto& state = call.State<server::ExploreState>();
  // Emptying the state first removes whatever an earlier run left, such as a turn that she has
  // already played. The end an hour ahead then keeps the picnic open for the whole run.
  state = {};
  state.ing = Share(ExploreProto{.explore_idx = 1, .meta_id = 1, .end_at = call.now + 3600});
}
void ForgetPicnics(server::Call& call) {
  call.State<server::ExploreState>() = {};
  call.account.guild->guild_point = 1000;
}
void ForgetRaids(server::Call& call) {
  call.State<server::GuildRaidState>() = {};
  call.account.guild->guild_point = 1000;
}
// A raid whose boss stands, which she has not tried yet.
void RunRaid(server::Call& call) {
  auto& state = call.State<server::GuildRaidState>();
  state = {};
  // The enemy's two life values are equal, so no damage has been done yet, and the end an hour
  // ahead keeps the raid open. The member list is left empty; EndRaid fills it and moves the end
  // to a second ago.
  state.raid = Share(GuildRaidProto{
      .raid_idx = 1,
      .end_at = call.now + 3600,
      .meta_id = 1,
      .enemy_revision = 1,
      .enemy_list = {Share(GuildRaidEnemyProto{.char_id = 5001, .life = 1e7, .life_play = 1e7, .battle_point = 100})}});
}
// A raid that she took part in and that has ended, her share unclaimed.
void EndRaid(server::Call& call) {
  RunRaid(call);
  auto& state = call.State<server::GuildRaidState>();
  state.raid->member_list = {Share(GuildRaidMemberProto{
      .member_idx = call.user.user_idx, .user_name = "Her", .raid_point = 10, .raid_point_ratio = 100})};
  state.raid->end_at = call.now - 1;
}
void ShowRaidBanner() { KeUIUtils::ShowClientNotice(NotiType::PartyRaidOpen, "A partner is waiting", 1); }
void OfferTickets() { KeUISHuntBossTicketRefill::Show({}, nullptr); }
// The id is a template argument because begin holds a plain function pointer, which cannot carry a
// value: each id makes a function of its own, such as ShowMaterial<104>. The prepare functions
// with template arguments work the same way.
template <int kMaterial>
void ShowMaterial() {
  OpenMaterialTooltip(KeDataManager::Instance().Material->Get(kMaterial));
}
// Three open sockets in every worn piece, so the one left is the last that a tap finds.
void OpenThreeSockets(server::Call& call) {
  // Only a piece whose list is exactly one open, empty socket is changed; pieces with none, with
  // more or with a jewel stay as they are. The list from ReadEquips is only read, and the piece to
  // change is asked for by its index.
  for (const auto& equip : call.ReadEquips()) {
    if (equip->jewels == List<int>{0}) call.Equip(equip->equip_idx)->jewels = {0, 0, 0};
  }
}

// Every piece that takes over-enchanting has spent its tries, at these bonuses.
template <int Bonus, int Kept>
void SpendOverEnchantTries(server::Call& call) {
  // Pieces without a table row or without over-enchanting are passed over. The rest get the
  // constant's full number of tries, with Bonus as the present value and Kept as the one saved
  // before. The rows use 6 against 3 to save the better one, 2 against 6 to load the kept one, and
  // 4 against 0 for a reset with nothing kept.
  for (const auto& worn : call.ReadEquips()) {
    const auto row = call.tables.ItemEquip()[worn->equip_id];
    if (!row || !row->OverEnct) continue;
    const auto equip = call.Equip(worn->equip_idx);
    equip->over_enchant_count = call.constants.OverEnct_TryMax;
    equip->over_enchant = Bonus;
    equip->over_enchant_save = Kept;
  }
}

void ShowEquipPiece() { OpenEquipPieceTooltip(KeDataManager::Instance().EquipPiece->Items[0]); }
void ShowCharPiece() { OpenCharPieceTooltip(KeDataManager::Instance().CharPiece->Items[0]); }
// A defence run of the first group, with its set of four, before its first stage.
void StartDefenseRun(server::Call& call) {
  *call.account.defense_war = {.grp_id = 1, .grp_open_at = call.now, .last_open_grp_id = 1};
  // The main character goes first and the first three sub-characters follow, which makes the four.
  // The loop indexes without a check, so the account needs at least three sub-characters.
  call.account.defense_war->plan_char_id_list = {server::MainChar(call)->char_id};
  for (int i = 0; i < 3; ++i)
    call.account.defense_war->plan_char_id_list.push_back(call.account.sub_char_info[i]->char_id);
}
void EndDefenseRun(server::Call& call) { *call.account.defense_war = {.last_open_grp_id = 1}; }
// Two steps of the season reached, nothing claimed; premium when the points are for sale.
template <bool kPremium>
void StartBattlePass(server::Call& call) {
  // The pass is written for the season that runs at the clock's present date, which must exist,
  // since its id is read through the pointer. The list is replaced whole, so claims of an earlier
  // run go with it. The amount in dia_free covers the points that the premium row buys.
  const int season = server::RunningSeason(call)->Id;
  call.account.pass_list = {Share(PassProto{.meta_id = season, .pass_point = 120, .is_premium = kPremium})};
  call.user.dia_free = 100'000;
}
// Without the shop's banners, which would cover the box.
void ForgetDailyBox(server::Call& call) {
  call.user.shop_daily_gift_at = 0;
  call.account.shop_popup_list.clear();
}
void OpenPayShop() {
  KeUIManager::Instance().OpenBody<KeUIShopPayMain>(KeDefine::UI_SHOP_PAY_MAIN)->Init(EShopType::PACKAGE, 0);
}
void OpenBattlePass() { KeUIManager::Instance().OpenBody<KeUISShopBattlePass>(KeDefine::UI_SHOP_BATTLEPASS_MAIN); }

// Every sub-character has the stars to awaken.
void FillStars(server::Call& call) {
  for (const auto& character : call.account.sub_char_info) character->star_lv = call.constants.StarLvMax;
}
// The land war as it first was, in a battle round with hours to go: the login and everything after come in it.
// From the lobby to an attack declared on the land war's seventh land, then what the row does there.
std::vector<const char*> ToLandWarDeclared(std::initializer_list<const char*> then) {
  // The list stops at the tap that declares the attack, and what the row adds follows it. The
  // waits and pauses let a screen or a drag settle before the next tap, which needs its target in
  // view. An empty addition leaves the errand at the declaration, which is what sends
  // LandWarAttackReq.
  std::vector<const char*> steps = {"tap OnBtnAcademy",
                                    "wait Guild_Main",
                                    "step 1",
                                    "drag Road 600 0",
                                    "step 1",
                                    "tap OnBtnLandWar",
                                    "wait LandWar_Main/btnDeclareWar",
                                    "tap trSpotRoot/7",
                                    "tap Popup_LandWar_Spot/btnDeclareWar"};
  steps.insert(steps.end(), then);
  return steps;
}

// The same, and on into the attack's list of defenders.
std::vector<const char*> ToLandWarAttack(std::initializer_list<const char*> then) {
  // Hands its own steps to the declaring ones: once the attack button has appeared, the land is
  // tapped a second time, and only then comes the row's addition. For LandWarBattleStartReq that
  // is the single tap on OnBtnAtk.
  std::vector<const char*> steps =
      ToLandWarDeclared({"wait LandWar_Main/btnAttack", "tap trSpotRoot/7", "tap Popup_LandWar_Spot/btnAttack"});
  steps.insert(steps.end(), then);
  return steps;
}

void IntoLandWarBattle(server::Call& call) {
  call.State<server::LandWarState>() = {};
  // If the present round is of another kind, the clock moves to a minute past its end, on the
  // ground that a battle round follows: an end at 50,000 gives 50,060. StartOver sets the calendar
  // before it calls ResetAccount, and with it this function, so the move is not undone before the
  // login.
  const auto round = server::LandWarRoundAt(call, call.now);
  if (round.type != LandWarRoundType::LAND_WAR_BATTLE) Clock::SetUtcSeconds(static_cast<double>(round.end) + 60);
}
// Her guild lost a war on a land of the rim, in which she fought one battle.
void LoseLandWar(server::Call& call) {
  // The assignment empties the state and yields the reference to it, so no earlier record
  // survives. Record 1 is the lost war, with times that lie wholly in the past: it ran from ten
  // minutes ago to one minute ago.
  auto& state = call.State<server::LandWarState>() = {};
  const auto& guild = *call.account.guild;
  state.records = {Share(LandWarRecordProto{.record_idx = 1,
                                            .record_type = LandWarRecordType::LAND_WAR_RECORD_LOSE,
                                            .attack_guild_idx = guild.guild_idx,
                                            .attack_guild_name = guild.guild_name,
                                            .defense_guild_name = "Kite Flyers",
                                            .land_grade = 3,
                                            .start_time = call.now - 600,
                                            .end_time = call.now - 60})};
  // The battle is really fought by the server's simulator, with her own party on both sides, since
  // the replay row needs turns that the client can play. An invented record would have to keep its
  // actors and turns consistent by hand.
  const auto party = server::PartyOf(call, PartyType::PARTY_NORMAL);
  const auto record =
      server::Fight(call.tables, {.type = BattleType::LAND_WAR_BATTLE,
                                  .allies = server::PartySide(call, party, BattleType::LAND_WAR_BATTLE),
                                  .enemies = server::PartySide(call, party, BattleType::LAND_WAR_BATTLE)});
  // The kept battle points to the war by record_idx 1 and takes its result from the record just
  // fought, so that the list and the replay tell of the same outcome.
  state.battles = {Share(
      server::LandWarKeptBattle{.record_idx = 1,
                                .battle = Share(LandWarBattleRecordProto{.battle_record_idx = 2,
                                                                         .attack_member_name = call.user.user_name,
                                                                         .defense_member_name = "Mika",
                                                                         .battle_result = record->battle_result}),
                                .record = record})};
}
// The chat stays open over a new login.
void CloseChat() { KeChatManager::Instance().CloseChat(); }
void OweLandReward(server::Call& call) { call.State<server::LandWarState>() = {.reward_grade = 3}; }

// Rows in plain braces give request, steps, prepare and begin in that order, with nullptr holding
// an unused place; rows that need a later member name it. A row without steps lets RunErrand walk
// on from the title until the request goes out. A row that cannot be repeated from the lobby,
// because the client still holds what the last run did, sets isLoginEachTime. The names must match
// the protocol's, which the last test checks.
const Errand kErrands[] = {
    {"LoginReq"},
    // By the way a second player takes: out of the lobby, back to a game kept on the title, and to its server list.
    {.request = "ServerInfoReq",
     .steps = {"tap OnBtnUserInfo", "tap OnBtnLogOut", "tap Com_Msg_YesNo/Ok", "tap Prefabs/LogIn_Guest",
               "tap OnBtnSeverList"},
     .isLoginEachTime = true},
    {"UserLoginReq"},
    {.request = "OpeningTutorialBattleReq", .seconds = 3, .isNewcomer = true},
    {.request = "UserNameCheckReq", .isNewcomer = true},
    {.request = "UserRegisterReq", .isNewcomer = true},
    {"TutorialListReq"},
    {.request = "TutorialCompleteReq", .prepare = ForgetTutorials, .isBattleOnTheWay = true},
    {"HomeInfoReq"},
    {"StoryModeInfoReq"},
    {"HomeCharUpdateReq", {"drag Touch -300 0", "step 0.7", "tap OnBtnQuest"}},
    {"MailInfoReq", {"tap OnBtnMail"}},
    {"MailRewardReq", {"tap OnBtnMail", "wait Mail_Cell_New", "tap OnBtnAllReward"}},
    {.request = "HuntBattleStartReq", .seconds = 5},
    {.request = "HuntRewardReq", .steps = {"tap OnBtnBattle", "tap Chest"}, .isLoginEachTime = true},
    {"BossBattleInfoReq", {"tap OnBtnBattle", "tap OnBtnTryBoss"}},
    {"FastHuntRewardReq", {"tap OnBtnBattle", "tap FastHunt", "tap Use", "tap OnBtnOK"}},
    {.request = "BossBattleStartReq",
     .steps = {"tap OnBtnBattle", "tap OnBtnTryBoss", "tap OnBtnAutoSetting", "tap OnBtnBattleStart"},
     .seconds = 5,
     .isLoginEachTime = true},
    {"DeckUpdateReq",
     {"tap OnBtnCharacter", "tap MyDeck", "tap btnSetting", "tap Listed4", "tap OnBtnApplyPartySetting"}},
    {"DeckNameUpdateReq",
     {"tap OnBtnCharacter", "tap MyDeck", "tap RenameDeck", "tap m_inputName", "type X", "tap OnClickChange"}},
    {"DeckGroupNameUpdateReq",
     {"tap OnBtnCharacter", "tap MyDeck", "tap RenameGroup", "tap m_inputName", "type X", "tap OnClickChange"}},
    {"BattleTokenBuyReq", {"tap OnBtnUse"}, nullptr, OfferTickets},
    {"AchieveMissionInfoReq", {"step 0"}, nullptr, PassDay},
    {"AttendanceBasicRewardReq", {}, ClearStamps},
    {"AttendanceSpecialRewardReq", {}, ClearStamps},
    {"AttendanceMemorialInfoReq", {}, MakeItMemorialDay},
    {"AttendanceMemorialRewardReq", {}, MakeItMemorialDay},
    {"MemorialDayUpdateReq", {}, ForgetMemorialDay},
    {.request = "TimeMissionReq", .steps = {"tap OnBtnEventMission"}, .isLoginEachTime = true},
    {"TimeMissionRewardReq", {"tap OnBtnEventMission", "tap OnBtnGetReward"}, FinishTimeMission},
    {"PvpInfoReq", {"tap OnBtnQuest", "tap Pvp/Open"}},
    {"PvpPartyInfoReq", {"tap OnBtnQuest", "tap Pvp/Open", "tap OnBtnBattleStart"}},
    {.request = "PvpBattleStartReq",
     .steps = {"tap OnBtnQuest", "tap Pvp/Open", "tap OnBtnBattleStart", "tap OnBtnApplyPartySetting"},
     .seconds = 5},
    {.request = "PartyUpdateReq",
     .steps = {"tap OnBtnQuest", "tap Pvp/Open", "tap OnBtnBattleStart", "tap Listed1", "tap OnBtnApplyPartySetting",
               "tap OnBtnOK"},
     .seconds = 5,
     .isBattleOnTheWay = true,
     .isLoginEachTime = true},
    {"PvpRewardCollectReq", {"tap OnBtnQuest", "tap Pvp/Open", "tap OnBtnReward"}, EndArenaPeriod},
    {"PvpBattleRecordReq", {"tap OnBtnQuest", "tap Pvp/Open", "tap OnBtnPvpRecord"}},
    {.request = "PvpBattleReplayReq",
     .steps = {"tap OnBtnQuest", "tap Pvp/Open", "tap OnBtnPvpRecord", "tap Replay"},
     .prepare = EndArenaPeriod,
     .seconds = 3},
    {"PvpRankingListReq", {"tap OnBtnQuest", "tap Pvp/Open", "tap OnBtnTabRanking"}},
    {"DayDungeonGrpBuyReq", {"tap OnBtnQuest", "tap AttrDungeon/Open", "tap OpenDay", "tap Buy"}},
    {"DayDungeonBattleInfoReq", {"tap OnBtnQuest", "tap AttrDungeon/Open", "tap Today", "tap OnBtnEnterAttrDungeon"}},
    {.request = "DayDungeonStartReq",
     .steps = {"tap OnBtnQuest", "tap AttrDungeon/Open", "tap Today", "tap OnBtnEnterAttrDungeon",
               "tap OnBtnAttrDungeonEnter"},
     .seconds = 5},
    {"TrialTowerBattleInfoReq", {"tap OnBtnQuest", "tap TrialTower/Open", "tap OnBtnChallenge"}},
    {.request = "TrialTowerBattleStartReq",
     .steps = {"tap OnBtnQuest", "tap TrialTower/Open", "tap OnBtnChallenge", "tap OnBtnTrialTowerEnter"},
     .seconds = 5,
     .isLoginEachTime = true},
    {"TrialTowerRankingListReq", {"tap OnBtnQuest", "tap TrialTower/Open", "tap OnBtnTabRanking"}},
    {.request = "EventDungeonBattleInfoReq",
     .steps = {"tap OnBtnEventDungeon", "tap OnBtnDungeonMain", "tap Group1", "tap Step1/Enter"},
     .prepare = ForgetEventDungeon,
     .begin = DismissFestivalBanner},
    {.request = "EventStoryInfoReq",
     .steps = {"tap OnBtnEventDungeon", "tap OnBtnReplay"},
     .prepare = OpenFirstChapter,
     .begin = DismissFestivalBanner,
     .isLoginEachTime = true},
    {.request = "EventStoryRewardReq",
     .steps = {"tap OnBtnEventDungeon", "tap OnBtnReplay", "tap Chapter1", "tap OnBtn_Skip", "tap Com_Msg_YesNo/Ok"},
     .prepare = OpenFirstChapter,
     .begin = DismissFestivalBanner,
     .isLoginEachTime = true},
    {.request = "RelationAddReq",
     .steps = {"tap m_uiItemStory", "tap OnBtnRelationshipStory"},
     .isLoginEachTime = true},
    {.request = "RelationStoryModeClearReq",
     .steps = {"tap m_uiItemStory", "tap OnBtnRelationshipStory", "tap Relation2", "tap OnBtn_Skip",
               "tap Com_Msg_YesNo/Ok"},
     .isLoginEachTime = true},
    {.request = "StoryModeClearReq",
     .steps = {"tap m_uiItemStory", "tap Story2", "tap OnBtn_Skip", "tap Com_Msg_YesNo/Ok"},
     .isLoginEachTime = true},
    {.request = "EventDungeonBattleStartReq",
     .steps = {"tap OnBtnEventDungeon", "tap OnBtnDungeonMain", "tap Group1", "tap Step1/Enter",
               "tap OnBtnEventDungeonEnter"},
     .prepare = ForgetEventDungeon,
     .begin = DismissFestivalBanner,
     .seconds = 5},
    {"AchieveCompleteReq", {"tap OnBtnAchieveMission", "tap OnBtnTabAchieve", "tap OnBtnReward"}, ReopenAchievements},
    {"MissionCompleteReq", {"tap OnBtnAchieveMission", "tap OnBtnReward"}, ReopenMissions},
    {"MissionGaugeCompleteReq", {"tap OnBtnAchieveMission", "tap Btn_Active"}, ReachGaugeStep},
    {.request = "StarterMissionInfoReq", .steps = {"tap OnBtnStarterMission"}, .isLoginEachTime = true},
    {"StarterMissionRewardReq", {"tap OnBtnStarterMission", "tap OnBtnReward"}, ReopenStarterMissions},
    {"StarterMissionSpecialRewardReq", {"tap OnBtnStarterMission", "tap goNew"}, EarnStarterPoints},
    {"ShopRefreshInfoReq", {"tap OnBtnShop"}},
    {"ShopRefreshBuyReq", {"tap OnBtnShop", "tap m_goBtnBuy", "tap Buy"}, ForgetPurchases},
    {"ShopRefreshRenewReq", {"tap OnBtnShop", "tap OnBtnRefreshFree"}},
    {.request = "ShopVipFundBuyReq",
     .steps = {"tap OnBtnBenefit", "tap BuyFund", "tap OnBtnOk"},
     .prepare = ForgetVipFund,
     .begin = SeenVipGrade,
     .isLoginEachTime = true},
    {.request = "ShopVipFundRewardReq",
     .steps = {"tap OnBtnBenefit", "tap ClaimFund"},
     .prepare = ForgetVipFundClaims,
     .begin = SeenVipGrade,
     .isLoginEachTime = true},
    {"ShopVipExpBuyReq",
     {"tap OnBtnBenefit", "tap ExpShop", "tap BuyVipExp", "tap OnBtnOk"},
     ForgetVipParcels,
     SeenVipGrade},
    {.request = "ShopPackageDailyRewardReq",
     .steps = {"tap DailyBox"},
     .prepare = ForgetDailyBox,
     .begin = OpenPayShop,
     .isLoginEachTime = true},
    {.request = "PassRewardReq",
     .steps = {"tap ClaimFree"},
     .prepare = StartBattlePass<false>,
     .begin = OpenBattlePass,
     .isLoginEachTime = true},
    {"PassPointBuyReq",
     {"tap BuyPoints", "tap Plus", "tap ExchangePoints", "tap OnBtnOk"},
     StartBattlePass<true>,
     OpenBattlePass},
    {"ShopGoldBuyReq", {"tap OnBtnShop", "tap m_tgGoldExchangeShop", "tap ExchangeGold", "tap OnBtnOk"}},
    {"ShopResourceBuyReq", {"tap OnBtnShop", "tap m_tgJewelShop", "tap Buy", "tap OnBtnOk"}},
    {"CharPieceExchangeReq", {"tap OnBtnShop", "tap m_tgCharPieceShop", "tap Exchange", "tap OnBtnOk"}},
    {"JobRankingInfoReq", {"tap OnBtnRank"}},
    {"UserProfileInfoReq", {"tap OnBtnRank", "tap scv/Com_Icon_User"}},
    {"JobRankingPartyDetailReq", {"tap OnBtnRank", "tap scv/Com_Icon_User", "tap OnBtnDetailView"}},
    {"PvpPartyDetailReq", {"tap OnBtnQuest", "tap Pvp/Open", "tap m_trIconChar/Com_Icon_User", "tap OnBtnDetail"}},
    {"TrialTowerPartyDetailReq",
     {"tap OnBtnQuest", "tap TrialTower/Open", "tap OnBtnTabRanking", "tap m_scvRank/Com_Icon_User",
      "tap OnBtnDetailView"}},
    {"IntroduceUpdateReq", {"tap OnBtnUserInfo", "tap m_inputProfile", "type Hi", "back"}},
    {.request = "ChatMessageReq",
     .steps = {"tap OnBtnCloseChatView", "tap m_Input", "type Hi", "tap OnBtnSendMsg"},
     .begin = CloseChat,
     .isLoginEachTime = true,
     .settings = {"GameChatEnabled=false"}},
    {.request = "UserNameUpdateReq",
     .steps = {"tap OnBtnUserInfo", "tap OnBtnChangeUserName", "tap m_inputName", "type x9", "tap OnBtnChangeName",
               "tap PopUp_BuyAlert/Buy"},
     .isLoginEachTime = true},
    {.request = "CharNameUpdateReq",
     .steps = {"tap OnBtnUserInfo", "tap OnBtnChangeNameDaughter", "tap m_inputName", "type x9", "tap OnBtnChangeName",
               "tap PopUp_BuyAlert/Buy"},
     .isLoginEachTime = true},
    {.request = "PortraitUpdateReq",
     .steps = {"tap OnBtnUserInfo", "tap ChangePortrait", "tap Common/Com_Icon_User", "tap OnBtnChangePortrait"},
     .prepare = MeetTheLastFriend,
     .isLoginEachTime = true},
    {"CouponUseReq",
     {"tap OnBtnUserInfo", "tap OnBtnCoupon", "tap m_inputCode", "type HELLOVALLEY", "tap OnBtnRequestCoupon"},
     ForgetCoupons},
    {"EventShopInfoReq", {"tap OnBtnEventExchange"}},
    {.request = "EventShopBuyReq",
     .steps = {"tap OnBtnEventExchange", "tap btnBuyLimit", "step 1", "tap OnBtnOk"},
     .prepare = ForgetEventPurchases,
     .begin = DismissTradeBanner},
    {.request = "EventDungeonInfoReq",
     .steps = {"tap OnBtnEventDungeon", "tap OnBtnDungeonMain"},
     .begin = DismissFestivalBanner},
    {.request = "EventRoulettePickReq",
     .steps = {"tap OnBtnEventRoulette", "tap OnBtnWheel"},
     .begin = DismissWheelBanner,
     .seconds = 16},
    {"UserSettingUpdateReq",
     {"tap OnBtnUserInfo", "tap PopUp_UserInfo_Main/Settings", "tap OnBtnGameAlarmSetting", "tap OnBtnOnSave"}},
    {"EquipItemSellReq",
     {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_1", "tap IconItem/Icon_Item_Equ", "tap OnBtnInvenItemSell",
      "tap OnClickSell"}},
    {.request = "EquipSlotExtendReq",
     .steps = {"tap OnBtnInven", "tap OnBtnAddSlot", "tap OnBtnOk"},
     .isLoginEachTime = true},
    {"EquipEnchantReq",
     {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_1", "tap IconItem/Icon_Item_Equ", "tap OnBtnEnchant",
      "tap Enchant"}},
    {.request = "EquipReforgeReq",
     .steps = {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnReforge", "tap Upgrade"},
     .isLoginEachTime = true},
    {"EquipGodEnchantReq",
     {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_1", "tap IconItem/Icon_Item_Equ", "tap OnBtnGodOpt",
      "tap OnBtnGodOptEnchant1"}},
    {"EquipOptResetReq",
     {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_4", "tap IconItem/Icon_Item_Equ", "tap OnBtnOptReset",
      "tap Roll"}},
    {"EquipOverEnchantReq",
     {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_9", "tap IconItem/Icon_Item_Equ", "tap OnBtnOverEnchant",
      "tap OverEnchant"}},
    {.request = "EquipOverEnchantSaveReq",
     .steps = {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_9", "tap IconItem/Icon_Item_Equ",
               "tap OnBtnOverEnchant", "tap Reset", "tap Save"},
     .prepare = SpendOverEnchantTries<6, 3>,
     .isLoginEachTime = true},
    {.request = "EquipOverEnchantLoadReq",
     .steps = {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_9", "tap IconItem/Icon_Item_Equ",
               "tap OnBtnOverEnchant", "tap Reset", "tap Load"},
     .prepare = SpendOverEnchantTries<2, 6>,
     .isLoginEachTime = true},
    {.request = "EquipOverEnchantResetReq",
     .steps = {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_9", "tap IconItem/Icon_Item_Equ",
               "tap OnBtnOverEnchant", "tap Reset", "tap ResetTicket", "tap OnBtnOK"},
     .prepare = SpendOverEnchantTries<4, 0>,
     .isLoginEachTime = true},
    {"CharPieceDecomposeAllReq",
     {"tap OnBtnInven", "tap OnBtnTab(5)", "tap OnBtnItemGradeSell", "tap GradeR/Tick", "tap BreakDown"}},
    {.request = "EquipPieceSellAllReq",
     .steps = {"tap OnBtnInven", "tap OnBtnTab(4)", "tap OnBtnGradeSell", "tap Tick", "tap SellSets", "tap OnBtnOK"},
     .isLoginEachTime = true},
    {.request = "JewelSlotOpenReq",
     .steps = {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnJewel", "tap OnBtnOpenSlot", "tap OnBtnOK"},
     .prepare = OpenThreeSockets,
     .isLoginEachTime = true},
    {.request = "JewelEquipReq",
     .steps = {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnJewel", "tap OnBtnJewelEquip", "tap OnBtnEquJewel"},
     .isLoginEachTime = true},
    {.request = "JewelUnequipReq",
     .steps = {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnJewel", "tap OnBtnJewelUnEquip"},
     .prepare = FillSockets,
     .isLoginEachTime = true},
    {.request = "JewelComposeReq",
     .steps = {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnJewel", "tap OnBtnJewelCompose", "tap Compose"},
     .prepare = FillSockets,
     .isLoginEachTime = true},
    {.request = "JewelComposeMaxReq",
     .steps = {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnJewel", "tap OnBtnJewelCompose", "tap ComposeMax",
               "tap OnClickConfirm"},
     .prepare = FillSockets,
     .isLoginEachTime = true},
    {"JewelDecomposeReq",
     {"tap OnBtnInven", "tap OnBtnTab(3)", "tap IconItem/Icon_Item_Jewel", "tap Decompose", "tap Plus",
      "tap Decompose"}},
    {"CharEquipReq",
     {"tap OnBtnInven", "tap OnBtnItemFilter", "tap Btn_HELMET", "tap IconItem/Icon_Item_Equ", "tap OnBtnEqu"}},
    {.request = "CharUnequipReq",
     .steps = {"tap OnBtnInven", "tap Icon_Item_Equ", "tap OnBtnUnEqu"},
     .isLoginEachTime = true},
    {.request = "EquipDiecastReq",
     .steps = {"tap OnBtnInven", "tap OnBtnDieCase", "tap OnBtnDieCast"},
     .isLoginEachTime = true},
    {"MaterialSellReq", {"tap OnBtnSell", "tap OnClickSell"}, nullptr, ShowMaterial<104>},
    {"MaterialComposeReq", {"tap OnBtnCompose", "tap Compose", "tap OnBtnOk"}, nullptr, ShowMaterial<21>},
    {"RandBoxOpenReq", {"tap OpenOne"}, nullptr, ShowMaterial<81>},
    {"VipExpBoxOpenReq", {"tap OnBtnUsedFunc1", "tap Use"}, nullptr, ShowMaterial<84>},
    {"SelectBoxOpenReq", {"tap OnBtnUsedFunc1", "tap OnBtn_Pick"}, nullptr, ShowMaterial<83>},
    {"EquipPieceSellReq", {"tap OnBtnSell", "tap OnClickSell"}, nullptr, ShowEquipPiece},
    {"EquipPieceComposeReq", {"tap OnBtnCompose", "tap OnClickCompose"}, nullptr, ShowEquipPiece},
    {"CharPieceDecomposeReq", {"tap OnBtnDecompose", "tap Decompose"}, nullptr, ShowCharPiece},
    {.request = "AlbaStartReq",
     .steps = {"tap Alba", "tap Location2", "tap AutoPlace", "tap Start"},
     .isLoginEachTime = true},
    {.request = "AlbaEndReq", .steps = {"tap Alba", "tap Location1"}, .prepare = FinishJobs, .isLoginEachTime = true},
    {"ShopVendorInfoReq", {"tap Alba", "tap OnClickBlackMarketBtn"}},
    {"ShopVendorBuyReq",
     {"tap Alba", "tap OnClickBlackMarketBtn", "tap m_goBtnBuy", "tap Buy", "step 0.5", "tap Buy"},
     ForgetVendorPurchases},
    {.request = "AlbaReduceOrEndReq",
     .steps = {"tap Alba", "tap Location1", "tap OnBtnTicket", "tap Use"},
     .isLoginEachTime = true},
    {.request = "AlbaReduceOrEndByAdReq",
     .steps = {"tap Alba", "tap Location1", "tap OnBtnTicket", "tap Watch"},
     .prepare = nullptr,
     .begin = WatchAdverts,
     .isLoginEachTime = true},
    {"GuildInfoReq", {"tap OnBtnAcademy"}},
    {"GuildMemberListReq", {"tap OnBtnAcademy", "tap OnBtnMemberList"}},
    {"GuildApplyMemberListReq", {"tap OnBtnAcademy", "tap OnBtnMemberList", "tap OnBtnApplyList"}},
    {"GuildApplyAcceptReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "tap OnBtnApplyList", "tap OnBtnAcceptResApply"},
     ResetGuild},
    {"GuildApplyRejectReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "tap OnBtnApplyList", "tap OnBtnRejectResApply"},
     ResetGuild},
    {"GuildMemberGradeUpdateReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "step 1", "tap m_ScvMember/Com_Icon_User", "tap m_goAddSubLeaderBtn"},
     ResetGuild},
    {"UserProfileDetailReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "step 1", "tap m_ScvMember/Com_Icon_User", "tap OnBtnDetailView"},
     ResetGuild},
    {"GuildMemberOutReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "step 1", "tap m_ScvMember/Com_Icon_User", "tap m_goGetOutBtn",
      "tap Com_Msg_YesNo/Ok"},
     ResetGuild},
    {"GuildMasterUpdateReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "step 1", "tap m_ScvMember/Com_Icon_User", "tap m_goAddSubLeaderBtn",
      "tap m_goLeaderBtn", "tap Com_Msg_YesNo/Ok"},
     ResetGuild},
    {"GuildMemberLeaveReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "tap btnGuildOut", "tap Com_Msg_YesNo/Ok"},
     ServeUnderAbsentLeader<GuildGradeType::GUILD_GRADE_NORMAL>},
    {"GuildMasterAcquireReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "tap btnGuildAuthority", "tap Com_Msg_YesNo/Ok"},
     ServeUnderAbsentLeader<GuildGradeType::GUILD_GRADE_SUB_LEADER>},
    {"GuildRankingInfoReq", {"tap OnBtnAcademy", "tap OnBtnRankList"}},
    {"GuildDonateGiftHistoryReq", {"tap OnBtnAcademy", "tap OnBtnMail"}},
    {"GuildCondUpdateReq", {"tap OnBtnAcademy", "tap OnBtnSetting", "tap Concept2"}},
    {"GuildNoticeUpdateReq", {"tap OnBtnAcademy", "tap OnBtnNotice", "tap m_Input", "type X", "tap OnClickClose"}},
    {"GuildDonateReq", {"tap OnBtnAcademy", "tap OnBtnGuildDonate", "tap Plus", "tap OnBtnDonate", "tap Buy"}},
    {"GuildDeleteReq",
     {"tap OnBtnAcademy", "tap OnBtnMemberList", "tap OnBtnDisband", "tap Com_Msg_YesNo/Ok"},
     DropGuildMates},
    {"ShopGuildGiftBuyReq",
     {"tap OnBtnAcademy", "tap OnBtnGuildShop", "tap OnBtnGuildGiftShop", "tap scvGiftItem/OnBtnBuy",
      "tap OnBtnCheckBox", "tap OnBtnGift"}},
    {"GuildRecommendReq", {"tap OnBtnAcademy"}, DropGuild},
    {"GuildApplyInfoReq", {"tap OnBtnAcademy"}, DropGuild},
    {"GuildSearchReq", {"tap OnBtnAcademy", "tap m_ISearchField", "type Kite", "tap OnBtnGuildSearch"}, DropGuild},
    {.request = "GuildApplyReq",
     .steps = {"tap OnBtnAcademy", "tap m_ScvRecommendGuild/m_txGulidConcept", "tap ApplyButton"},
     .prepare = DropGuild,
     .isLoginEachTime = true},
    {.request = "GuildApplyCancelReq",
     .steps = {"tap OnBtnAcademy", "tap OnBtnApply", "tap m_ScvMember/OnBtnGuildApplyCancel", "tap Com_Msg_YesNo/Ok"},
     .prepare = ApplyToAGuild,
     .isLoginEachTime = true},
    {.request = "GuildNameUpdateReq",
     // The field starts with the guild's twelve letters.
     .steps = {"tap OnBtnAcademy", "tap OnBtnSetting", "tap OnBtnChangeGuildName", "tap m_inputName",
               "type \b\b\b\b\b\b\b\b\b\b\b\bLarks", "tap OnBtnChangeName"},
     .isLoginEachTime = true},
    {"GuildCreateReq",
     {"tap OnBtnAcademy", "tap OnBtnCreate", "tap PopUp_GuildCreate/m_Input", "type Owls",
      "tap PopUp_GuildCreate/OnBtnCreate"},
     DropGuild},
    {"LandWarInfoReq",
     {"tap OnBtnAcademy", "wait Guild_Main", "step 1", "drag Road 600 0", "step 1", "tap OnBtnLandWar"}},
    {"LandWarRecordReq",
     {"tap OnBtnAcademy", "wait Guild_Main", "step 1", "drag Road 600 0", "step 1", "tap OnBtnLandWar",
      "wait LandWar_Main", "tap btnBattleLog"}},
    {"LandWarRewardCollectReq",
     {"tap OnBtnAcademy", "wait Guild_Main", "step 1", "drag Road 600 0", "step 1", "tap OnBtnLandWar",
      "tap btnReward"},
     OweLandReward},
    {"LandWarBattleRecordReq",
     {"tap OnBtnAcademy", "wait Guild_Main", "step 1", "drag Road 600 0", "step 1", "tap OnBtnLandWar",
      "wait LandWar_Main", "tap btnBattleLog", "tap trBtnGuild", "tap goBtnView"},
     LoseLandWar},
    {.request = "LandWarReplayReq",
     .steps = {"tap OnBtnAcademy", "wait Guild_Main", "step 1", "drag Road 600 0", "step 1", "tap OnBtnLandWar",
               "wait LandWar_Main", "tap btnBattleLog", "tap trBtnGuild", "tap goBtnView", "tap OnBtnPlayBattle"},
     .prepare = LoseLandWar,
     .isBattleOnTheWay = true},
    // The client remembers the attack of the run before, which the reset server has forgotten: the map would tell
    // of its end over the way.
    {.request = "LandWarAttackReq",
     .steps = ToLandWarDeclared({}),
     .prepare = IntoLandWarBattle,
     .isLoginEachTime = true},
    {.request = "LandWarBattleInfoReq",
     .steps = ToLandWarAttack({}),
     .prepare = IntoLandWarBattle,
     .isLoginEachTime = true},
    {.request = "LandWarPartyInfoReq",
     .steps = ToLandWarAttack({"tap OnBtnInfo"}),
     .prepare = IntoLandWarBattle,
     .isLoginEachTime = true},
    {.request = "LandWarPartyDetailReq",
     .steps = ToLandWarAttack({"tap OnBtnInfo", "tap OnBtnDetail"}),
     .prepare = IntoLandWarBattle,
     .isLoginEachTime = true},
    {.request = "LandWarBattleStartReq",
     .steps = ToLandWarAttack({"tap OnBtnAtk"}),
     .prepare = IntoLandWarBattle,
     .isBattleOnTheWay = true,
     .isLoginEachTime = true},
    {"ExploreInfoReq", {"tap OnBtnAcademy", "tap OnBtnGuildExplore"}},
    {"ExploreOpenReq",
     {"tap OnBtnAcademy", "tap OnBtnGuildExplore", "tap OnBtnOpenPicnic", "tap OnBtnOpen", "tap Com_Msg_YesNo/Ok"},
     ForgetPicnics},
    {"ExploreCloseReq", {"tap OnBtnAcademy", "tap OnBtnGuildExplore", "tap OnBtnFinish"}, EndPicnic},
    {"ExploreDetailReq", {"tap OnBtnAcademy", "tap OnBtnGuildExplore", "tap OnBtnView"}, RunPicnic},
    {.request = "ExplorePlayReq",
     .steps = {"tap OnBtnAcademy", "tap OnBtnGuildExplore", "tap OnBtnView", "tap OnBtnPlay"},
     .prepare = RunPicnic,
     .isLoginEachTime = true},
    {"ExploreRecordReq", {"tap OnBtnAcademy", "tap OnBtnGuildExplore", "tap OnBtnResult"}, EndPicnic},
    {"GuildRaidInfoReq", {"tap OnBtnAcademy", "drag Map -600 0", "tap OnBtnGuildRaid"}, ForgetRaids},
    {"GuildRaidOpenReq",
     {"tap OnBtnAcademy", "drag Map -600 0", "tap OnBtnGuildRaid", "tap OnBtnOpenRaid", "tap Com_Msg_YesNo/Ok"},
     ForgetRaids},
    {.request = "GuildRaidBattleStartReq",
     .steps = {"tap OnBtnAcademy", "drag Map -600 0", "tap OnBtnGuildRaid", "tap OnBtnTryGuildRaid",
               "tap OnBtnBattleStart"},
     .prepare = RunRaid,
     .isLoginEachTime = true},
    {"GuildRaidRecordReq", {"tap OnBtnAcademy", "drag Map -600 0", "tap OnBtnGuildRaid", "tap OnBtnRecord"}, EndRaid},
    {"GuildRaidRewardReq", {"tap OnBtnAcademy", "drag Map -600 0", "tap OnBtnGuildRaid", "tap OnBtnReward"}, EndRaid},
    {"GuildWarInfoReq", {"tap OnBtnAcademy", "tap OnBtnGuildBattle"}},
    {"GuildRankingWeeklyInfoReq", {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap m_tgLeague"}},
    {"GuildWarRewardCollectReq",
     {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap OnBtnMyRankReward"},
     ForgetTournamentReward},
    {"GuildWarPreviousInfoReq", {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap Previous"}},
    {"GuildWarMemberInfoReq", {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap EntryOrder"}},
    {.request = "GuildWarMemberUpdateReq",
     .steps = {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap EntryOrder", "tap SortBp", "tap BtnConfirm"},
     .isLoginEachTime = true},
    {"GuildWarBattleInfoReq", {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap Records", "tap OnBtnShowDetail"}},
    {.request = "GuildWarReplayReq",
     .steps = {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap Records", "tap OnBtnShowDetail", "tap Watch"},
     .seconds = 3},
    {"GuildWarPartyInfoReq",
     {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap Records", "tap OnBtnShowGuildInfo", "tap OnBtnInfo"}},
    {"GuildWarPartyDetailReq",
     {"tap OnBtnAcademy", "tap OnBtnGuildBattle", "tap Records", "tap OnBtnShowGuildInfo", "tap OnBtnInfo",
      "tap OnBtnDetail"}},
    {.request = "CharAutoEquipReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnAllEquip"},
     .isLoginEachTime = true},
    {.request = "CharAutoUnequipReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnAllUnEquip"},
     .isLoginEachTime = true},
    {"CharSubAwakenInfoReq", {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap Awaken"}},
    {.request = "CharSubAwakenUpgradeReq",
     .steps = {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap Awaken", "tap BtnAwaken"},
     .prepare = FillStars,
     .seconds = 6,
     .isLoginEachTime = true},
    {"CharSubAttrEnchantReq",
     {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap OnBtnAttr", "tap OnBtnEnchant",
      "tap PopUp_AttrEnchant/Enchant"}},
    {"CharSubActSkillOrderReq",
     {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap SubSkillInfo", "tap OnBtnSklOrderChange"}},
    {.request = "CharSubActSkillUpgradeReq",
     .steps = {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap SubSkillInfo", "tap OnBtnUpgrade",
               "tap UpMulti"},
     .isLoginEachTime = true},
    {.request = "CharMainActSkillSetUpdateReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap MainSkillInfo", "tap OnBtnSklEquEdit", "tap Remove",
               "tap OnBtnEquSklApply"},
     .isLoginEachTime = true},
    {.request = "CharMainActSkillUpgradeReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap MainSkillInfo", "tap OnBtnUpgrade", "tap UpMulti"},
     .isLoginEachTime = true},
    {"CharMainSkillResetPreviewReq",
     {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap MainSkillInfo", "tap OnBtnSklInitPreview"}},
    {"CharMainSkillResetReq",
     {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap MainSkillInfo", "tap OnBtnSklInitPreview",
      "tap Popup_ItemList_Desc/Reset", "tap PopUp_BuyAlert/Buy"},
     GrowASkill},
    {"CharSubStarInfoReq", {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap OnBtnTraining"}},
    {"CharSubStarAddReq",
     {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap OnBtnTraining", "tap Icon_Item_Mat_Training",
      "tap OnBtnClickTraining"},
     LowerStars},
    {"CharSubGrowInfoReq", {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap OnBtnGrowth"}},
    {"CharSubGrowAddReq", {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap OnBtnGrowth", "tap Use0"}},
    {"CharSubGrowBadStatAcceptReq",
     {"tap OnBtnCharacter", "tap Completed/CharCollection_Icon", "tap OnBtnGrowth", "tap Use0", "tap Keep"},
     HoldBadRolls,
     ShowABadRoll},
    {"StatTreeUpgradeReq",
     {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnCharStatTree", "tap Node1", "tap OnBtnStatTreeUpgrade"}},
    {.request = "StatTreeResetReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnCharStatTree", "tap OnClickReset",
               "tap Popup_ItemList_Desc/Reset"},
     .prepare = RaiseATreeNode,
     .isLoginEachTime = true},
    {.request = "AvatarUpdateReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnAvatar", "tap OnBtnEquip"},
     .prepare = Undress,
     .isLoginEachTime = true},
    {.request = "CharMainJobOpenReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnJobChange", "tap Job3", "tap OnBtnJobTypeOpen",
               "tap OnBtnJobTypeBuy", "tap PopUp_BuyAlert/Buy"},
     .isLoginEachTime = true},
    {.request = "CharMainJobSwitchReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnJobChange", "tap Job2", "tap OnBtnJobTypeChange",
               "tap Switch"},
     .isLoginEachTime = true},
    {.request = "CharMainJobUpgradeReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnJobChange", "tap OnBtnJobUpgradeOpen",
               "tap Advance", "tap AdvanceConfirm"},
     .prepare = LowerHerJob,
     .isLoginEachTime = true},
    {.request = "EduUpgradeReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap Education", "tap Learn"},
     .isLoginEachTime = true},
    {"CharSubResetPreviewReq", {"tap OnBtnCharacter", "tap OnBtnReset", "tap Hero2", "tap OnBtnResetPreview"}},
    {.request = "CharSubResetReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnReset", "tap Hero2", "tap OnBtnResetPreview", "tap Popup_ItemList/Reset",
               "tap PopUp_BuyAlert/Buy"},
     .isLoginEachTime = true},
    {"RelationResetReq",
     {"tap OnBtnCharacter", "tap OnBtnRelation", "tap Relation1/Title/Button/Reset", "tap OnBtn_Buy"}},
    {"GachaInfoReq", {"tap OnBtnGacha"}},
    {.request = "GachaOncePickReq",
     .steps = {"tap OnBtnGacha", "tap BtnPickOnce/BtnPick", "tap Buy"},
     .isLoginEachTime = true},
    {.request = "GachaAdPickReq",
     .steps = {"tap OnBtnGacha", "tap ArrowRight", "tap ArrowRight", "tap BtnWatchAd"},
     .prepare = nullptr,
     .begin = WatchAdverts,
     .isLoginEachTime = true},
    {"GachaEventPickReq",
     {"tap OnBtnGacha", "tap ArrowLeft", "tap ArrowLeft", "tap ArrowLeft", "tap BtnPickCenter/BtnPick", "tap Buy"}},
    {"GachaRegularPickReq",
     {"tap OnBtnGacha", "tap ArrowLeft", "tap ArrowLeft", "tap BtnPickRight/BtnPick", "tap Buy"}},
    {"GachaEquipPickReq", {"tap OnBtnGacha", "tap ArrowLeft", "tap BtnPickMulti/BtnPick", "tap Buy"}},
    {.request = "EquipAutoEnchantReq",
     .steps = {"tap OnBtnCharacter", "tap OnBtnDaughter", "tap OnBtnAllEnchant", "tap OnBtnOK"},
     .isLoginEachTime = true},
    {.request = "CharSubSummonReq",
     .steps = {"tap OnBtnCharacter", "drag Completed 0 1500", "step 1", "drag Completed 0 1500", "step 1",
               "tap Uncompleted/CharCollection_Icon", "tap OnBtnCollect"},
     .isLoginEachTime = true},
    {.request = "CharSubSnsRewardCollectReq",
     .steps = {"tap OnBtnCharacter", "drag Completed 0 1500", "step 1", "drag Completed 0 1500", "step 1",
               "tap Uncompleted/CharCollection_Icon", "tap OnBtnCollect", "tap OnClickShare",
               "tap OnClickFacebookShare"},
     .isLoginEachTime = true},
    {.request = "DefenseWarOpenReq",
     .steps = {"tap OnBtnQuest", "tap Defense/Open", "tap OnClickSpot(1)", "tap Listed0", "tap Confirm", "tap OnBtnOK"},
     .prepare = EndDefenseRun,
     .isLoginEachTime = true},
    {.request = "DefenseWarResetReq",
     .steps = {"tap OnBtnQuest", "tap Defense/Open", "tap OnClickSpot(1)", "tap GiveUp", "tap OnBtnOK"},
     .prepare = StartDefenseRun,
     .isLoginEachTime = true},
    {"DefenseWarBattleInfoReq",
     {"tap OnBtnQuest", "tap Defense/Open", "tap OnClickSpot(1)", "tap Fight"},
     StartDefenseRun},
    {.request = "DefenseWarBattleStartReq",
     .steps = {"tap OnBtnQuest", "tap Defense/Open", "tap OnClickSpot(1)", "tap Fight", "wait Com_PartySetting_Enemy",
               "tap OnBtnAutoSetting", "tap Confirm"},
     .prepare = StartDefenseRun,
     .seconds = 5,
     .isLoginEachTime = true},
    {"PartyRaidBattleInfoReq", {"tap OnBtnQuest", "tap PartyRaid/Open", "tap Start"}},
    {.request = "PartyRaidSoloBattleStartReq",
     .steps = {"tap OnBtnQuest", "tap PartyRaid/Open", "tap Start", "wait Com_PartySetting_Enemy",
               "tap OnBtnAutoSetting", "tap Solo", "tap OnBtnOK"},
     .seconds = 5},
    {.request = "PartyRaidInfoReq", .steps = {"tap OnBtnClick"}, .begin = ShowRaidBanner},
    {.request = "PartyRaidJoinReq",
     .steps = {"tap OnBtnQuest", "tap PartyRaid/Open", "tap Start", "wait Com_PartySetting_Enemy",
               "tap OnBtnAutoSetting", "tap Party"}},
    {.request = "PartyRaidRefreshReq",
     .steps = {"tap OnBtnQuest", "tap PartyRaid/Open", "tap Start", "wait Com_PartySetting_Enemy",
               "tap OnBtnAutoSetting", "tap Party", "wait PopUp_PartyRaid_Matching"}},
    {.request = "PartyRaidLeaveReq",
     .steps = {"tap OnBtnQuest", "tap PartyRaid/Open", "tap Start", "wait Com_PartySetting_Enemy",
               "tap OnBtnAutoSetting", "tap Party", "wait PopUp_PartyRaid_Matching", "tap OnBtnClose"}},
    {.request = "PartyRaidBattleStartReq",
     .steps = {"tap OnBtnQuest", "tap PartyRaid/Open", "tap Start", "wait Com_PartySetting_Enemy",
               "tap OnBtnAutoSetting", "tap Party", "wait PopUp_PartyRaid_Matching", "step 8"},
     .seconds = 5},
};

// What becomes of a value at some depth of an answer; nothing to go on into it.
using Spoil = std::optional<json::Value> (*)(const json::Value& value, int depth);

// Depth 0 is the whole answer, so a kDepth of 1 replaces its fields and 2 the fields of those.
// From {"user":{"name":"amy","lv":3}} depth 1 gives {"user":null}, and depth 2 gives
// {"user":{"name":null,"lv":3}}, since numbers and booleans are left alone.
template <int kDepth>
std::optional<json::Value> Nulled(const json::Value& value, int depth) {
  const bool mayBeNull = !value.IsNumber() && !value.IsBool();
  // An optional that holds a null value is not an empty one: the first tells Spoiled to put a null
  // here, the second to go on into the value.
  return depth == kDepth && mayBeNull ? std::optional(json::Value()) : std::nullopt;
}

// Works at every depth. A list is replaced whole, so its items are not visited, while objects are
// walked and booleans kept: {"ids":[1,2],"name":"amy","lv":3} becomes {"ids":[],"name":"","lv":0}.
std::optional<json::Value> Emptied(const json::Value& value, int) {
  if (value.IsArray()) return json::Array();
  if (value.IsString()) return "";
  if (value.IsNumber()) return 0;
  return std::nullopt;
}

// Every number of the answer gets the same value, ids, counts and times alike, so the client meets
// ids that its tables lack. The suite uses -1 and the largest 32-bit integer, which leaves no room
// in 32 bits for adding to it.
template <int kNumber>
std::optional<json::Value> OutOfRange(const json::Value& value, int) {
  return value.IsNumber() ? std::optional(json::Value(kNumber)) : std::nullopt;
}

// Walks the answer from the top and returns a changed copy, the original untouched. The depth
// counts lists as well as objects: in {"list":[{"a":"x"}]} the list is at 1, its item at 2 and the
// member of the item at 3.
json::Value Spoiled(const json::Value& value, Spoil spoil, int depth = 0) {
  // An enumeration travels as a word, and without it the whole answer would be turned down unread.
  static const std::regex kWord(R"("[A-Z]\w*")");
  // The match covers the whole JSON text, quotes included, and runs before the spoil function is
  // asked. So "GUILD_GRADE_NORMAL" stays, and so does any other single word with a capital first,
  // while "amy" or "Kite Flyers" may be spoiled.
  if (value.IsString() && std::regex_match(value.ToJson(), kWord)) return value;
  if (const auto spoiled = spoil(value, depth)) return *spoiled;
  // A list starts empty because Append adds at the end: starting from a copy, [1,2] would come out
  // with four items. An object may start as a copy, since Set puts each member back under its own
  // key, and any other value is returned as copied.
  json::Value copy = value.IsArray() ? json::Array() : value;
  for (const json::Value& item : value.Items()) copy.Append(Spoiled(item, spoil, depth + 1));
  for (const auto& [key, member] : value.Members()) copy.Set(key, Spoiled(member, spoil, depth + 1));
  return copy;
}

// What the client logs of a fault: a refusal or a late answer, then a spoiled answer's nulls, unknown ids, unplayable
// battle, missing user or bad equipment, and a screen's task that stopped on it.
constexpr const char* kFaultErrors[] = {"ResponseError Msg=",
                                        "Network Error=",
                                        "The server sent a null ",
                                        "The tables have no ",
                                        "The battle record cannot be played",
                                        "The login response lacks the user",
                                        "Table item equ grade main stat num",
                                        "Exception in "};

// One row is one instance, so account_ and isFresh_ start anew for each, while the static members
// last for the suite. The parameter is already set when the constructor runs, which lets the row's
// build settings reach GameTest before the game starts.
class HostileServer : public test::GameTest, public testing::WithParamInterface<Errand> {
 public:
  // The rows place what a first launch fetched themselves.
  HostileServer() : GameTest({.demo = true, .settings = GetParam().settings}, Device::Fresh) {}

  // Rows run in groups in one process, and every run restarts the game on the same files.
  static void SetUpTestSuite() {
    keepingLoaded = Resources::KeepLoaded();
    downloads.emplace();
    fetched = test::KeptDownloads();
    // A kept folder that does not exist counts as none, so the first row downloads for itself and
    // KeepDownloads fills the temporary folder instead.
    if (!fetched.empty() && !std::filesystem::exists(fetched)) fetched.clear();
  }
  static void TearDownTestSuite() {
    keepingLoaded.Dispose();
    // The path in fetched may name the temporary folder, so both are given up together; a suite
    // that is set up again in the same process then starts without an old path.
    downloads.reset();
    fetched.clear();
  }

 protected:
  void SetUp() override {
    // The client logs what it meets, and the faults make it meet these.
    for (const char* error : kFaultErrors) test::AllowError(error);
    // The begin and prepare functions are free functions without access to the fixture, so
    // ShowABadRoll reaches the hooks through this pointer. It is set anew for each instance,
    // before an errand can use it.
    theHooks = &Hooks();
    // Order counts here. The calendar comes before the login, so that the session starts on the
    // fixed day; the downloads are placed before it, so that it finds them; they are kept after
    // it, when it has fetched whatever was lacking.
    SetCalendar();
    PlaceDownloads();
    Login();
    KeepDownloads();
    // The snapshot is encoded and not a pointer to the account, so later edits cannot reach it. It
    // is taken after the login and thus holds what the login itself changed.
    account_ = Server().game.Read([](server::Call& call) { return records::Encode(call.account); });
  }

  // From the lobby to the moment at which the request reaches the server and meets the hook; a null one holds it.
  void RunErrand(server::Hooks::Hook hook) {
    const Errand& errand = GetParam();
    // The first errand from the lobby goes on from the login of the set-up, which nothing has touched since; an edited
    // account needs a login of its own, which the later runs go on from.
    const bool isFirst = std::exchange(isFresh_, false);
    // Three ways to the start. A later run of a lobby row only resets the account. A first run of
    // a row with steps and no edit goes straight on, for neither branch applies. The rest restart:
    // a row without steps, an account to edit, a client that must forget, or a player who did not
    // end in the lobby.
    if (!isFirst && IsFromLobby(errand) && IsInLobby()) {
      // Only the server's account needs to be as it was.
      ResetAccount();
    } else if (!isFirst || errand.steps.empty() || errand.prepare) {
      StartOver();
      // A row without steps does not log in here, since its request is sent on the way to the
      // lobby; the hook below must be in place before that way begins.
      if (!errand.steps.empty()) Login();
    }
    // The level 0 in the login's answer is what makes the client take her for a newcomer, though
    // the server still has her account. The register request gets a default answer in place of the
    // server's own, since there is already an account.
    if (errand.isNewcomer) {
      Hooks().Amend<LoginReq>([](LoginRes& res) { res.server->lv = 0; });
      Hooks().Override<UserRegisterReq>({});
    }
    ShortenBattles();
    // Added after any login made here, so that the way to the start stays sound and the errand's
    // own request is the one to meet the fault.
    Hooks().Add(errand.request, std::move(hook));
    // The count may already stand above zero, so only a rise means anything: if the request has
    // come twice before, the third is the errand's.
    const int before = Hooks().Count(errand.request);
    const auto hasArrived = [&] { return Hooks().Count(errand.request) > before; };

    if (errand.begin) errand.begin();
    std::ostringstream ignored;
    for (const char* step : errand.steps) Execute(step, ignored);
    // Only the player's own steps count: under load, answers take more frames to come.
    for (int step = 0; errand.steps.empty() && step < kMostSteps && !hasArrived(); ++step) {
      // The wait ends when the client is idle or the request is in. Waiting for idleness alone
      // could go on until the time runs out, since a held request keeps the client waiting.
      WaitUntil([&] { return !IsWaiting() || hasArrived(); }, "an answer on the way");
      // Checked again because the wait may have ended by the arrival: another step would tap on a
      // screen that is meant to stay as the request left it.
      if (hasArrived()) break;
      StepOn();
      Frame();
    }
    // WaitUntil throws when its time runs out, and the macro turns this into a failure of the row
    // with the screen's tree in it. Rows with steps may get here with the request still on its
    // way; for the others it is the verdict on the walk above.
    ASSERT_NO_THROW(WaitUntil(hasArrived, errand.request)) << Tree();
  }

  void ShortenBattles() {
    if (!GetParam().isBattleOnTheWay) return;
    // An answer without a battle, such as a refused one, is left alone. Otherwise the first turn
    // is kept, cut to its first action: a battle of 12 turns with 5 actions in the first becomes
    // one turn with one action. The protocol record is changed in place through its reference.
    const auto shorten = [](const Ref<BattleStartProto>& battle) {
      if (!battle || battle->battle_turns.empty()) return;
      auto& turns = battle->battle_turns;
      turns.resize(1);
      if (turns[0] && turns[0]->battle_action_list.Count() > 1) turns[0]->battle_action_list.resize(1);
    };
    // Only the answers of the hunt and the arena are cut; the battle of a land war row is played
    // as the server sent it.
    Hooks().Amend<HuntBattleStartReq>([shorten](HuntBattleStartRes& res) { shorten(res.battle_start); });
    Hooks().Amend<PvpBattleStartReq>([shorten](PvpBattleStartRes& res) { shorten(res.battle_start_proto); });
  }

  // A player cannot close the lobby, the hunt or the title's screens.
  void CloseWindow() {
    // Popups may be closed at any time outside the lobby, a body window only once Data().User
    // exists, which keeps the title's screens open before the login; windows of other layers are
    // left alone. CurrentWindow may find nothing, hence the test of the reference first.
    const KeUIWindowRef window = Ui().CurrentWindow();
    if (window && (window.Layer() == EUIOpenType::PopUp || (Data().User && window.Layer() == EUIOpenType::Body)) &&
        !IsInLobby())
      window.Close();
  }

  // With the server sound again, the player gets to the lobby by the game's own controls.
  void ExpectToGoOn() {
    // Clear removes the fault but also the shortened battles, so these are added again at once.
    // For a newcomer it also takes away the changed login, and she goes on as the player whom the
    // server knows.
    Hooks().Clear();
    ShortenBattles();
    WaitUntil([] { return !IsWaiting(); }, "the answer");
    // Gives the answer's screen the row's time to run, so that a fault which shows only in an
    // animation or a battle comes up before the player moves on.
    Step(GetParam().seconds);
    // The lobby must be seen kClearSteps times in a row, since a popup or a restart can follow its
    // first sight: after lobby, lobby and a popup the count is back at 0, and three more clear
    // steps are needed.
    int clear = 0;
    int atStart = 0;
    for (int step = 0; step < kMostSteps && clear < kClearSteps; ++step) {
      WaitUntil([] { return !IsWaiting(); }, "an answer");
      // After a few tries on a server that will not let her in, she picks one of hers from the list.
      atStart += Visible("OnBtnGameStart") ? 1 : 0;
      // The count takes in each step on which the start button shows, in a row or not. The 21st
      // opens the server list; the count goes back to 0 only if that tap worked, so otherwise the
      // next step tries again.
      if (atStart > kStepsAtOneStart && TryTap("OnBtnSeverList")) {
        Tap("m_ScViewServerList/OnBtnClick");
        atStart = 0;
      }
      StepOn();
      clear = IsInLobby() && !KeUIFeatures::IsTutorialPlaying() ? clear + 1 : 0;
    }
    // A loop that ran out of steps fails here, with the tree to show where the player is stuck.
    ASSERT_EQ(clear, kClearSteps) << Tree();
    ASSERT_FALSE(MainLoop::IsQuitRequested());
    // Nothing unseen is left over the lobby either.
    ASSERT_NO_THROW(Tap("OnBtnMail")) << Tree();
    // The tap above opened the mail. A row that logs in for each run may end there, but one that
    // starts its next run in the lobby has to go back, with no answer left on the way.
    if (!IsFromLobby(GetParam())) return;
    Back();
    ASSERT_NO_THROW(WaitUntil([] { return IsInLobby() && !IsWaiting(); }, "the lobby")) << Tree();
  }

 private:
  // The cap for both walks, to the request and back to the lobby. It bounds steps and not time,
  // since each step first waits for the client to be idle.
  static constexpr int kMostSteps = 600;
  static constexpr int kClearSteps = 3;
  static constexpr int kStepsAtOneStart = 20;

  // Whether a run may start where the last one left her, in the lobby, rather than from a new login.
  static bool IsFromLobby(const Errand& errand) {
    // RunErrand and ExpectToGoOn both ask this and must agree: the first relies on the lobby that
    // the second leaves.
    return !errand.steps.empty() && !errand.isNewcomer && !errand.isLoginEachTime;
  }
  // A fixed moment keeps weekday rules, seasons and events the same on whatever day the suite
  // runs. It is set again at each restart, because some rows move the clock.
  static void SetCalendar() { Clock::SetUtcSeconds(DateTime(2027, 3, 10, 6).ToUnixSeconds()); }
  // Also between two requests of the queue, while the overlay still blocks the player.
  static bool IsWaiting() {
    return MainLoop::HasBackgroundWork() || KTApiServer::Instance().WaitInfo.ShouldBlockInput();
  }

  // Also goes along with what a login leaves to the player: the intro, the tour and the choice of a day.
  void StepOn() {
    // The question whether to quit would be answered by the first Ok in the list, so it is
    // excluded before the list is tried. One tap ends the step, with a tenth of a second for the
    // screen to react, so that the next step judges what is shown then.
    if (!IsAskingToQuit() &&
        TryTapAny({"Com_Msg_YesNo/Ok", "OnBtn_Skip", "OnBtnSkip", "OnBtnBattleSkip", "m_uiCharNickname/OnBtnConfirm",
                   "m_uiJob/OnBtnConfirm", "Com_TutoRwd/Ok", "OnBtnSelectConfirm"}))
      return Step(0.1);
    // The four backspaces clear letters that the field may hold before the name is typed. If the
    // field is absent, TryTap reports so and the tutorial's focus gets its turn.
    if (TryTap("m_uiNickname/m_Input")) {
      Type("\b\b\b\bToby");
      TryTap("m_uiNickname/OnBtnConfirm");
    } else if (Visible("TutorialFocus")) {
      // Pressed by position at the centre of the focus, so whatever control the tutorial points at
      // receives it, without a name for each.
      PointerDown(CenterOf("TutorialFocus"));
      PointerUp();
    }
    // The usual way to the lobby is held off while the tour is up, and only time passes; a message
    // with a single button over the tour is the exception, which is left to StepTowardsLobby.
    if (!Visible("Tuto_Tour") || Visible("Com_Msg_OkOnly")) return StepTowardsLobby(*this);
    Step(0.1);
  }

  // A soft restart, to the account as it first was: errands use things up.
  void StartOver() {
    // An answer still on its way would reach the game after the account has changed, so the client
    // is let finish first. The calendar and the account are set before the next frame, so that the
    // restarted game meets both in their first state.
    WaitUntil([] { return !IsWaiting(); }, "the last answer");
    KeGameLifecycleManager::QuitGame();
    SetCalendar();
    ResetAccount();
    Frame();
  }

  void ResetAccount() {
    Server().game.Edit([&](server::Call& call) {
      // Decoded afresh at each reset, so no run shares records with the one before, and its
      // changes stay out of the snapshot.
      const auto first = records::Decode<server::Account>(account_);
      call.user = *first->user_info;
      // The whole account goes back, its pieces with it: the whole list asked for, the rest copied field by field, all
      // but the user, which the call holds.
      call.Equips();
      // An aliasing pointer with an empty owner: it points at the live account without owning it,
      // so its end destroys nothing. It must not outlive the call.
      const Ref<server::Account> live(std::shared_ptr<server::Account>(std::shared_ptr<void>(), &call.account));
      std::vector<std::size_t> fields;
      for (std::size_t field = 0; field < server::Account::kInfo.fields.size(); ++field) {
        // Chosen by key and not by position, so a field added to the account is copied back
        // without a change here.
        if (server::Account::kInfo.fields[field].Key() != "user_info") fields.push_back(field);
      }
      records::CopyFields(first, live, fields);
      // The row's edits come last, since the copy would overwrite them. Server state outside the
      // account, such as goals or a guild's mates, is not restored here; a row that uses it up has
      // to set it in prepare.
      if (GetParam().prepare) GetParam().prepare(call);
    });
  }

  // Each row has a data folder of its own, whose first launch would fetch and check the same bundles and tables from
  // the server again; a row starts with what an earlier launch fetched, as on a device that has played before: in the
  // whole suite, what the test runner kept; else what the first row of the process fetched. A row run alone still
  // fetches them.
  static void KeepDownloads() {
    // Does its work once at the most in a suite: as soon as a source is known, from the runner or
    // from an earlier row, nothing is copied.
    if (!fetched.empty()) return;
    test::CopyDownloads(DataFolder(), downloads->Path());
    fetched = downloads->Path();
  }
  static void PlaceDownloads() {
    // The first row may have no source yet; nothing is placed then, and its login fetches what it
    // needs.
    if (!fetched.empty()) test::LinkDownloads(fetched, DataFolder());
  }

  static inline Disposable keepingLoaded;
  static inline std::optional<test::TempFolder> downloads;
  // Where the rows' downloads come from, once there are some.
  static inline std::filesystem::path fetched;

  std::string account_;
  bool isFresh_ = true;
};

// Each fault is one errand followed by one recovery, nine pairs at the most: three here and six
// spoilings below. A fatal assertion stops only the function it stands in, so
// ASSERT_NO_FATAL_FAILURE ends the row at the first pair that fails, and the trace names it.
TEST_P(HostileServer, LeavesThePlayerAWayOn) {
  {
    SCOPED_TRACE("refused");
    // The hook ignores its argument, which is the way to the server's own handler, so the request
    // is turned down without being carried out and the account stays as prepared.
    ASSERT_NO_FATAL_FAILURE(RunErrand([](const auto&) { return server::Answer{KTResult::KTR_DB_EXCEPTION}; }));
    ASSERT_NO_FATAL_FAILURE(ExpectToGoOn());
  }
  {
    SCOPED_TRACE("late");
    // A null hook holds the request. The window that asked is closed while the answer is out, so
    // the client has to cope with an answer whose asker is gone.
    ASSERT_NO_FATAL_FAILURE(RunErrand(nullptr));
    CloseWindow();
    ASSERT_NO_FATAL_FAILURE(ExpectToGoOn());
  }
  {
    SCOPED_TRACE("restarted meanwhile");
    ASSERT_NO_FATAL_FAILURE(RunErrand(nullptr));
    KeGameLifecycleManager::QuitGame();
    Frame();
    ASSERT_NO_FATAL_FAILURE(ExpectToGoOn());
  }
  const std::pair<const char*, Spoil> kSpoils[] = {{"null fields", Nulled<1>},   {"nulls in them", Nulled<2>},
                                                   {"nulls deeper", Nulled<3>},  {"emptied", Emptied},
                                                   {"negative", OutOfRange<-1>}, {"huge", OutOfRange<INT32_MAX>}};
  // The last answer as the server meant it, to pass over a spoiling that would change nothing.
  const auto sound = std::make_shared<std::string>("null");
  for (const auto& [name, spoil] : kSpoils) {
    // The text starts as null, so the first spoiling is not skipped and supplies the sound answer
    // for the later ones. For {"gold":5} the two deeper null variants change nothing and are
    // passed over, while emptying gives 0 and runs.
    if (const json::Value last = json::Parse(*sound); !last.IsNull() && Spoiled(last, spoil).ToJson() == last.ToJson())
      continue;
    SCOPED_TRACE(name);
    // The shared text is captured by value, so it stays alive for as long as the hook does, even
    // past this turn of the loop.
    ASSERT_NO_FATAL_FAILURE(RunErrand([spoil, sound](const server::Hooks::Proceed& proceed) {
      server::Answer answer = proceed();
      // A request that the server turns down would leave little to spoil, so this tells when a
      // row's preparation no longer leads to a success.
      EXPECT_EQ(answer.result, KTResult::KTR_SUCCESS);
      *sound = answer.body.empty() ? "{}" : answer.body;
      // Only the body is replaced; the result stays a success, so the client goes on to read it.
      answer.body = Spoiled(json::Parse(*sound), spoil).ToJson();
      return answer;
    }));
    ASSERT_NO_FATAL_FAILURE(ExpectToGoOn());
  }
}

// The prefix is left empty and the request becomes the name after the slash, so a single row can
// be picked with a filter such as HostileServer.LeavesThePlayerAWayOn/MailInfoReq. GoogleTest
// demands that these names are unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, HostileServer, testing::ValuesIn(kErrands),
                         [](const auto& info) { return info.param.request; });

// Every request that the game sends needs its row above, and a row for one that it cannot send has lost its purpose.
TEST(HostileServerRows, CoverEveryRequestTheGameSends) {
  // The sets are compared both ways and with EXPECT, so one run lists every gap. A request with
  // two rows does not show here, since a set drops repeats; the instantiation above rejects it by
  // its name.
  std::set<std::string> rows;
  for (const Errand& errand : kErrands) rows.insert(errand.request);
  std::set<std::string> sent;
  for (const records::RecordInfo* info : SendableRequests()) sent.insert(std::string(info->name));
  for (const std::string& request : sent) EXPECT_TRUE(rows.contains(request)) << request << " has no row";
  for (const std::string& request : rows) EXPECT_TRUE(sent.contains(request)) << request << " is never sent";
}

}  // namespace
}  // namespace kest
