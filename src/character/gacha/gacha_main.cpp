/*
 * Lists the gachas on offer and shows one of them at a time. Opening the window asks the server
 * for the events, builds the list and selects an entry; swipes and arrows then move through that
 * list. Each change of page goes through SelectGacha, which swaps the banners, fills the cell of
 * the gacha's kind and moves the mark. The selected type and id are the position in the list,
 * looked up anew on each move, so the list can be rebuilt under them. The screen lock keeps a
 * swipe from starting while a selection runs, and selectionCount stops a selection that a refresh
 * or a close has overtaken.
 */
#include "character/gacha/gacha_main.h"

#include <array>

#include "assets/asset_manager.h"
#include "character/gacha/gacha_cell.h"
#include "character/gacha/gacha_item.h"
#include "character/gacha/gacha_reward_info.h"
#include "character/interaction/swipe_manager.h"
#include "character/profile/char_info.h"
#include "character/profile/char_status.h"
#include "core/states/game_state_manager.h"
#include "core/time/time.h"
#include "core/utils/disposable_collector.h"
#include "data/data_events.h"
#include "data/shop/gacha_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/base/sort.h"
#include "engine/scene/bindings.h"
#include "home/lobby/home.h"
#include "home/rewards/get_reward.h"
#include "items/tooltips/tooltip_item_mat.h"
#include "net/api_server.h"
#include "protocol/shop_event/gacha.h"
#include "tables/catalogue/gacha_rows.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/purchase/buy_alert.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr float kCrossFadeSeconds = 0.2F;

// A one-time gacha with a period is offered inside it, bought or not; one without stays until it is bought.
bool IsOnceOffered(const KeTableGachaOnceData& row) {
  // Without a period the player's own record decides: a purchase time of 0 means not bought yet.
  if (row.UsePeriod != 1) return Data().Gacha->GetUserGachaOnceData(row.Id)->buy_at == 0;
  const auto start = DateTime::Parse(row.StartAt);
  const auto end = DateTime::Parse(row.EndAt);
  const DateTime now = KeTime::NowOnServerTimeZone();
  // Both ends are exclusive, and a date that does not parse takes the gacha off the list.
  return start && end && *start < now && now < *end;
}

}  // namespace

KEST_REGISTER(KeUIGachaMain, KeUIMain) {
  KEST_FIELDS(goScreenLock, goGachaCell, goBtnBack, goNavigator, goSelector, goLeftArrow, goRightArrow, trSelectorRoot,
              m_trCharRoot, m_GachaCellAd, m_GachaCellEvent, m_GachaCellRegular, m_GachaCellOnce, m_GachaCellEquip);
  KEST_HANDLERS(OnBtnClose, OnClickLeftArrow, OnClickRightArrow);
}

Handle<KeUIGachaMain> KeUIGachaMain::Init(GachaType gachaType, int gachaID) {
  for (const Handle<Node> cell : {m_GachaCellAd->GetNode(), m_GachaCellEvent->GetNode(), m_GachaCellOnce->GetNode(),
                                  m_GachaCellEquip->GetNode()}) {
    cell->SetActive(false);
  }
  // Only the regular cell can be on before the list has come; UpdateGachaInfo sets all five once a
  // gacha is selected.
  m_GachaCellRegular->GetNode()->SetActive(gachaType == GachaType::GachaRegular);
  selectedGachaType = gachaType;
  selectedGachaID = gachaID;
  return this;
}

void KeUIGachaMain::OnStart() {
  KeUIMain::OnStart();
  RefreshOn(Data().Events->NewDay);
  OnCloseAsObservable().Subscribe(this, [this] {
    // The swipe manager is shared and goes on after this window closes, so the handlers have to go
    // with it.
    RemoveSwipeHandlers();
    ClearBanners();
  });
}

