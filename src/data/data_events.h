#pragma once

#include <string>

#include "engine/async/observable.h"

namespace kest {

// What the player's data has to tell the features, which it cannot call. Reached as `KeDataManager::Events`.
struct KeDataEvents {
  struct GameEvent {
    std::string key;
    std::string value;
  };
  struct Role {
    // The account had no character on this server before.
    bool isNew = false;
    std::string roleId;
    std::string roleName;
    std::string roleLevel;
  };

  Subject<GameEvent> UserExperience;
  // Only in builds with the Nerion platform.
  Subject<Role> RoleLoggedIn;

  Subject<> EquipUpdated;
  Subject<> ShopVendorAdded;
  // Gives the new story's number within the main story; the footer offers to open the story modes.
  Subject<int> MainStoryOpened;
};

}  // namespace kest
