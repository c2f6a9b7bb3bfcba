#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"

namespace kest {

class Image;
class KeUIScView;
class LayoutGroupEffect;
class Text;
struct KeTableShopPeriodData;
struct KeTableShopPeriodRwdData;
struct KeTableRwdGrpData;

// One period pass: what its first purchase and each day pay, and whether it runs, may be extended or bought.
class KeUISShopItemPeriod : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(Ref<KeTableShopPeriodData> data);

 protected:
  void OnDisable() override;

 private:
  void SetUI();
  void SetPreview(Handle<Node> group, const Ref<KeTableRwdGrpData>& rewards);
  void UpdateUI();
  Routine UpdateRemainTime();
  void OnClickBuy();

  Handle<Image> imgBG;
  Handle<Text> txtTitle;
  Handle<Text> txtDesc;
  Handle<Text> txtPrice;
  Handle<Text> txtVipExp;
  Handle<Text> txtRemainTime;
  Handle<Node> goRemainTime;
  Handle<Node> goBtnBuy;
  Handle<Node> goCompleteBuy;
  Handle<Node> goExtension;
  Handle<Node> trFirstRwdGrp;
  Handle<Node> trDailyRwdGrp;

  Ref<KeTableShopPeriodData> data;
  Ref<KeTableShopPeriodRwdData> rwdData;
  Ref<ShopPeriodProto> userData;
  Ref<KeTableRwdGrpData> firstRwdGrpData;
  Ref<KeTableRwdGrpData> dailyRwdGrpData;
  DateTime expireAt;
};

// The period tab of the paid shop: every pass of the table.
class KeUISShopPeriod : public Component {
  KEST_COMPONENT;

 public:
  void SetPeriodShop();

 private:
  void OnUpdateItem(int index, Handle<Node> go);
  void OnClickPolicy();

  Handle<KeUIScView> scvItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  Handle<Node> trEmpty;
  List<Ref<KeTableShopPeriodData>> listItem;
};

}  // namespace kest
