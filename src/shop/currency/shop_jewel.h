// The jewel tab of the shop: jewels for a currency and gold, grouped by type behind a row of toggles.
#pragma once

#include <map>
#include <string>

#include "assets/asset.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/scene/component.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

class KeUIScViewVertical;
class LayoutGroupEffect;
class Text;
class Toggle;

class KeUISShopItemJewel : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetShopItem(Ref<KeTableShopResourceData> row);
  void OnBtnShopItem();
  void OnBtnBuy();

  const Ref<KeTableShopResourceData>& Shown() const { return m_TableShopResource; }

 protected:
  void OnUnload() override;

 private:
  Handle<Node> m_trPosItem;
  Handle<Text> m_txInvenCount;
  Handle<Text> m_txName;
  Handle<Text> m_txPrice;
  Ref<KeTableShopResourceData> m_TableShopResource;
  RwdType m_ItemType{};
  std::string m_stItemName;
  std::string m_stItemDesc;
  Handle<Node> m_uiItemIcon;
  int equipID = 0;
};

class KeUISShopJewel : public Component {
  KEST_COMPONENT;

 public:
  void SetJewelShop(bool bReset, int type);
  void UpdateJewelShop() { SetJewelShop(false, currentType); }
  void OnBtnToggle(int type);
  void ResetScrollView();

  int CurrentType() const { return currentType; }
  const List<Ref<KeTableShopResourceData>>& Shown() const { return currentList; }
  // The jewel goods of the shop table, by jewel type, each in table order.
  static std::map<int, List<Ref<KeTableShopResourceData>>> GoodsByType();

 private:
  void ShowList(bool bReset);
  void OnUpdateItem(int index, Handle<Node> go);

  Handle<KeUIScViewVertical> m_ScvIconShopJewelItem;
  Handle<LayoutGroupEffect> scvItemEffect;
  List<Handle<Toggle>> m_toggleItem;
  Handle<Text> m_jewelName;
  std::map<int, List<Ref<KeTableShopResourceData>>> m_JewelList;
  List<Ref<KeTableShopResourceData>> currentList;
  int currentType = 1;
};

}  // namespace kest