void KeUIGachaMain::OnSetupView() {
  // The balances on the cells follow the player's, wherever they were spent or bought.
  const auto group = PrepareSubscription(this, "balances");
  const auto redrawBalances = [this](auto&&...) {
    if (!IsOpened()) return;
    // Only the cell of the gacha shown has one to draw them for; the window itself may be hidden by a pull.
    const std::array<Handle<KeUISGachaCell>, 5> cells{m_GachaCellAd, m_GachaCellEvent, m_GachaCellRegular,
                                                      m_GachaCellOnce, m_GachaCellEquip};
    for (const auto& cell : cells) {
      if (cell->GetNode()->IsActive()) cell->RedrawBalances();
    }
  };
  // Skip(1) passes over the value held at the time of subscribing; the cells draw that one
  // themselves when they are filled.
  Data().User->DiaTotal.AsObservable().Skip(1).Subscribe(this, redrawBalances).AddTo(*group);
  Data().Events->ItemsChanged.Subscribe(this, redrawBalances).AddTo(*group);
  loadComplete = false;
  goGachaCell->SetActive(false);
  goBtnBack->SetActive(false);
  goNavigator->SetActive(false);
  goScreenLock->SetActive(false);
  // What was hidden above comes back step by step: the marks with UpdateNavigator, the cell and
  // the back button at the end of the first selection.
  GachaListAsync();
}

void KeUIGachaMain::OnEnable() {
  KeUIMain::OnEnable();
  // Makes up for a refresh that was asked for while the window was hidden.
  if (bNeedRefresh) Refresh();
}

void KeUIGachaMain::ClearBanners() {
  // Stops a selection that is still waiting for its fade. The current banner is forgotten along
  // with it, or the next selection would fade out one that has already gone back to the pool.
  ++selectionCount;
  goCurrentGacha = nullptr;
  KeAssetManager::Instance().PutAssetChild(m_trCharRoot, false);
}

Task<> KeUIGachaMain::GachaListAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, GachaInfoReq{});
  // With no list there is nothing to select; while it stays empty, Refresh asks the server again
  // instead of redrawing.
  if (result != KTResult::KTR_SUCCESS || !context.IsValid()) co_return;
  Data().Gacha->UpdateGachaEventData(res->event_data_list);
  SetGachaInfoList();
  // The preselection can only be checked against a finished list, and UpdateGacha needs the
  // checked one, so the order of these calls matters.
  InitSelectedGachaInfo(selectedGachaType, selectedGachaID);
  UpdateGacha();
  SetupSwipe();
  UpdateNavigator();
}

// A one-time gacha bought while it is shown keeps its page, and so its mark, until the screen opens again: it is the
// page the player is looking at, now sold out.
void KeUIGachaMain::SetGachaInfoList(bool keepShown) {
  // The order of the pages is made here: one-time, advert, events by their list_order, regular,
  // then equipment.
  const GachaInfo shown{selectedGachaType, selectedGachaID};
  gachaInfoList.clear();
  for (const auto& row : Tables().GachaOnce()) {
    const GachaInfo once{GachaType::GachaOnce, row->Id};
    if (IsOnceOffered(*row) || (keepShown && once == shown)) gachaInfoList.push_back(once);
  }
  for (const auto& row : Tables().GachaAd()) {
    if (row->Use > 0) gachaInfoList.push_back({GachaType::GachaAd, row->Id});
  }
  auto events = Data().Gacha->GachaEventData;
  // Events with the same list_order keep their order among themselves.
  StableSortBy(events, [](const auto& event) { return event->list_order; });
  for (const auto& event : events) gachaInfoList.push_back({GachaType::GachaEvent, event->meta_id});
  for (const auto& row : Tables().GachaRegular()) gachaInfoList.push_back({GachaType::GachaRegular, row->Id});
  List<int> groups;
  for (const auto& row : Tables().GachaEquip()) {
    // Several rows can share an equipment group, and the group gets one page with the group number
    // as its id. Rows of groups 2, 1, 2 give the pages 1 and 2.
    if (!groups.Contains(row->GachaEquGrp)) groups.push_back(row->GachaEquGrp);
  }
  std::ranges::sort(groups);
  for (const int group : groups) gachaInfoList.push_back({GachaType::GachaEquip, group});
}

// A preselection that is not on offer (an event that has ended) falls back to the first gacha.
void KeUIGachaMain::InitSelectedGachaInfo(GachaType type, int id) {
  // The defaults, an id of -1 among them, count as no preselection. With an empty list the
  // selection stays as it is.
  const bool known = type != GachaType::Unknown && id > 0 && gachaInfoList.Contains(GachaInfo{type, id});
  if (known || gachaInfoList.empty()) return;
  selectedGachaType = gachaInfoList[0].type;
  selectedGachaID = gachaInfoList[0].id;
}

