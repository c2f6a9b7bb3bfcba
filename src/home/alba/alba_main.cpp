/*
 * Runs the screen of all jobs: a card for each location, the job level, the batch buttons and the
 * travelling pedlar's stall. Cards read their state from the shared job data and pass clicks on to
 * the main window, which sends start and collect requests and writes the answers back to that
 * data. The AlbaChanged event then redraws the screen, whichever window caused the change.
 * unLockCheckList remembers which locations were already seen unlocked, so that after a new level
 * only the fresh ones get the unlock show. That show waits until the reward and level popups have
 * closed, and the pedlar's notice comes last.
 */
#include "home/alba/alba_main.h"

#include <cstdio>

#include "assets/asset_manager.h"
#include "battle/field/char_anim.h"
#include "core/define/asset_paths.h"
#include "core/define/preference_keys.h"
#include "core/sound/sound_manager.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/io/preferences.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/scroll_rect.h"
#include "engine/widgets/slider.h"
#include "home/alba/alba_easy.h"
#include "home/alba/alba_reward.h"
#include "home/alba/alba_work.h"
#include "home/alba/job_answer.h"
#include "home/lobby/home.h"
#include "net/api_server.h"
#include "protocol/character_item/alba.h"
#include "protocol/shop_event/shop_vendor.h"
#include "shop/black_market/black_market.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/content_rows.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/effects/text_effects.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextHint = 2001329;
constexpr int kTextCollectHint = 2001387;
constexpr int kTextJobLevel = 2001327;
constexpr int kTextPartTime = 2000205;
constexpr int kTextClass = 2001411;
constexpr int kTextLocationLv = 2001334;
constexpr int kTextDuration = 2001332;
constexpr int kTextLocked = 2001558;
constexpr int kTextNeedVip = 2000270;
constexpr int kTextNothingToStart = 2003651;
constexpr int kTextNothingToCollect = 2003650;
constexpr int kTextVendorLeft = 2000429;
constexpr double kVendorTick = 0.5;
constexpr double kDogabiMove = 2;
constexpr double kDogabiIdle = 3;
constexpr double kUnlockDelay = 0.2;
constexpr double kUnlockFlash = 0.6;
constexpr int kFigureOrder = 101;
constexpr char kUnlockSound[] = "Sound/UI/Alba_Open";

// Zero or negative once the moment has passed; the callers here take both as finished.
TimeSpan RemainingUntil(std::int64_t endAt) {
  return KeTime::ConvertToLocalTime(static_cast<double>(endAt)) - KeTime::NowOnServerTimeZone();
}

KeAlbaData& Jobs() { return *KeDataManager::Instance().AlbaData; }

// If the popup cannot be opened, nothing happens and the callback is dropped.
void OpenBatch(KeUIAlbaEasy::EMode mode, List<Ref<AlbaProto>> records, std::function<void()> collected) {
  if (const auto batch = KeUIManager::Instance().OpenPopup<KeUIAlbaEasy>(KeDefine::UI_ALBA_EASY)) {
    batch->Init(mode, std::move(records), std::move(collected));
  }
}

bool IsTutorialPlaying() { return KeTutorialManager::Instance().IsPlaying(); }

// "0.##": up to two decimals, none when whole.
std::string Percent(double value) {
  char buffer[32];
  // The two fixed decimals guarantee a point, which stops the stripping of zeros before it reaches
  // the whole part: 12.50 becomes "12.5%", 100.00 becomes "100%" and 0.00 becomes "0%".
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + "%";
}

void PlayDogabi(Handle<Node> figure, std::string_view clip) {
  if (const auto skeleton = figure ? figure->GetInChildren<Skeleton>() : nullptr) {
    KeCharAnim::SetSkelAnimation(skeleton, clip, true);
  }
}

}  // namespace

