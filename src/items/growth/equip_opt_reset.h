// Rolling a piece's bonus stats again: for gold, or for diamonds with some kinds kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/async/task.h"
#include "items/tooltips/tooltip_item_equip_base.h"
#include "protocol/core/enums.h"

namespace kest {

enum class EOptResetTab { Normal = 0, Special = 1 };

class KeUITooltip_ItemEquipOptReset : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  // Both limits count locks held at once and are applied when a lock is added, through
  // AllowedLocks.
  static constexpr int MAX_OPT_LOCK_4 = 2;
  static constexpr int MAX_OPT_LOCK_3 = 1;

  Handle<KeUITooltip_ItemEquipOptReset> Init(Ref<KeEquipItemData> Equip, List<Ref<KeEquipItemData>> listEquipChar);
  void OnBtn_TabNormal();
  void OnBtn_TabSpecial();
  void OnBtnOptionType(std::string typeName);
  void OnBtnOptReset();

  // The price as UpdateReqDiamond last stored it, at setup or after a lock change.
  std::int64_t ReqDiamond() const { return m_ReqDiamond; }
  int LockCount() const { return static_cast<int>(m_ListLockOptType.size()); }

 protected:
  void OnStart() override;
  void OnSetupView() override;
  // Swaps the piece only, so the tab, the locks and the comparison with the last roll carry over
  // to the redraw.
  void Reinit(Ref<KeEquipItemData> equip) override { ItemEquipTables(equip); }

 private:
  static void InitOptMarkImage(const Handle<Node>& go);
  static void SetOptMarkImage(int IValue, const Handle<Node>& go);
  void UpdateReqGold();
  void UpdateReqDiamond();
  void SetMainStatus();
  void SetMainStat(const List<Handle<Node>>& goOpt, const List<Handle<Node>>& goOptBg,
                   const List<Handle<Node>>& goOptBgDis, const List<Ref<EquipOptionProto>>* listPrevEquipOtp);
  static List<Ref<EquipOptionProto>>& SortOptList(KeEquipItemData& Equ);
  int AllowedLocks() const;
  Task<> EquipOptResetAsync(bool isSpecial);

  Handle<Text> m_txUserGold;
  Handle<Text> m_txUserDiamond;
  Handle<Text> m_txReqGold;
  Handle<Text> m_txReqDiamond;
  Handle<Node> m_goBtnNormal;
  Handle<Node> m_goBtnSpecial;
  Handle<Node> m_goNormal;
  Handle<Node> m_goSpecial;
  // In this list and the two after it, one index means one row: the option, its lit background and
  // its dimmed background. The special page's lists follow the same rule.
  List<Handle<Node>> m_goNormalOpt;
  List<Handle<Node>> m_goNormalOptBg;
  List<Handle<Node>> m_goNormalOptBgDis;
  List<Handle<Node>> m_goSpecialOpt;
  List<Handle<Node>> m_goSpecialOptBg;
  List<Handle<Node>> m_goSpecialOptBgDis;
  List<Handle<Node>> m_goSpecialCheck;
  // Ordered by EquipOptType value, beginning with 1.
  List<Handle<Node>> m_imgLock;
  // Locked kinds, each with the image that shows its lock; the size drives the diamond price.
  std::map<EquipOptType, Handle<Node>> m_ListLockOptType;
  // Only its Options are filled, so it cannot stand in for a full piece. Null until the first
  // successful roll.
  Ref<KeEquipItemData> m_PrevEquip;
  std::int64_t m_ReqGold = 0;
  std::int64_t m_ReqDiamond = 0;
  EOptResetTab m_eTab = EOptResetTab::Normal;
};

}  // namespace kest
