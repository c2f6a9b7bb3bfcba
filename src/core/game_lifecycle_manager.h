#pragma once

#include "core/singleton_manager.h"

namespace kest {

// Keeps the register of managers, and starts and ends the game's sessions.
class KeGameLifecycleManager : public KeSingletonManager<KeGameLifecycleManager> {
 public:
  static void RegisterManager(Handle<KeSingletonManagerBase> manager);
  static void UnregisterManager(Handle<KeSingletonManagerBase> manager);

  static void InitializeGame();
  // The soft restart: every manager is unloaded at the end of the frame, and the title scene starts over.
  static void QuitGame();
  static void QuitApplication();
  static void GoToMarket();

  static int SessionCount();

  void OnUnloadGame() override { StopAllRoutines(); }
};

}  // namespace kest
