#pragma once

#include "engine/async/task.h"
#include "items/tooltips/tooltip_item_equip_base.h"

namespace kest {

enum class ETooltipType { Mine, Friend };

// One owned piece in full, and the hub of what can be done with it.
class KeUITooltip_ItemEquip : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  // Before SetTooltip, since the stats read it. 0 for a piece in the bag.
  void SetCharId(int iCharId) { m_iCharId = iCharId; }
  void SetTooltip(ETooltipType eType, Ref<KeEquipItemData> equip, List<Ref<KeEquipItemData>> listEquipChar = {});
  void SetListInvenEqu(List<Ref<KeEquipItemData>> listEquExchange) { m_ListEquInven = std::move(listEquExchange); }
  void RefreshEquip(Ref<KeEquipItemData> equip);
  void SetEquipGodOpt();

  // Sorts the piece's own options by type; other screens see the new order too.
  static List<Ref<EquipOptionProto>>& SetOptList(KeEquipItemData& equip);

 protected:
  void OnStart() override;
  void OnUnload() override;
  void Reinit(Ref<KeEquipItemData> equip) override { SetTooltip(m_EType, equip, m_ListEquipChar); }

 private:
  void SetEquipStat();
  void GodOptInfo(int level, int stat, float base, float add, Handle<Node> closed, Handle<Node> open,
                  Handle<Text> levelText, Handle<Text> statText);
  void SetJewelIcon();
  void SetEquipItemSetInfo();
  void UpdateBtn();
  // The growth windows open above this one, on the same piece.
  // Opens a growth window above this one; it is null when the window cannot open here.
  template <class T = KeUIWindow>
  Handle<T> OpenGrowth(std::string_view path);

  void OnBtnInvenItemSell();
  void OnBtnEquExchange();
  void OnBtnEqu();
  void OnBtnUnEqu();
  void OnBtnOverEnchant();
  void OnBtnEnchant();
  void OnBtnReforge();
  void OnBtnGodOpt();
  void OnBtnJewel();
  void OnBtnOptReset();
  void OnBtnInherit();
  Task<> CharEquipAsync(int charId, std::string equipIdx);
  Task<> CharUnequipAsync(int charId, std::string equipIdx);

  Handle<Node> m_goItemTooltipMenuRoot;
  Handle<Node> m_goFootRoot;
  Handle<Text> m_txBaseOpt;
  List<Handle<Text>> m_txSubStat;
  Handle<Node> m_goNoSubStat;
  Handle<Node> m_goGodOpt1_Close;
  Handle<Node> m_goGodOpt1_Open;
  Handle<Text> m_txGodOpt1_Lv;
  Handle<Text> m_txGodOpt1_Status;
  Handle<Node> m_goGodOpt2_Close;
  Handle<Node> m_goGodOpt2_Open;
  Handle<Text> m_txGodOpt2_Lv;
  Handle<Text> m_txGodOpt2_Status;
  List<Handle<Node>> m_goJewelLock;
  List<Handle<Node>> m_goJewelEmpty;
  List<Handle<Node>> m_goJewel;
  List<Handle<Node>> m_trJewelIconRoot;
  List<Handle<Text>> m_txJewelOpt;
  List<Handle<Node>> m_goEnableSetOtp;
  List<Handle<Node>> m_goDisableSetOtp;
  Handle<Node> m_goNoSetOpt;
  Handle<Node> m_goFromChar;
  Handle<Node> m_goFromInven;
  Handle<Node> m_btnOptReset;
  Handle<Text> m_txReforgeLv;
  Handle<Text> m_txReforge;
  Handle<Node> m_goReforgeLockIcon;
  Handle<Node> m_goBtnOverEnchant;

  List<Ref<KeEquipItemData>> m_ListEquInven;
  ETooltipType m_EType = ETooltipType::Mine;
  int m_iCharId = 0;
  bool m_canReforge = false;
};

// Opens the tooltip of a piece in the bag, above the bag when it is open.
void OpenEquipTooltip(Ref<KeEquipItemData> equip, int wearerId = 0);

}  // namespace kest
