#pragma once

#include <string>

#include "ui/window/window.h"

namespace kest {

class InputField;

// Redeems a typed or pasted coupon code; the gift comes by mail.
class KeUIUserInfoCoupon : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnBtnRequestCoupon();
  void OnBtnPaste();
  Task<> UseCoupon(std::string code);

  Handle<InputField> m_inputCode;
};

// Offers the publishing platform's log-out.
class KeUIAccountInfo : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnSetupView() override {}
  void OnBtnLogout();
};

// Which login providers the account is linked to, and a way to link another.
class KeUIAccountLink : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnStart() override;
  void OnSetupView() override;
  // The provider's linking type comes from the layout.
  void OnBtnLink(int type);

  Handle<Node> m_goBtnFacebook;
  Handle<Node> m_goBtnGoogle;
  Handle<Node> m_goBtnGamecenter;
  Handle<Node> m_goBtnFacebookDim;
  Handle<Node> m_goBtnGoogleDim;
  Handle<Node> m_goBtnGamecenterDim;
};

}  // namespace kest
