/*
 * Shows the defence war as a map of groups and, for the chosen group, a picture of its stages.
 * UpdateView switches between the map, the stages and the opening effect, and the other methods
 * pick a mode and call it. They share the run's record, War(), where a Grp_id of 0 means that no
 * run is going, and m_iSelectGrpId, the group on view. Clicking a spot returns to the running
 * group or opens the party setting, which reports back through the actions it is given. Refresh
 * settles the state after a battle and chooses the view.
 */
#include "content/defense/defense_main.h"

#include <string>

#include "assets/asset_manager.h"
#include "content/defense/defense_party_setting.h"
#include "content/defense/defense_shop.h"
#include "content/defense/defense_ticket_refill.h"
#include "content/hunt/map_scv.h"
#include "content/party_raid/party_raid_preview_reward.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/content/defense_war_data.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "missions/countdown.h"
#include "net/api_server.h"
#include "protocol/battle_guild/defense_war.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/animation/tweens.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {

namespace {

constexpr int kTextWorldMap = 2004050;
constexpr int kTextOtherGroupRunning = 2004054;
constexpr int kTextTickets = 2004061;
constexpr int kTextGiveUp = 2004065;
constexpr int kTextAllDead = 2004073;
constexpr int kTextRetries = 2004074;
constexpr int kTextNoRetries = 2004075;
constexpr int kTextCountOfMax = 2000132;
constexpr int kTextRefillIn = 2001888;
// The first group is open from the start: it has no dim overlay and no lock.
constexpr int kFirstCoveredGroup = 2;
constexpr char kLockName[] = "Defense_Lock";
constexpr char kLockPath[] = "Defense/Defense_Lock";
constexpr char kCirclePath[] = "UI_Fx_Defense01";

KeDefenseWarData& War() { return *KeDataManager::Instance().DefenseWar; }

int StageCount(int grpId) { return KeTableManager::Instance().DefenseWarStage().GetStageInfoList(grpId).Count(); }

void ForgetDefenseParty() {
  // With no party stored there is nothing to empty, so the update is skipped.
  if (const auto party = KeDataManager::Instance().Party->Get(PartyType::PARTY_DEFENSE_WAR); !party.IsNull()) {
    KeDataManager::Instance().Party->UpdatePartyInfo(PartyType::PARTY_DEFENSE_WAR, {});
  }
}

}  // namespace

void ShowDefenseTickets(Handle<Text> text, int count) {
  const int daily = KeUIUtils::DailyTicketsOfHerVip(TokenType::DefenseWar);
  text->SetText(GetString(kTextTickets, GetString(kTextCountOfMax, ToNumberString(count), daily)));
}

Routine DefenseRefreshTimer(Handle<Text> text) {
  return CountDownToRefill(std::move(text), kTextRefillIn, TokenType::DefenseWar);
}

KEST_REGISTER(KeUIDefenseMain, KeUIWindow) {
  KEST_FIELDS(worldView, stageView, worldMapSpotList, dimMapList, uiMap, m_trStageSpotRoot, m_trStageLineRoot,
              viewTitle, stageBG, stageCharPos, m_txTicket, m_txRefreshTimer, m_txRetryCount, m_btnBattle,
              m_goFxStageEffect, m_goFxBlock);
  KEST_HANDLERS(OnClickSpot, OnBtnBattle, OnBtnGiveUp, OnBtnRewardPreview, OnBtnAddTicket, OnBtnExchange, OnBtnClose);
}

void KeUIDefenseMain::OnStart() {
  // The code below takes the group at index i to be number i + 1, so the order of this list must
  // match both the group ids and the map's spots.
  mDefenseGrpDataList = KeTableManager::Instance().DefenseWarGrp().ToList();
  OnCloseAsObservable().Subscribe(this, [this] {
    DestroyAsset();
    // Back to NONE, which UpdateBaseView turns into the world map when the window is set up again.
    m_ECurrentView = DEFENSE_MAP_MODE::NONE;
  });
}