KEST_REGISTER(KeUISAlbaItem, KeAssetUI) {
  KEST_FIELDS(m_goStatusFrames, m_goReqTime, m_txReqTime, m_goRemainTime, m_txRemainTime, m_txAlbaName, m_txClass,
              m_txAlbaReadyLv, m_txAlbaWorkLv, m_imgEffect, m_imgIcon);
  KEST_HANDLERS(OnBtnItemClick);
}

void KeUISAlbaItem::SetAlbaItem(Ref<AlbaProto> albaData, bool bShowEffect) {
  if (!albaData) return;
  if (m_imgEffect) m_imgEffect->SetColor(kWhite.WithAlpha(0));
  // The record is looked up again by location, because the one passed in may be older than the
  // shared data; it serves only when the lookup finds none.
  m_AlbaData = Jobs().GetAlbaDataByLocation(albaData->location);
  if (!m_AlbaData) m_AlbaData = albaData;
  m_eAlbaStatus = Jobs().AlbaStatus(m_AlbaData->location);
  m_tableAlba = KeTableManager::Instance().Alba().Get(m_AlbaData->location, albaData->location_lv);
  if (!bShowEffect) {
    ChangeInfoInEffect();
    return FinishLevelUpEffect();
  }
  // The card is passed as a parameter and not captured: a routine keeps copies of its parameters,
  // while the lambda object itself is gone once this statement ends. The contents change at half
  // time, 0.3 s into the 0.6 s, while the effect image is at full alpha.
  StartRoutine([](Handle<KeUISAlbaItem> self) -> Routine {
    self->m_imgEffect->SetAlpha(1);
    co_await Delay(kUnlockFlash / 2);
    self->ChangeInfoInEffect();
    co_await Delay(kUnlockFlash / 2);
    self->FinishLevelUpEffect();
  }(this));
}

void KeUISAlbaItem::ChangeInfoInEffect() {
  const int status = static_cast<int>(m_eAlbaStatus);
  // Frames are numbered from the status value less one: status 2 lights frame 1, and a status of 0
  // lights none.
  for (int i = 0; i < m_goStatusFrames.Count(); ++i) m_goStatusFrames[i]->SetActive(status == i + 1);
  if (!m_tableAlba) return;

  m_txClass->SetText(GetString(kTextClass, ToNumberString(m_tableAlba->Class)));
  if (const auto outline = m_txClass->Get<KeOutline8>()) {
    outline->SetEffectColor(m_eAlbaStatus == EAlbaStatus::Lock ? kWhite : Color::FromBytes(0xff, 0xeb, 0x68));
  }
  // A finished job keeps its name: with several done, the card is how she tells which is which.
  m_txAlbaName->SetText(GetString(m_tableAlba->Name));
  const std::string level = GetString(kTextLocationLv, ToNumberString(m_tableAlba->LocationLv));
  m_txAlbaReadyLv->SetText(level);
  m_txAlbaWorkLv->SetText(level);
  if (m_imgIcon) KeUIUtils::SetTableIconImage(m_tableAlba->Icon, m_imgIcon);
  const bool ready = m_eAlbaStatus == EAlbaStatus::Ready;
  m_goReqTime->SetActive(ready);
  if (ready) {
    // The table holds minutes and the text helpers take seconds, so 90 becomes 5400. The
    // multiplication is done in 64 bits, which keeps long times from overflowing an int.
    const std::int64_t seconds = std::int64_t{m_tableAlba->Time} * 60;
    m_txReqTime->SetText(GetString(kTextDuration, KeUIUtils::ConvertTimeHour(seconds),
                                   KeUIUtils::ConvertTimeMin(seconds), KeUIUtils::ConvertTimeSec(seconds)));
  }
}

void KeUISAlbaItem::FinishLevelUpEffect() {
  if (m_imgEffect) m_imgEffect->SetColor(kWhite.WithAlpha(0));
  ShowFigures();
}

