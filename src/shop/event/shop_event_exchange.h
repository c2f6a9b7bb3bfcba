/*
 * Declares a window that sells an event's goods and the cell that shows one of them. The window is
 * told its event through Init, keeps the goods rows in a list of its own, and loads its content in
 * a task that Refresh starts. A cell is given one table row through SetShopItem and keeps it
 * beside the player's own data and the reward element, so that its button can act later without
 * being told the row again.
 */
#pragma once

#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUISCost;
class KeUIScViewVertical;
class LayoutGroupEffect;
class Text;

// One goods of an event's exchange shop, with what is left of its limit.
class KeUISShopItemEventExchange : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetShopItem(Ref<KeTableEventShopItemData> row);
  void SetBtnBuy();

 private:
  void OnBtnExchange();
  Task<> BuyAsync(int count);
  void ShowCounts();

  Handle<Node> m_trIconRoot;
  Handle<Text> m_txItemName;
  Handle<Text> m_txInvenCount;
  Handle<Node> btnBuy;
  Handle<Node> btnBuyLimit;
  Handle<Node> goSoldOut;
  Ref<KeTableEventShopItemData> shopData;
  Ref<EventShopItemProto> userData;
  Ref<KeTableRwdElementData> rwdData;
  // -1 without a limit.
  int buyableCount = -1;
};

// Trades the event's token for goods (KeDefine::UI_SHOP_EVENT_EXCHANGE), until the event ends.
class KeUIShopEventExchange : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(Ref<EventMainDataProto> eventMainData, bool bHideBanner);
  // Starts the task and returns without waiting for it, so a caller can't count on new content
  // being on show when Refresh comes back.
  void Refresh() override { EventShopInfoAsync(); }

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnClickCost();
  Task<> EventShopInfoAsync();
  void StartCountdown();

  Handle<Text> m_txTitle;
  Handle<Text> txtDesc;
  Handle<Text> txtRemainTime;
  Handle<Image> imgBanner;
  Handle<KeUISCost> uiAsset;
  Handle<KeUIScViewVertical> m_ScvEventShopItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  Ref<EventMainDataProto> eventMainData;
  Ref<KeTableEventShopData> eventShopData;
  List<Ref<KeTableEventShopItemData>> eventShopItemDataList;
  bool m_bHideBanner = false;
  RoutineHandle countdown;
};

}  // namespace kest