void KeUIDefenseMain::OnEnable() {
  KeUIWindow::OnEnable();
  StartRoutine(DefenseRefreshTimer(m_txRefreshTimer));
}

void KeUIDefenseMain::OnSetupView() {
  SubscribeUntilUnload(KeDataManager::Instance().User->DefenseWarCount,
                       [this](int count) { ShowDefenseTickets(m_txTicket, count); });
  UpdateBaseView();
}

void KeUIDefenseMain::UpdateBaseView() {
  // This ends an opening effect still playing, but also the countdown begun in OnEnable, which
  // therefore has to be started again.
  StopAllRoutines();
  // The countdown goes on through every redraw.
  StartRoutine(DefenseRefreshTimer(m_txRefreshTimer));
  // DrawSpots turns on only the spots that have a group, so any spots beyond the last group stay
  // hidden.
  for (const Handle<Node> spot : worldMapSpotList) spot->SetActive(false);
  UpdateDefenseData();
  UpdateView(m_ECurrentView == DEFENSE_MAP_MODE::NONE ? DEFENSE_MAP_MODE::WORLDMAP : m_ECurrentView);
}

void KeUIDefenseMain::UpdateDefenseData() {
  // A choice already made is kept; Refresh sets it to 0 first when it wants a new one. Otherwise
  // the running group comes first, then the last opened, then group 1: with Grp_id 0 and
  // Last_open_grp_id 3, group 3 is chosen.
  if (m_iSelectGrpId != 0) return;
  const auto& war = War();
  m_iSelectGrpId = war.Grp_id != 0 ? war.Grp_id : war.Last_open_grp_id != 0 ? war.Last_open_grp_id : 1;
}

void KeUIDefenseMain::UpdateView(DEFENSE_MAP_MODE mode) {
  using enum DEFENSE_MAP_MODE;
  m_ECurrentView = mode == NONE ? WORLDMAP : mode;
  worldView->SetActive(m_ECurrentView != STAGE);
  stageView->SetActive(m_ECurrentView == STAGE);
  // The block is up only for the opening effect. UpdateFxView takes it down when there is nothing
  // to play, and PlayOpenFx does so at its end, so a new way out of either must do the same.
  m_goFxBlock->SetActive(m_ECurrentView == FX_OPEN);
  if (m_ECurrentView == STAGE) return UpdateStageView();
  m_goFxStageEffect->SetActive(false);
  m_ECurrentView == FX_OPEN ? UpdateFxView() : UpdateWorldMapView();
}

// Step counts the stages already won, so in a group of 10 this holds at Step 10, when nothing is
// left to fight.
bool KeUIDefenseMain::IsLastStage() const { return War().Step == StageCount(War().Grp_id); }

bool KeUIDefenseMain::IsRunning() const { return War().Grp_id != 0 && !IsLastStage(); }

// The frame follows the stage about to be fought, not the one already won.
bool KeUIDefenseMain::IsBossStage() const {
  const auto& war = War();
  const auto stages = KeTableManager::Instance().DefenseWarStage().GetStageInfoList(war.Grp_id);
  const auto next = stages.Find([&](const auto& row) { return row->Step == war.Step + 1; });
  // With Step 4 the row looked at is stage 5. The last stage counts as a boss stage whatever its
  // BossStage says, and once all are won no row is found and the answer is false. The comparison
  // with the count needs steps numbered from 1 without gaps.
  return next && (next->BossStage == 1 || next->Step == stages.Count());
}

bool KeUIDefenseMain::IsLocked(const KeTableDefenseWarGrpData& group) const {
  // Having cleared exactly the required hunt is enough to unlock the group.
  return KeDataManager::Instance().User->ClearHuntId.Value() < group.ReqHunt;
}

Handle<Node> KeUIDefenseMain::SpotAt(int index) const {
  // Null for an index outside the list, which DrawSpots takes as the end of the map and
  // UpdateFxView as nothing to open.
  return index >= 0 && index < worldMapSpotList.Count() ? worldMapSpotList[index] : nullptr;
}

