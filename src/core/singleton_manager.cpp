/*
 * Settles which component holds a manager's place and registers the holder with the lifecycle
 * manager.
 */
#include "core/singleton_manager.h"

#include "core/game_lifecycle_manager.h"

namespace kest {

void KeSingletonManagerBase::Claim(ObjectId& instance) {
  if (instance.Find()) {
    SetEnabled(false);
    GetNode()->Destroy();
    return;
  }
  // Set before Initialize, so that code called from there already finds this manager through
  // Existing().
  instance = Id();
  if (!BelongToScene()) {
    GetNode()->SetParent(nullptr);
    GetNode()->KeepAcrossScenes();
  }
  Initialize();
  KeGameLifecycleManager::RegisterManager(this);
}

void KeSingletonManagerBase::OnDestroy() { KeGameLifecycleManager::UnregisterManager(this); }

}  // namespace kest
