#pragma once

#include <map>
#include <string>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "ui/window/window.h"

namespace kest {

struct KeTableItemEquSetData;
struct KeTableItemEquData;

// Every piece of equipment that belongs to a set, a tab to a grade, grouped by level with the set's name above each
// group ("ItemEqu/EquipBook_Main"). It needs nothing of the server.
class KeUIItemEquipBook : public KeUIWindow {
  KEST_COMPONENT;

 public:
  enum class EItemEquipGrade { R = 7, SR = 8, SSR = 9, UR = 10 };
  using LevelGroups = std::map<int, List<Ref<KeTableItemEquData>>>;

  void Init();
  void OnTabGrade(int grade);

 protected:
  void OnStart() override;
  void OnSetupView() override;

 private:
  struct GradeView {
    Handle<Node> tab;
    Handle<Node> view;
    Handle<Node> root;
    LevelGroups* groups;
  };
  GradeView ViewOf(EItemEquipGrade grade);
  void SetCategoryButton();
  void UpdateView();
  void UpdateList(Handle<Node> parent, const LevelGroups& groups) const;
  void OnBtnClose() { Close(); }

  Handle<Node> m_goTabUR;
  Handle<Node> m_goTabSSR;
  Handle<Node> m_goTabSR;
  Handle<Node> m_goTabR;
  Handle<Node> m_goURView;
  Handle<Node> m_goSSRView;
  Handle<Node> m_goSRView;
  Handle<Node> m_goRView;
  Handle<Node> m_trRootUR;
  Handle<Node> m_trRootSSR;
  Handle<Node> m_trRootSR;
  Handle<Node> m_trRootR;

  EItemEquipGrade m_eCategory = EItemEquipGrade::UR;
  LevelGroups m_DicR;
  LevelGroups m_DicSR;
  LevelGroups m_DicSSR;
  LevelGroups m_DicUR;
};

// What the player's equipment pieces of one set come to: how many there are, what selling them all would pay in rune
// medals, and which pieces they are. A snapshot.
struct PieceEquipGradeData {
  explicit PieceEquipGradeData(const KeTableItemEquSetData& set);

  std::string name;
  int lvl = 0;
  int grade = 0;
  int count = 0;
  int totalSellRuneMedal = 0;
  List<int> ownEquipPieceIdList;
};

}  // namespace kest
