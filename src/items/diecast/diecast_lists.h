// What the dismantling window chooses from: whole grades at once, or pieces one by one.
#pragma once

#include <map>
#include <string>

#include "assets/asset.h"
#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Image;
class KeUIScViewVertical;
class KeUISIconItemEquip;
class Text;

class KeUIDieCastGrade : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr int MAX_ANI_EQUIP = 6;

  void OnBtnDieCastGrade(int iGrade);
  void OnBtnAllGrade();
  void OnBtnStartDieCast();
  // From the dismantling window, at opening: it dismantles the pieces of the grades chosen here.
  void SetOnStart(std::function<void(List<Ref<KeEquipItemData>>)> start) { onStart = std::move(start); }

  const List<int>& SelectedGrades() const { return m_listGrade; }
  // Unworn pieces without any upgrade, grade 6 or below, by grade in bag order.
  static std::map<int, List<std::string>> PiecesByGrade();

 protected:
  void OnSetupView() override;

 private:
  int GradeCount() const { return m_goBtn.Count(); }
  void ShowCheck(int iGrade, bool on);

  List<Handle<Node>> m_goBtn;
  List<Handle<Image>> m_imgCheck;
  List<Handle<Text>> m_txGradeCount;
  List<int> m_listGrade;
  std::map<int, List<std::string>> m_DicEquipGrade;
  std::function<void(List<Ref<KeEquipItemData>>)> onStart;
};

class KeUIDieCastEquList : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr int MaxCount = 6;

  // `save` takes the pieces chosen, sorted, when the choice is saved.
  Handle<KeUIDieCastEquList> Init(List<Ref<KeEquipItemData>> listEquip, List<Ref<KeEquipItemData>> listSelectEquip,
                                  std::function<void(List<Ref<KeEquipItemData>>)> save);
  // False when the piece cannot be added.
  bool SetSelectEqu(Ref<KeEquipItemData> equip, bool bSelect);
  void OnBtnSave();

  const List<Ref<KeEquipItemData>>& Selection() const { return m_ListSelectEquip; }
  bool IsSelected(const KeEquipItemData& equip) const;

 protected:
  void OnSetupView() override;

 private:
  void ShowCount();
  void OnUpdateItem(int index, Handle<Node> go);

  Handle<Text> m_txCount;
  Handle<KeUIScViewVertical> m_ScvEquip;
  Handle<Node> trEmpty;
  List<Ref<KeEquipItemData>> m_ListEquip;
  List<Ref<KeEquipItemData>> m_ListSelectEquip;
  std::function<void(List<Ref<KeEquipItemData>>)> onSave;
};

class KeUISDieCastEquItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetItemDieCastEquip(Ref<KeEquipItemData> equip, bool bSelect);
  void OnBtnSelect();

 protected:
  void OnUnload() override;

 private:
  Handle<Node> m_ItemEquipPos;
  Handle<Node> m_goBtnSelect;
  bool m_bSelect = false;
  Ref<KeEquipItemData> m_Equip;
  Handle<KeUISIconItemEquip> m_uiIconItemEquip;
};

}  // namespace kest