void KeUIGachaMain::UpdateGacha() {
  if (gachaInfoList.empty()) return;
  // No direction means no swipe: the banner fades in without scaling.
  StartRoutine(SelectGacha(selectedGachaType, selectedGachaID, ESwipeDirection::None));
}

Routine KeUIGachaMain::SelectGacha(GachaType type, int id, ESwipeDirection direction) {
  const int selection = ++selectionCount;
  // GetIsEnableSwipeGacha refuses while this is up, so a swipe or an arrow cannot start a second
  // selection during the fade.
  goScreenLock->SetActive(true);
  selectedGachaType = type;
  selectedGachaID = id;
  UpdateNavigator();
  const Handle<Node> node =
      KeAssetManager::Instance().GetAsset(EAssetType::UI, Data().Gacha->GetPrefab(type, id), m_trCharRoot);
  const auto banner = node ? node->Get<KeUISGachaItem>() : nullptr;
  if (banner) banner->StartRoutine(banner->PlayFadeInEffect(direction, kCrossFadeSeconds));
  // On a swipe the cell changes together with the banners. Without a direction it waits until the
  // cell's root is shown below, as that is still hidden on the first load.
  if (direction != ESwipeDirection::None) UpdateGachaInfo(type, id, banner);
  if (const auto old = goCurrentGacha; old && old != node) {
    if (const auto oldBanner = old->Get<KeUISGachaItem>()) {
      // Both fades last the same time and the new one is already running, so waiting for the old
      // one covers the pair.
      co_await oldBanner->StartRoutine(oldBanner->PlayFadeOutEffect(direction, kCrossFadeSeconds)).AsTask();
    }
    // A refresh meanwhile has taken the banners back and started a selection of its own.
    if (selection != selectionCount) co_return;
    // Checked again, since the node may have gone during the wait.
    if (old) KeAssetManager::Instance().PutBack(EAssetType::UI, old);
  }
  goCurrentGacha = node;
  goGachaCell->SetActive(true);
  goBtnBack->SetActive(true);
  if (direction == ESwipeDirection::None) UpdateGachaInfo(type, id, banner);
  goScreenLock->SetActive(false);
}

void KeUIGachaMain::UpdateGachaInfo(GachaType type, int id, Handle<KeUISGachaItem> banner) {
  // All five are set each time, so that the cell of the last kind goes off; the balance redraw
  // relies on just the shown one being active.
  m_GachaCellAd->GetNode()->SetActive(type == GachaType::GachaAd);
  m_GachaCellRegular->GetNode()->SetActive(type == GachaType::GachaRegular);
  m_GachaCellEvent->GetNode()->SetActive(type == GachaType::GachaEvent);
  m_GachaCellOnce->GetNode()->SetActive(type == GachaType::GachaOnce);
  m_GachaCellEquip->GetNode()->SetActive(type == GachaType::GachaEquip);
  switch (type) {
    case GachaType::GachaAd: return m_GachaCellAd->Init(id);
    case GachaType::GachaRegular: return m_GachaCellRegular->Init(id);
    case GachaType::GachaEvent: return m_GachaCellEvent->Init(id);
    case GachaType::GachaOnce: return m_GachaCellOnce->Init(id);
    // Only the equipment cell works with the banner, which is null when the prefab gave none.
    case GachaType::GachaEquip: return m_GachaCellEquip->Init(id, banner);
    default: return;
  }
}

bool KeUIGachaMain::GetIsEnableSwipeGacha(int fingerCount) const {
  if (KeTutorialManager::Instance().IsPlaying()) return false;
  const Handle<Node> gachaRoot = KeUIManager::Instance().UIRootGacha();
  // The gacha root is up during a pull and its results, and a swipe there must not turn the page
  // behind them.
  if (gachaRoot && gachaRoot->IsActive()) return false;
  const KeUIManager& ui = KeUIManager::Instance();
  // Swipes are heard from the whole screen, so each window that can lie over this one has to be
  // named here.
  if (ui.WindowOf<KeUIGachaRewardInfo>() || ui.WindowOf<KeUIBuyAlert>() || ui.WindowOf<KeUICharInfo>() ||
      ui.WindowOf<KeUICharStatus>() || ui.WindowOf<KeUIGetReward>() || ui.WindowOf<KeUITooltip_ItemMethod>()) {
    return false;
  }
  // The arrows pass 1 as their finger count and so obey the same conditions as a swipe.
  return !goScreenLock->IsActive() && fingerCount == 1 && GetVisibility();
}

