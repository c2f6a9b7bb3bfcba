#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class KeUIScView;
class KeUISTrialTowerRanking;
class Toggle;

// What the tower's list still has to play after a won battle.
enum class TowerStatus { NONE, FX_1, FX_2 };

// The trial tower: its floors, the highest cleared one at the bottom of the view, and its ranking.
class KeUITrialTowerMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "TrialTower/TrialTower_Main";

  // Set by the floors' effects, and by the end of a battle: FX_1 for a win.
  void UpdateStatus(TowerStatus status) { eStatus = status; }
  // Only while an effect is due.
  void Refresh() override;
  // The list moves on to the floor that opened, which then lifts its fog.
  void FinishClearFX();

 private:
  void OnStart() override;
  void OnSetupView() override;
  void OnBtnTabTower();
  void OnBtnTabRanking();
  void UpdateList();
  Routine PlayClearFX();
  Routine ScrollToNewFloor();
  // The cell of that floor, if it is on screen.
  template <class Action>
  void ForFloor(int floorId, Action action) const;

  Handle<Node> m_goTower;
  Handle<Node> m_goRank;
  Handle<Toggle> m_tgTower;
  Handle<Toggle> m_tgRank;
  Handle<KeUISTrialTowerRanking> m_uiRanking;
  Handle<KeUIScView> m_ScTrialTowerListView;
  List<Ref<KeTableTrialTowerData>> mTrialTowerDataList;
  TowerStatus eStatus = TowerStatus::NONE;
};

// As a tower battle's result closes: the list plays its effects after a win.
void OnTrialTowerBattleEnd(bool isWin);

}  // namespace kest
