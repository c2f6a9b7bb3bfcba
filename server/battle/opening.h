#pragma once

#include "protocol/core/battle.h"
#include "tables/table_set.h"

namespace kest::server {

// The fight that a new player watches before there is an account. It is the same every time.
Ref<BattleStartProto> OpeningBattle(const KeTableSet& tables);

}  // namespace kest::server
