// Selling every unworn piece of the ticked grades at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "assets/asset.h"
#include "engine/async/task.h"
#include "engine/base/list.h"
#include "items/equip/equip_book.h"
#include "ui/window/window.h"

namespace kest {

class Text;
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
  // Shown while nothing ticked gives anything.
  Handle<Node> trNothing;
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
  // Shown while nothing ticked gives anything.
  Handle<Node> trNothing;
  Handle<Node> m_toggleGrp;
  std::array<std::int64_t, kGrades> count{};
  bool m_bBound = false;
};

// One equipment set of the piece window: its name, the pieces held of it, and its grade mark.
class KeUISGradeSellItem : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void SetData(const PieceEquipGradeData* record, std::function<void()> action);
  void OnBtnClick();
  const PieceEquipGradeData* Record() const { return m_Record; }
  Handle<Toggle> Tick() const;

 private:
  Handle<Text> m_txtCap;
  Handle<Text> m_txtCount;
  Handle<Node> m_trGrade;
  const PieceEquipGradeData* m_Record = nullptr;
  std::function<void()> onClick;
};

// Selling every equipment piece of the ticked sets for rune medals.
class KeUISItemPieceEquipGradeSell : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void UpdateResultPreview();
  void OnBtnItemPieceEquipGradeSell();
  const List<PieceEquipGradeData>& Records() const { return pieceEquipGradeDataList; }

 protected:
  void OnSetupView() override;

 private:
  void Init();
  List<Handle<KeUISGradeSellItem>> TickedCells() const;
  Task<> EquipPieceItemSellAsync();

  Handle<Node> m_trResultPos;
  // Shown while nothing ticked gives anything.
  Handle<Node> trNothing;
  Handle<Node> m_toggleGrp;
  List<PieceEquipGradeData> pieceEquipGradeDataList;
  List<Handle<KeUISGradeSellItem>> m_Cells;
};

}  // namespace kest