// Rebuilds the figures and the timer from nothing on every call. Figures go back to the asset
// manager before the list is cleared, since the list is what tells which ones this card borrowed.
void KeUISAlbaItem::ShowFigures() {
  m_goRemainTime->SetActive(false);
  m_timer.Stop();
  for (const auto& figure : m_goListCharSD) {
    if (figure) KeAssetManager::Instance().PutBack(EAssetType::SDCharacter, figure);
  }
  m_goListCharSD.clear();
  // Beyond this point the job is running; in any other state the card keeps no figures and no
  // timer.
  if (m_eAlbaStatus != EAlbaStatus::Work) return;

  m_timer = StartRoutine(CoRemainTime());
  for (const int charId : m_AlbaData->char_id_list) {
    // An id of 0 is an empty place. A character that is not owned, or has no figure to show, is
    // skipped too, so there can be fewer figures than ids.
    if (charId == 0 || !m_trRoot) continue;
    const auto owned =
        KeDataManager::Instance().SubChars.Find([&](const auto& each) { return each->CharId == charId; });
    const auto show = owned ? KeDataManager::GetSubCharShow(charId) : nullptr;
    if (!show || show->SdChar.empty()) continue;
    const auto figure = KeAssetManager::Instance().GetAsset(EAssetType::SDCharacter, show->SdChar, m_trRoot);
    if (!figure) continue;
    m_goListCharSD.push_back(figure);
    if (const auto skeleton = figure->GetInChildren<Skeleton>()) {
      KeCharAnim::SetSkelAnimation(skeleton, EBattleActorSDAni::Alba_In, true);
      skeleton->SetSortingOrder(kFigureOrder);
    }
  }
}

Routine KeUISAlbaItem::CoRemainTime() {
  m_goRemainTime->SetActive(true);
  while (true) {
    const TimeSpan remaining = RemainingUntil(m_AlbaData->alba_end_at);
    if (remaining.TotalSeconds() <= 0) {
      // Time is up: the card is drawn anew from the job's current status, which also hides the
      // time and gives the figures back.
      SetAlbaItem(m_AlbaData, false);
      co_return;
    }
    m_txRemainTime->SetText(KeUIUtils::ConvertColonRemainDateTime(remaining));
    co_await Delay(1);
  }
}

void KeUISAlbaItem::OnBtnItemClick() {
  if (!m_AlbaData || !m_tableAlba) return;
  auto& ui = KeUIManager::Instance();
  // The status is asked for again here instead of using the one last drawn, because a job may have
  // finished since then.
  switch (Jobs().AlbaStatus(m_AlbaData->location)) {
    case EAlbaStatus::Lock: {
      const auto rank = KeTableManager::Instance().AlbaClass()[m_tableAlba->Class];
      // The message names the job level at which this class opens, or 0 when the class has no row.
      return KeUIUtils::DrawLineMsg(GetString(kTextLocked, rank ? rank->AlbaLv : 0));
    }
    case EAlbaStatus::Ready:
      if (const auto work = ui.OpenPopup<KeUIAlbaWork>(KeDefine::UI_ALBA_WORK)) {
        work->SetAlbaWorkPrev(m_AlbaData);
        const auto main = GetNode()->GetInParents<KeUIAlbaMain>(KeUIAlbaMain::PartKey());
        // The work window gets its start action from here, so the request belongs to the main
        // window and not to the popup. Without a main window above the card, the action is empty.
        work->SetOnStart(main ? main->StartAction() : nullptr);
      }
      return;
    case EAlbaStatus::Work:
      if (const auto main = ui.FindByClass<KeUIAlbaMain>()) main->StartAlba(m_AlbaData);
      return;
    case EAlbaStatus::Complete:
      if (const auto main = ui.FindByClass<KeUIAlbaMain>()) main->AlbaEndAsync(m_tableAlba->Location);
      return;
    case EAlbaStatus::None: return;
  }
}

KEST_REGISTER(KeUIAlbaMain, KeUIWindow) {
  KEST_FIELDS(m_AlbaItem, m_trAlbaCharRoot, m_trAlbaList, m_albaBgScv, m_txLv, m_txExp, m_SliderExp, goExp, m_txDesc,
              m_goBlackMarket, m_txtRemainTime, m_skAnimDogabi, m_goBlackMarketAppearance);
  KEST_HANDLERS(OnClickAlbaEasyStart, OnClickAlbaEasyEnd, OnClickBlackMarketAppearance, OnClickBlackMarketBtn,
                OnBtnClose);
}

