#pragma once

#include <optional>
#include <string>

#include "ui/window/window.h"

namespace kest {

class Image;
class InputField;
class KeUIVipName;
class Text;

// The player's own profile, opened from the header (KeDefine::UI_USERINFO_MAIN).
class KeUIUserInfoMain : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnSetupView() override;
  void ShowLevel();

  void OnBtnChangeUserName();
  void OnBtnChangeNameDaughter();
  void OnBtnCoupon();
  void OnBtnCopyUserId();
  void OnBtnNotice();
  void OnBtnTermsOfUse();
  void OnBtnLogOut();
  void OnInputProfile(std::string inputText);
  void OnBtnClose();
  bool ProcessSelfBackNavigation() override;
  bool KeepsRefusedText();
  Task<> ChangeIntroduceAsync(std::string text);

  Handle<Image> m_imgMainCharIcon;
  Handle<KeUIVipName> m_goVipLv;
  Handle<Text> m_txUserName;
  Handle<Text> m_txLv;
  Handle<Text> m_txExp;
  Handle<Text> m_txCharName;
  Handle<Text> m_txJob;
  Handle<Text> m_txId;
  Handle<InputField> m_inputProfile;
  Handle<Text> txtPlaceHolder;
  Handle<Node> m_goBtnCoupon;
  Handle<Node> m_goBtnCopy;
  // Unset until the first save through this window, so that the first edit is always sent.
  std::optional<std::string> m_stIntroduce;
};

}  // namespace kest
