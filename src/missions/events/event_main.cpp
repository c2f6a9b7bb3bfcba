/*
 * Runs the window of a dungeon event, which switches between a main view and a dungeon view in
 * place. Init picks the event and its menu row, OnSetupView draws the fixed parts, and ChangeView
 * does the rest: it swaps texts and panels, restarts the timers and, for the dungeon view, asks
 * the server for the groups. The answer goes into the shared event data, whose change event leads
 * back to RefreshGrpCell. The timers act as well as show: one closes the window when its time is
 * up, the other locks the dungeon and story buttons.
 */
#include "missions/events/event_main.h"

#include "assets/asset_manager.h"
#include "content/event_dungeon/event_dungeon_windows.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "data/content/event_data.h"
#include "data/data_events.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "home/lobby/quest.h"
#include "missions/roulette/roulette_main.h"
#include "net/api_server.h"
#include "protocol/shop_event/event.h"
#include "protocol/shop_event/event_dungeon.h"
#include "shop/event/event_banner.h"
#include "shop/event/shop_event_exchange.h"
#include "tables/catalogue/content_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kRemainText = 2000429;
constexpr int kEventOverText = 2003499;
constexpr int kDungeonOverText = 2003497;

DateTime EndOf(std::int64_t unixSeconds) { return KeTime::ConvertToLocalTime(KeTime::ConvertToDateTime(unixSeconds)); }

// The end moment itself already counts as past.
bool IsPast(std::int64_t unixSeconds) { return EndOf(unixSeconds) <= KeTime::NowOnServerTimeZone(); }

}  // namespace

KEST_REGISTER(KeUIEventMain, KeUIWindow) {
  KEST_FIELDS(m_txtTitle, m_txtDesc, txtRemainTime, m_txtDungeonRemainTime1, m_txtDungeonRemainTime2, m_imgBG,
              m_imgBanner, m_goBase, m_goDungeonView, m_goBattle, m_goReply, m_goExchange, m_trItemParent,
              m_goNewDungeon, m_goNewStory);
  KEST_HANDLERS(OnBtnDungeonMain, OnBtnReplay, OnBtnExchange, OnBtnClose);
}

// Has to run before OnSetupView, which closes the window when no menu row was found. A null event
// or an unknown menu id both end that way.
void KeUIEventMain::Init(Ref<EventMainDataProto> eventData) {
  m_EventMainDataProto = std::move(eventData);
  m_curEventMenuData =
      m_EventMainDataProto ? Tables().EventDungeonMenu()[m_EventMainDataProto->event_dungeon_menu] : nullptr;
}

void KeUIEventMain::OnStart() {
  KeUIQuest::UpdateOnClose(*this);
  // With the state back at NONE, OnEnable leaves the timers of a closed window alone.
  OnCloseAsObservable().Subscribe(this, [this] { m_eEventState = EEventViewState::NONE; });
  RefreshOn(Data().Events->EventDungeonChanged);
}

void KeUIEventMain::OnSetupView() {
  StopTimers();
  if (!m_curEventMenuData) return Close();
  ShowEventBanner(m_EventMainDataProto->meta_id, m_EventMainDataProto->banner_link);
  KeUIUtils::SetImage(m_curEventMenuData->EventBg, m_imgBG);
  SetButton(m_goBattle, m_curEventMenuData->DungeonBtn);
  SetButton(m_goReply, m_curEventMenuData->StoryBtn);
  SetButton(m_goExchange, m_curEventMenuData->ShopBtn);
  // Undoes the lock that an earlier event may have left on the buttons. If this one's dungeons are
  // over too, the dungeon timer locks them again.
  UpdateDungeonButton(false);
  // ChangeView ignores a change to the state it is in, so without this reset a window set up again
  // would keep its old texts and have no timers.
  m_eEventState = EEventViewState::NONE;
  ChangeView(EEventViewState::EVENT_MAIN);
}

void KeUIEventMain::OnEnable() {
  // Hidden under a window opened from here, the timers stopped.
  if (m_eEventState != EEventViewState::NONE && !eventTimer.IsRunning()) StartTimers();
  const auto& marks = *Data().NewMark;
  const auto& story = *Data().EventMainStory;
  m_goNewDungeon->SetActive(marks.EventDungeon.Value());
  // Steps decide the story mark when both are known: last 3 and reachable 5 shows it, 5 and 5 does
  // not. If either is 0, the general story mark decides.
  const bool bothSteps = story.LastRwdStep != 0 && story.CanRwdStep != 0;
  m_goNewStory->SetActive(bothSteps ? story.LastRwdStep < story.CanRwdStep : marks.EventStory.Value());
}

// A button whose id has no row is hidden, so an event shows just the entries its menu row names.
void KeUIEventMain::SetButton(Handle<Node> button, int buttonId) {
  const auto row = Tables().EventDungeonMenuBtn()[buttonId];
  button->SetActive(row != nullptr);
  if (!row) return;
  if (const auto image = button->Find("Button/Image")) KeUIUtils::SetImage(row->BtnImage, image->Get<Image>());
  if (const auto caption = button->Find("Button/Cap")) caption->Get<Text>()->SetText(GetStringOrEmpty(row->BtnName));
}

void KeUIEventMain::StopTimers() {
  eventTimer.Stop();
  dungeonTimer.Stop();
}

