#include <algorithm>
#include <cstdint>
#include <optional>

#include "protocol/battle_guild/deck.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/core/push.h"
#include "server/battle/simulator.h"
#include "server/handler.h"
#include "server/handlers/guild_state.h"
#include "server/handlers/land_war_state.h"
#include "server/server_rules/guild_grades.h"
#include "server/server_rules/land_war.h"
#include "server/server_rules/neighbours.h"
#include "tables/catalogue/guild_rows.h"

// The land war on the map of server_rules/land_war.h. The other guilds are the neighbours': they hold most lands at
// first, declare war on each other and on her guild on the server's clock, and beat defenders now and then, as her
// mates do in her guild's attacks.
namespace kest::server {
namespace {

// How often another guild declares war somewhere in a battle round.
constexpr std::int64_t kRivalInterval = 10 * kSecondsPerMinute;
// How often an attacker of the other side beats a defender in a running attack.
constexpr std::int64_t kBlowInterval = 4 * kSecondsPerMinute;
constexpr int kMaxDefenders = 5;
constexpr int kKeptRecords = 40;
constexpr int kKeptBattles = 60;

LandWarState& LandState(Call& call) { return call.State<LandWarState>(); }

std::int64_t MyGuild(const Reading& call) { return call.account.guild ? call.account.guild->guild_idx : 0; }

std::string MyGuildName(const Reading& call) { return call.account.guild ? call.account.guild->guild_name : ""; }

std::string GuildName(const Reading& call, std::int64_t guildIdx) {
  if (guildIdx == 0) return "";
  if (guildIdx == MyGuild(call)) return MyGuildName(call);
  const auto guild = FindNeighbourGuild(call, guildIdx);
  return guild ? guild->guild->guild_name : "";
}

bool IsRunning(const Reading& call, const LandWarLandProto& land) {
  return land.attack_guild_idx != 0 && land.attack_end_time > call.now;
}

// The neighbours' guilds hold the rim but for a few lands, and the middle.
List<Ref<LandWarLandProto>> FirstLands(const Reading& call) {
  const auto guilds = NeighbourGuilds(call);
  constexpr std::array kEmpty{6, 8};
  List<Ref<LandWarLandProto>> lands;
  int next = 0;
  for (const LandWarLand& place : kLandWarMap) {
    auto land = Share(LandWarLandProto{.land_idx = place.idx});
    if (std::ranges::find(kEmpty, place.idx) == kEmpty.end() && !guilds.empty()) {
      const auto& owner = guilds[next++ % guilds.Count()].guild;
      land->guild_idx = owner->guild_idx;
      land->guild_name = owner->guild_name;
    }
    lands.push_back(land);
  }
  return lands;
}

List<Ref<LandWarLandProto>>& Lands(Call& call) {
  auto& lands = LandState(call).lands;
  if (lands.empty()) lands = FirstLands(call);
  return lands;
}

Ref<LandWarLandProto> NeedLand(Call& call, int landIdx) {
  return Need(FindBy(Lands(call), &LandWarLandProto::land_idx, landIdx), KTResult::KTR_LAND_WAR_BAD_LAND_IDX);
}

Ref<LandWarFight> FightOn(Call& call, int landIdx) {
  return FindBy(LandState(call).fights, &LandWarFight::land_idx, landIdx);
}

Ref<LandWarRecordProto> AddRecord(Call& call, LandWarRecordType type, const LandWarLandProto& land,
                                  std::int64_t attacker) {
  auto& state = LandState(call);
  const auto place = FindLandWarLand(land.land_idx);
  auto record = Share(LandWarRecordProto{.record_idx = ++state.last_idx,
                                         .record_type = type,
                                         .attack_guild_idx = attacker,
                                         .attack_guild_name = GuildName(call, attacker),
                                         .defense_guild_idx = land.guild_idx,
                                         .defense_guild_name = land.guild_name,
                                         .land_grade = place ? place->grade : 0,
                                         .start_time = call.now});
  state.records.push_back(record);
  if (state.records.Count() > kKeptRecords) state.records.erase(state.records.begin());
  return record;
}

void EndRecord(Call& call, std::int64_t recordIdx, LandWarRecordType type, std::int64_t endedAt) {
  const auto record = FindBy(LandState(call).records, &LandWarRecordProto::record_idx, recordIdx);
  if (!record) return;
  record->record_type = type;
  record->end_time = endedAt;
}

List<Ref<LandWarBattleCharProto>> WholeLives(const Side& side) {
  List<Ref<LandWarBattleCharProto>> lives;
  for (const Fighter& fighter : side) {
    if (!fighter.entry || fighter.entry->char_id == 0) continue;
    lives.push_back(Share(LandWarBattleCharProto{.char_id = fighter.entry->char_id,
                                                 .job = fighter.entry->job,
                                                 .life = fighter.entry->life,
                                                 .life_play = fighter.entry->life}));
  }
  return lives;
}

bool IsDown(const List<Ref<LandWarBattleCharProto>>& lives) {
  return !lives.empty() && std::ranges::all_of(lives, [](const auto& life) { return life->life_play <= 0; });
}

bool IsStanding(const LandWarDefender& defender) { return !IsDown(defender.chars); }

// A fight lost is close when the defender's party had no more than this share of its life left.
constexpr double kCloseShare = 0.25;

bool IsNearlyDown(const List<Ref<LandWarBattleCharProto>>& lives) {
  double left = 0;
  double whole = 0;
  for (const auto& life : lives) {
    left += std::max(life->life_play, 0.0F);
    whole += life->life;
  }
  return whole > 0 && left <= kCloseShare * whole;
}

std::optional<Neighbour> Member(const Reading& call, std::int64_t memberIdx) { return FindNeighbour(call, memberIdx); }

Ref<LandWarDefender> DefenderOf(const KeTableSet& tables, const Neighbour& neighbour) {
  return Share(LandWarDefender{.member_idx = neighbour.user_idx,
                               .member_name = neighbour.user_name,
                               .portrait_id = neighbour.portrait_id,
                               .battle_point = neighbour.battle_point,
                               .chars = WholeLives(NeighbourSide(tables, neighbour, BattleType::LAND_WAR_BATTLE))});
}

Ref<LandWarDefender> SelfAsDefender(const Reading& call) {
  const auto party = PartyOf(call, PartyType::PARTY_LAND_WAR_DEFENSE);
  if (party.empty()) return nullptr;
  return Share(LandWarDefender{.member_idx = call.user.user_idx,
                               .member_name = call.user.user_name,
                               .portrait_id = call.user.portrait_id,
                               .battle_point = PartyBattlePoint(call, PartyType::PARTY_LAND_WAR_DEFENSE),
                               .chars = WholeLives(PartySide(call, party, BattleType::LAND_WAR_BATTLE))});
}

// Her guild is defended by her defence party and her mates; another guild by its members.
List<Ref<LandWarDefender>> FreshDefenders(Call& call, std::int64_t guildIdx) {
  List<Ref<LandWarDefender>> defenders;
  const auto add = [&](Ref<LandWarDefender> defender) {
    if (defender && defenders.Count() < kMaxDefenders) defenders.push_back(std::move(defender));
  };
  if (guildIdx != 0 && guildIdx == MyGuild(call)) {
    add(SelfAsDefender(call));
    for (const auto& mate : call.State<GuildState>().mates) {
      if (const auto neighbour = Member(call, mate->member_idx)) add(DefenderOf(call.tables, *neighbour));
    }
    return defenders;
  }
  const auto guild = FindNeighbourGuild(call, guildIdx);
  if (!guild) return defenders;
  for (const auto& member : guild->members) {
    if (const auto neighbour = Member(call, member->member_idx)) add(DefenderOf(call.tables, *neighbour));
  }
  return defenders;
}

List<Ref<LandWarDefender>> DefendersOf(Call& call, const LandWarLandProto& land) {
  if (const auto fight = FightOn(call, land.land_idx); fight && IsRunning(call, land)) return fight->defenders;
  return FreshDefenders(call, land.guild_idx);
}

Ref<LandWarDefenseProto> AsProto(const LandWarDefender& defender) {
  return Share(LandWarDefenseProto{.member_idx = defender.member_idx,
                                   .member_name = defender.member_name,
                                   .portrait_id = defender.portrait_id,
                                   .member_dead = !IsStanding(defender),
                                   .defense_char_list = defender.chars,
                                   .battle_point = defender.battle_point,
                                   .defense_revision = defender.revision});
}

void StartFight(Call& call, LandWarLandProto& land, std::int64_t attacker, std::int64_t end) {
  land.attack_guild_idx = attacker;
  land.attack_guild_name = GuildName(call, attacker);
  land.attack_end_time = end;
  const auto record = AddRecord(call, LandWarRecordType::LAND_WAR_RECORD_ATTACK_DECLARE, land, attacker);
  std::erase_if(LandState(call).fights, [&](const auto& fight) { return fight->land_idx == land.land_idx; });
  LandState(call).fights.push_back(Share(LandWarFight{.land_idx = land.land_idx,
                                                      .record_idx = record->record_idx,
                                                      .defenders = FreshDefenders(call, land.guild_idx),
                                                      .next_blow_at = call.now + kBlowInterval}));
  if (land.guild_idx != 0 && land.guild_idx == MyGuild(call) && attacker != MyGuild(call)) {
    call.Raise(GuildNews{.kind = GuildNews::Kind::WarDeclared, .name = land.attack_guild_name});
  }
}

void PayLand(Call& call, int landIdx) {
  if (const auto place = FindLandWarLand(landIdx))
    LandState(call).reward_grade = LandState(call).last_grade = place->grade;
}

// The attacker takes the land, or goes home beaten: now, or when the war's hour ran out, however long ago that was.
void EndFight(Call& call, LandWarLandProto& land, bool taken, std::int64_t endedAt) {
  const std::int64_t attacker = land.attack_guild_idx;
  if (const auto fight = FightOn(call, land.land_idx)) {
    EndRecord(call, fight->record_idx,
              taken ? LandWarRecordType::LAND_WAR_RECORD_WIN_OCCUPY : LandWarRecordType::LAND_WAR_RECORD_LOSE, endedAt);
    std::erase(LandState(call).fights, fight);
  }
  const bool mineLost = taken && land.guild_idx != 0 && land.guild_idx == MyGuild(call);
  if (taken) {
    land.guild_idx = attacker;
    land.guild_name = GuildName(call, attacker);
    if (attacker == MyGuild(call)) PayLand(call, land.land_idx);
  }
  land.attack_guild_idx = 0;
  land.attack_guild_name = "";
  land.attack_end_time = 0;
  if (taken && attacker == MyGuild(call)) call.Raise(GuildNews{.kind = GuildNews::Kind::LandTaken, .at = endedAt});
  if (!mineLost) return;
  call.Raise(GuildNews{.kind = GuildNews::Kind::LandLost, .at = endedAt});
  auto& state = LandState(call);
  state.fail_type = LandWarUnexpectedAttackFailType::DefenseFail;
  state.fail_at = endedAt;
  call.Push(ChannelServerProtocol::LAND_WAR_UNEXPTECTED_ATTACK_FAIL_NOTI_ID,
            LandWarUnexpectedAttackFailNoti{state.fail_type, state.fail_at});
}

bool AllDown(const LandWarFight& fight) {
  return std::ranges::none_of(fight.defenders, [](const auto& defender) { return IsStanding(*defender); });
}

// Her guild's wars are fought out; the others' are decided by the clock at their end.
bool IsTaken(Call& call, const LandWarLandProto& land) {
  const auto fight = FightOn(call, land.land_idx);
  const bool mine = land.attack_guild_idx == MyGuild(call) || land.guild_idx == MyGuild(call);
  if (mine) return fight && AllDown(*fight);
  return (land.land_idx + land.attack_end_time / kRivalInterval) % 2 == 0;
}

// Lands name her guild as it is called now, after a rename too; records keep the names of their day.
void FollowMyName(Call& call) {
  const std::int64_t mine = MyGuild(call);
  if (mine == 0) return;
  const std::string name = MyGuildName(call);
  for (const auto& land : Lands(call)) {
    if (land->guild_idx == mine) land->guild_name = name;
    if (land->attack_guild_idx == mine) land->attack_guild_name = name;
  }
}

// A new round forgets the last one's counts; attacks past their end are decided. Gives the lands that changed.
List<Ref<LandWarLandProto>> Settle(Call& call) {
  FollowMyName(call);
  auto& state = LandState(call);
  const LandWarRound round = LandWarRoundAt(call, call.now);
  if (state.round_start != round.start) {
    state.round_start = round.start;
    state.attack_count = 0;
    state.battle_count = 0;
    state.lives.clear();
  }
  List<Ref<LandWarLandProto>> changed;
  for (const auto& land : Lands(call)) {
    if (land->attack_guild_idx == 0 || land->attack_end_time > call.now) continue;
    EndFight(call, *land, IsTaken(call, *land), land->attack_end_time);
    changed.push_back(land);
  }
  return changed;
}

// A guild without land begins at the rim; one with land goes on from it.
bool IsNextTarget(Call& call, const LandWarLand& place) {
  const std::int64_t mine = MyGuild(call);
  const auto& lands = Lands(call);
  const bool ownsAny = lands.IndexWhere([&](const auto& land) { return land->guild_idx == mine; }) >= 0;
  if (!ownsAny) return place.grade == kLandWarEntryGrade;
  return std::ranges::any_of(kLandWarMap, [&](const LandWarLand& other) {
    if (other.next != place.idx) return false;
    const auto land = FindBy(lands, &LandWarLandProto::land_idx, other.idx);
    return land && land->guild_idx == mine;
  });
}

// In a battle round the neighbours' guilds go to war too: on the next land that is free, but never on their own.
// They fight over the middle, and over her guild's lands; those her guild may attack next are left to it, or she
// would find them always taken.
Ref<LandWarLandProto> RivalDeclares(Call& call, const LandWarRound& round) {
  auto& state = LandState(call);
  if (round.type != LandWarRoundType::LAND_WAR_BATTLE || call.now < state.next_rival_at) return nullptr;
  state.next_rival_at = call.now + kRivalInterval;
  const auto guilds = NeighbourGuilds(call);
  if (guilds.empty()) return nullptr;
  const auto& rival = guilds[static_cast<int>((call.now / kRivalInterval) % guilds.Count())].guild;
  const auto& lands = Lands(call);
  for (int i = 0; i < lands.Count(); ++i) {
    const auto& land = lands[static_cast<int>((call.now / kRivalInterval + i) % lands.Count())];
    if (IsRunning(call, *land) || land->guild_idx == 0 || land->guild_idx == rival->guild_idx) continue;
    // The rim is left to newcomers such as her guild.
    const auto place = FindLandWarLand(land->land_idx);
    if (place && place->grade == kLandWarEntryGrade && land->guild_idx != MyGuild(call)) continue;
    if (place && MyGuild(call) != 0 && IsNextTarget(call, *place)) continue;
    const std::int64_t end =
        std::min(call.now + std::int64_t{call.constants.LandWarAttackMinute} * kSecondsPerMinute, round.end);
    StartFight(call, *land, rival->guild_idx, end);
    return land;
  }
  return nullptr;
}

void PushLands(Call& call, const List<Ref<LandWarLandProto>>& lands) {
  if (lands.empty()) return;
  call.Push(ChannelServerProtocol::LAND_WAR_LAND_NOTI_ID, LandWarLandNoti{lands});
}

void RequireBattleRound(const Reading& call) {
  Require(LandWarRoundAt(call, call.now).type == LandWarRoundType::LAND_WAR_BATTLE,
          KTResult::KTR_LAND_WAR_BAD_ROUND_TYPE);
}

Ref<LandWarLandProto> MyAttack(Call& call) {
  return Lands(call).Find(
      [&](const auto& land) { return land->attack_guild_idx == MyGuild(call) && IsRunning(call, *land); });
}

List<Ref<LandWarBattleCharProto>> MyLives(Call& call) {
  auto& lives = LandState(call).lives;
  if (lives.empty()) {
    const auto party = PartyOf(call, PartyType::PARTY_LAND_WAR_ATTACK);
    if (!party.empty()) lives = WholeLives(PartySide(call, party, BattleType::LAND_WAR_BATTLE));
  }
  return lives;
}

// A side as the last battles left it.
void Hurt(Side& side, const List<Ref<LandWarBattleCharProto>>& lives) {
  for (Fighter& fighter : side) {
    if (!fighter.entry) continue;
    const auto life = FindBy(lives, &LandWarBattleCharProto::char_id, fighter.entry->char_id);
    if (life) fighter.entry->life_play = std::min(life->life_play, fighter.entry->life);
  }
}

void CarryLives(const List<Ref<EntryProto>>& entries, const std::map<KTActorType, float>& left,
                List<Ref<LandWarBattleCharProto>>& lives) {
  for (const auto& entry : entries) {
    const auto life = FindBy(lives, &LandWarBattleCharProto::char_id, entry->char_id);
    const auto after = left.find(entry->actor_type);
    if (life && after != left.end()) life->life_play = std::max(after->second, 0.0F);
  }
}

Side SideOf(Call& call, const LandWarDefender& defender) {
  const auto neighbour = Member(call, defender.member_idx);
  Require(neighbour.has_value(), KTResult::KTR_LAND_WAR_CAN_BATTLE_DEFENSE_NULL);
  Side side = NeighbourSide(call.tables, *neighbour, BattleType::LAND_WAR_BATTLE);
  Hurt(side, defender.chars);
  return side;
}

void KeepBattle(Call& call, std::int64_t warIdx, const std::string& attackerName, const LandWarDefender& defender,
                Ref<BattleStartProto> record) {
  auto& state = LandState(call);
  state.battles.push_back(
      Share(LandWarKeptBattle{.record_idx = warIdx,
                              .battle = Share(LandWarBattleRecordProto{.battle_record_idx = ++state.last_idx,
                                                                       .attack_member_name = attackerName,
                                                                       .defense_member_name = defender.member_name,
                                                                       .battle_result = record->battle_result}),
                              .record = std::move(record)}));
  if (state.battles.Count() > kKeptBattles) state.battles.erase(state.battles.begin());
}

void Blow(Call& call, LandWarDefender& defender) {
  for (const auto& life : defender.chars) life->life_play = 0;
  ++defender.revision;
}

// Who of the attacking side fights the next blow: her mates take turns in her guild's attack, a rival's members in
// its attack on her guild.
std::optional<Neighbour> Striker(Call& call, const LandWarLandProto& land, int turn) {
  List<std::int64_t> members;
  if (land.attack_guild_idx == MyGuild(call)) {
    for (const auto& mate : call.State<GuildState>().mates) members.push_back(mate->member_idx);
  } else if (const auto guild = FindNeighbourGuild(call, land.attack_guild_idx)) {
    for (const auto& member : guild->members) members.push_back(member->member_idx);
  }
  if (members.empty()) return std::nullopt;
  return Member(call, members[turn % members.Count()]);
}

// A land-war attack is lost only when the attacker's party falls: one that outlasts the turn limit is won, and the
// defender is beaten as by any other win.
Ref<BattleStartProto> FightAnAttack(const KeTableSet& tables, const Battle& battle) {
  auto record = Fight(tables, battle);
  if (record->battle_result == BattleResult::TURN_OVER_LOSE) record->battle_result = BattleResult::WIN;
  return record;
}

// How the striker beat the defender: the first of a few seeded fights that the striker wins. None when every one of
// them was lost, which the blow does not wait for.
Ref<BattleStartProto> StrikeRecord(Call& call, const Neighbour& striker, const LandWarDefender& defender, int landIdx) {
  constexpr std::uint32_t kTries = 4;
  for (std::uint32_t seed = 1; seed <= kTries; ++seed) {
    auto record =
        FightAnAttack(call.tables, {.type = BattleType::LAND_WAR_BATTLE,
                                    .allies = NeighbourSide(call.tables, striker, BattleType::LAND_WAR_BATTLE),
                                    .enemies = SideOf(call, defender),
                                    .maxTurn = call.constants.LandWarTurnLimit,
                                    .metaId = landIdx,
                                    .seed = seed + static_cast<std::uint32_t>(defender.revision) * kTries});
    if (record->battle_result == BattleResult::WIN) return record;
  }
  return nullptr;
}

// Someone of the attacking side beats the next defender who stands: her mates in her guild's attack, a rival's
// members in an attack on her guild; the battle is kept with the war's. Elsewhere the wars are decided at their end.
void Blows(Call& call, List<Ref<LandWarLandProto>>& changed) {
  for (const auto& fight : List<Ref<LandWarFight>>(LandState(call).fights)) {
    const auto land = FindBy(Lands(call), &LandWarLandProto::land_idx, fight->land_idx);
    if (!land || !IsRunning(call, *land) || call.now < fight->next_blow_at) continue;
    const bool mine = land->attack_guild_idx == MyGuild(call) || land->guild_idx == MyGuild(call);
    if (!mine) continue;
    fight->next_blow_at = call.now + kBlowInterval;
    const auto standing = fight->defenders.Find(
        [&](const auto& defender) { return IsStanding(*defender) && defender->member_idx != call.user.user_idx; });
    if (!standing) continue;
    if (const auto striker = Striker(call, *land, standing->revision)) {
      if (auto record = StrikeRecord(call, *striker, *standing, land->land_idx)) {
        KeepBattle(call, fight->record_idx, striker->user_name, *standing, std::move(record));
      }
    }
    Blow(call, *standing);
    if (land->guild_idx == MyGuild(call)) call.Raise(GuildNews{GuildNews::Kind::DefenceBeaten, standing->member_idx});
    call.Push(ChannelServerProtocol::LAND_WAR_DEFENSE_NOTI_ID,
              LandWarDefenseNoti{.guild_idx = land->guild_idx,
                                 .member_idx = standing->member_idx,
                                 .member_dead = true,
                                 .defense_char_list = standing->chars,
                                 .defense_revision = standing->revision});
    if (!AllDown(*fight) || land->attack_guild_idx != MyGuild(call)) continue;
    EndFight(call, *land, true, call.now);
    changed.push_back(land);
  }
}

// The battle round before the one now, or none when the calendar has no rounds.
std::optional<LandWarRound> LastBattleRound(const Reading& call) {
  LandWarRound round = LandWarRoundAt(call, call.now);
  for (int i = 0; i < 2; ++i) {
    round = LandWarRoundAt(call, round.start - 1);
    if (round.type == LandWarRoundType::LAND_WAR_BATTLE) return round;
  }
  return std::nullopt;
}

// Her party, hurt as `lives` say, against one defender of the land; a seed gives the same fight every time.
auto FightDefender(Call& call, const auto& party, const auto& lives, const auto& defender, int landIdx,
                   std::optional<std::uint32_t> seed = std::nullopt) {
  Side allies = PartySide(call, party, BattleType::LAND_WAR_BATTLE);
  Hurt(allies, lives);
  return FightAnAttack(call.tables, {.type = BattleType::LAND_WAR_BATTLE,
                                     .allies = std::move(allies),
                                     .enemies = SideOf(call, defender),
                                     .maxTurn = call.constants.LandWarTurnLimit,
                                     .metaId = landIdx,
                                     .seed = seed});
}

// She fights the land's defenders one after another until her party falls, as she would in that attack. Seeded, so
// that every demo account has the same past and the server's dice are left as they were.
void FightPastAttack(Call& call, const LandWarLandProto& land, std::int64_t warIdx) {
  const auto party = PartyOf(call, PartyType::PARTY_LAND_WAR_ATTACK);
  if (party.empty()) return;
  auto& lives = LandState(call).lives;
  lives = WholeLives(PartySide(call, party, BattleType::LAND_WAR_BATTLE));
  std::uint32_t seed = 0;
  for (const auto& defender : FreshDefenders(call, land.guild_idx)) {
    if (IsDown(lives) || LandState(call).battle_count >= call.constants.LandWarMemberBattleCnt) break;
    auto record = FightDefender(call, party, lives, *defender, land.land_idx, ++seed);
    CarryLives(record->ally_list, LivesAfter(*record), lives);
    ++LandState(call).battle_count;
    KeepBattle(call, warIdx, call.user.user_name, *defender, std::move(record));
  }
  // Those counts were the last round's.
  lives.clear();
  LandState(call).battle_count = 0;
}

}  // namespace

Ref<LandWarLandProto> DeclareWar(Call& call, int landIdx) {
  RequireGuildStaff(call);
  Settle(call);
  RequireBattleRound(call);
  const LandWarLand* place = FindLandWarLand(landIdx);
  Require(place != nullptr, KTResult::KTR_LAND_WAR_BAD_LAND_IDX);
  const auto land = NeedLand(call, landIdx);
  Require(!IsRunning(call, *land), KTResult::KTR_LAND_WAR_ALREADY_ATTACK_GUILD);
  Require(!MyAttack(call), KTResult::KTR_LAND_WAR_ALREADY_ATTACK_GUILD);
  Require(land->guild_idx != MyGuild(call), KTResult::KTR_LAND_WAR_BAD_GUILD_IDX);
  Require(IsNextTarget(call, *place), KTResult::KTR_LAND_WAR_LAND_GRADE);
  Require(!PartyOf(call, PartyType::PARTY_LAND_WAR_DEFENSE).empty(), KTResult::KTR_LAND_WAR_DEFENSE_LIST_EMPTY);
  auto& state = LandState(call);
  Require(state.attack_count < call.constants.LandWarAttackCnt, KTResult::KTR_LAND_WAR_BAD_ATTACK_COUNT);
  ++state.attack_count;

  if (land->guild_idx == 0) {
    AddRecord(call, LandWarRecordType::LAND_WAR_RECORD_EMPTY_OCCUPY, *land, MyGuild(call));
    land->guild_idx = MyGuild(call);
    land->guild_name = MyGuildName(call);
    PayLand(call, land->land_idx);
    return land;
  }
  const LandWarRound round = LandWarRoundAt(call, call.now);
  const std::int64_t end =
      std::min(call.now + std::int64_t{call.constants.LandWarAttackMinute} * kSecondsPerMinute, round.end);
  StartFight(call, *land, MyGuild(call), end);
  state.battle_count = 0;
  state.lives.clear();
  return land;
}

// A new round's counts and the attacks past their end are settled whatever she asks of the war.
KEST_CATCH_UP(LandWarInfoReq) { Settle(call); }
KEST_CATCH_UP(LandWarRecordReq) { Settle(call); }

KEST_HANDLE(LandWarInfoReq) {
  const auto& state = call.State<LandWarState>();
  const LandWarRound round = LandWarRoundAt(call, call.now);
  res.current_round_type = round.type;
  res.current_round_time = round.end;
  res.land_list = state.lands;
  res.attack_count = state.attack_count;
  const auto row = state.reward_grade ? call.tables.LandWar()[state.reward_grade] : nullptr;
  res.rwd_fix_meta_id = row ? row->Reward : 0;
  res.unexpected_attack_fail_type = state.fail_type;
  res.unexpected_attack_fail_at = state.fail_at;
}

// An empty land is taken at once; on a held one war is declared, and her guild's members fight its defenders.
KEST_HANDLE(LandWarAttackReq) {
  Require(FindLandWarLand(req.land_idx) != nullptr, KTResult::KTR_LAND_WAR_BAD_LAND_IDX);
  Settle(call);
  Require(NeedLand(call, req.land_idx)->guild_idx == req.guild_idx, KTResult::KTR_LAND_WAR_ALREADY_OCCUPY);
  res.land_list = {DeclareWar(call, req.land_idx)};
  res.attack_count = LandState(call).attack_count;
}

KEST_HANDLE(LandWarBattleInfoReq) {
  Settle(call);
  const auto land = NeedLand(call, req.land_idx);
  Require(land->guild_idx == req.guild_idx, KTResult::KTR_LAND_WAR_BAD_GUILD_IDX);
  for (const auto& defender : DefendersOf(call, *land)) res.defense_list.push_back(AsProto(*defender));
  const bool attacking = land->attack_guild_idx == MyGuild(call) && MyGuild(call) != 0;
  if (!attacking) return;
  res.char_list = MyLives(call);
  res.member_dead = IsDown(res.char_list);
  res.battle_count = LandState(call).battle_count;
}

LandWarBattleStartRes AttackDefender(Call& call, const LandWarBattleStartReq& req) {
  LandWarBattleStartRes res;
  Need(call.account.guild, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  Settle(call);
  RequireBattleRound(call);
  const auto land = NeedLand(call, req.land_idx);
  Require(land->attack_guild_idx == MyGuild(call) && IsRunning(call, *land), KTResult::KTR_LAND_WAR_ALREADY_ATTACK_END);
  Require(land->guild_idx == req.guild_idx, KTResult::KTR_LAND_WAR_BAD_GUILD_IDX);
  auto& state = LandState(call);
  Require(state.battle_count < call.constants.LandWarMemberBattleCnt, KTResult::KTR_LAND_WAR_BAD_BATTLE_COUNT);
  const auto party = PartyOf(call, PartyType::PARTY_LAND_WAR_ATTACK);
  Require(!party.empty(), KTResult::KTR_LAND_WAR_ATTACK_LIST_EMPTY);
  auto lives = MyLives(call);
  Require(!IsDown(lives), KTResult::KTR_LAND_WAR_ATTACK_LIST_EMPTY);
  const auto fight = Need(FightOn(call, land->land_idx), KTResult::KTR_LAND_WAR_ALREADY_ATTACK_END);
  const auto defender = Need(FindBy(fight->defenders, &LandWarDefender::member_idx, req.member_idx),
                             KTResult::KTR_LAND_WAR_CAN_BATTLE_DEFENSE_NULL);
  Require(IsStanding(*defender), KTResult::KTR_LAND_WAR_CAN_BATTLE_DEFENSE_NULL);
  Require(defender->revision == req.defense_revision, KTResult::KTR_LAND_WAR_ALREADY_BATTLE_MEMBER);

  auto record = FightDefender(call, party, lives, *defender, land->land_idx);
  const auto left = LivesAfter(*record);
  CarryLives(record->ally_list, left, state.lives);
  CarryLives(record->enemy_list, left, defender->chars);
  if (record->battle_result == BattleResult::WIN) Blow(call, *defender);
  ++defender->revision;
  ++state.battle_count;
  KeepBattle(call, fight->record_idx, call.user.user_name, *defender, record);
  call.Raise(GuildNews{.kind = GuildNews::Kind::LandFought,
                       .by = call.user.user_idx,
                       .amount = record->battle_result == BattleResult::WIN ? 1 : 0,
                       .name = defender->member_name,
                       .lasts = record->play_time,
                       .close = IsNearlyDown(defender->chars)});

  res.battle_start = record;
  res.battle_count = state.battle_count;
  res.char_list = state.lives;
  res.defense_char_list = defender->chars;
  res.defense_revision = defender->revision;
  if (!IsStanding(*defender)) res.dead_member_idx = defender->member_idx;
  if (IsDown(state.lives)) res.dead_member_idx = call.user.user_idx;
  if (!AllDown(*fight)) return res;
  EndFight(call, *land, true, call.now);
  res.land_list = {land};
  return res;
}

KEST_HANDLE(LandWarBattleStartReq) { res = AttackDefender(call, req); }

KEST_HANDLE(LandWarRecordReq) {
  res.record_list = call.State<LandWarState>().records;
  std::ranges::reverse(res.record_list);
}

KEST_HANDLE(LandWarBattleRecordReq) {
  const auto& state = LandState(call);
  Need(FindBy(state.records, &LandWarRecordProto::record_idx, req.record_idx), KTResult::KTR_LAND_WAR_BAD_RECORD_IDX);
  for (const auto& kept : state.battles) {
    if (kept->record_idx == req.record_idx) res.battle_record_list.push_back(kept->battle);
  }
}

KEST_HANDLE(LandWarReplayReq) {
  const auto kept = LandState(call).battles.Find(
      [&](const auto& battle) { return battle->battle && battle->battle->battle_record_idx == req.battle_record_idx; });
  res.battle_info = Need(kept, KTResult::KTR_LAND_WAR_BAD_RECORD_IDX)->record;
}

// The reward of the land her guild took last; the guild gains its experience too.
KEST_HANDLE(LandWarRewardCollectReq) {
  auto& state = LandState(call);
  const auto row = Need(state.reward_grade ? call.tables.LandWar()[state.reward_grade] : nullptr,
                        KTResult::KTR_LAND_WAR_ALREADY_REWARDED);
  Grant(call, RollFix(call, row->Reward));
  if (call.account.guild) {
    auto& guild = *call.account.guild;
    guild.guild_exp = static_cast<int>(
        std::min<std::int64_t>(std::int64_t{guild.guild_exp} + row->RwdGuildExp, std::numeric_limits<int>::max()));
  }
  state.reward_grade = 0;
  res.change_list = call.TakeChanges();
}

// Changing the attack party is refused once she has fought in the running attack.
KEST_AFTER(PartyUpdateReq) {
  if (!req.party_info || req.party_info->party_type != PartyType::PARTY_LAND_WAR_ATTACK) return;
  Settle(call);
  Require(LandState(call).battle_count == 0 || !MyAttack(call), KTResult::KTR_LAND_WAR_BAD_BATTLE_COUNT);
  LandState(call).lives.clear();
}

KEST_ON(Tick) {
  if (!call.account.guild) return;
  auto changed = Settle(call);
  if (const auto declared = RivalDeclares(call, LandWarRoundAt(call, call.now))) changed.push_back(declared);
  Blows(call, changed);
  PushLands(call, changed);
}

// The demo guild has been in the war: in the last battle round it took an empty land of the rim, then attacked the
// land beside it and was beaten back, after she had fought its defenders. Its reward is already collected.
KEST_ON(DemoAccount) {
  if (!call.account.guild) return;
  constexpr int kTakenLand = 6;
  constexpr int kAttackedLand = 7;
  constexpr std::int64_t kTakenAfter = 20 * kSecondsPerMinute;
  constexpr std::int64_t kAttackedAfter = 80 * kSecondsPerMinute;
  const auto round = LastBattleRound(call);
  const auto taken = FindBy(Lands(call), &LandWarLandProto::land_idx, kTakenLand);
  const auto attacked = FindBy(Lands(call), &LandWarLandProto::land_idx, kAttackedLand);
  if (!round || !taken || !attacked || taken->guild_idx != 0 || attacked->guild_idx == 0) return;

  AddRecord(call, LandWarRecordType::LAND_WAR_RECORD_EMPTY_OCCUPY, *taken, MyGuild(call))->start_time =
      round->start + kTakenAfter;
  taken->guild_idx = MyGuild(call);
  taken->guild_name = MyGuildName(call);
  if (const auto place = FindLandWarLand(kTakenLand)) LandState(call).last_grade = place->grade;

  const auto war = AddRecord(call, LandWarRecordType::LAND_WAR_RECORD_LOSE, *attacked, MyGuild(call));
  war->start_time = round->start + kAttackedAfter;
  war->end_time = war->start_time + std::int64_t{call.constants.LandWarAttackMinute} * kSecondsPerMinute;
  FightPastAttack(call, *attacked, war->record_idx);
}

// The hall's building shows the grade of the land that her guild took last.
KEST_AFTER(GuildInfoReq) {
  if (call.account.guild) res.last_land_war_grade = call.State<LandWarState>().last_grade;
}

}  // namespace kest::server
