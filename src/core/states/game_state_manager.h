#pragma once

#include <map>
#include <memory>

#include "core/singleton_manager.h"
#include "core/states/game_state.h"
#include "engine/async/observable.h"

namespace kest {

// Switches between the main scene's tabs. Creating it starts the Load state, so code that may also run on the title
// screen asks Existing().
class KeGameStateManager : public KeSingletonManager<KeGameStateManager> {
 public:
  // Refreshes the state when it is the current one: `ChangeState(EGameState::Inven, {EInvenTab::Jewel})`.
  void ChangeState(EGameState eState, const KeGameStateData& data = {});
  // Ignored unless that state's warm-up is still pending.
  void WarmedUp(EGameState eState, const KeGameStateData& data);

  EGameState CurrentState() const { return m_eCurrentState; }
  KeBaseGameState& GetCurrState() const { return *m_States.at(m_eCurrentState); }

  bool BelongToScene() const override { return true; }

  // A state was entered. Gives whether its tab is to stand out now: not after a warm-up, whose window brings it.
  Subject<bool> Entered;

 protected:
  void Initialize() override;
  // A subclass may fill m_States before it calls this.
  virtual void InitStates();

  std::map<EGameState, std::unique_ptr<KeBaseGameState>> m_States;

 private:
  // These two name features, and are defined in app/states.
  void AddMainStates();
  static bool IsLockedByTutorial();

  void Enter(EGameState eState, const KeGameStateData& data, bool selectsTab);
  void End(EGameState eState);
  void Update() override;
  void UpdateInput();

  EGameState m_eCurrentState = EGameState::Load;
  EGameState m_ePreviousState = EGameState::None;
  EGameState m_eWarmUpState = EGameState::None;
  bool m_bMultiTouchDown = false;
};

}  // namespace kest
