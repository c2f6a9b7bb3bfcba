// Pairing a piece that has grown with another of its type that lacks that growth, and the list to pick it from.
#pragma once

#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

class KeUISItemEquip_OptReset;
class KeUIScViewVertical;

class KeUITooltip_ItemEquipInherit : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISTooltip_ItemEquipInfo;
  static LookupKey<KeUITooltip_ItemEquipInherit> PartKey() { return {}; }

 public:
  Handle<KeUITooltip_ItemEquipInherit> Init(Ref<KeEquipItemData> equip, List<Ref<KeEquipItemData>> listEquipChar);
  // Null takes the target away.
  void SetTargetEquip(Ref<KeEquipItemData> targetEquip);
  void OnBtnTargetList();

  const Ref<KeEquipItemData>& Target() const { return m_TargetEquip; }

 protected:
  void OnSetupView() override;

 private:
  Handle<Node> m_trTragetPos;
  // Says so while no piece is chosen.
  Handle<Node> trNoTarget;
  Handle<KeUISItemEquip_OptReset> m_EquipOptReset;
  Ref<KeEquipItemData> m_TargetEquip;
  Handle<KeUISTooltip_ItemEquipInfo> m_uiTargetEquipInfo;
};

class KeUITooltip_ItemEquipInheritList : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISTooltip_ItemEquipInfo;
  static LookupKey<KeUITooltip_ItemEquipInheritList> PartKey() { return {}; }

 public:
  // `choose` takes the piece a cell picks as the target.
  Handle<KeUITooltip_ItemEquipInheritList> Init(Ref<KeEquipItemData> Equip, Ref<KeTableItemEquData> tableItemEqu,
                                                std::function<void(Ref<KeEquipItemData>)> choose);
  const List<Ref<KeEquipItemData>>& Candidates() const { return m_ListItemEquipInherit; }
  // A cell's piece becomes the target, and the list has done its work.
  void Choose(Ref<KeEquipItemData> target);

  // The unworn pieces of the source's type that share no kind of growth with it.
  static List<Ref<KeEquipItemData>> CandidatesFor(const KeEquipItemData& source, const KeTableItemEquData& row);
  // Level, grade, then row, all from the highest.
  static void SortItemEquipInherit(List<Ref<KeEquipItemData>>& list);

 private:
  void SetScView();
  void OnUpdateItemEquipInherit(int iIndex, Handle<Node> go);

  Handle<KeUIScViewVertical> m_ScvEquipInherit;
  Handle<Node> trEmpty;
  List<Ref<KeEquipItemData>> m_ListItemEquipInherit;
  Ref<KeEquipItemData> m_Equip;
  Ref<KeTableItemEquData> m_TableItemEqu;
  std::function<void(Ref<KeEquipItemData>)> onChoose;
};

}  // namespace kest
