#pragma once

#include "tables/catalogue/kinds.h"
#include "ui/window/window.h"

namespace kest {

class KeUIMoneyInfo;
class KeUISShopDiamond;
class KeUISShopPackage;
class KeUISShopPeriod;
class KeUISShopTrigger;
class KeUIVipName;
class Slider;
class Text;
class Toggle;

// The shop of everything bought with real money ("Shop/Shop_Pay_Main"). Every opener calls Init with the tab.
class KeUIShopPayMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISShopItemPackage;
  friend class KeUISShopPackage;
  static LookupKey<KeUIShopPayMain> PartKey() { return {}; }

 public:
  // The item is a package row to scroll to, 0 for none.
  Handle<KeUIShopPayMain> Init(EShopType eShopType, int itemId);
  EShopType ShopType() const { return eShopType; }
  void Refresh() override { OnSetupView(); }

  // Whether the banners have popped up since the lobby last opened the shop.
  bool isPopupShown = false;

  bool HeaderMenuEnabled() const override { return false; }
  bool FooterMenuEnabled() const override;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void OnBtnPackage(bool isOn) { OnTab(isOn, EShopType::PACKAGE); }
  void OnBtnDaily(bool isOn) { OnTab(isOn, EShopType::DAILY); }
  void OnBtnWeekly(bool isOn) { OnTab(isOn, EShopType::WEEKLY); }
  void OnBtnDiaShop(bool isOn) { OnTab(isOn, EShopType::DIAMOND); }
  void OnBtnPeriodShop(bool isOn) { OnTab(isOn, EShopType::PERIOD); }
  void OnBtnTriggerShop(bool isOn) { OnTab(isOn, EShopType::TRIGGER); }
  void OnTab(bool isOn, EShopType type);
  // After a package purchase: the package tab on screen is filled again.
  void UpdatePackageShopUI();
  // After a battle pass claim or purchase: the package tab's battle pass mark.
  void UpdateBattlePassNew();
  // After a period pass purchase: the period tab on screen is filled again.
  void UpdatePeroidShopUI();
  void FillTab(EShopType type);
  Handle<Toggle> ToggleOf(EShopType type) const;
  Handle<KeUISShopPackage> PackagePanelOf(EShopType type) const;
  void UpdatePackageShopItemList(EShopType sType);
  void OnBtnDia();
  void OnBtnVipInfo();
  void OnBtnVipBouns();
  void OnBtn3rdShop();

  void SetShopUI(EShopType shopType);
  void SetDiaItemShop(bool bReset);
  void SetPeriodShop();
  void ShowPopupBanner();

  Handle<KeUISShopPackage> m_PackageShop;
  Handle<KeUISShopPackage> m_Daily;
  Handle<KeUISShopPackage> m_Weekly;
  Handle<KeUISShopDiamond> m_DiaShop;
  Handle<KeUISShopPeriod> m_PeriodShop;
  Handle<Toggle> m_tgPeriodShop;
  Handle<KeUISShopTrigger> m_TriggerShop;
  Handle<Toggle> m_tgTriggerShop;
  Handle<Toggle> m_tgPackageShop;
  Handle<Toggle> m_tgDaily;
  Handle<Toggle> m_tgWeekly;
  Handle<Toggle> m_tgDiaShop;
  Handle<KeUIMoneyInfo> m_MoneyInfo;
  Handle<Node> m_BtnVipInfo;
  Handle<Text> m_txExpRemaining;
  Handle<KeUIVipName> m_goStartVip;
  Handle<KeUIVipName> m_goNextVip;
  Handle<Slider> m_SliderExp;
  Handle<Node> m_go3rdShopBtn;
  // Makes room below the tabs for the footer menu, when that shows.
  Handle<Node> m_goFooterRoom;

  int m_iMaxVipLv = 0;
  EShopType eShopType = EShopType::PACKAGE;
  int shortcutItemId = 0;
};

}  // namespace kest
