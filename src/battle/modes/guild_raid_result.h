#pragma once

#include "battle/result/battle_result.h"

namespace kest {

class Button;
class Text;

// The one result of a guild raid try: the raid points of the whole try, and a page for each of its battles, which
// the battle window behind shows as it ended.
class KeUIGuildRaidResult : public KeUIBattleResult {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Guild/GuildRaid/Popup_GuildRaidResult";

  // Opens on the last battle.
  Handle<KeUIGuildRaidResult> InitGuildRaid(Manager battleManager, Ref<BattleStartProto> record);
  void Refresh() override {}

 private:
  void ShowPage(const Ref<BattleStartProto>& record);
  void UpdateBtnEnable();
  void UpdateRaidResult();
  void UpdateBossName(const Ref<BattleStartProto>& record);
  void OnBtnLeftArrow();
  void OnBtnRightArrow();

  Handle<Text> TxtRewardPoint;
  Handle<Text> TxtBossInfo;
  Handle<Button> BtnLeftArrow;
  Handle<Button> BtnRightArrow;
  // Which of her tries is shown, of how many.
  Handle<Text> TxtPage;
  int TotalIndex = 0;
  int CurrentIndex = 0;
  Manager m_BattleManager;
};

}  // namespace kest