void KeUIAlbaMain::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInLayer;
  // Whichever window started, sped up or ended a job. A new level waits for its show, which redraws the jobs.
  KeDataManager::Instance().Events->AlbaChanged.Subscribe(this, [this](bool levelRose) {
    if (!IsOpened()) return;
    // With a new level outside the tutorial, the cards keep their old look until the show. During
    // the tutorial there is no show, so they are redrawn at once.
    RefreshAlbaData(levelRose && !IsTutorialPlaying());
    StartRoutine(AfterRewardShow(levelRose));
  });
}

void KeUIAlbaMain::OnSetupView() {
  unLockCheckList.clear();
  const auto& items = Jobs().Items;
  // There may be more jobs than cards, or fewer, and fewer roots than cards; only positions
  // present in both lists are used, and a card without a root gets null, which makes it show no
  // figures.
  for (int i = 0; i < items.Count() && i < m_AlbaItem.Count(); ++i) {
    m_AlbaItem[i]->Init(i < m_trAlbaCharRoot.Count() ? m_trAlbaCharRoot[i] : nullptr);
  }
  m_goBlackMarketAppearance->SetActive(false);
  RefreshAlbaData(false);
}

void KeUIAlbaMain::OnEnable() {
  KeUIWindow::OnEnable();
  // A pedlar already there when the window is enabled gets his stall directly; the notice is meant
  // for one who turns up while it is open.
  if (KeDataManager::Instance().GetShopVendor()) return ShowBlackMarket();
  HideBlackMarket();
}

// With bLevelUp true, the cards, the unlock list and the scroll position are left alone, and only
// the texts and the level bar are updated. ShowLevelUpEffect depends on this: it finds new
// locations by their absence from the list.
void KeUIAlbaMain::RefreshAlbaData(bool bLevelUp) {
  const auto& tables = KeTableManager::Instance();
  const int albaLv = KeDataManager::Instance().User->AlbaLv.Value();
  m_tableAlbaLv = tables.AlbaLv()[albaLv];
  const auto& items = Jobs().Items;
  const int shown = std::min(items.Count(), m_AlbaItem.Count());
  if (!bLevelUp) {
    for (int i = 0; i < shown; ++i) m_AlbaItem[i]->SetAlbaItem(items[i], false);
  }
  m_txDesc->SetText(GetString(kTextHint));

  int scrollIndex = 0;
  for (int i = 0; i < items.Count(); ++i) {
    const EAlbaStatus status = Jobs().AlbaStatus(items[i]->location);
    // Locations enter the list once, as soon as a normal refresh sees them unlocked, and so they
    // get no unlock show later.
    if (!bLevelUp && status != EAlbaStatus::Lock && !unLockCheckList.Contains(items[i]->location)) {
      unLockCheckList.push_back(items[i]->location);
    }
    if (status == EAlbaStatus::Complete) {
      m_txDesc->SetText(GetString(kTextCollectHint));
      scrollIndex = i;
    } else if (status == EAlbaStatus::Ready && scrollIndex == 0) {
      scrollIndex = i;
    }
  }

  m_txLv->SetText(GetString(kTextJobLevel, GetString(kTextPartTime), ToNumberString(albaLv)));
  const double need = m_tableAlbaLv ? m_tableAlbaLv->Exp : 0;
  // A missing level row or one that needs nothing gives 0 instead of a division by zero. With 30
  // of 120 points the share is 0.25, the text "25%" and the slider at a quarter.
  const double share = need > 0 ? KeDataManager::Instance().User->AlbaExp.Value() / need : 0;
  m_txExp->SetText(Percent(share * 100));
  m_SliderExp->SetValue(static_cast<float>(share));
  const int levels = tables.AlbaLv().Count();
  // The last row of the table is taken as the highest level, where there is no further progress to
  // show.
  goExp->SetActive(levels > 0 && albaLv < tables.AlbaLv().Get(levels - 1)->Id);

  // The flag is cleared as it is read, so later refreshes do not pull the list away from where the
  // player scrolled it. A level-up refresh does not use it up.
  if (!bLevelUp && std::exchange(bAutoMove, false)) MoveCategory(scrollIndex);
}

