// The five lists of the bag. Each copies what the player holds, sorts it its own way and shows it in a recycling grid.
#pragma once

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"

namespace kest {

class Image;
class KeUIScView;
class LayoutGroupEffect;
class Text;

// What every list shares: the grid, its appear effect, the empty state and the way back home.
class KeUISInvenList : public KeAssetUI {
  KEST_COMPONENT;

 protected:
  // Rebuilds the grid for `count` items; `bReset` starts again at the top with the entry effect.
  template <class Cell, class Item, class Fill>
  void Show(const List<Ref<Item>>& items, bool bReset, Fill fill);
  void OnBtnClose();

  Handle<KeUIScView> m_Scv;
  Handle<LayoutGroupEffect> scvEffect;
  Handle<Node> trEmpty;
};

class KeUISInvenItemEquip : public KeUISInvenList {
  KEST_COMPONENT;

 public:
  // Shows the unworn pieces of the list.
  void SetItemEquipData(const List<Ref<KeEquipItemData>>& listItemEqu, bool bReset);
  void RefreshCells();
  void SlotCount();
  void InitFilter();
  const List<Ref<KeEquipItemData>>& Shown() const { return m_ListItemEquip; }

  // Most sockets, enchantment, options, god options, level and grade first.
  static bool Before(const KeEquipItemData& a, const KeEquipItemData& b);

 private:
  void SetFilter();
  // What the daughter wears now, which is where a piece is taken off again.
  void ShowWorn();
  void OnBtnAddSlot();
  void OnBtnItemFilter();
  void OnBtnItemGradeSell();
  void OnBtnDieCase();
  Task<> EquipSlotExtendAsync();

  Handle<Text> m_SlotCount;
  Handle<Node> m_imgFilterOn;
  Handle<Node> m_trWornRoot;
  Handle<Text> m_txWornPower;
  List<Ref<KeEquipItemData>> m_ListItemEquip;
  bool m_bIsFilter = false;
};

class KeUISInvenItemMat : public KeUISInvenList {
  KEST_COMPONENT;

 public:
  void SetItemMatData(bool bReset);

 private:
  List<Ref<KeMaterialItemData>> m_ListMatItem;
};

class KeUISInvenItemJewel : public KeUISInvenList {
  KEST_COMPONENT;

 public:
  void SetItemJewelData(bool bReset);

 private:
  List<Ref<KeJewelItemData>> m_ListItemJewel;
};

class KeUISInvenItemPieceEquip : public KeUISInvenList {
  KEST_COMPONENT;

 public:
  void SetItemPieceEquData(bool bReset);

 private:
  void OnBtnGradeSell();

  List<Ref<KeEquipPieceItemData>> m_ListPieceEqu;
};

class KeUISInvenItemPieceChar : public KeUISInvenList {
  KEST_COMPONENT;

 public:
  void SetItemPieceCharData(bool bReset);

 private:
  void OnBtnItemGradeSell();

  List<Ref<KeCharPieceItemData>> m_ListPieceChar;
};

}  // namespace kest
