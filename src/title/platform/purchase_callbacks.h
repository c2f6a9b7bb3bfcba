#pragma once

#include <functional>

namespace kest {

// How a shop hears the end of its purchase. The goods themselves come from the game server, by push.
struct KePurchaseCallbacks {
  std::function<void()> success = [] {};
  std::function<void(int errorCode)> failure = [](int) {};
  std::function<void()> cancel = [] {};
};

}  // namespace kest
