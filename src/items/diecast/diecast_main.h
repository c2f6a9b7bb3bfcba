// Breaking unwanted equipment down into god points, and now and then something more.
#pragma once

#include "data/fwd.h"
#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "engine/base/nullable_string.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Animator;
class KeUIDieCastGrade;
class KeUserDataChangeset;
class Text;

class KeUIDieCastMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void SetDieCastItems(List<Ref<KeEquipItemData>> list);
  // Every dismantling starts here: it warns first when something valuable would go.
  void StartDiecast(List<Ref<KeEquipItemData>> items);
  void OnBtnDieCast();
  void OnBtnSlot();
  void OnBtnGradeDieCast();
  void OnBtnClose();

  const List<Ref<KeEquipItemData>>& Selected() const { return m_ListSelectEquip; }

  // Unworn, grade 6 or below, lowest level and grade first.
  static List<Ref<KeEquipItemData>> Candidates();
  static void SortDieCastEquip(List<Ref<KeEquipItemData>>& list);
  // Whether a piece has any upgrade of its own.
  static bool IsGrown(const KeEquipItemData& equip);
  static bool IsHighQualityToDiecast(const List<Ref<KeEquipItemData>>& items);
  // False when the piece would be better than what the character wears in its slot.
  static bool CheckDieCast(const KeCharData& character, const KeEquipItemData& item);

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  void AutoDieCast();
  void ShowInSlots(const List<Ref<KeEquipItemData>>& items, bool opensList);
  void SetAllowHighLevelItem(bool allow);
  void SendDiecastItems(List<Ref<KeEquipItemData>> items);
  Task<> EquipDiecastAsync(List<NullableString> idxs);
  Routine DieCastEffect();
  void AniSkip();
  void FinishDieCastEffect();

  Handle<Text> m_txGodPoint;
  List<Handle<Node>> m_goBg;
  List<Handle<Node>> m_trSlot;
  List<Handle<Animator>> m_Animation;
  Handle<Node> m_goEventBlock;
  bool m_bIsDieCast = false;
  List<Ref<KeEquipItemData>> m_ListEquip;
  List<Ref<KeEquipItemData>> m_ListSelectEquip;
  List<Ref<KeEquipItemData>> m_listAniGradeEquip;
  // The grade popup opened for this cast, whose voice answers it.
  Handle<KeUIDieCastGrade> m_gradePopup;
  int fixedGodPoint = 0;
  std::int64_t bonusGodPoint = 0;
  int equipCount = 0;
  Ref<KeUserDataChangeset> userDataDiff;
  bool allowHighLevelItem = false;
};

}  // namespace kest
