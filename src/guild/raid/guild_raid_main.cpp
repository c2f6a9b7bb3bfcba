/*
 * Shows a guild's raid: before one runs, its cost and a start button; during one, the boss, its
 * remaining life, the time left and who has taken part. InitInfo decides between the two from the
 * shared raid data and sets IsInProgressRaid, which the member list, the buttons and the countdown
 * rely on. Requests store their answers in that shared data first and redraw afterwards if the
 * window is still valid. When the countdown reaches zero it calls InitInfo again, which brings the
 * ready panel back.
 */
#include "guild/raid/guild_raid_main.h"

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/data_manager.h"
#include "data/guild/guild_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "guild/explore/explore_reward_icon.h"
#include "guild/raid/guild_raid_rank.h"
#include "guild/raid/guild_raid_setting.h"
#include "guild/raid/raid_tries.h"
#include "home/rewards/get_reward.h"
#include "items/icons/icon_user.h"
#include "net/api_server.h"
#include "protocol/battle_guild/guild_raid.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/client/text.h"
#include "ui/animation/tweens.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// A button keeps what it shows in its face.
constexpr char kCapPath[] = "Face/Cap";
constexpr char kExtraPath[] = "Face/Extra";
constexpr char kExtraCountPath[] = "Face/Extra/Count";
constexpr int kTextPair = 2000241;
constexpr int kTextPercent = 2003153;
constexpr int kTextNotEnoughPoints = 2001528;
constexpr int kTextOpenQuestion = 2001942;
constexpr int kTextNoRecord = 2001945;
constexpr int kTextNoReward = 2001950;
constexpr int kTextMembers = 2002028;
constexpr int kTextTriesLeft = 2002111;
constexpr int kTextOfAll = 9550001;
constexpr int kTextFree = 9550011;
constexpr int kTextNoTriesLeft = 9550027;

// Adds up either the life left, from life_play, or the full life, over all enemies of the raid.
// Empty entries are skipped, and a raid without enemies gives 0.
float LifeOf(const GuildRaidProto& raid, bool current) {
  float sum = 0;
  for (const auto& enemy : raid.enemy_list) {
    if (enemy) sum += current ? enemy->life_play : enemy->life;
  }
  return sum;
}

void PlayScale(const Handle<Node>& node) {
  // A node without a scale tween simply appears without the effect.
  if (const auto tween = node->Get<KeTweenScale>()) tween->Play();
}

}  // namespace

KEST_REGISTER(KeUIGuildRaidMain, KeUIWindow) {
  KEST_FIELDS(TrBg, GoReadyRaid, TxNeedPoint, TxGuildPoint, BtnStart, GoBattleRaid, ImgBoss, GoAppearBG, TrBossInfo,
              TxBossInfo, TxRemainTime, SliderBossHp, TxtBossHp, TrReward, BtnReward, BtnRecord, BtnRaidState, BtnTry,
              ScvMember, ScvMemberEffect, TxJoinMemberCount, GoEmptyMember);
  KEST_HANDLERS(OnBtnOpenRaid, OnBtnTryGuildRaid, OnBtnReward, OnBtnRecord, OnBtnState);
}

void KeUIGuildRaidMain::OnStart() {
  // Closing stops the countdown and both entrance routines, so none of them goes on writing to the
  // window's nodes.
  OnCloseAsObservable().Subscribe(this, [this] { StopAllRoutines(); });
}

// Coming back from a try or a popup.
void KeUIGuildRaidMain::OnEnable() {
  // Enabling can come before the window is open; the first filling is then left to OnSetupView.
  if (!IsOpened()) return;
  TimerCheck();
  InitInfo();
}

void KeUIGuildRaidMain::OnSetupView() {
  SetActiveIfAny(TrBg, true);
  // InitInfo goes first because it sets IsInProgressRaid: InitMember returns at once without it,
  // and the countdown's loop would end before its first tick.
  InitInfo();
  InitMember();
  TimerCheck();
}

void ApplyGuildRaidInfo(const GuildRaidInfoRes& res) {
  // Works on shared data alone and needs no window, so a caller can store an answer even after its
  // window has gone.
  Data().GuildRaidData->Updata(res.guild_raid);
  Data().GuildRaidData->SetCanReward(res.can_reward);
  Data().Guild->Point.Set(res.guild_point);
}

