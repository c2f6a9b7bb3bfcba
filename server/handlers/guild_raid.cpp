#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/core/push.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/guild_raid_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/guild_grades.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/neighbours.h"
#include "shared_rules/explore_share.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"

// The guild raid: staff open it with guild points, and every member wears the same boss party down for a day. A try
// is a chain of rounds in which her party comes back fresh and the boss party keeps its wounds. Her mates try on the
// server's clock. When the boss falls or the day ends, each member takes a share of the row's rewards by her damage.
namespace kest::server {
namespace {

constexpr std::int64_t kRaidSeconds = kSecondsPerDay;
// The boss party is this much tougher than its BtlSet makes it, so that it takes the guild many tries.
constexpr float kBossLifeFactor = 200;
constexpr int kRoundsPerTry = 3;
constexpr int kDefaultTurns = 10;
constexpr std::int64_t kMateTryInterval = 20 * kSecondsPerMinute;
// A staff mate opens the next raid once the guild has rested this long after the last.
constexpr std::int64_t kMateOpenRest = 12 * kSecondsPerHour;
// A mate's try takes this part of the boss party's whole life.
constexpr float kMateDamageShare = 0.04f;

GuildRaidState& RaidState(Call& call) { return call.State<GuildRaidState>(); }
const GuildRaidState& RaidState(const Reading& call) { return call.State<GuildRaidState>(); }

float LifeLeft(const GuildRaidProto& raid) {
  float left = 0;
  for (const auto& enemy : raid.enemy_list) left += std::max(enemy->life_play, 0.0F);
  return left;
}

float LifeTotal(const GuildRaidProto& raid) {
  float total = 0;
  for (const auto& enemy : raid.enemy_list) total += enemy->life;
  return total;
}

bool IsRunning(const Reading& call, const GuildRaidProto& raid) { return call.now < raid.end_at; }
bool IsOver(const Reading& call, const GuildRaidProto& raid) { return !IsRunning(call, raid) || LifeLeft(raid) <= 0; }

const KeTableGuildRaidData& RowOf(const Reading& call, const GuildRaidProto& raid) {
  return *Need(call.tables.GuildRaid()[raid.meta_id], KTResult::BadMetaData);
}

// Shares of the damage so far, in percent.
void UpdateRatios(GuildRaidProto& raid) {
  std::int64_t total = 0;
  for (const auto& member : raid.member_list) total += member->raid_point;
  for (const auto& member : raid.member_list) {
    member->raid_point_ratio =
        total > 0 ? static_cast<float>(100.0 * member->raid_point / static_cast<double>(total)) : 0.0F;
  }
}

void AddDamage(GuildRaidProto& raid, std::int64_t memberIdx, const std::string& name, int portraitId, int damage) {
  auto member = FindBy(raid.member_list, &GuildRaidMemberProto::member_idx, memberIdx);
  if (!member) member = raid.member_list.emplace_back(Share(GuildRaidMemberProto{.member_idx = memberIdx}));
  member->user_name = name;
  member->portrait_id = portraitId;
  member->raid_point = static_cast<int>(
      std::min<std::int64_t>(std::int64_t{member->raid_point} + damage, std::numeric_limits<int>::max()));
  ++raid.enemy_revision;
  UpdateRatios(raid);
}

// Once a raid is over its record is drawn up, the guild gains its experience for a beaten boss, and her share waits.
void SettleRaid(Call& call) {
  GuildRaidState& state = RaidState(call);
  const auto raid = state.raid;
  if (!raid || state.settled_idx == raid->raid_idx || !IsOver(call, *raid)) return;
  state.settled_idx = raid->raid_idx;
  state.record_meta_id = raid->meta_id;
  state.record_members.clear();
  for (const auto& member : raid->member_list) state.record_members.push_back(Share(GuildRaidMemberProto(*member)));
  const KeTableGuildRaidData& row = RowOf(call, *raid);
  if (LifeLeft(*raid) <= 0) {
    state.cleared_id = std::max(state.cleared_id, row.Id);
    auto& guild = *call.account.guild;
    guild.guild_exp = static_cast<int>(
        std::min<std::int64_t>(std::int64_t{guild.guild_exp} + row.RwdGuildExp, std::numeric_limits<int>::max()));
  }
  const auto mine = FindBy(raid->member_list, &GuildRaidMemberProto::member_idx, call.user.user_idx);
  state.unpaid_id = mine ? row.Id : 0;
  state.unpaid_ratio = mine ? mine->raid_point_ratio : 0.0F;
}

void SettleOwnRaid(Call& call) {
  if (call.account.guild) SettleRaid(call);
}

// The raid to show: the running one, with its lives and members.
Ref<GuildRaidProto> Shown(const Reading& call) {
  const auto raid = RaidState(call).raid;
  return raid && IsRunning(call, *raid) ? raid : nullptr;
}

// The next boss after the last one beaten, the hardest staying.
Ref<KeTableGuildRaidData> NextRow(Call& call) {
  const int reach = RaidState(call).cleared_id + 1;
  Ref<KeTableGuildRaidData> next;
  for (const auto& row : call.tables.GuildRaid()) {
    if (!next || row->Id <= reach) next = row;
  }
  return Need(next, KTResult::BadMetaData);
}

List<Ref<GuildRaidEnemyProto>> BossParty(const Reading& call, const KeTableGuildRaidData& row) {
  List<Ref<GuildRaidEnemyProto>> enemies;
  for (const Fighter& fighter : LineUp(call.tables, row.BtlSet)) {
    const float life = std::floor(fighter.entry->life * kBossLifeFactor);
    enemies.push_back(Share(GuildRaidEnemyProto{.char_id = fighter.entry->char_id,
                                                .life = life,
                                                .life_play = life,
                                                .battle_point = static_cast<float>(fighter.entry->battle_point)}));
  }
  return enemies;
}

// The boss party as it stands now.
Side Wounded(const Reading& call, const GuildRaidProto& raid, const KeTableGuildRaidData& row) {
  Side side = LineUp(call.tables, row.BtlSet);
  for (int i = 0; i < side.Count() && i < raid.enemy_list.Count(); ++i) {
    side[i].entry->life = raid.enemy_list[i]->life;
    side[i].entry->life_play = std::max(raid.enemy_list[i]->life_play, 0.0F);
  }
  return side;
}

// Plays the rounds of one try and wears the boss party down. Returns the damage done.
int PlayTry(Call& call, GuildRaidProto& raid, List<Ref<BattleStartProto>>& records) {
  const KeTableGuildRaidData& row = RowOf(call, raid);
  const float before = LifeLeft(raid);
  for (int round = 0; round < kRoundsPerTry && LifeLeft(raid) > 0; ++round) {
    const auto record =
        Fight(call.tables,
              {.type = BattleType::GUILD_RAID_BATTLE,
               .allies = PartySide(call, PartyOf(call, PartyType::PARTY_GUILD_RAID), BattleType::GUILD_RAID_BATTLE),
               .enemies = Wounded(call, raid, row),
               .maxTurn = row.Turn > 0 ? row.Turn : kDefaultTurns,
               .metaId = row.Id,
               .btlSetId = row.BtlSet});
    const auto lives = LivesAfter(*record);
    for (const auto& enemy : record->enemy_list) {
      const int slot = static_cast<int>(enemy->actor_type) - static_cast<int>(KTActorType::Enemy1);
      if (slot < 0 || slot >= raid.enemy_list.Count()) continue;
      raid.enemy_list[slot]->life_play = std::max(lives.at(enemy->actor_type), 0.0F);
    }
    records.push_back(record);
  }
  return static_cast<int>(std::floor(before - LifeLeft(raid)));
}

// Her free try is the first one; after that she buys them one by one along the price ladder.
void PayForTry(Call& call, GuildRaidProto& raid, int asked) {
  const bool hasTried = FindBy(raid.member_list, &GuildRaidMemberProto::member_idx, call.user.user_idx) != nullptr;
  if (!hasTried && raid.extra_play_cnt == 0) {
    Require(asked == 0, KTResult::BadCount);
    return;
  }
  const auto extra = Need(call.tables.GuildRaidExtraPlay()[raid.extra_play_cnt + 1], KTResult::BadCount);
  Require(asked == extra->Id, KTResult::BadCount);
  Charge(call, CostType::DiaFreeFirst, extra->CostDia);
  raid.extra_play_cnt = extra->Id;
}

int GuildMedalId(const Reading& call) {
  const auto medal = call.tables.ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::GUILD_MEDAL; });
  return medal ? medal->Id : 0;
}

