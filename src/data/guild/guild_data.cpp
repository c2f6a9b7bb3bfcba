/*
 * Copies the server's answers about the guild, its raid and the tournament into state that screens
 * read or subscribe to. Guild and tournament values are reactive and set one after another, so a
 * subscriber to an early field can still read old values in later ones. A match info is a fixed
 * snapshot: it compares its two sides with the guild index held at that moment, so the guild must
 * be filled in before matches are built.
 */
#include "data/guild/guild_data.h"

#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/record_lists.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/core/battle.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

constexpr int kBracketGroups = 4;

// Round32 has 16 matches, so each of the four groups holds 4. The 0 for other rounds makes the
// range check in BattleRoundGroup fail before it divides.
int MatchesPerGroup(GuildWarRoundType round) {
  switch (round) {
    case GuildWarRoundType::Round32: return 4;
    case GuildWarRoundType::Round16: return 2;
    case GuildWarRoundType::Round8: return 1;
    default: return 0;
  }
}

}  // namespace

void KeGuildData::Update(Ref<GuildProto> proto) {
  if (!proto) proto = MakeRef<GuildProto>();
  Idx.Set(proto->guild_idx);
  Name.Set(proto->guild_name);
  Lv.Set(proto->guild_lv);
  Exp.Set(proto->guild_exp);
  Point.Set(proto->guild_point);
  Crystal.Set(proto->guild_crystal);
  MemberCount.Set(proto->member_cnt);
  MaxMemberCount.Set(proto->max_member_cnt);
  LeaderIdx.Set(proto->guild_leader_idx);
  LeaderName.Set(proto->guild_leader_name);
  LeaderPortraitId.Set(proto->guild_leader_portrait_id);
  AutoJoin.Set(proto->auto_join);
  Concept.Set(proto->concept_);
  IsCondBp.Set(proto->is_cond_battle_point);
  CondBp.Set(proto->cond_battle_point);
  Notice.Set(proto->notice);
  Introduce.Set(proto->introduce);
}

void KeGuildRaidData::Updata(Ref<GuildRaidProto> raid) {
  RaidData = raid;
  // Without a raid both end times keep their last values, so check RaidData before reading them.
  if (raid) {
    RaidEndAt = KeTime::ConvertToLocalTime(raid->end_at, true);
    KeDataManager::Instance().GuildRaidEndAt = raid->end_at;
  }
  SkipTimer = KeTableManager::Instance().GameConstant()->GuildRaidBattleSkipSecond;
}

void KeGuildRaidData::SetResult(const List<Ref<BattleStartProto>>& battles) {
  ListForRaidResult = WithoutNulls(battles);
}

void KeGuildWarData::Update(Ref<GuildWarInfoRes> res) {
  CurrentRoundType.Set(res->round_type);
  NextRoundType.Set(res->next_round_type);
  NextRoundTime.Set(KeTime::ConvertToLocalTime(res->next_round_time));
  TurnIdx.Set(res->turn_idx);
}

KeGuildWarMatchInfo::KeGuildWarMatchInfo(Ref<GuildWarMatchProto> match)
    : MatchIdx(match->match_idx),
      RoundType(match->round_type),
      MatchSlot(match->match_slot),
      AttackGuildIdx(match->attack_guild_idx),
      AttackGuildName(match->attack_guild_name),
      AttackGuildPortraitId(match->attack_guild_leader_portrait_id),
      DefenseGuildIdx(match->defense_guild_idx),
      DefenseGuildName(match->defense_guild_name),
      DefenseGuildPortraitId(match->defense_guild_leader_portrait_id),
      MatchResult(match->match_result) {
  // An empty side of the bracket has index 0, and so has a player without a guild.
  const std::int64_t myGuild = KeDataManager::Instance().Guild->Idx.Value();
  IsMyGuildBattle = myGuild != 0 && (AttackGuildIdx == myGuild || DefenseGuildIdx == myGuild);
  // Reads RoundType and MatchSlot, which the initialiser list has already set.
  RoundGroup = BattleRoundGroup();
}

EGuildBattleRoundGroup KeGuildWarMatchInfo::BattleRoundGroup() const {
  const int perGroup = MatchesPerGroup(RoundType);
  if (MatchSlot < 1 || MatchSlot > perGroup * kBracketGroups) return EGuildBattleRoundGroup::All;
  // Slots fill the groups in order: slot 5 of Round16 gives (5 - 1) / 2 + 1 = 3, GroupC. The cast
  // relies on All being 0 and the groups following it in order.
  return static_cast<EGuildBattleRoundGroup>((MatchSlot - 1) / perGroup + 1);
}

}  // namespace kest