void KeUIGachaMain::SetupSwipe() {
  // The list can be loaded more than once; a second set of handlers would turn two pages for one
  // swipe.
  RemoveSwipeHandlers();
  auto& swipes = KeSwipeManager::Instance();
  swipes.OnSwipeLeft
      .Subscribe(this,
                 [this](int fingers) {
                   if (GetIsEnableSwipeGacha(fingers)) SwipeGacha(ESwipeDirection::Left);
                 })
      .AddTo(swipeHandlers);
  swipes.OnSwipeRight
      .Subscribe(this,
                 [this](int fingers) {
                   if (GetIsEnableSwipeGacha(fingers)) SwipeGacha(ESwipeDirection::Right);
                 })
      .AddTo(swipeHandlers);
}

void KeUIGachaMain::RemoveSwipeHandlers() { swipeHandlers.Clear(); }

void KeUIGachaMain::OnClickLeftArrow() {
  // The left arrow goes back a page, which is what a swipe to the right does.
  if (GetIsEnableSwipeGacha(1)) SwipeGacha(ESwipeDirection::Right);
}

void KeUIGachaMain::OnClickRightArrow() {
  if (GetIsEnableSwipeGacha(1)) SwipeGacha(ESwipeDirection::Left);
}

// The list wraps round both ways.
void KeUIGachaMain::SwipeGacha(ESwipeDirection direction) {
  if (gachaInfoList.empty()) return;
  const int at = gachaInfoList.IndexOf(GachaInfo{selectedGachaType, selectedGachaID});
  // With 5 entries, a swipe to the right at 0 gives -1 and so 4; a swipe to the left at 4 gives 5
  // and so 0.
  int next = direction == ESwipeDirection::Right ? at - 1 : direction == ESwipeDirection::Left ? at + 1 : 0;
  if (next < 0) next = gachaInfoList.Count() - 1;
  if (next >= gachaInfoList.Count()) next = 0;
  const auto entry = gachaInfoList[next];
  StartRoutine(SelectGacha(entry.type, entry.id, direction));
}

void KeUIGachaMain::Refresh() {
  if (!GetNode()->IsActiveInHierarchy()) {
    // OnEnable runs the refresh once the window is back.
    bNeedRefresh = true;
    return;
  }
  bNeedRefresh = false;
  // Comes before the new selection, which then finds no old banner to fade out and shows its cell
  // without a wait.
  ClearBanners();
  if (gachaInfoList.empty()) {
    GachaListAsync();
    return;
  }
  SetGachaInfoList(true);
  UpdateGacha();
}

void KeUIGachaMain::UpdateNavigator() {
  while (trSelectorRoot->ChildCount() > 1 && trSelectorRoot->ChildCount() > gachaInfoList.Count()) {
    // The first mark is never removed. With 5 marks and 3 entries, the second child goes twice.
    // The removal has to take effect at once, as the loop ends by the child count.
    trSelectorRoot->Child(1)->DestroyNow();
  }
  while (trSelectorRoot->ChildCount() < gachaInfoList.Count()) goSelector->Clone(trSelectorRoot)->SetActive(true);
  const int selected = gachaInfoList.IndexOf(GachaInfo{selectedGachaType, selectedGachaID});
  for (int i = 0; i < trSelectorRoot->ChildCount(); ++i) {
    const Handle<Node> mark = trSelectorRoot->Child(i);
    // Numbered anew each time, because removals shift the marks.
    mark->SetName("Mark" + std::to_string(i + 1));
    if (const auto select = mark->Find("Select")) select->SetActive(i == selected);
  }
  goNavigator->SetActive(trSelectorRoot->ChildCount() > 0);
}

// Leaves by a change of state instead of closing the window itself.
void KeUIGachaMain::OnBtnClose() { KeGameStateManager::Instance().ChangeState(EGameState::Home); }

Handle<KeUISGachaItem> KeUIGachaMain::GetCurrentGachaItem() const {
  return goCurrentGacha ? goCurrentGacha->Get<KeUISGachaItem>() : nullptr;
}

}  // namespace kest
