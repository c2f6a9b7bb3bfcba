// Raising a piece's enchant level by one or more steps at once, for the gold and materials that the steps need.
#pragma once

#include <array>
#include <cstdint>

#include "engine/async/task.h"
#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

class KeControlCount;

class KeUITooltip_ItemEquipEnchant : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  // One index runs through a step row's needs, the held and required amounts and the nodes in
  // m_goMat: 0 is gold, 1 to 3 are the materials.
  static constexpr int kSlots = 4;

  Handle<KeUITooltip_ItemEquipEnchant> Init(Ref<KeEquipItemData> equip, List<Ref<KeEquipItemData>> listEquipChar);
  void CheckCount(int count);
  void OnBtnEnchant();

  int PlayCount() const { return m_iPlayCount; }
  int NextEnchant() const { return m_iNextEnchantID; }

 protected:
  void OnSetupView() override;
  // The list goes in as a copy, since Init moves its argument into this same member.
  void Reinit(Ref<KeEquipItemData> equip) override { Init(equip, m_ListEquipChar); }

 private:
  int MaxLevel() const;
  int MaterialId(int slot) const;
  void InvenMatItemCount();
  void CheckMaterial(int n, bool plus);
  bool UsedEnchant() const;
  Task<> EquipEnchantAsync();

  void UpdateEnchant();
  void UpdateEnchantInto();
  void UpdateMatInfo();
  void SetMatIcon(const KeTableItemEquEnctData& row);
  void SetMatCount();
  void MaxEnchant();
  void MaxMatInfo(int level);
  static void TextColor(const Handle<Text>& text, std::int64_t held, std::int64_t needed);
  int StatAt(int levels) const;

  Handle<Node> m_BtnEnchant;
  Handle<Text> m_txCurrEnchant;
  Handle<Text> m_txNextEnchant;
  Handle<Text> m_txOptionStatus;
  Handle<Text> m_txCurrOptionStatus;
  Handle<Text> m_txNextOptionStatus;
  Handle<Text> m_txEnchantCount;
  List<Handle<Node>> m_goMat;
  // Set in OnSetupView; while true, count changes and the enchant button do nothing.
  bool m_bMaxEnchant = false;
  int m_iPlayCount = 1;
  // Read once per setup, so amounts that change while the window is open show up only after the
  // next setup.
  std::array<std::int64_t, kSlots> m_InvenMatItemCount{};
  // Written by SetMatCount when the costs are redrawn and read by UsedEnchant.
  std::array<std::int64_t, kSlots> m_ReqMatItemCount{};
  int m_iNextEnchantID = 0;
  Handle<Node> m_trWinRoot;
  Handle<KeControlCount> scCountControl;
};

}  // namespace kest
