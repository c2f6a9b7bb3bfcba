// Spending a piece's limited over-enchant tries; the server decides how far each raises its bonus.
#pragma once

#include <array>
#include <cstdint>

#include "engine/async/task.h"
#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

class KeControlCount;

class KeUITooltip_ItemEquipOverEnchant : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  static constexpr int kSlots = 4;

  Handle<KeUITooltip_ItemEquipOverEnchant> Init(Ref<KeEquipItemData> equip, List<Ref<KeEquipItemData>> listEquipChar);
  void CheckCount(int count);
  void OnBtnOverEnchant();
  void OnBtnReset();
  // Run by the reset window after a change, so that this window and its opener show the piece as it now is.
  void RefreshData(Ref<KeEquipItemData> equipItem, Ref<CharProto> charInfo, Ref<EquipProto> equip);
  // Hides the result of the last tries.
  void HideResult();

  int PlayCount() const { return m_iPlayCount; }
  int NextOverEnchant() const { return m_iNextOverEnchantID; }

 protected:
  void OnSetupView() override;
  void Reinit(Ref<KeEquipItemData> equip) override { Init(equip, m_ListEquipChar); }

 private:
  int MaterialId(int slot) const;
  int TriesLeft() const;
  void InvenMatItemCount();
  void CheckMaterial(int n, bool plus);
  bool UsedOverEnchant() const;
  void UpdateOverEnchant();
  void UpdateOverEnchantInfo();
  void UpdateMatInfo();
  void SetMatIcons(const KeTableItemEquOverEnctData& row);
  void MaxOverEnchant();
  static void TextColor(const Handle<Text>& text, std::int64_t held, std::int64_t needed);
  int StatAt(int bonus) const;
  void PlayBuffResetEffect(int count);
  Task<> EquipOverEnchantAsync();

  Handle<Node> m_BtnOverEnchant;
  Handle<Text> m_txCurrOverEnchant;
  Handle<Text> m_txNextOverEnchant;
  Handle<Text> m_txOptionStatus;
  Handle<Text> m_txCurrOptionStatus;
  Handle<Text> m_txNextOptionStatus;
  Handle<Text> m_txOverEnchantCount;
  Handle<Text> m_txOverEnchantCurrentCount;
  List<Handle<Node>> m_goMat;
  Handle<Node> m_trWinRoot;
  Handle<KeControlCount> scCountControl;
  Handle<Node> animOverEnchant;
  Handle<Text> txEffectCount;
  bool m_bMaxOverEnchant = false;
  int m_iPlayCount = 1;
  std::array<std::int64_t, kSlots> m_InvenMatItemCount{};
  std::array<std::int64_t, kSlots> m_ReqMatItemCount{};
  int m_iNextOverEnchantID = 0;
  int maxCnt = 0;
  int maxValue = 0;
};

}  // namespace kest
