#pragma once

#include "battle/window/battle_window.h"

namespace kest {

// The scripted battle that a new player watches in the title scene. It fetches its own record, and closes when that
// has played or cannot be had. Open it in BattleLayer3.
class KeUIEventBattle : public KeUIBattle {
 public:
  static constexpr char kPath[] = "Title/EventBattle_Main";

  void LoadBackground() override;
  void SetBtnBattleSkip(bool bVisible) override {}
  void SetTurnNum(int iTurn) override {}

 private:
  void CreateBattleManager() override;
  void OnStart() override;
};

}  // namespace kest
