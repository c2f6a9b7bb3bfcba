#pragma once

#include "core/states/game_state_manager.h"

namespace kest {

// The battle test scene's states: a Load of its own and the ordinary Battle, nothing else. It takes the main
// manager's place, so KeGameStateManager::Instance() is this one there.
class KeTestBedGameStateManager : public KeGameStateManager {
 protected:
  void InitStates() override;
};

// Opens the menus and the test bed's battle window, then enters Battle.
class KeTestBedGameStateLoad : public KeBaseGameState {
 public:
  void DoStart(const KeGameStateData& data) override;
};

}  // namespace kest
