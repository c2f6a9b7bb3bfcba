#pragma once

#include <map>
#include <optional>

#include "server/battle/fighters.h"

namespace kest::server {

struct Battle {
  BattleType type = BattleType::NORMAL_BATTLE;
  Side allies;
  Side enemies;
  int maxTurn = 15;
  // These two are only passed on to the record.
  int metaId = 0;
  int btlSetId = 0;
  // The same seed gives the same record. Without one it is drawn from Random.
  std::optional<std::uint32_t> seed;
};

// Fights it out by the rules in docs/server.md. Refuses a side on which nobody stands.
Ref<BattleStartProto> Fight(const KeTableSet& tables, const Battle& battle);

// What the record's blows and heals leave of everyone's life, both sides, by slot.
std::map<KTActorType, float> LivesAfter(const BattleStartProto& record);

}  // namespace kest::server