void KeUIDefenseMain::UpdateWorldMapView() {
  viewTitle->SetText(GetString(kTextWorldMap));
  // The limit is an index, while Complete_grp_id is a group number. With group 2 completed it is
  // 3, so groups 1 to 3 are drawn open and group 4 is the first one dimmed.
  DrawSpots(War().Complete_grp_id + 1, false);
  // The map counts its positions from 0, the groups from 1.
  uiMap->MoveCategory(m_iSelectGrpId - 1);
}

void KeUIDefenseMain::DrawSpots(int dimFrom, bool isFx) {
  const bool isRunning = IsRunning();
  for (int i = 0; i < mDefenseGrpDataList.Count(); ++i) {
    const Handle<Node> spot = SpotAt(i);
    if (!spot) break;
    const auto& group = *mDefenseGrpDataList[i];
    spot->SetActive(true);
    spot->Find("Cap")->Get<Text>()->SetText(GetString(group.Name));
    const Handle<Node> shadow = spot->Find("IconShadow");
    shadow->SetActive(false);
    shadow->SetScale({1, 1});
    const Handle<Node> balloon = spot->Find("EventArea/Ballon");
    balloon->SetActive(false);
    const Handle<Node> root = spot->Find("EventArea/FxPos");
    if (i >= dimFrom) {
      // A dimmed group shows no lock, even if its hunt has not been cleared; the lock appears once
      // the dim is gone.
      SetWorldMapDim(group, true, root, false);
      continue;
    }
    const bool isLocked = IsLocked(group);
    SetWorldMapDim(group, false, root, isLocked);
    // There is a single circle and a single figure, so only the chosen group's spot may claim
    // them.
    if (isLocked || i + 1 != m_iSelectGrpId) continue;
    // The opening effect plays on a map without figure, circle or balloon, even during a run.
    const bool isShown = isRunning && !isFx;
    SetFxEffect(root, isShown);
    SetSDChar(spot->Find("EventArea/CharPos"), isShown);
    balloon->SetActive(isShown);
  }
}

void KeUIDefenseMain::SetWorldMapDim(const KeTableDefenseWarGrpData& group, bool isDim, Handle<Node> root,
                                     bool isLock) {
  if (group.Id < kFirstCoveredGroup) return;
  // The lock is created when first needed and given a fixed name, so that later calls find it
  // under the same root instead of adding another.
  Handle<Node> lock = root->Find(kLockName);
  if (!lock && isLock) {
    lock = KeAssetManager::Instance().GetAsset(EAssetType::UI, kLockPath, root);
    lock->SetName(kLockName);
  }
  if (lock) {
    lock->SetActive(isLock);
    if (const auto hunt = KeTableManager::Instance().Hunt()[group.ReqHunt]; hunt && isLock) {
      // The required hunt is written as group and number, so group 5 and number 12 read "5-12".
      lock->Find("Cap")->Get<Text>()->SetText(Format("{0}-{1}", hunt->Grp, hunt->Num));
    }
  }
  // The overlays are indexed by the group's Id itself, not by Id - 1, and a group without an
  // overlay is left at that.
  if (group.Id >= dimMapList.Count()) return;
  dimMapList[group.Id]->SetActive(isDim);
  dimMapList[group.Id]->SetColor(Color::FromBytes(0xff, 0xff, 0xff));
}

void KeUIDefenseMain::SetFxEffect(Handle<Node> parent, bool isShow) {
  // Remembered so that DestroyAsset can clear what hangs under this spot before the stages are
  // drawn.
  m_trEffectRoot = parent;
  if (!m_fxCircle) m_fxCircle = KeAssetManager::Instance().GetAsset(EAssetType::Effect, kCirclePath, parent);
  if (!m_fxCircle) return;
  m_fxCircle->SetParent(parent);
  m_fxCircle->SetLocalPosition({0, 0});
  m_fxCircle->SetActive(isShow);
}

