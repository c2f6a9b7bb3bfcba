#pragma once

#include "engine/async/routine.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class Button;
class Image;
class KeUIScView;
class LayoutGroupEffect;
class Slider;
class Text;

// Takes in what the raid's info answered: the raid, whether its reward waits, and the guild's points.
void ApplyGuildRaidInfo(const GuildRaidInfoRes& res);

// The guild raid: staff open it with guild points, then every member tries the boss with a party of her own until the
// raid's time runs out. Shows the raid and its boss, who has tried, and leads to the reward, the record and the state.
class KeUIGuildRaidMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static constexpr char kPath[] = "Guild/GuildRaid/GuildRaid_Main";

  // Asks the server for the raid again.
  void Refresh() override;

 private:
  void OnStart() override;
  void OnEnable() override;
  void OnSetupView() override;

  void InitInfo();
  void InitMember();
  void UpdateButtons();
  void SetReward();
  void TimerCheck();
  Routine UpdateTimer();
  Routine CoBossAppear();
  Routine CoAppearBGFx();
  void OnUpdateGuildMember(int index, Handle<Node> cell);

  Task<> GuildRaidInfoAsync();
  Task<> GuildRaidOpenAsync();
  Task<> GuildRaidRewardAsync();
  Task<> GuildRaidRecordAsync();

  void OnBtnOpenRaid();
  void OnBtnTryGuildRaid();
  void OnBtnReward();
  void OnBtnRecord();
  void OnBtnState();

  Handle<Node> TrBg;
  Handle<Node> GoReadyRaid;
  Handle<Text> TxNeedPoint;
  Handle<Text> TxGuildPoint;
  Handle<Button> BtnStart;
  Handle<Node> GoBattleRaid;
  Handle<Image> ImgBoss;
  Handle<Node> GoAppearBG;
  Handle<Node> TrBossInfo;
  Handle<Text> TxBossInfo;
  Handle<Text> TxRemainTime;
  Handle<Slider> SliderBossHp;
  Handle<Text> TxtBossHp;
  Handle<Node> TrReward;
  Handle<Node> BtnReward;
  Handle<Node> BtnRecord;
  Handle<Node> BtnRaidState;
  Handle<Button> BtnTry;
  Handle<KeUIScView> ScvMember;
  Handle<LayoutGroupEffect> ScvMemberEffect;
  Handle<Text> TxJoinMemberCount;
  Handle<Node> GoEmptyMember;

  bool IsInProgressRaid = false;
  Ref<KeTableGuildRaidData> TableGuildRaid;
  RoutineHandle CoTimer;
};

}  // namespace kest
