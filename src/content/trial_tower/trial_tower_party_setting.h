#pragma once

#include "battle/party/party_setting.h"

namespace kest {

// The party for the next floor of the tower. The request for the fight is what saves it.
class KeUITrialTowerPartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "TrialTower/TrialTower_PartySetting";

  using KeUIBattlePartySetting::Init;
  // The floor whose cell opened it. The fight is always for the next floor, whichever that was.
  void Init(int trialTowerID) { m_iTrialTowerID = trialTowerID; }

 private:
  void OnSetupView() override;
  void UpdateEnemyPartySlot() override;
  int EnemyBattleSet() const override;
  Task<> InfoAsync();
  Task<> StartAsync(List<int> slots);
  void OnBtnTrialTowerEnter();
  void Enter();

  List<Ref<TrialTowerEnemyProto>> m_listEnemyInfo;
  int m_iTrialTowerID = 0;
};

}  // namespace kest