void KeUIDefenseMain::SetSDChar(Handle<Node> parent, bool isShow) {
  auto& assets = KeAssetManager::Instance();
  // The parent is emptied even when no figure is to be shown, so a spot or tag that is no longer
  // the current one does not keep its old figure.
  assets.PutAssetChild(parent);
  if (m_SdChar && !m_SdChar->IsActive()) m_SdChar = nullptr;  // pooled with the spot's children
  if (!isShow) return;
  if (!m_SdChar) {
    const auto mainChar = KeDataManager::Instance().MainChar;
    const auto show = KeDataManager::GetCharShow(mainChar->CharId, mainChar->Job, 0);
    if (show) m_SdChar = assets.GetAsset(EAssetType::SDCharacter, show->Sd, parent);
    // A character without a figure leaves the place empty, and the next call tries again.
    if (!m_SdChar) return;
  }
  m_SdChar->SetActive(true);
  m_SdChar->SetParent(parent);
  m_SdChar->SetLocalPosition({0, 0});
}

void KeUIDefenseMain::UpdateStageView() {
  // The tags and lines are built anew on each visit, so the old ones must go first.
  DestroyAsset();
  m_goFxStageEffect->SetActive(true);
  const auto& tables = KeTableManager::Instance();
  const auto group = tables.DefenseWarGrp()[m_iSelectGrpId];
  if (!group) return;
  const int step = War().Step;
  viewTitle->SetText(GetString(group->Name));
  KeUIUtils::SetImage(Format("SpriteBG/Stage/BG_Stage_{0}", group->Id), stageBG);
  // With a limit of 3 and 1 loss, 2 tries are left; at 0 the battle button goes dead.
  const int retries = group->RetryLimit - War().Lose_count;
  m_txRetryCount->SetText(GetString(kTextRetries, retries));
  m_btnBattle->SetInteractable(retries > 0);

  const auto stages = tables.DefenseWarStage().GetStageInfoList(group->Id);
  Vec2 startPos{};
  for (int i = 0; i < stages.Count(); ++i) {
    const auto& stage = *stages[i];
    const Handle<Node> tag = KeAssetManager::Instance().GetAsset(EAssetType::UI, "Stage/Stage_Tag", m_trStageSpotRoot);
    tag->SetName(std::to_string(i + 1));
    tag->SetLocalPosition({stage.XPosition, stage.YPosition});
    const Vec2 position{stage.XPosition, stage.YPosition};
    // A line joins a tag to the one before it, so the first tag draws none. At Step 2 the lines
    // into the second and third tags are drawn as clear.
    if (i > 0) DrawLine(i - 1, startPos, position, i <= step);
    startPos = position;
    // The tag at index Step is the stage to fight next, and it already has the cleared background.
    // At Step 2, tags 1 to 3 have it and tag 4 is the first shown as ready.
    tag->Find("ClearBG")->SetActive(i <= step);
    tag->Find("ReadyBG")->SetActive(i > step);
    tag->Find("MidBoss")->SetActive(stage.BossStage == 1);
    tag->Find("FinalBoss")->SetActive(i == stages.Count() - 1);
    // Each tag says which stage of the group it is, rather than stand blank.
    tag->Find("Cap")->Get<Text>()->SetText(std::to_string(stage.Step));
    SetSDChar(tag->Find("CharPos"), i == step);
    // The figure outlives the tags, so it stands where the tag says.
    if (i == step && m_SdChar) {
      m_SdChar->SetParent(stageCharPos);
      // Set after the change of parent, so the figure ends up on the tag wherever its new parent
      // lies.
      m_SdChar->SetWorldPosition(tag->Find("CharPos")->WorldPosition());
    }
  }
}

void KeUIDefenseMain::DrawLine(int index, Vec2 start, Vec2 end, bool isClear) {
  const Handle<Node> line = KeAssetManager::Instance().GetAsset(EAssetType::UI, "Stage/Stage_Line", m_trStageLineRoot);
  line->SetName(std::to_string(index));
  KeUIUtils::PlaceStageLine(line, start, end, isClear);
}

