#pragma once

#include "title/platform/gamepot_sdk.h"
#include "ui/window/window.h"

namespace kest {

// Asks how to log in to the publisher's platform. Only guests can, so that is all it offers.
class KeUILogin : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static EGamePotLogin GetLoggedInProvider() { return EGamePotLogin::GUEST; }
  // Closing it would leave the title with no way on.
  bool IsAllowedBackNavigation() const override { return false; }

 private:
  void OnBtnGuest();
};

}  // namespace kest