// Turns a card's index into a position from 0 to 1: index 2 of 5 cards gives 2 / 4 = 0.5. Fewer
// than two cards would divide by zero and leave at once. The scroller is checked again in the late
// update, as it may be gone by then.
void KeUIAlbaMain::MoveCategory(int index) {
  const auto scroller = m_albaBgScv ? m_albaBgScv->Get<ScrollRect>() : nullptr;
  const int count = m_AlbaItem.Count();
  if (!scroller || count < 2) return;
  RunOnLateUpdate([scroller, index, count] {
    if (scroller) scroller->SetHorizontalNormalizedPosition(static_cast<float>(index) / static_cast<float>(count - 1));
  });
}

void KeUIAlbaMain::StartAlba(Ref<AlbaProto> albaInfo) {
  // The list is emptied and at once refilled by the refresh with all locations that are unlocked
  // now.
  unLockCheckList.clear();
  RefreshAlbaData(false);
  if (const auto work = KeUIManager::Instance().OpenPopup<KeUIAlbaWork>(KeDefine::UI_ALBA_WORK)) {
    work->SetAlbaWork(std::move(albaInfo));
    work->SetOnStart(StartAction());
  }
}

// Other windows keep this action for later, so it is guarded and also checks that the main window
// is still open before it sends anything.
std::function<void(Ref<KeTableAlbaData>, List<Handle<KeUISAlbaSubCharIcon>>)> KeUIAlbaMain::StartAction() {
  return Guarded([this](Ref<KeTableAlbaData> row, List<Handle<KeUISAlbaSubCharIcon>> slots) {
    if (IsOpened()) AlbaStartAsync(std::move(row), std::move(slots));
  });
}

Task<> KeUIAlbaMain::AlbaStartAsync(Ref<KeTableAlbaData> tableAlba, List<Handle<KeUISAlbaSubCharIcon>> arrIconChar) {
  const auto rank = tableAlba ? KeTableManager::Instance().AlbaClass()[tableAlba->Class] : nullptr;
  if (!rank) co_return;
  List<int> ids;
  // Only as many places as the class has are read, and empty ones are skipped: with three places
  // and the middle one free, two ids are sent.
  for (int i = 0; i < rank->CharSub.Count() && i < arrIconChar.Count(); ++i) {
    if (const auto chosen = arrIconChar[i] ? arrIconChar[i]->SubChar() : nullptr) ids.push_back(chosen->CharId);
  }
  const int location = tableAlba->Location;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, AlbaStartReq{.alba_start_list = {Share(AlbaStartProto{location, ids})}});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The shared data takes the answer before the window is checked, because the job has started on
  // the server even if the window was closed meanwhile.
  Jobs().Update(res->alba_change_list);
  if (!context.IsValid()) co_return;
  StartAlba(Jobs().GetAlbaDataByLocation(location));
  if (IsTutorialPlaying()) KeTutorialManager::Instance().CheckTutorialStep();
}

// After the wait no member of this window is used, so the result is applied and the reward shown
// even if the window has been closed.
Task<> KeUIAlbaMain::AlbaEndAsync(int location) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, AlbaEndReq{.location_list = {location}});
  if (result != KTResult::KTR_SUCCESS) co_return;
  const KeAlbaCollected collected = ApplyJobAnswer(*res, location);
  const auto changes = KeUserDataChangeset::New(res->item_change_list)->Apply();
  if (const auto popup = KeUIManager::Instance().OpenPopup<KeUIAlbaReward>(KeDefine::UI_ALBA_REWARD)) {
    popup->SetReward(changes->GenerateRwdItems(true), collected.isGreat, collected.oldLv, collected.newLv);
  }
}

