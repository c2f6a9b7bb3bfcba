// Putting another piece from the bag into one slot of a character, compared with what the slot holds.
#pragma once

#include <string>

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUISIconItemEquip;
class KeUIScViewVertical;
class Text;

// One piece: name, type, power and set, with its stats shown plainly or against the worn piece.
class KeUISItemEquipExchange : public KeAsset {
  KEST_COMPONENT;

 public:
  // Null compares against nothing.
  void SetBaseEquip(Ref<KeEquipItemData> equip);
  void SetItemEquipExchange(Ref<KeEquipItemData> equip, long lCurCharIdx, bool bIsCompare);
  void SelectActive(bool on);
  void OnBtnSelect();

  // The change mark of one compared row: up, down or same by the difference, with the text or else the value.
  static void SetMark(Handle<Node> go, int iCompare, int iValue, std::string stValue);

  const Ref<KeEquipItemData>& Shown() const { return m_Equip; }
  bool IsSelected() const { return m_bIsSelect; }
  // Its icon goes back with it.
  void PutAsset() override;

 private:
  void ShowNameAndType();
  void ShowIcon();
  void ShowSet();
  void ShowPlainStats();
  void ShowComparedStats();

  Handle<Node> m_ItemEquipPos;
  Handle<Text> m_txName;
  Handle<Text> m_txJob;
  Handle<Text> m_txBattlePoint;
  Handle<Text> m_txSetItemName;
  Handle<Node> m_goSelect;
  Handle<Node> m_goBase;
  Handle<Node> m_goBaseMainStat;
  List<Handle<Node>> m_goBaseSubStat;
  Handle<Node> m_goCompare;
  Handle<Node> m_goCompareMainStat;
  List<Handle<Node>> m_goCompareSubStat;
  bool m_bIsSelect = false;
  Ref<KeEquipItemData> m_Equip;
  Ref<KeEquipItemData> m_BaseEquip;
  Ref<KeTableItemEquData> m_tableEquip;
  Handle<KeUISIconItemEquip> m_uiIconItemEquip;
  Ref<KeTableItemEquData> m_tableEquipBase;
  long m_lCurCharIdx = 0;
  List<Ref<EquipOptionProto>> m_listEquipOtpBase;
};

class KeUISItemEquipExchangeList : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUISItemEquipExchangeList> SetCharId(int charId);
  // After SetCharId, and only with a piece.
  Handle<KeUISItemEquipExchangeList> SetBaseEquip(Ref<KeEquipItemData> equip);
  Handle<KeUISItemEquipExchangeList> SetExChangeList(List<Ref<KeEquipItemData>> list);
  void UpdateSelect(Ref<KeEquipItemData> equip);
  void OnBtnEquip();

  const Ref<KeEquipItemData>& Selected() const { return m_SelectEquip; }
  const List<Ref<KeEquipItemData>>& Candidates() const { return m_ListEquExchange; }
  // Bp, level, grade, then enchant, all from the highest.
  static void SortCandidates(List<Ref<KeEquipItemData>>& list);
  // Whether the worn piece has an upgrade that the chosen one lacks, which the exchange carries over.
  static bool CarriesUpgrade(const KeEquipItemData* worn, const KeEquipItemData& chosen);

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void OnUpdateItem(int index, Handle<Node> go);
  Task<> CharEquipAsync(int charId, Ref<KeEquipItemData> chosen, Ref<KeEquipItemData> worn);

  Handle<Node> m_EquInfoPos;
  Handle<KeUIScViewVertical> m_ScvItemExchange;
  Handle<Node> goEmptyInInven;
  Handle<KeUISItemEquipExchange> m_BaseEquipItem;
  Ref<KeEquipItemData> m_BaseEquip;
  Ref<KeEquipItemData> m_SelectEquip;
  List<Ref<KeEquipItemData>> m_ListEquExchange;
  int m_iCurCharId = -1;
  Handle<Node> m_Win;
};

}  // namespace kest
