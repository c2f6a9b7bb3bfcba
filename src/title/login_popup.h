#pragma once

#include "title/platform/gamepot_sdk.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class Text;

// Asks how to log in to the publisher's platform. Only guests can: each player who has played on this computer comes
// back to her own game by its names, and another starts one of her own as a new guest.
class KeUILogin : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static EGamePotLogin GetLoggedInProvider() { return EGamePotLogin::GUEST; }
  // Closing it would leave the title with no way on.
  bool IsAllowedBackNavigation() const override { return false; }

 private:
  void OnSetupView() override;
  void OnBtnGuest();
  void LogIn();

  Handle<Text> m_txAbout;
  Handle<Text> m_txGuest;
  Handle<KeUIScView> m_ScGuests;
  bool hasGuests = false;
};

}  // namespace kest
