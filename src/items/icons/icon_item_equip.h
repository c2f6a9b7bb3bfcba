#pragma once

#include "data/fwd.h"
#include "engine/base/ref.h"
#include "items/icons/icon.h"
#include "tables/fwd.h"

namespace kest {

// A piece of equipment: a kind from the table, or one that somebody owns. An unknown kind leaves it as it was.
class KeUISIconItemEquip : public KeUIIcon, public KeItemIconView {
  KEST_COMPONENT;

 public:
  void GetAsset(EAssetType type) override;
  void ShowItem(int itemId, std::int64_t count) override;

  void SetItemEquip(Ref<KeTableItemEquData> row);
  void SetItemEquip(Ref<KeEquipItemData> equip);
  // For the catalogue, where a tap opens the details.
  void SetItemEquipBook(Ref<KeTableItemEquData> row);

  // Undoes whatever an owner has switched on or off.
  void ResetObject();
  void BtnActive(bool active);
  void ShowItemEquJewels(bool show) { SetActiveIfAny(m_goJewelParent, show); }
  void NewMarkActive(bool active) { SetActiveIfAny(m_goNew, active); }
  // The full tooltip of the owned piece.
  void OnBtnItemEqu();

  // Null for a kind from the table.
  Ref<KeEquipItemData> m_Equip;
  // Silences the click that a fill installs, but not one set by the owner.
  bool TouchLock = false;
  Handle<Image> m_imgBorder;
  Handle<Image> m_imgIcon;

 private:
  // Equipment has no sub info.
  using KeItemIconView::SetSubInfoActive;
  void SetSubInfoActive(bool active) override {}
  void SetSubInfoStyle(int styleIndex) override {}

  void Show(Ref<KeTableItemEquData> row);
  void ItemEquJewels(const List<int>& jewels);
  void ItemGodOptEffect();
  void OpenTooltip(Ref<KeTableItemEquData> row) const;

  Handle<Node> m_goNew;
  Handle<Node> m_goJewelParent;
  // Each lies in a frame, which is the image of its parent.
  List<Handle<Image>> m_imgJewel;
  Handle<Text> m_txGrade;
  Handle<Text> m_txLv;
  Handle<Text> m_txEnchant;
  // For the first god option, the second, and both.
  List<Handle<Node>> m_goGodOptFx;
  List<Handle<Node>> m_goResetEnableGroup;
  List<Handle<Node>> m_goResetDisableGroup;
};

}  // namespace kest
