// Selling every unworn piece of the ticked grades at once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/async/task.h"
#include "engine/base/list.h"
#include "ui/window/window.h"

namespace kest {

class Toggle;

class KeUISItemEquipGradeSell : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void OnBtnEquipGrade(int grade);
  void OnBtnEquipGradeSell();
  const List<int>& SelectedGrades() const { return m_ListSelectGrade; }

 protected:
  void OnSetupView() override;

 private:
  void SetGrade();
  void UpdateResultPreview();
  Task<> EquipItemSellAsync();

  Handle<Node> m_trResultPos;
  Handle<Node> m_trGrp;
  List<Handle<Toggle>> m_tgGrades;
  List<int> m_ListSelectGrade;
  std::map<int, List<std::string>> m_ListEquipItemIdxByGrade;
  bool m_bBound = false;
};

// Breaking down every character piece of the ticked character grades into tickets.
class KeUISItemPieceCharGradeSell : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // The grades offered, highest first; toggle i stands for grade kTopGrade - i.
  static constexpr int kTopGrade = 5;
  static constexpr int kGrades = 4;

  void UpdateResultPreview();
  void OnBtnItemPieceCharGradeSell();

 protected:
  void OnSetupView() override;

 private:
  void SetGrade();
  Handle<Toggle> ToggleAt(int i) const;
  Task<> CharPieceItemSellAsync();

  Handle<Node> m_trResultPos;
  Handle<Node> m_toggleGrp;
  std::array<std::int64_t, kGrades> count{};
  bool m_bBound = false;
};

}  // namespace kest