void KeUIGuildRaidMain::Refresh() { GuildRaidInfoAsync(); }

Task<> KeUIGuildRaidMain::GuildRaidInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildRaidInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  ApplyGuildRaidInfo(*res);
  // The answer is stored by now, so a closed window loses nothing but the redraw.
  if (!context.IsValid()) co_return;
  InitInfo();
  InitMember();
  TimerCheck();
}

void KeUIGuildRaidMain::InitInfo() {
  const auto& raid = *Data().GuildRaidData;
  // A raid that is stored but past its end counts as not running. When the flag is true, RaidData
  // is therefore set, and the code behind it dereferences it on that ground.
  IsInProgressRaid = raid.RaidData && raid.RaidEndAt > KeTime::NowOnBaseTimeZone();
  GoReadyRaid->SetActive(!IsInProgressRaid);
  TxGuildPoint->GetNode()->Parent()->SetActive(!IsInProgressRaid);
  GoBattleRaid->SetActive(IsInProgressRaid);
  BtnTry->GetNode()->SetActive(IsInProgressRaid);
  ImgBoss->GetNode()->SetActive(IsInProgressRaid);

  if (IsInProgressRaid) {
    TableGuildRaid = Tables().GuildRaid()[raid.RaidData->meta_id];
    // A raid without a table row still shows its life and time; picture and caption are just not
    // replaced.
    if (TableGuildRaid) {
      if (const auto show = KeDataManager::GetSubCharShow(TableGuildRaid->BossChar)) {
        KeUIUtils::SetImage(show->IllustPartyRaid, ImgBoss);
      }
      TxBossInfo->SetText(GuildRaidBossCaption(*TableGuildRaid));
    }
    const float total = LifeOf(*raid.RaidData, false);
    // Full life of 0 would divide by zero, so the bar is then empty. With enemies of 600 and 400
    // life that have 150 and 100 left, the ratio is 250 / 1000 = 0.25: a quarter of the slider,
    // and 25 in the text.
    const float ratio = total > 0 ? LifeOf(*raid.RaidData, true) / total : 0.0f;
    SliderBossHp->SetValueSilently(ratio * SliderBossHp->MaxValue());
    TxtBossHp->SetText(GetString(kTextPercent, ToNumberString(ratio * 100, "0.#")));
    // The entrance plays each time InitInfo finds a raid running, thus also on coming back to the
    // window and after a refresh.
    StartRoutine(CoBossAppear());
    StartRoutine(CoAppearBGFx());
    SetReward();
  } else {
    const int cost = Tables().GameConstant()->GuildRaidCostGuildPoint;
    TxNeedPoint->SetText(ToNumberString(cost));
    TxGuildPoint->SetText(ToNumberString(Data().Guild->Point.Value()));
    // Everyone sees the cost and the guild's points, but the start button answers to staff alone.
    BtnStart->SetInteractable(Data().User->IsGuildStaff());
  }
  UpdateButtons();
}

void KeUIGuildRaidMain::UpdateButtons() {
  const auto& raid = *Data().GuildRaidData;
  BtnReward->SetActive(raid.CanReward);
  BtnRecord->SetActive(true);
  BtnRaidState->SetActive(IsInProgressRaid);
  // The rest reads the raid's own data, which may be missing when none is running.
  if (!IsInProgressRaid) return;

  const auto tries = GuildRaidTriesOf(*raid.RaidData, Data().User->UserIdx);
  const auto cap = BtnTry->GetNode()->Find(kCapPath);
  const auto extra = BtnTry->GetNode()->Find(kExtraPath);
  // The button's face shows one of two parts: the count of extra tries left, or a cap saying that
  // the try is free or that none is left. The extra part needs both flags false, so the two parts
  // do not show together.
  const bool showsExtra = !tries.isFree && !tries.isExhausted;
  SetActiveIfAny(extra, showsExtra);
  SetActiveIfAny(cap, !showsExtra);
  if (cap) cap->Get<Text>()->SetText(GetString(tries.isExhausted ? kTextNoTriesLeft : kTextFree));
  if (showsExtra) {
    if (const auto count = BtnTry->GetNode()->Find(kExtraCountPath)) {
      count->Get<Text>()->SetText(GetString(kTextTriesLeft, tries.extraLeft, tries.extraCount));
    }
  }
  // A boss without life left takes no more tries, even from a player who still has some.
  BtnTry->SetInteractable(!tries.isExhausted && LifeOf(*raid.RaidData, true) > 0);
}

