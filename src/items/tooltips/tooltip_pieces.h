// The tooltips of equipment pieces and character pieces, the read-only tooltip of a kind of equipment, and breaking
// character pieces into tickets.
#pragma once

#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "items/tooltips/tooltip_item_equip_base.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeControlCount;
class KeUISIconItemCharPiece;
class Text;

class KeUITooltip_ItemPieceEquip : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetTooltip(Ref<KeEquipPieceItemData> stack);

 private:
  void OnBtnCompose();
  void OnBtnSell();
  void OnBtnSetInfo();

  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Node> m_trIconPos;
  Handle<Node> m_goSetInfoBtn;
  Ref<KeEquipPieceItemData> m_Stack;
  Ref<KeTableItemPieceEquData> m_TableItemPieceEqu;
};

// A kind of equipment, without enchantment, options or sockets.
class KeUITooltip_ItemPieceEquip_Detail : public KeUITooltip_ItemEquipBase {
  KEST_COMPONENT;

 public:
  void SetTooltip(Ref<KeEquipItemData> equip);
  // The sub stat a kind of that grade and level gives, cut toward zero; 0 when the grade gives none.
  static int SubStatOf(const KeTableItemEquData& row);

 private:
  void SetEquipStat();
  void SetEquipItemSetInfo();

  Handle<Text> m_txBaseOpt;
  Handle<Text> m_txSubStat;
  Handle<Node> m_goNoSubStat;
  List<Handle<Node>> m_goDisableSetOtp;
  Handle<Node> m_goNoSetOpt;
};

class KeUITooltip_ItemPieceChar : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetTooltip(Ref<KeCharPieceItemData> stack);
  void Refresh() override;

 protected:
  void OnStart() override;

 private:
  void OnBtnDecompose();

  Handle<Text> m_txName;
  Handle<Text> m_txDesc;
  Handle<Node> m_trIconPos;
  Ref<KeCharPieceItemData> m_KeCharPieceItemData;
  Ref<KeTableItemPieceCharData> m_TableItemPieceChar;
};

class KeUITooltip_ItemPieceChar_Decompose : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUITooltip_ItemPieceChar_Decompose> Init(Ref<KeTableItemPieceCharData> tableItemPieceChar,
                                                   Ref<KeCharPieceItemData> charPiece);
  void Refresh() override;

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  int Held() const;
  int TicketsEach() const;
  void SetBeforeItemIcon();
  void UpdateDecompose();
  void CheckCount(int step);
  void OnBtnDecompose();
  void OnBtnDecomposeMax();
  Task<> CharPieceDecomposeAsync(int charPieceID, int reqPieceCount);

  Handle<Node> trSourceItemIconPos;
  Handle<Text> m_txDecomposeCount;
  Handle<Text> m_txBeforeItemCount;
  Handle<Text> m_txAfterItemCount;
  Handle<Text> m_txDesc;
  Handle<KeControlCount> scCountControl;
  Ref<KeCharPieceItemData> m_CharPiece;
  Ref<KeTableItemPieceCharData> m_tableItemPieceChar;
  Ref<KeTableItemPieceCharDecompositionData> m_tableItemPieceCharDecomposition;
  int m_iDecomposeCount = 1;
};

// Open the tooltips of held stacks, above the bag when it is open.
void OpenEquipPieceTooltip(Ref<KeEquipPieceItemData> stack);
void OpenCharPieceTooltip(Ref<KeCharPieceItemData> stack);
// The read-only tooltip of a kind of equipment.
void OpenEquipDetail(int equipId);

}  // namespace kest