void KeUIEventMain::ChangeView(EEventViewState state) {
  if (state == m_eEventState) return;
  // Both timers stop first, because the dungeon view starts just one and the other would go on
  // running from the main view.
  StopTimers();
  m_eEventState = state;
  const bool isMain = state == EEventViewState::EVENT_MAIN;
  KeUIUtils::SetImage(isMain ? m_curEventMenuData->DescImage : m_curEventMenuData->DungeonBG, m_imgBanner);
  m_txtTitle->SetText(GetStringOrEmpty(isMain ? m_curEventMenuData->Name : m_curEventMenuData->DungeonTitle));
  m_txtDesc->SetText(GetStringOrEmpty(isMain ? m_curEventMenuData->Desc : m_curEventMenuData->DungeonDesc));
  m_goBase->SetActive(isMain);
  m_goDungeonView->SetActive(!isMain);
  StartTimers();
  // The groups are fetched on each entry to the dungeon view. Until the answer comes, the list
  // keeps what it last held.
  if (!isMain) EventDungeonInfoAsync();
}

// txtRemainTime serves both views: in the main view it counts to the end of the event, in the
// dungeon view to the end of the dungeons and story. The second timer runs in the main view, where
// it feeds the two button labels.
void KeUIEventMain::StartTimers() {
  if (m_eEventState == EEventViewState::DUNGEON_MAIN) {
    eventTimer = StartRoutine(EventTimer(m_EventMainDataProto->dun_story_end_at));
    return;
  }
  eventTimer = StartRoutine(EventTimer(m_EventMainDataProto->end_at));
  dungeonTimer = StartRoutine(DungeonTimer());
}

Routine KeUIEventMain::EventTimer(std::int64_t endAt) {
  while (!IsPast(endAt)) {
    txtRemainTime->SetText(GetString(kRemainText, KeUIUtils::ConvertRemainDateTime(EndOf(endAt))));
    co_await Delay(1);
  }
  // Reached in either view, so a player in the dungeon view is sent out when the dungeons end,
  // even if the event itself goes on.
  Close();
  KeUIUtils::DrawLineMsg(GetString(kEventOverText));
}

Routine KeUIEventMain::DungeonTimer() {
  const std::int64_t endAt = m_EventMainDataProto->dun_story_end_at;
  while (!IsPast(endAt)) {
    const std::string text = GetString(kRemainText, KeUIUtils::ConvertRemainDateTime(EndOf(endAt)));
    m_txtDungeonRemainTime1->SetText(text);
    m_txtDungeonRemainTime2->SetText(text);
    co_await Delay(1);
  }
  UpdateDungeonButton(true);
}

// Locking also replaces the countdown texts. Unlocking leaves them, since the dungeon timer writes
// them on its first pass.
void KeUIEventMain::UpdateDungeonButton(bool isLock) {
  if (isLock) {
    m_txtDungeonRemainTime1->SetText(GetString(kDungeonOverText));
    m_txtDungeonRemainTime2->SetText(GetString(kDungeonOverText));
  }
  for (const auto& holder : {m_goBattle, m_goReply}) {
    const auto button = holder->Find("Button");
    if (!button) continue;
    if (const auto pressable = button->Get<Button>()) pressable->SetInteractable(!isLock);
    if (const auto cover = button->Find("Disable")) cover->SetActive(isLock);
  }
}

Task<> KeUIEventMain::EventDungeonInfoAsync() {
  const auto event = Data().EventMainData->GetInProgressEvent(EventSystemType::Dungeon);
  // The event may have ended since the window opened, and then there is no menu id to ask for.
  if (!event) co_return;
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(
      this, EventDungeonInfoReq{.event_dungeon_menu_id = event->event_dungeon_menu});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // The data's event draws the groups while the window is open.
  Data().EventDungeon->Updata(res->event_dungeon_grp_list);
}

void KeUIEventMain::RefreshGrpCell() {
  auto& assets = KeAssetManager::Instance();
  // Old cells go back before the event is looked up, so the list ends up empty when no dungeon
  // event is in progress.
  assets.PutAssetChild(m_trItemParent);
  const auto event = Data().EventMainData->GetInProgressEvent(EventSystemType::Dungeon);
  if (!event) return;
  for (const auto& group : KeTableManager::Instance().EventDungeonGrp()) {
    if (group->EventDungeonMenu != event->event_dungeon_menu) continue;
    const auto cell =
        assets.GetAsset<KeUIEventDungeonGrpCell>(EAssetType::UI, KeUIEventDungeonGrpCell::kPath, m_trItemParent);
    if (cell) cell->Init(group);
  }
}

void KeUIEventMain::OnBtnReplay() { KeUIManager::Instance().OpenBody(KeDefine::UI_EVENT_STORYMODE_MAIN); }

void KeUIEventMain::OnBtnExchange() {
  // The shop comes first: an event with both a shop and a wheel opens the shop, and one with
  // neither does nothing.
  if (m_EventMainDataProto->event_shop != 0) {
    const auto shop = KeUIManager::Instance().OpenBody<KeUIShopEventExchange>(KeDefine::UI_SHOP_EVENT_EXCHANGE);
    if (shop) shop->Init(m_EventMainDataProto, /*bHideBanner=*/true);
    return;
  }
  if (m_EventMainDataProto->event_roulette == 0) return;
  const auto wheel = KeUIManager::Instance().OpenBody<KeUIRouletteMain>(KeDefine::UI_ROULETTE_MAIN);
  if (wheel) wheel->Init(m_EventMainDataProto, /*bHideBanner=*/true);
}

void KeUIEventMain::OnBtnClose() {
  // From the dungeon view the first press leads back to the main view, and the next one closes.
  if (m_eEventState == EEventViewState::DUNGEON_MAIN) return ChangeView(EEventViewState::EVENT_MAIN);
  Close();
}

bool KeUIEventMain::ProcessSelfBackNavigation() {
  OnBtnClose();
  return true;
}

}  // namespace kest