// The guild's members all hear of a new raid, whoever opened it: she or the mate `by`.
void Open(Call& call, std::int64_t by) {
  GuildRaidState& state = RaidState(call);
  const auto row = NextRow(call);
  state.raid = Share(GuildRaidProto{.raid_idx = ++state.next_idx,
                                    .end_at = call.now + kRaidSeconds,
                                    .meta_id = row->Id,
                                    .enemy_revision = 1,
                                    .enemy_list = BossParty(call, *row)});
  state.next_mate_try_at = call.now + kMateTryInterval;
  state.next_mate_open_at = state.raid->end_at + kMateOpenRest;
  call.Push(ChannelServerProtocol::GUILD_RAID_OPEN_NOTI_ID, GuildRaidOpenNoti{.end_at = state.raid->end_at});
  call.Raise(
      GuildNews{.kind = GuildNews::Kind::RaidOpened, .by = by, .amount = call.constants.GuildRaidCostGuildPoint});
}

// A staff mate opens the next raid once its rest is over: not the moment she comes back.
void LetAMateOpen(Call& call) {
  GuildRaidState& state = RaidState(call);
  if ((state.raid && !IsOver(call, *state.raid)) || !HasStaffMate(call)) return;
  if (state.next_mate_open_at == 0) state.next_mate_open_at = call.now + kMateOpenRest;
  if (call.now < state.next_mate_open_at) return;
  const auto staff = StaffMateToOpen(call, state.next_mate_open_at);
  if (!staff) return;
  state.next_mate_open_at = call.now + kMateOpenRest;
  SettleRaid(call);
  if (Shown(call) || call.account.guild->guild_point < call.constants.GuildRaidCostGuildPoint) return;
  ChangeGuild(call, -call.constants.GuildRaidCostGuildPoint);
  Open(call, staff->member_idx);
}

}  // namespace

