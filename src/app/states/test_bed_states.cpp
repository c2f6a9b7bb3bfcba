/*
 * Runs the battle test scene from two states: Load opens the main menu, waits until the battle
 * window is built and only then changes to Battle.
 */
#include "app/states/test_bed_states.h"

#include "app/states/main_states.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

Routine LoadTestBed() {
  co_await NextFrame();
  KeUIManager::Instance().OpenMainMenu();
  // Battle cannot be entered before its window exists.
  co_await KeUIManager::Instance().CreateTestBedBattleAsync();
  KeGameStateManager::Instance().ChangeState(EGameState::Battle);
}

}  // namespace

KEST_REGISTER(KeTestBedGameStateManager, KeGameStateManager) {}

void KeTestBedGameStateManager::InitStates() {
  // Filled just once: a repeated call keeps the states it finds and goes straight on to the base.
  if (m_States.empty()) {
    m_States[EGameState::Load] = std::make_unique<KeTestBedGameStateLoad>();
    m_States[EGameState::Battle] = std::make_unique<KeGameStateBattle>();
  }
  KeGameStateManager::InitStates();
}

void KeTestBedGameStateLoad::DoStart(const KeGameStateData&) {
  KeGameStateManager::Instance().StartRoutine(LoadTestBed());
}

}  // namespace kest
