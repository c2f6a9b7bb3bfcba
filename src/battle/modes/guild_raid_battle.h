#pragma once

#include "battle/window/battle_window.h"
#include "data/fwd.h"
#include "protocol/fwd.h"

namespace kest {

// One battle of a guild raid try. A try is a chain of them, each played in a fresh opening of this window; the skip
// is offered at once with the VIP benefit, else after a countdown that the try's battles share.
class KeUIGuildRaidBattle : public KeUIModeBattle {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Guild/GuildRaid/GuildRaidBattle_Main";

  // Opens the window above `parent` in the battle layer, to play `record`.
  static Handle<KeUIGuildRaidBattle> Open(KeUIWindowRef parent, Ref<BattleStartProto> record);

  void SetGuildRaidBattleResult(Ref<BattleStartProto> record, Ref<KeUserDataChangeset> changes);
  void LoadBackground() override;
  void UpdateStageInfo() override;
  void SetBtnBattleSkip(bool bVisible) override;
  void ShowBtnBattleSkipTimer();

  Ref<BattleStartProto> GuildRaidBattleStartProto;
  Ref<KeUserDataChangeset> GuildRaidResultChanges;

 private:
  void CreateBattleManager() override;
  Routine CoShowSkipBtn();

  Handle<Text> m_txBossName;
  Handle<Node> m_goSkipTimer;
};

}  // namespace kest
