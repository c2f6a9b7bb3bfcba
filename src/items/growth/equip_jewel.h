// A piece's four jewel sockets, and the list of held jewels that may go into one of them.
#pragma once

#include <array>

#include "items/tooltips/jewel_slots.h"
#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

class KeUIScViewVertical;

class KeUITooltip_ItemEquipJewel : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  static constexpr int kSlots = 4;

  Handle<KeUITooltip_ItemEquipJewel> Init(Ref<KeEquipItemData> Equip, List<Ref<KeEquipItemData>> listEquipChar);
  int GetJewelSlot() const { return m_iUsedOpenSlot; }
  // Leaves in the list only the types that no other socket of the piece holds.
  void RemoveOverLabJewelType(List<int>& ListUsedJewelType, int iSlot) const;
  // The change has been applied already, open window or not; these only draw the updated piece.
  void UpdateOnJewelSlotOpen(Ref<KeEquipItemData> updated);
  void UpdateOnJewelUnequip(Ref<KeEquipItemData> updated);
  void OnClickShortCut();
  void Redraw(Ref<KeEquipItemData> updated);

 protected:
  void OnStart() override;
  void OnSetupView() override;
  void Reinit(Ref<KeEquipItemData> equip) override { Init(equip, m_ListEquipChar); }

 private:
  void SetJewelSlotData();
  void SetJewelSlot();

  Handle<Node> m_trJewelSlotPos;
  int m_iUsedOpenSlot = 0;
  std::array<JewelSlot, kSlots> m_JewelSlot{};
  List<Handle<Node>> m_goJewelSlot;
  Handle<Text> m_txGold;
  Handle<Text> m_txReqMatCount;
};

class KeUITooltip_ItemEquipJewelList : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetEquJewelList(List<int> listJewelType, Ref<KeEquipItemData> Equip, int iSlot);
  const List<Ref<KeJewelItemData>>& Listed() const { return m_ListUsedItemJewel; }

 private:
  void SortItemJewel();
  void SetScvEquJewel();
  void SetDesc(const List<int>& listJewelType);
  void OnUpdateEquJewel(int iIndex, Handle<Node> go);

  Handle<KeUIScViewVertical> m_ScvEquJewel;
  Handle<Node> trEmpty;
  Handle<Text> m_txDesc;
  int m_iSlot = 0;
  Ref<KeEquipItemData> m_Equip;
  List<Ref<KeJewelItemData>> m_ListUsedItemJewel;
};

}  // namespace kest
