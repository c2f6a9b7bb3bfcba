// The land war's map and calendar, the same for every account. Staff of a guild declare war on a land in a battle
// round, its members fight the land's defenders one by one, and the guild takes the land when none is left standing.
// A guild starts on the lands at the rim and moves inwards along the links.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/battle_guild/land_war.h"
#include "protocol/core/enums.h"
#include "server/call.h"

namespace kest::server {

struct LandWarLand {
  int idx = 0;
  // 1 is the centre; 3 the rim, where a guild without land may begin.
  int grade = 0;
  // The land this one leads to, 0 for the centre.
  int next = 0;
};

inline constexpr int kLandWarEntryGrade = 3;
inline constexpr std::array<LandWarLand, 9> kLandWarMap{
    {{1, 1, 0}, {2, 2, 1}, {3, 2, 1}, {4, 2, 1}, {5, 3, 2}, {6, 3, 2}, {7, 3, 3}, {8, 3, 4}, {9, 3, 4}}};

// Null for an idx of no land.
const LandWarLand* FindLandWarLand(int idx);

struct LandWarRound {
  LandWarRoundType type = LandWarRoundType::LAND_WAR_NONE;
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Ready and battle rounds take turns from the start of the schedules, ready first.
LandWarRound LandWarRoundAt(const Reading& call, std::int64_t time);

// Her guild takes the land while it is empty, or else declares war on its holder, as its staff may in a battle
// round. Refuses as LandWarAttackReq does. Gives the land.
Ref<LandWarLandProto> DeclareWar(Call& call, int landIdx);
// One of her battles in her guild's running attack, as LandWarBattleStartReq asks for it.
LandWarBattleStartRes AttackDefender(Call& call, const LandWarBattleStartReq& req);

}  // namespace kest::server