// Destroyed at once, so that no old tag answers to the name of a new one.
void KeUIDefenseMain::DestroyAsset() {
  if (m_trEffectRoot) {
    for (const Handle<Node> part : m_trEffectRoot->Children()) part->DestroyNow();
    m_trEffectRoot = nullptr;
  }
  for (const Handle<Node> root : {m_trStageSpotRoot, m_trStageLineRoot}) {
    for (const Handle<Node> part : root->Children()) part->DestroyNow();
  }
}

void KeUIDefenseMain::UpdateFxView() {
  viewTitle->SetText(GetString(kTextWorldMap));
  const int completed = War().Complete_grp_id;
  // One less than the world map passes, so the group about to open still starts dimmed. With group
  // 2 completed, index 2, which is group 3, keeps its overlay until PlayOpenFx removes it.
  DrawSpots(completed, true);
  // The map starts on the group just completed, and PlayOpenFx then moves it on to the new one.
  uiMap->MoveCategory(completed - 1);
  // After the last group there is nothing to open, so the block is lifted here because PlayOpenFx
  // will not run.
  if (completed >= mDefenseGrpDataList.Count() || !SpotAt(completed)) {
    m_goFxBlock->SetActive(false);
    return;
  }
  StartRoutine(PlayOpenFx(completed));
}

Routine KeUIDefenseMain::PlayOpenFx(int target) {
  co_await Delay(1);
  uiMap->MoveCategory(target);
  co_await Delay(0.5);
  // The target is an index from 0 and the overlays go by group id, hence the 1 added here.
  if (target + 1 < dimMapList.Count()) {
    if (const auto tween = dimMapList[target + 1]->Get<KeTweenAlpha>()) tween->TweenPlay();
  }
  co_await Delay(0.5);
  const auto& group = *mDefenseGrpDataList[target];
  // The fade has had its half second, so the overlay is now switched off, and a lock takes its
  // place if the required hunt is still missing.
  SetWorldMapDim(group, false, SpotAt(target)->Find("EventArea/FxPos"), IsLocked(group));
  m_goFxBlock->SetActive(false);
}

void KeUIDefenseMain::UpdateStageInfo(int grpID) {
  m_iSelectGrpId = grpID;
  UpdateView(DEFENSE_MAP_MODE::STAGE);
}

void KeUIDefenseMain::ShowStageEffect(bool isShow) { m_goFxStageEffect->SetActive(isShow); }

void KeUIDefenseMain::Refresh() {
  auto& war = War();
  int grpId = war.Grp_id;
  const auto group = KeTableManager::Instance().DefenseWarGrp()[grpId];
  // A Grp_id without a row, such as 0 when no run is going, counts as no retries and takes the
  // same way as a lost run.
  const int retries = group ? group->RetryLimit - war.Lose_count : 0;
  if (retries < 1 || war.Is_all_dead) {
    // Clearing the id ends the run on this side: IsRunning turns false and a new group may be
    // started.
    war.Grp_id = 0;
    grpId = 0;
  }
  if (war.NeedOpenFx) {
    // Cleared before drawing, so the effect plays only once for each time the flag is set.
    war.NeedOpenFx = false;
    m_iSelectGrpId = war.Complete_grp_id;
    return UpdateView(DEFENSE_MAP_MODE::FX_OPEN);
  }
  // A finished group goes back to the map; one with stages left goes straight to them.
  if (grpId != 0) return UpdateView(IsLastStage() ? DEFENSE_MAP_MODE::WORLDMAP : DEFENSE_MAP_MODE::STAGE);
  // With the choice cleared and no run going, UpdateDefenseData falls back to the last opened
  // group, or to group 1.
  m_iSelectGrpId = 0;
  UpdateDefenseData();
  UpdateView(DEFENSE_MAP_MODE::WORLDMAP);
  StartRoutine(OpenPopup());
}