// A raid that is over is settled whatever she asks of it or of her guild.
KEST_CATCH_UP(GuildRaidInfoReq) { SettleOwnRaid(call); }
KEST_CATCH_UP(GuildRaidRecordReq) { SettleOwnRaid(call); }
KEST_CATCH_UP(GuildInfoReq) { SettleOwnRaid(call); }

KEST_HANDLE(GuildRaidInfoReq) {
  RequireGuildMember(call);
  res.guild_raid = Shown(call);
  res.can_reward = RaidState(call).unpaid_id != 0;
  res.guild_point = call.account.guild->guild_point;
}

KEST_HANDLE(GuildRaidOpenReq) {
  RequireGuildStaff(call);
  SettleRaid(call);
  GuildRaidState& state = RaidState(call);
  Require(!Shown(call), KTResult::AlreadyOpenGuildRaid);
  res.guild_change_list = ChangeGuild(call, -call.constants.GuildRaidCostGuildPoint);
  Open(call, call.user.user_idx);
  res.guild_raid = state.raid;
}

KEST_HANDLE(GuildRaidBattleStartReq) {
  RequireGuildMember(call);
  const auto raid = RaidState(call).raid;
  Require(raid && raid->raid_idx == req.raid_idx && IsRunning(call, *raid), KTResult::BadTime);
  Require(req.enemy_revision == raid->enemy_revision, KTResult::BadRevision);
  Require(LifeLeft(*raid) > 0, KTResult::BadTime);
  Require(!req.char_id_list.empty(), KTResult::BadCount);
  PayForTry(call, *raid, req.extra_play_cnt);
  SetParty(call, PartyType::PARTY_GUILD_RAID, req.char_id_list);

  const int damage = PlayTry(call, *raid, res.battle_start_list);
  AddDamage(*raid, call.user.user_idx, call.user.user_name, call.user.portrait_id, damage);
  SettleRaid(call);
  std::int64_t lasts = 0;
  for (const auto& battle : res.battle_start_list) lasts += battle->play_time;
  call.Raise(
      GuildNews{.kind = GuildNews::Kind::RaidFought, .by = call.user.user_idx, .amount = damage, .lasts = lasts});
  res.raid_point = damage;
  res.extra_play_cnt = raid->extra_play_cnt;
  res.item_change_list = call.TakeChanges();
}

