#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/fwd.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

class Text;

// Counts the unworn equipment by grade, slot and god option, and hands the bag the pieces of the chosen kind.
class KeUISItemEquipFilter : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The bag that opened it shows what is chosen: the pieces given, or every piece for none.
  using Choice = std::function<void(std::optional<List<Ref<KeEquipItemData>>>)>;
  void Init(bool reset, Choice choice) {
    resetFilter = reset;
    onChoice = std::move(choice);
  }

  // Unworn pieces of that grade, or else of that slot; both 0 match nothing.
  static List<Ref<KeEquipItemData>> Matching(int grade, int slotType);
  static List<Ref<KeEquipItemData>> WithGodOption();

 protected:
  void OnSetupView() override;

 private:
  void SetAllCount();
  void SetFilter();
  void SetEquipGodOpt();
  void GetTableItemEquipCount(int grade, int slotType);
  Handle<Node> GetGradeButton(int grade) const;
  Handle<Node> GetEquTypeButton(int slotType) const;
  void TurnOn(Handle<Node> button) const;

  void OnBtnFilterGrade(int grade);
  void OnBtnFilterType(std::string slotName);
  void OnBtnGodOtp();
  void OnBtnAllItemEquip();
  void Apply(List<Ref<KeEquipItemData>> list);

  Handle<Text> m_txAllEquipItemCount;
  Handle<Text> m_txAllGodOtpCount;
  Handle<Node> tgAll;
  Handle<Node> tgGodOpt;
  // The grids of grade and slot buttons, named "Btn_" and the grade or the slot.
  Handle<Node> m_trGradeRoot;
  Handle<Node> m_trTypeRoot;
  bool resetFilter = false;
  Choice onChoice;
};

}  // namespace kest
