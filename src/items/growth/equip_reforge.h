// Reforging a worn piece: levels that add a share of its enchanted main stat, paid in gold and reforge stones.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/async/task.h"
#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

class KeUITooltip_ItemEquipReforge : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  // Chooses the count, and sends the request; the window only draws what it is told.
  class ReforgePresenter {
   public:
    // The one material used for the stone slot's icon, the held count and the shortcut.
    static constexpr int REFORGE_MAT_ID = 90;

    // Keeps a plain reference. The window owns the presenter through _reforge, so the reference
    // stays valid for the presenter's whole life.
    explicit ReforgePresenter(KeUITooltip_ItemEquipReforge& outer) : _outer(outer) {}
    // Static and free of window state, so the current and the target level go through the same
    // formula.
    static float CalcReforgeStat(int level, int enchantLevel, const KeTableItemEquData& equipData,
                                 const KeTableItemEquTypeData* equipType);

    void Reset();
    void Init();
    int GetCurrentLevel() const;
    int GetMaxLevel() const;
    void AddUpgradeCount(int addCount, bool showExceptionMsg);
    void OnClick_Upgrade();
    int UpgradeCount() const { return _upgradeCount; }
    bool LacksMaterial() const { return _lackMaterial; }

   private:
    void UpdateInfo();
    Task<> EquipReforgeAsync();

    KeUITooltip_ItemEquipReforge& _outer;
    bool _lackMaterial = false;
    // The number of levels to add, which is also what the request sends. After AddUpgradeCount it
    // is at least 1 below the highest level and 0 at it.
    int _upgradeCount = 0;
    // Held amounts as of the last Init, gold first and stones second.
    std::array<std::int64_t, 2> m_InvenMatItemCount{};
    // Total price of all chosen levels, in the same order as the held amounts.
    std::array<std::int64_t, 2> m_ReqMatItemCount{};
  };

  Handle<KeUITooltip_ItemEquipReforge> Init(Ref<KeEquipItemData> equip, List<Ref<KeEquipItemData>> listEquipChar);
  const ReforgePresenter* Presenter() const { return _reforge.get(); }

  void OnBtnPlus1() { AddUpgradeCount(1); }
  void OnBtnMinus1() { AddUpgradeCount(-1); }
  void OnBtnPlus10() { AddUpgradeCount(10); }
  void OnBtnMinus10() { AddUpgradeCount(-10); }
  void OnBtnUpgrade();

  void UpdateMaterialActive(int index, bool active);
  void UpdateMaterialIcon(int index, int matID);
  void UpdateMaterial(int index, std::int64_t held, std::int64_t needed);
  void UpdateUpgradeStatInfo(int currLv, float currStat, int nextLv, float nextStat);
  void UpdateUpgradeCount(int count);

 protected:
  void OnSetupView() override;
  // The list is passed by value, so Init moves a copy into m_ListEquipChar and the member is never
  // moved onto itself.
  void Reinit(Ref<KeEquipItemData> equip) override { Init(equip, m_ListEquipChar); }

 private:
  void AddUpgradeCount(int step);
  void OnClickMatShortCut(int matID);

  Handle<Text> m_txCurrEnchant;
  Handle<Text> m_txNextEnchant;
  Handle<Text> m_txOptionStatus;
  Handle<Text> m_txCurrOptionStatus;
  Handle<Text> m_txNextOptionStatus;
  Handle<Text> m_txEnchantCount;
  List<Handle<Node>> m_goRequestMat;
  Handle<Node> m_trWinRoot;
  // Empty until the first Init, which is why the button methods test it.
  std::unique_ptr<ReforgePresenter> _reforge;
  List<Handle<Node>> m_goInventoryMat;
};

}  // namespace kest
