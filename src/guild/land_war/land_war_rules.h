// What the land-war windows ask of the lands alike.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/ref.h"

namespace kest {

class KeLandWarSpotData;

namespace KeLandWar {

// 0 without a guild.
std::int64_t MyGuild();
bool IsBattleRound();
// Its attack has not ended.
bool IsFighting(const KeLandWarSpotData& spot);
// The title of a land of that grade, which also names it in messages; empty for no grade.
std::string LandName(int grade);
// Declarations of war that the guild has left this round.
int DeclarationsLeft();
bool HasDefenseDeck();
// The first land of the guild, or that it attacks whatever the end; null when none.
Ref<KeLandWarSpotData> OwnSpot();
Ref<KeLandWarSpotData> AttackedSpot();

}  // namespace KeLandWar
}  // namespace kest
