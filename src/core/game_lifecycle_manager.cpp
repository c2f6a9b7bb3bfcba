#include "core/game_lifecycle_manager.h"

#include "engine/async/main_loop.h"
#include "engine/async/wait.h"
#include "engine/scene/scenes.h"

namespace kest {
namespace {

[[clang::no_destroy]] List<Handle<KeSingletonManagerBase>> managers;
int sessionCount = 0;

void TellManagers(void (KeSingletonManagerBase::*hook)()) {
  for (const Handle<KeSingletonManagerBase> manager : List(managers)) {
    if (auto* alive = manager.Get()) RunGuarded(TypeName(typeid(*alive)), [&] { (alive->*hook)(); });
  }
}

Task<> Restart() {
  co_await EndOfFrame();
  TellManagers(&KeSingletonManagerBase::OnUnloadGame);
  Scenes::Load("Title");
}

Task<> Quit() {
  co_await EndOfFrame();
  TellManagers(&KeSingletonManagerBase::OnUnloadGame);
  MainLoop::RequestQuit();
}

}  // namespace

void KeGameLifecycleManager::RegisterManager(Handle<KeSingletonManagerBase> manager) {
  if (managers.Contains(manager)) return;
  managers.push_back(manager);
  if (sessionCount > 0) manager->OnInitializeGame();
}

void KeGameLifecycleManager::UnregisterManager(Handle<KeSingletonManagerBase> manager) { managers.Remove(manager); }

int KeGameLifecycleManager::SessionCount() { return sessionCount; }

// TODO(KeOptionManager): the scheduler, breadcrumbs, options and locale of a new session.
void KeGameLifecycleManager::InitializeGame() {
  ++sessionCount;
  TellManagers(&KeSingletonManagerBase::OnInitializeGame);
}

// TODO(KeSoundManager): reset the time scale and session flags, drop queued pushes and stop the music.
void KeGameLifecycleManager::QuitGame() { Restart(); }

// TODO(KeGamePotManager): schedule the local pushes anew.
void KeGameLifecycleManager::QuitApplication() { Quit(); }

}  // namespace kest