void KeUIAlbaMain::ShowLevelUpEffect() {
  int index = -1;
  for (const auto& job : Jobs().Items) {
    // New means ready and not yet in the list. The location is entered before its routine starts,
    // so a second call does not repeat the show.
    if (Jobs().AlbaStatus(job->location) != EAlbaStatus::Ready || unLockCheckList.Contains(job->location)) continue;
    unLockCheckList.push_back(job->location);
    StartRoutine(CoUnlockEffect(job->location));
    // Locations count from 1 and cards from 0. If 4 and 6 are new, the index becomes 3 and stays
    // 3, so the list moves to the first of them.
    index = index < 0 ? job->location - 1 : std::min(index, job->location - 1);
  }
  // A new level need not open a location; then there is no flash to wait for and the pedlar is
  // checked right away.
  if (index < 0) return CheckNewBlackMarket();
  MoveCategory(index);
  RefreshAlbaData(false);
}

// The reward popup, whichever window ended the job, opens in the same frame as the jobs change, and a new level's popup
// as it closes.
Routine KeUIAlbaMain::AfterRewardShow(bool levelRose) {
  // Waiting a frame gives the popup time to open; looked for at once, it would seem closed and the
  // show would start beneath it.
  co_await NextFrame();
  if (const auto reward = KeUIManager::Instance().WindowOf<KeUIAlbaReward>(); reward.IsOpened()) {
    co_await reward.WaitForClose();
  }
  co_await NextFrame();
  if (const auto levelUp = KeUIManager::Instance().WindowOf<KeUIAlbaLevelUp>(); levelUp.IsOpened()) {
    co_await levelUp.WaitForClose();
  }
  // The window can have been closed during the waits. In the tutorial, a new level ends here
  // without a show.
  if (!IsOpened() || (levelRose && IsTutorialPlaying())) co_return;
  levelRose ? ShowLevelUpEffect() : CheckNewBlackMarket();
}

Routine KeUIAlbaMain::CoUnlockEffect(int location) {
  co_await Delay(kUnlockDelay);
  const auto& items = Jobs().Items;
  for (int i = 0; i < items.Count() && i < m_AlbaItem.Count(); ++i) {
    // All cards are redrawn, but only the one at this location plays the effect.
    m_AlbaItem[i]->SetAlbaItem(items[i], items[i]->location == location);
  }
  // Markers are found by name, the location written as a number: location 3 uses the child "3".
  // Without a marker, the sound and flash are left out.
  if (const auto marker = m_trAlbaList ? m_trAlbaList->Find(std::to_string(location)) : nullptr) {
    KeSoundManager::PlayUI(kUnlockSound);
    if (const auto flash = marker->Find("Fx_OpenAlba")) flash->SetActive(true);
  }
  // The flash is given its full 0.6 s before the pedlar's notice may appear.
  co_await Delay(kUnlockFlash);
  CheckNewBlackMarket();
}

// Besides answering, it tells the player which level is needed, so callers simply return on false.
bool KeUIAlbaMain::HasBatchRight() const {
  const int needed = KeUIUtils::ReqVipUserBuffCheckLv(EVIPType::ALBA_MULTI);
  if (KeDataManager::Instance().User->VipLv.Value() >= needed) return true;
  KeUIUtils::DrawLineMsg_VipName(GetString(kTextNeedVip), needed);
  return false;
}

void KeUIAlbaMain::OnClickAlbaEasyStart() {
  if (!HasBatchRight()) return;
  // Everything not running and not locked is offered for a batch start.
  const auto candidates = Jobs().Items.Where(
      [](const auto& job) { return !job->is_run && Jobs().AlbaStatus(job->location) != EAlbaStatus::Lock; });
  if (candidates.empty()) return KeUIUtils::DrawLineMsg(GetString(kTextNothingToStart));
  OpenBatch(KeUIAlbaEasy::EMode::Start, candidates, nullptr);
}