KEST_HANDLE(GuildRaidRecordReq) {
  RequireGuildMember(call);
  const GuildRaidState& state = RaidState(call);
  res.meta_id = state.record_meta_id;
  res.member_record_list = state.record_members;
}

KEST_HANDLE(GuildRaidRewardReq) {
  RequireGuildMember(call);
  SettleRaid(call);
  GuildRaidState& state = RaidState(call);
  const auto row = Need(call.tables.GuildRaid()[state.unpaid_id], KTResult::BadCount);
  const float ratio = std::exchange(state.unpaid_ratio, 0.0F);
  state.unpaid_id = 0;
  if (const auto gold = ExploreShareOf(ratio, row->RwdGold)) Grant(call, RwdType::GoldFree, 0, gold);
  const int medalId = GuildMedalId(call);
  if (const auto medals = ExploreShareOf(ratio, row->RwdMedal); medals && medalId) {
    Grant(call, RwdType::Material, medalId, medals);
  }
  res.can_reward = false;
  res.item_change_list = call.TakeChanges();
}

// A guild she joins has raids of its own, the next a rest after she came in: nothing of another's comes along, nor
// does its staff open one the moment she is in.
KEST_ON(GuildJoined) {
  if (event.member_idx != call.user.user_idx) return;
  GuildRaidState& state = RaidState(call);
  state = GuildRaidState{.next_idx = state.next_idx, .next_mate_open_at = call.now + kMateOpenRest};
}

// Her mates try the running raid now and then while the boss stands. A guild that she left takes its raids along.
KEST_ON(Tick) {
  GuildRaidState& state = RaidState(call);
  if (!call.account.guild && state.raid) state = {};
  LetAMateOpen(call);
  const auto& mates = call.State<GuildState>().mates;
  const auto raid = state.raid;
  if (!call.account.guild || !raid || mates.empty() || IsOver(call, *raid)) return;
  if (call.now < state.next_mate_try_at) return;
  state.next_mate_try_at = call.now + kMateTryInterval;
  const auto& mate = mates[static_cast<int>((call.now / kMateTryInterval) % mates.Count())];
  if (IsGoneForTheNight(call, mate->member_idx)) return;
  // Each try hits as hard as the day goes, from half to one and a half times a share.
  const auto dice = Mix(NeighbourSeed(call) ^ static_cast<std::uint64_t>(mate->member_idx) ^
                        static_cast<std::uint64_t>(call.now / kMateTryInterval));
  const float luck = 0.5F + static_cast<float>(dice % 1000) / 1000.0F;
  const float hit = std::ceil(LifeTotal(*raid) * kMateDamageShare * luck);
  float damage = hit;
  for (const auto& enemy : raid->enemy_list) {
    const float dealt = std::min(std::max(enemy->life_play, 0.0F), damage);
    enemy->life_play -= dealt;
    damage -= dealt;
  }
  const int dealt = static_cast<int>(hit - damage);
  AddDamage(*raid, mate->member_idx, mate->member_name, mate->portrait_id, dealt);
  SettleRaid(call);
}

// The hall's tag counts down the running one.
KEST_AFTER(GuildInfoReq) {
  if (!call.account.guild) return;
  if (const auto raid = RaidState(call).raid; raid && !IsOver(call, *raid)) res.guild_raid_end_at = raid->end_at;
}

// The demo guild fought one raid before, so its record has something to show; the boss stood, and her share is taken.
KEST_ON(DemoGuild) {
  if (!call.account.guild) return;
  constexpr int kOwnDamage = 184'000;
  GuildRaidProto last{.meta_id = NextRow(call)->Id};
  AddDamage(last, call.user.user_idx, call.user.user_name, call.user.portrait_id, kOwnDamage);
  // Each mate as their tries went, from a fifth to near her own.
  for (const auto& mate : call.State<GuildState>().mates) {
    const auto dice = Mix(NeighbourSeed(call) ^ static_cast<std::uint64_t>(mate->member_idx));
    const int damage = kOwnDamage / 5 + static_cast<int>(dice % static_cast<std::uint64_t>(kOwnDamage * 3 / 4));
    AddDamage(last, mate->member_idx, mate->member_name, mate->portrait_id, damage);
  }
  GuildRaidState& state = RaidState(call);
  state.record_meta_id = last.meta_id;
  state.record_members = last.member_list;
}

}  // namespace kest::server
