// Raising a sub-character's attribute enchant level by one or more levels, for gold and the attribute's material.
#pragma once

#include <array>
#include <cstdint>

#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeControlCount;
class Text;

class KeUICharAttrEnchant : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // These numbers index m_goMat and both amount arrays, whose size of 2 must grow with any new
  // slot.
  static constexpr int kGoldSlot = 0;
  static constexpr int kMaterialSlot = 1;

  // Returns the window itself, so that calls can be chained.
  Handle<KeUICharAttrEnchant> Init(Ref<KeCharData> charInfo, Ref<KeTableAttrData> attr);
  void Refresh() override { OnSetupView(); }
  void CheckCount(int count);
  void OnBtnEnchant();

  int PlayCount() const { return m_iPlayCount; }
  int NextEnchantLv() const { return m_iNextEnchantLv; }
  // Holds the sum from the last SetMatCount. The slot is not range-checked, so pass one of the two
  // slot constants.
  std::int64_t Required(int slot) const { return m_ReqMatItemCount[slot]; }

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  static int MaxLevel();
  void CheckMaterial(int iPlayCount, bool bPlus);
  void UpdateEnchant();
  void UpdateEnchantInto();
  void SetMatIcon();
  void SetMatCount();
  void MaxEnchant();
  void RemoveShortCut();
  bool UsedEnchant() const;
  Task<> AttrEnchantAsync();
  static void TextColor(const Handle<Text>& text, std::int64_t iInvenMatCount, std::int64_t iReqMatCount);

  Handle<Node> m_BtnEnchant;
  Handle<Text> m_txCurrEnchant;
  Handle<Text> m_txNextEnchant;
  Handle<Text> m_txCurrOptionStatus;
  Handle<Text> m_txNextOptionStatus;
  Handle<Text> m_txEnchantCount;
  List<Handle<Node>> m_goMat;
  // Set by OnSetupView; while true, count steps and the enchant button are ignored.
  bool m_bMaxEnchant = false;
  int m_iPlayCount = 1;
  // What the player held at the last setup, by slot.
  std::array<std::int64_t, 2> m_InvenMatItemCount{};
  std::array<std::int64_t, 2> m_ReqMatItemCount{};
  // The level aimed at. Init sets it one above m_currentLv, matching a count of 1, and the two
  // move together from there.
  int m_iNextEnchantLv = 0;
  int m_currentLv = 0;
  Ref<KeTableAttrData> m_tableAttr;
  Ref<KeCharData> m_charInfo;
  Handle<KeControlCount> scCountControl;
};

}  // namespace kest
