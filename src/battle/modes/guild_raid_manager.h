#pragma once

#include "battle/battle_manager.h"

namespace kest {

// Plays the battles of a guild raid try one after another, and shows one result for the whole try at its end.
class KeGuildRaidBattleManager : public KeBattleManager {
  void CreateStates() override;
};

}  // namespace kest
