#pragma once

#include <array>

#include "tables/game_language.h"
#include "ui/window/window.h"

namespace kest {

class Toggle;

// The hub of the device and account settings. A hidden run of taps on it opens the language popup.
class KeUISettingMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void ResetClickCount() { clickCounts.fill(0); }
  // While the hub is open, the windows it leads to start its count again.
  static void ResetOpenClickCount();

 private:
  void OnSetupView() override;
  void OnClick1() { OnClick(0); }
  void OnClick2() { OnClick(1); }
  void OnClick3() { OnClick(2); }
  void OnClick4() { OnClick(3); }
  void OnClick5() { OnClick(4); }
  void OnClick(int spot);
  void OnBtnCsPage();
  void OnBtnLogOut();
  void OnBtnIllust();
  void OnBtnPushSetting();
  void OnBtnGameAlarmSetting();

  // clickCount1 to clickCount5.
  std::array<int, 5> clickCounts{};
};

// Picks the language of texts; a change takes effect after a soft restart.
class KeUISettingLocale : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void SetSelectButton(int index);
  void Choose(GameLanguage language);
  void OnBtnKorean() { Choose(GameLanguage::Korean); }
  void OnBtnJapanese() { Choose(GameLanguage::Japanese); }
  void OnBtnChinese() { Choose(GameLanguage::ChineseTraditional); }
  void OnBtnChineseSimple() { Choose(GameLanguage::ChineseSimplified); }
  void OnBtnEnglish() { Choose(GameLanguage::English); }

  List<Handle<Node>> m_trLocaleBtns;
  GameLanguage changeLang = GameLanguage::English;
};

// Whether the three-finger switch of the lobby's illustration is offered.
class KeUISettingIllust : public KeUIWindow {
  KEST_COMPONENT;

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnBtnAllSetOn();
  void OnBtnAllSetOff();
  void TextSetting();
  void OnBtnOnSave();

  // The on toggle, then the off toggle.
  List<Handle<Toggle>> m_tgOnOff;
};

}  // namespace kest
