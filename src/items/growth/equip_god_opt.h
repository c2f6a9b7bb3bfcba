// Raising either of a piece's two blessings one level at a time, for gold and points.
#pragma once

#include <optional>

#include "engine/async/task.h"
#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

class KeUITooltip_ItemEquipGodOpt : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  Handle<KeUITooltip_ItemEquipGodOpt> Init(Ref<KeEquipItemData> equip, List<Ref<KeEquipItemData>> listEquipChar);
  void OnBtnGodOptEnchant1();
  void OnBtnGodOptEnchant2();
  void OnClickShortCutGodPoint();
  void OnClickShortCutHonorPoint();

 protected:
  void OnSetupView() override;
  // The list of equipment stays as Init left it; only the piece and its table rows change.
  void Reinit(Ref<KeEquipItemData> equip) override { ItemEquipTables(equip); }

 private:
  // What the next level costs. honorPoint stays 0 for the first blessing.
  struct NextCost {
    int gold = 0;
    int godPoint = 0;
    int honorPoint = 0;
  };

  void SetInfo();
  void SetGodOpt1();
  void SetGodOpt2();
  // Finds the arrow and the button by path under `option`, so renaming those nodes in the layout
  // breaks the link without an error.
  void SetArrowAndButton(const Handle<Node>& option, int level);
  // Works only through the handles and figures it is given, so both blessings share it.
  void CurrGodOpt(int iGodOptLv, int iStatusType, float iBaseStat, float iAddStat, const Handle<Text>& txLv,
                  const Handle<Text>& txStatusName, const Handle<Text>& txCurrStatus);
  // Gives the next level's cost, or nothing at the top.
  std::optional<NextCost> NextGotOpt(int iNextGodOptLv, int iStatusType, float iBaseStat, float iAddStat,
                                     const Handle<Text>& txNextLv, const Handle<Text>& txNextStatus,
                                     const Handle<Text>& txGold, const Handle<Text>& txGodPoin,
                                     const Handle<Text>& txHonorPoint, bool isFirstGodOpt);
  // True raises the first blessing, false the second.
  Task<> EquipGodEnchantAsync(bool isGod);

  Handle<Text> m_txGold;
  Handle<Text> m_txGodPoint;
  Handle<Text> m_txHonorPoint;
  Handle<Text> m_txGodOpt1_CurrLv;
  Handle<Text> m_txGodOpt1_NextLv;
  Handle<Text> m_txGodOpt1_StatusName;
  Handle<Text> m_txGodOpt1_CurrStatus;
  Handle<Text> m_txGodOpt1_NextStatus;
  Handle<Text> m_txGodOpt1_Gold;
  Handle<Text> m_txGodOpt1_GodPoint;
  Handle<Node> m_goGodOpt1;
  Handle<Text> m_txGodOpt2_CurrLv;
  Handle<Text> m_txGodOpt2_NextLv;
  Handle<Text> m_txGodOpt2_StatusName;
  Handle<Text> m_txGodOpt2_CurrStatus;
  Handle<Text> m_txGodOpt2_NextStatus;
  Handle<Text> m_txGodOpt2_Gold;
  Handle<Text> m_txGodOpt2_GodPoint;
  // The first blessing has no such text and passes null in its place.
  Handle<Text> m_txGodOpt2_HonorPoint;
  Handle<Node> m_goGodOpt2;
  // Costs from the last draw, which the button handlers test. They are written only when a next
  // level exists, so at the top they keep their former values.
  int m_iGodOpt1_ReqGold = 0;
  int m_iGodOpt1_ReqGodPoint = 0;
  int m_iGodOpt2_ReqGold = 0;
  int m_iGodOpt2_ReqGodPoint = 0;
  int m_iGodOpt2_ReqHonorPoint = 0;
  bool m_bIsGod1 = false;
};

}  // namespace kest
