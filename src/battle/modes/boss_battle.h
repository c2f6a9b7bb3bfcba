#pragma once

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"

namespace kest {

// The fight against a stage's boss. content/hunt/boss_start.h asks for one and opens this.
class KeUIBossBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  // For the result. Both change sets have been applied.
  void SetBossBattleResult(Ref<BossBattleStartRes> res, Ref<KeUserDataChangeset> changeset,
                           Ref<KeUserDataChangeset> changesetLv);

  void LoadBackground() override;
  void UpdateStageInfo() override;
  void StartBattleTitleFx() override { m_goFxTitle->SetActive(true); }

  Ref<BossBattleStartRes> BossRes;
  Ref<KeUserDataChangeset> BossResultChanges;
  Ref<KeUserDataChangeset> BossResultLvChanges;

 private:
  void CreateBattleManager() override;
  void OnBattleOpened() override;
  Ref<KeTableHuntData> Stage() const;
  void ShowDoubleSpeedAlert() const;
  void BattleTitleFxFinish();
  void OnBtnBossSkip();

  // Plays its clip whenever it is shown.
  Handle<Node> m_goFxTitle;
};

}  // namespace kest
