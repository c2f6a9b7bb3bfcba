#pragma once

#include <string>

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class Button;
class KeUIScView;
class LayoutGroupEffect;
class RawImage;
class Text;
struct KeTableShopPackageData;

// One package, bought through the store, with its limit, the end of its sale and the reset of its limit.
class KeUISShopItemPackage : public KeAssetUI {
  KEST_COMPONENT;

 public:
  virtual void SetShopItem(Ref<KeTableShopPackageData> data);
  std::string ResetTimeToString();

 protected:
  void OnDisable() override;

 private:
  static std::string GetURL(const Ref<KeTableShopPackageData>& targetData);
  Task<> DownloadImageAsync(std::string url);
  Routine UpdateRemainTimer();
  Routine UpdateResetTimer();
  void ShowPayButton(bool canBuy);
  void ResetUI();
  bool ShowsResetTime() const;
  void OnBtnBuy();
  void OnBtnComplete();
  void OnBtnDetail();

  Handle<RawImage> imgBg;
  Handle<Node> trContents;
  Handle<Text> txName;
  Handle<Node> m_goRemainTime;
  Handle<Text> txTimer;
  Handle<Node> m_goBuyCount;
  Handle<Text> txBuyCount;
  Handle<Node> m_goVipExp;
  Handle<Text> txVipExp;
  Handle<Node> m_goResetTime;
  Handle<Node> m_goResetTimeBG;
  Handle<Text> txBuyResetTime;
  Handle<Node> m_goBtnPay;
  Handle<Text> txPayPrice;
  Handle<Node> m_goBtnComplete;
  Handle<Node> m_goBtnBuy;

  Ref<KeTableShopPackageData> m_ShopPackageData;
  Ref<ShopPackageProto> userData;
};

// The package, daily or weekly tab of the paid shop: what its shop tab sells now.
class KeUISShopPackage : public Component {
  KEST_COMPONENT;

 public:
  // Scrolls to the package with that id, when there is one.
  void SetPackageShop(int shortcutItemId);
  int Count() const { return listItem.Count(); }
  void UpdateBattlePassNew();

 private:
  void UpdateItemList(int shortcutItemId);
  void OnUpdateItem(int index, Handle<Node> go);
  void OnBtnBattlePass();
  void OnBtnGetBox();
  void OnClickPolicy();
  Task<> GetBoxAsync();
  void ShowBox(bool canTake);

  Handle<Node> m_goBattlePass;
  Handle<Node> goBattlePassNew;
  Handle<Button> btnGetBox;
  Handle<Node> goNew;

  Handle<KeUIScView> scvItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  Handle<Node> trEmpty;
  List<Ref<KeTableShopPackageData>> listItem;
};

}  // namespace kest
