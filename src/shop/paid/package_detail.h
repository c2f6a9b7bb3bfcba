// What a package holds: its fixed contents, what it may add by chance, and how many are left to buy.
#pragma once

#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Text;
struct KeTableShopPackageData;

class KeUISShopPackageDetail : public KeUIWindow {
  KEST_COMPONENT;

 public:
  virtual void SetShopItem(Ref<KeTableShopPackageData> row, int hasCount);
  void SetRwdFix(Handle<Node> trRoot, int iRwdGrpId, int vipExp);
  // Whether any reward by chance was shown.
  bool SetRwdRnd(Handle<Node> trRoot, int iGreadRwdId);

 protected:
  void OnStart() override;

 private:
  Handle<Node> m_trRwdRoot;
  Handle<Node> m_trRwd;
  Handle<Node> m_trRndRwdRoot;
  Handle<Node> trBuyCount;
  Handle<Text> txBuyCount;
  Handle<Text> txName;
  Ref<KeTableShopPackageData> data;
  int hasCount = 0;
};

// A package's fixed contents as icons under the root, and its VIP experience when above 0.
void ShowPackageContents(Handle<Node> root, int rewardGroupId, int vipExp);
// The VIP experience a purchase gives, as an icon under the root, when above 0.
void ShowVipExpIcon(Handle<Node> root, int vipExp);

// The terms of paid purchases, in a long message above the window.
void ShowPurchasePolicy(KeUIWindowRef parent);

}  // namespace kest