void KeUIAlbaMain::OnClickAlbaEasyEnd() {
  if (!HasBatchRight()) return;
  // Finished is judged by the end time and not by the status, and a job must have been started to
  // count.
  const auto candidates = Jobs().Items.Where(
      [](const auto& job) { return job->is_run && RemainingUntil(job->alba_end_at).TotalSeconds() <= 0; });
  if (candidates.empty()) return KeUIUtils::DrawLineMsg(GetString(kTextNothingToCollect));
  OpenBatch(KeUIAlbaEasy::EMode::End, candidates, Guarded([this] { CheckNewBlackMarket(); }));
}

void KeUIAlbaMain::CheckNewBlackMarket() {
  // No notice is needed while the stall is already on show.
  if (!m_goBlackMarket->IsActive() && KeDataManager::Instance().GetShopVendor()) {
    m_goBlackMarketAppearance->SetActive(true);
  }
}

void KeUIAlbaMain::OnClickBlackMarketAppearance() {
  m_goBlackMarketAppearance->SetActive(false);
  ShowBlackMarket();
  ShowBlackMarketContentOpen();
}

void KeUIAlbaMain::ShowBlackMarket() {
  const auto vendor = KeDataManager::Instance().GetShopVendor();
  if (!vendor) return;
  // The stall has to be active before DogabiAnim starts, because that routine runs only as long as
  // it is. Both old timers are stopped first, so that repeated calls do not leave two routines
  // driving the same text and figure.
  m_goBlackMarket->SetActive(true);
  m_blackMarketTimer.Stop();
  m_dogabiTimer.Stop();
  m_blackMarketTimer = StartRoutine(CoBlackMarketTime(vendor->buy_end_at));
  m_dogabiTimer = StartRoutine(DogabiAnim());
}

void KeUIAlbaMain::HideBlackMarket() {
  m_blackMarketTimer.Stop();
  m_dogabiTimer.Stop();
  m_goBlackMarket->SetActive(false);
}

Routine KeUIAlbaMain::CoBlackMarketTime(std::int64_t buyEndAt) {
  while (true) {
    const TimeSpan remaining = RemainingUntil(buyEndAt);
    if (remaining.TotalSeconds() <= 0) break;
    m_txtRemainTime->SetText(GetString(kTextVendorLeft, KeUIUtils::ConvertRemainDateTime(remaining)));
    co_await Delay(kVendorTick);
  }
  m_txtRemainTime->SetText(GetString(kTextVendorLeft, KeUIUtils::ConvertRemainDateTime(TimeSpan())));
  // Hiding the stall also ends the figure's animation, which notices it at its next round, at most
  // 5 s later.
  m_goBlackMarket->SetActive(false);
}

Routine KeUIAlbaMain::DogabiAnim() {
  while (m_goBlackMarket->IsActive()) {
    PlayDogabi(m_skAnimDogabi, "Move");
    co_await Delay(kDogabiMove);
    PlayDogabi(m_skAnimDogabi, "Idle_1");
    co_await Delay(kDogabiIdle);
  }
}

void KeUIAlbaMain::ShowBlackMarketContentOpen() {
  const auto& vendors = KeTableManager::Instance().ShopVendor();
  if (vendors.Count() == 0 || KeDataManager::ClearHuntID() < vendors.Get(0)->ReqHunt) return;
  const std::string seen = Preferences::GetString(KeDefine::PrefKey_BlackMarektOpen, "");
  const std::string me = std::to_string(KeDataManager::Instance().User->UserIdx);
  // The preference is a list of user ids separated by commas, so several accounts on one device
  // are told apart. Whole entries are compared; a plain text search would find user 12 inside 112.
  for (const auto& entry : Split(seen, ',')) {
    if (entry == me) return;
  }
  KeUIManager::Instance().OpenPopup<KeUIBlackMarketOpen>(KeDefine::UI_BLACK_MARKET_OPEN);
}

void KeUIAlbaMain::OnClickBlackMarketBtn() { KeUIShopBlackMarket::OpenForVisit(); }

}  // namespace kest
