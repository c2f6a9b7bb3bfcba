#pragma once

#include "battle/party/party_setting.h"

namespace kest {

// The party for the boss of one hunt stage. The request for the fight is what saves it.
class KeUIBossBattlePartySetting : public KeUIBattlePartySetting {
  KEST_COMPONENT;

 public:
  // Before it opens: the stage whose boss is fought.
  void InitStage(int huntId) { m_iHuntId = huntId; }

 private:
  void OnSetupView() override;
  Task<> InfoAsync();
  void UpdateEnemyPartySlot() override;
  int EnemyBattleSet() const override;
  void OnBtnBattleStart();
  void BattleStart();

  Handle<Node> m_goBossFrame;
  List<Ref<EntryProto>> m_listEnemyInfo;
  bool m_bBossStage = false;
  int m_iHuntId = 0;
};

}  // namespace kest