void KeUIGuildRaidMain::SetReward() {
  // The old icons are handed back before anything else, so they neither pile up on a refresh nor
  // linger when there is no table row.
  KeAssetManager::Instance().PutAssetChild(TrReward);
  if (!TableGuildRaid) return;
  const KeTableGuildRaidData& row = *TableGuildRaid;
  // Gold, medal and guild experience are shown as the table gives them; the function passed in
  // returns each amount unchanged.
  AddGuildRewardIcons({row.RwdGold, row.RwdMedal, row.RwdGuildExp}, TrReward, [](int amount) { return amount; });
}

void KeUIGuildRaidMain::InitMember() {
  // Without a running raid there may be no RaidData to take the list from.
  if (!IsInProgressRaid) return;
  const auto members = Data().GuildRaidData->RaidData->member_list;
  TxJoinMemberCount->SetText(GetString(kTextPair, GetString(kTextMembers),
                                       GetString(kTextOfAll, members.Count(), Data().Guild->MemberCount.Value())));
  GoEmptyMember->SetActive(members.empty());
  // An empty list clears the cells explicitly, so those of an earlier raid do not stay behind the
  // notice that nobody has joined.
  if (members.empty()) return ScvMember->ClearCells();
  ScvMember->SetItems(members.Count(), [this](int index, Handle<Node> cell) { OnUpdateGuildMember(index, cell); });
  if (ScvMemberEffect) ScvMemberEffect->Play();
}

void KeUIGuildRaidMain::OnUpdateGuildMember(int index, Handle<Node> cell) {
  const auto icon = cell->Get<KeUISIconUser>();
  // Cells are filled on demand, perhaps after a refresh, so the list is read from the shared data
  // again. It may have become shorter or gone by then, hence the tests before indexing.
  const auto raid = Data().GuildRaidData->RaidData;
  if (!icon || !raid || index >= raid->member_list.Count()) return;
  const auto member = raid->member_list[index];
  icon->SetIconUser(member->portrait_id, 0, false);
  icon->SetUserName(member->user_name);
}

void KeUIGuildRaidMain::TimerCheck() {
  // Stopping the old countdown first leaves a single one running, however often the window is
  // redrawn.
  CoTimer.Stop();
  CoTimer = StartRoutine(UpdateTimer());
}

Routine KeUIGuildRaidMain::UpdateTimer() {
  while (IsInProgressRaid) {
    // Worked out from the stored end on every pass, not counted down, so a delayed tick does not
    // add up to an error and a changed end is followed.
    const TimeSpan remaining = Data().GuildRaidData->RaidEndAt - KeTime::NowOnBaseTimeZone();
    TxRemainTime->SetText(KeUIUtils::ConvertRemainDateTime(remaining));
    if (remaining.TotalSeconds() <= 0) {
      // Clearing the flag is followed by InitInfo, which compares the end with the clock again and
      // switches to the ready panel. The routine then ends by itself.
      IsInProgressRaid = false;
      InitInfo();
      co_return;
    }
    co_await Delay(1);
  }
}

Routine KeUIGuildRaidMain::CoBossAppear() {
  // The boss starts hidden, appears after 0.25 s as a black shape that scales in, takes its colors
  // at 0.55 s, and its caption follows at 0.75 s.
  ImgBoss->GetNode()->SetActive(false);
  TrBossInfo->SetActive(false);
  co_await Delay(0.25);
  ImgBoss->SetColor(kBlack);
  ImgBoss->GetNode()->SetActive(true);
  PlayScale(ImgBoss->GetNode());
  co_await Delay(0.3);
  ImgBoss->SetColor(kWhite);
  co_await Delay(0.2);
  TrBossInfo->SetActive(true);
  PlayScale(TrBossInfo);
}

Routine KeUIGuildRaidMain::CoAppearBGFx() {
  // Runs beside CoBossAppear: the effect starts at 0.3 s, just after the black shape, and is
  // switched off at 2.0 s. It is hidden first so that a replay starts from nothing.
  GoAppearBG->SetActive(false);
  co_await Delay(0.3);
  GoAppearBG->SetActive(true);
  co_await Delay(1.7);
  GoAppearBG->SetActive(false);
}

