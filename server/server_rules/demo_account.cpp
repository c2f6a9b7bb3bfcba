/*
 * Turns an account into a well-played one by writing its state straight into the call: user
 * figures, heroes and parties, bag and gear, contents under way, attendance, shops and a guild.
 * The account must already exist with its main character, first job entry and part-time job list,
 * since the steps change those in place. Rows are mostly picked from the tables by position or
 * grade, so that the account follows the catalogue. The steps share only the call and build on
 * each other: gear goes to the party set up earlier, and the guild copies the finished user. An
 * event is raised once all is in place.
 */
#include "server/handler.h"
#include "server/server_rules/levels.h"
#include "server/server_rules/new_account.h"
#include "server/server_rules/pass_seasons.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/story_tables.h"

// The demo player has some of everything, and something left to do everywhere.
namespace kest::server {
namespace {

constexpr int kLevel = 45;
constexpr int kVipLevel = 3;
constexpr int kEducation = 16;
constexpr int kStackSize = 200;
// Boxes to pick from and VIP tickets come a few at a time, not by the stack.
constexpr int kSelectBoxes = 7;
constexpr int kVipTickets = 12;
// Jam buns, made of apples and made into cakes: a part stack that composes on, told apart from the full ones.
constexpr int kJamBun = 48;
constexpr int kJamBuns = 18;
// The last sub characters of the table stay unowned, so that there is still someone to win.
constexpr int kUnownedSubChars = 2;
// The other grades in FillBag are counted from this one: with 6 worn, the bag gets pieces of grade
// 4 below it and grade 9 above it. Moving it moves all three.
constexpr int kWornGrade = 6;
// Both the account's age and its attendance counts come from this, so that they agree.
constexpr int kDaysPlayed = 3;
// Over by the time it first slides out, or it would lurk off screen, take a back press and come again.
constexpr int kWelcomeSeconds = 4;
// She has led her guild for weeks, so that this week's and last week's tournaments hold it.
constexpr std::int64_t kDemoGuildAge = 28 * kSecondsPerDay;

// The table must have a row: an empty one would be asked for index -1.
template <class Table>
auto LastRow(const Table& table) {
  return table.Get(table.Count() - 1);
}

// Sets the user's own figures and the account's age. The memorial day is the weekday modulo 7,
// plus 1: weekday 3 gives 4, and 7 wraps round to 1.
void AdvanceUser(Call& call) {
  UserProto& user = call.user;
  user.lv = kLevel;
  // A third of the Exp in her level's row, rounded down: 1000 would give 333, so the level is
  // begun but not full.
  user.exp = call.tables.UserLv()[kLevel]->Exp / 3;
  user.vip_lv = kVipLevel;
  user.vip_exp = 250;
  user.dia = 5'000;
  user.dia_free = 30'000;
  user.gold_free = 5'000'000;
  user.introduce = "Off to relight the lanterns.";
  user.last_hunt_reward_at = call.now - 2 * kSecondsPerHour;
  // Tomorrow, so that no greeting is due at the first login.
  user.memorial_day_type = static_cast<DayType>(static_cast<int>(call.Weekday()) % 7 + 1);
  // The Id just before the first row of the last hunt group: if that group starts at 301, she
  // stands at 300, with the whole group still ahead.
  user.hunt_id = call.tables.Hunt().GetHuntGrp(LastRow(call.tables.Hunt())->Grp).front()->Id - 1;
  RefillTokens(call);

  // VisitShops and FoundGuild reckon their dates back from this one, so it has to be set before
  // them.
  call.account.created_at = call.now - kDaysPlayed * kSecondsPerDay;
  // Ends on the highest group Id whatever the order of the rows, and never lowers one already
  // reached.
  for (const auto& group : call.tables.TutoGrp()) {
    call.account.tutorial_group_id = std::max(call.account.tutorial_group_id, group->Id);
  }
  call.account.story_mode_list = {Share(StoryModeProto{.meta_id = call.tables.StoryMode().Get(0)->Id})};
  call.account.notice = Share(NoticeProto{
      call.now, call.now + kWelcomeSeconds, {Share(NoticeContentProto{"en", "Welcome back to Thimble Hollow!"})}});
}

// Raises the main character, adds the sub characters and fills every party. FillBag, ArmFirstHero
// and PlayContents all rely on the heroes made here.
void GrowCharacters(Call& call) {
  Account& account = call.account;
  account.edu_info = Share(EduProto{kEducation, kEducation, kEducation, kEducation, kEducation, kEducation});
  account.main_job_list.front()->job = call.tables.JobType()[call.user.main_job_type]->Job.back();
  OpenJob(call, JobType::JT_ARCHER);
  // Dressed for her age, as a player who has grown up with her would have, and her portrait grown with her.
  WearAvatar(call, AvatarFor(call, call.user.main_job_type));

  auto rows = call.tables.Character().FindAll([](const auto& row) { return row->Type == CharType::CT_CHAR_SUB; });
  // With 10 sub characters in the table the first 8 are kept; the clamp keeps a shorter table from
  // giving a negative size.
  rows.resize(std::max(rows.Count() - kUnownedSubChars, 0));
  for (int i = 0; i < rows.Count(); ++i) {
    const auto character = AddSubChar(call, rows[i]->Id);
    // The heroes gain 0, 1, 2, 0, 1, 2... levels in turn. The addition is done first and its
    // result copied to the maximum, so the two stay equal.
    character->awaken_lv_max = character->awaken_lv += i % 3;
    // The first is ready to awaken.
    character->star_lv_max = character->star_lv = std::max(call.constants.StarLvMax - i, 0);
    account.home_char_image_list.push_back(Share(HomeCharImageProto{character->char_id, 1}));
  }
  const auto bond = call.tables.Relation().Get(0);
  account.relation_list = {Share(RelationProto{bond->Id, bond->AllCharStatValMin})};
  account.user_setting_info->char_sub_favorite_list = {rows.back()->Id};

  // The main character leads, then the owned heroes join from the end of the list until the open
  // slots are full. With 8 heroes and 5 slots these are rows 7, 6, 5 and 4, which leaves the first
  // hero free for the part-time job and the plain weapon.
  List<int> party{MainChar(call)->char_id};
  for (int i = rows.Count() - 1; i >= 0 && party.Count() < OpenPartySlots(call); --i) party.push_back(rows[i]->Id);
  for (const PartyType type : EnumValues<PartyType>()) {
    if (type != PartyType::PARTY_NONE)
      FindOrAdd(account.party_info, &PartyProto::party_type, type)->char_id_list = party;
  }
  account.deck_group_list = {Share(DeckGroupProto{1, "Outings", {Share(DeckProto{1, "Picnic", party})}})};
}

// The jam bun is looked for by Id before the types are, so its part stack holds whatever type its
// row has.
int HeldOf(const KeTableItemMatData& row) {
  if (row.Id == kJamBun) return kJamBuns;
  switch (row.Type) {
    case ItemMatType::SELECT_BOX: return kSelectBoxes;
    case ItemMatType::VIP_EXP_BOX: return kVipTickets;
    default: return kStackSize;
  }
}

void FillBag(Call& call) {
  const KeTableSet& tables = call.tables;
  for (const auto& row : tables.ItemMat()) Grant(call, RwdType::Material, row->Id, HeldOf(*row));
  for (const auto& row : tables.ItemPieceChar()) Grant(call, RwdType::CharPiece, row->Id, kStackSize);
  // Twice the MixCount and one over: 21 pieces for a MixCount of 10, so some remain after two
  // mixes.
  for (const auto& row : tables.ItemPieceEquip()) Grant(call, RwdType::EquipPiece, row->Id, 2 * row->MixCount + 1);
  // Fewer of the higher levels, but at least one: level 1 gives 10, level 5 gives 2, and level 6
  // would give 0 and is raised to 1.
  for (const auto& row : tables.ItemJewel()) Grant(call, RwdType::Jewel, row->Id, std::max(12 - 2 * row->Lv, 1));
  call.account.char_piece_exchange_list = {Share(CharPieceExchangeProto{tables.ItemPieceChar().Get(0)->Id, 1})};

  // The daughter wears a full set and her party their weapons; the bag holds worse pieces and better ones.
  for (const auto& row : tables.ItemEquip()) {
    if (row->Grade == 1 || row->Grade == kWornGrade - 2) GrantEquip(call, row->Id);
    // The best pieces hold a jewel already, one a player can take out or compose at once.
    if (row->Grade == kWornGrade + 3) GrantEquip(call, row->Id)->jewels = {tables.ItemJewel().Get(0)->Id};
    if (row->Grade != kWornGrade) continue;
    const int job = tables.ItemEquipType()[row->Type]->JobType;
    // Reads the party that GrowCharacters filled; before that there would be nobody here to dress.
    for (const auto& member : PartyOf(call, PartyType::PARTY_NORMAL)) {
      // A piece whose type has job 0 goes to the main character alone; any other goes to the
      // members of its job. Each one who matches is granted a copy of their own, so two members of
      // one job never share a piece.
      if (job == 0 ? member != MainChar(call) : job != tables.Character()[member->char_id]->JobType) continue;
      const auto equip = GrantEquip(call, row->Id);
      equip->enchant = 5;
      equip->jewels = {0};
      Wear(call, member, equip);
    }
  }
}

// A hero outside the party still carries the plain weapon of the first day, while better ones wait in the bag.
void ArmFirstHero(Call& call) {
  const KeTableSet& tables = call.tables;
  const auto hero = call.account.sub_char_info.front();
  const int job = tables.Character()[hero->char_id]->JobType;
  const auto plain = tables.ItemEquip().Find(
      [&](const auto& row) { return row->Grade == 1 && tables.ItemEquipType()[row->Type]->JobType == job; });
  // This is a further copy, beside the grade 1 piece that FillBag left in the bag. A job with no
  // such piece leaves the hero as he is.
  if (plain) Wear(call, hero, GrantEquip(call, plain->Id));
}

void PlayContents(Call& call) {
  Account& account = call.account;
  const auto stage = call.tables.DayDungeonStage().Get(0);
  // The group stands one step past the stage recorded below: a stage of step 1 leaves it at step
  // 2.
  account.day_dungeon_grp_list = {Share(DayDungeonGrpProto{.meta_id = stage->Day, .step = stage->Step + 1})};
  account.day_dungeon_stage_list = {Share(DayDungeonStageProto{.meta_id = stage->Id})};
  account.defense_war->last_open_grp_id = call.tables.DefenseWarGrp().Get(0)->Id;
  account.trial_tower_meta_id = call.tables.TrialTower().Get(1)->Id;

  const auto job = account.alba_list.front();
  job->char_id_list = {account.sub_char_info.front()->char_id};
  job->is_run = true;
  job->alba_end_at = call.now + 20 * kSecondsPerMinute;
  // The job under way is the last one short of the next part-time level.
  UserAlbaProto& alba = *account.user_alba;
  // A level without a row leaves the experience as it was.
  if (const auto level = call.tables.AlbaLv()[alba.alba_lv]) alba.alba_exp = level->Exp - 1;
}

void StartMissions(Call& call) {
  Account& account = call.account;
  AttendanceBasicInfoProto& attendance = *account.attendance_basic_info;
  attendance.five_attend_cnt = attendance.seven_attend_cnt = kDaysPlayed;
  attendance.attend_date = call.now;
  for (const auto& row : call.tables.AttendanceSpecial()) {
    // An entry already there is found by its Id and overwritten whole, so no campaign is listed
    // twice.
    const auto campaign = FindOrAdd(account.attendance_special_info, &AttendanceSpecialInfoProto::meta_id, row->Id);
    *campaign = {row->Id, kDaysPlayed, call.now};
  }
}

// Leaves a trace in each shop: purchases dated to the account's creation or to now, and offers
// that run out two hours from now.
void VisitShops(Call& call) {
  const KeTableSet& tables = call.tables;
  Account& account = call.account;
  const std::int64_t earlier = account.created_at;
  const std::int64_t soon = call.now + 2 * kSecondsPerHour;

  account.gacha_ad_list = {Share(GachaAdProto{.meta_id = tables.GachaAd().Get(0)->Id, .last_buy_at = earlier})};
  account.gacha_regular_list = {Share(GachaRegularProto{.meta_id = tables.GachaRegular().Get(0)->Id})};
  account.gacha_event_list = {Share(GachaEventProto{.meta_id = call.constants.TutoGachaEventId, .mileage = 10})};
  account.gacha_once_list = {Share(GachaOnceProto{.meta_id = tables.GachaOnce().Get(0)->Id})};

  const auto package = tables.ShopPackage().Get(0);
  // The last package is the one bought, while the popup below leads to the first, so that it
  // offers something she has yet to buy.
  account.shop_package_list = {Share(ShopPackageProto{LastRow(tables.ShopPackage())->Id, 1, call.now})};
  account.shop_popup_list = {Share(ShopPopupProto{.meta_id = 1,
                                                  .product_name = package->Name,
                                                  .lv_min = 1,
                                                  .short_cut = static_cast<int>(ShortCutType::SC_Shop_Package),
                                                  .short_cut_item_id = package->Id,
                                                  .url_ko = "/Web/Banner_Friends.png",
                                                  .url_zh_t = "/Web/Banner_Friends.png"})};
  account.shop_period_list = {Share(ShopPeriodProto{tables.ShopPeriod().Get(0)->Id, earlier, call.now})};
  const auto offer = tables.ShopTrigger().Get(0);
  account.shop_trigger = Share(ShopTriggerProto{offer->Id, static_cast<ShopTriggerType>(offer->TriggerType), soon});
  account.shop_vendor_list = {Share(ShopVendorProto{tables.ShopVendor().Get(0)->Id, soon})};
  // The arena shop has been renewed once today; the general shop still has its free renewal.
  account.shop_refresh_list = {Share(ShopRefreshProto{int(EShopRefreshType::PVP), call.now, 1})};
  account.shop_vip_exp_info->last_buy_time = earlier;
  account.shop_vip_fund_info->is_buy = true;
  // Between seasons there is no pass to give points to, and the list is left alone.
  if (const auto season = RunningSeason(call)) {
    FindOrAdd(account.pass_list, &PassProto::meta_id, season->Id)->pass_point = 120;
  }
}

// Makes her the leader and sole member of a guild that takes her own user index as its index.
// Name, portrait, level and battle point are copied, not linked, so this must follow every step
// that changes them. Her joining date lies 3 + 28 = 31 days back.
void FoundGuild(Call& call) {
  UserProto& user = call.user;
  user.guild_idx = user.user_idx;
  call.account.guild = Share(GuildProto{.guild_idx = user.guild_idx,
                                        .guild_name = "Lamplighters",
                                        .guild_lv = call.tables.GuildLv().Get(1)->Id,
                                        .guild_point = 2'000,
                                        .guild_crystal = 2'000,
                                        .member_cnt = 1,
                                        .max_member_cnt = 20,
                                        .guild_leader_idx = user.user_idx,
                                        .guild_leader_name = user.user_name,
                                        .guild_leader_portrait_id = user.portrait_id,
                                        .auto_join = true,
                                        .concept_ = 1,
                                        .notice = "Picnic at the lake on Sunday. Bring a lantern!",
                                        .introduce = "We keep the valley bright."});
  call.account.guild_member = Share(GuildMemberProto{.guild_idx = user.guild_idx,
                                                     .member_idx = user.user_idx,
                                                     .member_grade = GuildGradeType::GUILD_GRADE_LEADER,
                                                     .contribute = 340,
                                                     .join_date = call.account.created_at - kDemoGuildAge,
                                                     .member_name = user.user_name,
                                                     .portrait_id = user.portrait_id,
                                                     .lv = user.lv,
                                                     .battle_point = PartyBattlePoint(call, PartyType::PARTY_NORMAL),
                                                     .time = call.now});
}

}  // namespace

void AdvanceDemoAccount(Call& call) {
  AdvanceUser(call);
  GrowCharacters(call);
  FillBag(call);
  ArmFirstHero(call);
  // Comes after the last piece is put on and before FoundGuild takes down the party's battle
  // point.
  RefreshCharacters(call);
  PlayContents(call);
  StartMissions(call);
  VisitShops(call);
  FoundGuild(call);
  // Raised last, so that whoever handles it finds the account complete, guild included.
  call.Raise(DemoAccount{});
}

}  // namespace kest::server
