#pragma once

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Text;
class KeUISIconItemEquip;
class KeUIWindowContext;

// The head of every window about one piece: icon, name, battle point, type and job, set. Its window gives it the piece
// and its rows. In the inherit windows it is also a button.
class KeUISTooltip_ItemEquipInfo : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetEquipInfo(const TooltipItemEquipData& piece, int iSetItemCount, int iSetTotalCount);
  // Any piece, with its rows looked up here; no set line.
  void SetTargetInherit(Ref<KeEquipItemData> equip);
  void BtnInherit(bool isTarget);
  virtual void OnBtnInheritItem();
  void OnBtnTargetItem();

  // The name with what keeps it from being worn, or how far it is over-enchanted.
  static std::string NameLine(const KeEquipItemData& equip, const KeTableItemEquData& row, int playerLevel);

 protected:
  void OnUnload() override;

 private:
  void ShowIcon();
  void ShowNameAndType();

  Handle<Node> m_trIconPos;
  Handle<Text> m_txName;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txSetItemName;
  Handle<Text> m_txType;
  Handle<KeUISIconItemEquip> m_uiItemEquip;
  Ref<KeEquipItemData> m_Equip;
  Ref<KeTableItemEquData> m_tableItemEquip;
  Ref<KeTableItemEquSetData> m_tableItemEquipSet;
  Ref<KeTableItemEquTypeData> m_tableItemEquipType;
  Ref<KeTableItemEquGradeData> m_tableItemEquipGrade;
  Handle<Button> m_BtnInherit;
};

// The base of the equipment tooltip and of the windows that grow a piece. It loads the piece and its rows, draws the
// head, and redraws the character, the open tooltip and the bag after a change. Growth windows run, after a success:
//   AfterGrowth(context, before, res->char_info, res->equip, res->change_list);
class KeUITooltip_ItemEquipBase : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Refresh() override { OnSetupView(); }

  // The wearer's stats before the change, for the stat lines; null when nobody wears the piece.
  static Ref<CharParamProto> ParametersOf(int charId);
  // Applies a growth success in the usual order, and redraws this window if it is still open. Gives the piece.
  Ref<KeEquipItemData> AfterGrowth(const KeUIWindowContext& context, Ref<CharParamProto> before,
                                   Ref<CharProto> charInfo, Ref<EquipProto> equip,
                                   const List<Ref<ItemChangeBaseProto>>& changes);

 protected:
  // Derived windows start their Init with this, so that the shared record holds their piece.
  void ItemEquipTables(Ref<KeEquipItemData> equip);
  void ItemEquipInfo();
  void ItemEquipSetCount();
  // Called by AfterGrowth with the updated piece; windows re-run their Init here.
  virtual void Reinit(Ref<KeEquipItemData> equip) { ItemEquipTables(equip); }

  Handle<Node> m_trIconPos;
  Handle<KeUISTooltip_ItemEquipInfo> m_uiItemEquip;
  Ref<KeEquipItemData> m_Equip;
  Ref<KeTableItemEquData> m_tableItemEquip;
  Ref<KeTableItemEquSetData> m_tableItemEquipSet;
  Ref<KeTableItemEquTypeData> m_tableItemEquipType;
  Ref<KeTableItemEquGradeData> m_tableItemEquipGrade;
  int m_iSetTotalCount = 0;
  int m_iSetItemCount = 0;
  // What the wearer has on; may be empty.
  List<Ref<KeEquipItemData>> m_ListEquipChar;
};

}  // namespace kest