void KeUIGuildRaidMain::OnBtnOpenRaid() {
  const int cost = Tables().GameConstant()->GuildRaidCostGuildPoint;
  const int points = Data().Guild->Point.Value();
  // A guild holding exactly the cost may open a raid. The check spares a request that local data
  // already rules out.
  if (points < cost) {
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextNotEnoughPoints), EMessageBox::Ok);
  }
  KeUIUtils::DrawMessageBox(GetString(kTextNotice),
                            GetString(kTextOpenQuestion, ToNumberString(cost), ToNumberString(points)),
                            EMessageBox::Ok_Cancel, Guarded([this] {
                              // Another answer may have started a raid while the box was open, so
                              // the flag is tested again when the player agrees.
                              if (!IsInProgressRaid) GuildRaidOpenAsync();
                            }));
}

Task<> KeUIGuildRaidMain::GuildRaidOpenAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildRaidOpenReq{});
  // Someone else in the guild was quicker. That is not treated as a failure: the window asks for
  // the running raid and shows it.
  if (result == KTResult::AlreadyOpenGuildRaid) {
    if (context.IsValid()) Refresh();
    co_return;
  }
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The guild's changes and the new raid are stored before the window is tested, so they hold even
  // if the player has left. InitInfo then reads the raid from there.
  KeUserDataChangeset::New(res->guild_change_list)->Apply();
  Data().GuildRaidData->Updata(res->guild_raid);
  if (!context.IsValid()) co_return;
  IsInProgressRaid = res->guild_raid != nullptr;
  InitInfo();
  InitMember();
  TimerCheck();
}

void KeUIGuildRaidMain::OnBtnTryGuildRaid() {
  if (const auto setting =
          KeUIManager::Instance().OpenBody<KeUIGuildRaidPartySetting>(KeUIGuildRaidPartySetting::kPath, this)) {
    // A finished try changes the boss's life and the tries left, so the party window is given an
    // action that loads the raid again.
    setting->SetOnEnd(RefreshAction());
  }
}

void KeUIGuildRaidMain::OnBtnReward() {
  if (Data().GuildRaidData->CanReward) {
    GuildRaidRewardAsync();
    return;
  }
  // The button may still be showing from before the reward was taken; UpdateButtons hides it once
  // the player has been told.
  KeUIUtils::DrawLineMsg(GetString(kTextNoReward));
  UpdateButtons();
}

Task<> KeUIGuildRaidMain::GuildRaidRewardAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildRaidRewardReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  // The server says whether a reward is still waiting, and UpdateButtons shows or hides the button
  // by that.
  Data().GuildRaidData->SetCanReward(res->can_reward);
  if (!context.IsValid()) co_return;
  // An answer can succeed without adding anything, and the popup would then have nothing to show,
  // so a line of text takes its place.
  if (changes->HasPlusDelta) {
    KeUIManager::Instance().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD)->Init(changes, true);
  } else {
    KeUIUtils::DrawLineMsg(GetString(kTextNoReward));
  }
  UpdateButtons();
}

void KeUIGuildRaidMain::OnBtnRecord() { GuildRaidRecordAsync(); }

Task<> KeUIGuildRaidMain::GuildRaidRecordAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GuildRaidRecordReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // A meta_id of 0 stands for no record. The message needs no window, so it comes before the test
  // for one.
  if (res->meta_id == 0) co_return KeUIUtils::DrawLineMsg(GetString(kTextNoRecord));
  if (!context.IsValid()) co_return;
  KeUIManager::Instance()
      .OpenPopup<KeUIGuildRaidRecord>(KeUIGuildRaidRecord::kPath)
      ->SetRecord(res->meta_id, res->member_record_list);
}

void KeUIGuildRaidMain::OnBtnState() {
  // The state of the running raid comes from local data without a request, while OnBtnRecord asks
  // the server. The raid may have been cleared since the button was drawn, so it is tested before
  // use.
  const auto raid = Data().GuildRaidData->RaidData;
  if (!raid) return;
  KeUIManager::Instance()
      .OpenPopup<KeUIGuildRaidState>(KeUIGuildRaidState::kPath)
      ->SetRecord(raid->meta_id, raid->member_list);
}

}  // namespace kest