Routine KeUIDefenseMain::OpenPopup() {
  // The message waits until the frame that redraws the map has ended.
  co_await EndOfFrame();
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(War().Is_all_dead ? kTextAllDead : kTextNoRetries),
                            EMessageBox::Ok);
}

void KeUIDefenseMain::OnClickSpot(int number) {
  if (number < 1 || number > mDefenseGrpDataList.Count()) return;
  const auto group = mDefenseGrpDataList[number - 1];
  // Only open groups answer.
  if (number > War().Complete_grp_id + 1 || IsLocked(*group)) return;
  m_iSelectGrpId = number;
  // During a run only its own group can be entered; the others get a message, so a second run
  // cannot be started from here.
  if (IsRunning()) {
    if (War().Grp_id == number) return UpdateView(DEFENSE_MAP_MODE::STAGE);
    KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextOtherGroupRunning), EMessageBox::Ok);
    return;
  }
  OpenPartySetting()->InitCharChoiceMode(group);
}

Handle<KeUIDefensePartySetting> KeUIDefenseMain::OpenPartySetting() {
  const auto setting =
      KeUIManager::Instance().OpenBody<KeUIDefensePartySetting>(KeDefine::UI_DEFENSE_PARTY_SETTING, this);
  setting->SetOnEnd(RefreshAction());
  // The party setting may call these after a request, when this map could already be closed, so
  // each checks that first.
  setting->SetMapActions(Guarded([this](int grpId) {
                           if (IsOpened()) UpdateStageInfo(grpId);
                         }),
                         Guarded([this] {
                           if (IsOpened()) ShowStageEffect(false);
                         }));
  return setting;
}

void KeUIDefenseMain::OnBtnBattle() { OpenPartySetting()->InitDeckSettingMode(IsBossStage()); }

void KeUIDefenseMain::OnBtnGiveUp() {
  KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextGiveUp), EMessageBox::Ok_Cancel,
                            Guarded([this] { DefenseResetAsync(); }));
}

Task<> KeUIDefenseMain::DefenseResetAsync() {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, DefenseWarResetReq{.grp_id = m_iSelectGrpId});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The run is over on the server whether or not the map is still open.
  War().Update(res->defense_war_change_list, false);
  ForgetDefenseParty();
  if (!context.IsValid()) co_return;
  // This changes nothing while a group is selected, so the map stays on the group just given up.
  UpdateDefenseData();
  UpdateView(DEFENSE_MAP_MODE::WORLDMAP);
}

void KeUIDefenseMain::OnBtnRewardPreview() {
  const auto& war = War();
  for (const auto& stage : KeTableManager::Instance().DefenseWarStage().GetStageInfoList(war.Grp_id)) {
    // Only the stage to be fought next has a preview; when all are won no row matches and nothing
    // opens.
    if (stage->Step != war.Step + 1) continue;
    KeUIManager::Instance()
        .OpenPopup<KeUIPartyRaidPreviewReward>(KeUIPartyRaidPreviewReward::kPath)
        ->Init(stage->RwdGrp, KeUIPartyRaidPreviewReward::REWARD_PREVIEW::DEFENSE_WAR);
  }
}

void KeUIDefenseMain::OnBtnAddTicket() { KeUISDefenseTicketRefill::Show(this); }

void KeUIDefenseMain::OnBtnExchange() { KeUIManager::Instance().OpenBody<KeUIDefenseShop>(KeUIDefenseShop::kPath); }

void KeUIDefenseMain::OnBtnClose() { ProcessSelfBackNavigation(); }

bool KeUIDefenseMain::ProcessSelfBackNavigation() {
  // Going back from the stages leads to the map first, and only the next step back closes the
  // window.
  if (m_ECurrentView == DEFENSE_MAP_MODE::STAGE) {
    UpdateView(DEFENSE_MAP_MODE::WORLDMAP);
    return true;
  }
  StopAllRoutines();
  Close();
  return true;
}

}  // namespace kest
