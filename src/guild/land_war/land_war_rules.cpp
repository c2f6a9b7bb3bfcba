/*
 * Answers the land-war windows' questions from the shared data and the constant table. Nothing is
 * kept here, so each answer holds only for the moment of the call and has to be asked again after
 * a change.
 */
#include "guild/land_war/land_war_rules.h"

#include <iterator>

#include "core/time/time.h"
#include "data/characters/party_data.h"
#include "data/data_manager.h"
#include "data/guild/land_war_data.h"
#include "data/user_data.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest::KeLandWar {

std::int64_t MyGuild() { return KeDataManager::Instance().User->GuildIdx.Value(); }

bool IsBattleRound() {
  return KeDataManager::Instance().LandWar->CurrentRoundType.Value() == LandWarRoundType::LAND_WAR_BATTLE;
}

bool IsFighting(const KeLandWarSpotData& spot) {
  // An attacker alone is not enough: the index can still be set when the end time has been
  // reached, and the land then no longer counts as fought over.
  return spot.AttackGuildIdx.Value() != 0 && spot.AttackEndTime.Value() > KeTime::NowOnServerTimeZone();
}

std::string LandName(int grade) {
  constexpr int kGradeTitles[] = {1451, 1452, 1453};
  // Grades count from 1 and the array from 0: grade 2 takes index 1, which is 1452, while 0 and 4
  // give an empty name.
  if (grade < 1 || grade > std::ssize(kGradeTitles)) return "";
  return GetString(kGradeTitles[grade - 1]);
}

int DeclarationsLeft() {
  // Not clamped at zero, so callers should compare with a range and not with exactly 0.
  return KeTableManager::Instance().GameConstant()->LandWarAttackCnt -
         KeDataManager::Instance().LandWar->AttackCount.Value();
}

bool HasDefenseDeck() {
  const auto deck = KeDataManager::Instance().Party->Get(PartyType::PARTY_LAND_WAR_DEFENSE);
  return !deck.empty();
}

Ref<KeLandWarSpotData> OwnSpot() {
  const std::int64_t mine = MyGuild();
  // Lands without an owner hold guild 0, so without this return a player with no guild would be
  // given one of them.
  if (mine == 0) return nullptr;
  return KeDataManager::Instance().LandWar->Spots.Find(
      [mine](const auto& spot) { return spot->GuildIdx.Value() == mine; });
}

Ref<KeLandWarSpotData> AttackedSpot() {
  const std::int64_t mine = MyGuild();
  if (mine == 0) return nullptr;
  return KeDataManager::Instance().LandWar->Spots.Find(
      [mine](const auto& spot) { return spot->AttackGuildIdx.Value() == mine; });
}

}  // namespace kest::KeLandWar
