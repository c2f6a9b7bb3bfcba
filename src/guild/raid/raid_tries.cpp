/*
 * Works out which try a player has next from the raid's extra count and member list, and builds
 * the caption of a raid's boss.
 */
#include "guild/raid/raid_tries.h"

#include <algorithm>

#include "data/data_manager.h"
#include "data/shorthands.h"
#include "protocol/battle_guild/guild_raid.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/text.h"

namespace kest {

KeGuildRaidTries GuildRaidTriesOf(const GuildRaidProto& raid, std::int64_t userIdx) {
  const int extraCount = Tables().GuildRaidExtraPlay().Count();
  // Clamped so that extraLeft stays between 0 and extraCount.
  const int used = std::clamp(raid.extra_play_cnt, 0, extraCount);
  const bool hasTried = raid.member_list.IndexWhere(
                            [userIdx](const auto& member) { return member && member->member_idx == userIdx; }) >= 0;
  KeGuildRaidTries tries{.extraLeft = extraCount - used, .extraCount = extraCount};
  // With 3 extra rows, a count of 0 and her name on the member list, the free try is gone and
  // nextExtra is 1; at a count of 3 she is exhausted and it stays 0.
  tries.isFree = used == 0 && !hasTried;
  tries.isExhausted = !tries.isFree && used >= extraCount;
  if (!tries.isFree && !tries.isExhausted) tries.nextExtra = used + 1;
  return tries;
}

namespace {

constexpr int kTextPair = 2000241;
constexpr int kTextRaidLevel = 2000522;

}  // namespace

std::string GuildRaidBossCaption(const KeTableGuildRaidData& row) {
  const auto show = KeDataManager::GetSubCharShow(row.BossChar);
  return GetString(kTextPair, GetString(kTextRaidLevel, row.Level), show ? GetString(show->Name) : std::string{});
}

}  // namespace kest
