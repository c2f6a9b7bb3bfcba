// The lobby's life cycle, its login popups and its buttons.

#include "home/lobby/home.h"

#include "assets/asset_manager.h"
#include "character/gacha/kept_pulls.h"
#include "character/interaction/char_interact_manager.h"
#include "core/define/asset_paths.h"
#include "core/game_lifecycle_manager.h"
#include "core/states/game_state_manager.h"
#include "data/content/event_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/missions/attendance_data.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/toggle.h"
#include "home/lobby/quest.h"
#include "home/lobby/sub_menu_item.h"
#include "missions/login_popup.h"
#include "missions/memorial/memorial_day_select.h"
#include "net/api_server.h"
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/home_char.h"
#include "protocol/core/home.h"
#include "shop/black_market/black_market.h"
#include "shop/currency/shop_main.h"
#include "shop/paid/shop_pay_main.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "title/time_reward_event.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/messages/notices.h"
#include "ui/scroll/paging_scroll_view.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using namespace KeDefine;

constexpr char kBackground[] = "UI-#/Home/Bg/Bg_01_Test";
constexpr char kStarterMissions[] = "AchieveMission/PopUp_StarterMission";

KeUIManager& Ui() { return KeUIManager::Instance(); }

// Login popups need three things: no tutorial running, the game in its Home state, and the
// tutorial named by the ShowAttendancePlace constant completed. A caller that gets false drops its
// popups for this opening; nothing here queues them.
bool MayShowLoginPopups() {
  const int tutorial = KeTableManager::Instance().GameConstant()->ShowAttendancePlace;
  return !KeUIFeatures::IsTutorialPlaying() && KeGameStateManager::Instance().CurrentState() == EGameState::Home &&
         KeTutorialManager::Instance().IsCompleteTutorial(tutorial);
}

// The flag tells the popup that a button opened it, as opposed to the login chain that
// OpenUIAttendance starts.
void OpenByButton(std::string_view popup, Handle<KeUIWindow> lobby) {
  Ui().OpenPopup<KeUILoginPopup>(popup, lobby)->SetStartWithButton(true);
}

}  // namespace

KEST_REGISTER(KeUISSubMenuItem, KeAssetUI) {
  KEST_FIELDS(m_goNew);
  KEST_OPTIONAL_FIELDS(m_goBuff, m_goMemorailDay);
}

KEST_REGISTER(KeUIHome, KeUIMain) {
  KEST_FIELDS(m_uiItemAchieveMission, m_uiItemMemorial, m_uiItemAttendance, m_uiTimeMission, m_uiStarterMission,
              m_uiItemMail, m_uiItemShop, m_uiItemPayShop, m_uiItemStory, m_uiSepcailMission, m_uiItemBenefit,
              m_uiItemAlba, m_uiItemQuest);
  KEST_FIELDS(m_trBG, m_trChar, m_trCharAdult, m_toggleUI, m_goUIVisible, m_uiBannerScrollview, m_goTriggerObj,
              m_txTriggerRemainTime, m_goBlackMarketIcon, m_btnDeadCutIn, m_goStoryClearInfo, m_txStoryClearInfo);
  // The event entries and guild badges sit in nested structs, so each of their members is bound to
  // the name given here.
  KEST_FIELD_AT("m_uiEventDungeon", m_eventDungeon.item);
  KEST_FIELD_AT("m_uiEventExchange", m_eventExchange.item);
  KEST_FIELD_AT("m_uiEventRoulette", m_eventRoulette.item);
  KEST_FIELD_AT("m_txEventDungeonRemainTime", m_eventDungeon.time);
  KEST_FIELD_AT("m_txEventExchangeRemainTime", m_eventExchange.time);
  KEST_FIELD_AT("m_txEventRouletteRemainTime", m_eventRoulette.time);
  KEST_FIELD_AT("m_goGuildLandWarBtn", m_landWarBadge.button);
  KEST_FIELD_AT("m_goGuildExploreBtn", m_exploreBadge.button);
  KEST_FIELD_AT("m_goGuildRaidBtn", m_raidBadge.button);
  KEST_FIELD_AT("m_txGuildLandWarTime", m_landWarBadge.time);
  KEST_FIELD_AT("m_txGuildExploreTime", m_exploreBadge.time);
  KEST_FIELD_AT("m_txGuildRaidTime", m_raidBadge.time);
  KEST_HANDLERS(OnToggleUI, OnBtnAttendance, OnBtnMemorialDay, OnBtnSpecialMission, OnBtnAchieveMission,
                OnBtnStarterMission, OnBtnEventMission, OnBtnMail, OnBtnBenefit, OnBtnRank, OnBtnShop, OnBtnPayShop,
                OnBtnQuest, OnBtnBlackMarket);
  KEST_HANDLERS(OnBtnCutInDead, OnBtnCutInDeadOkay, OnBtnEventDungeon, OnBtnEventExchange, OnBtnEventRoulette,
                OnBtnLandWarBadge, OnBtnExploreBadge, OnBtnGuildRaidBadge);
}

void KeUIHome::InitBG() { KeAssetManager::Instance().GetAsset(EAssetType::UI, kBackground, m_trBG); }

// Whatever was running ended when the lobby was closed or covered.
void KeUIHome::OnEnable() {
  if (!Data().User) return;
  SetTriggerShop();
  // A figure that was asked for but never reached the stage is drawn now, without a slide.
  // Otherwise the present one stays and only its interaction is set up again.
  m_isCharStale ? SetChar(ESwipeDirection::None) : SetSpineInteract();
  StartBlackMarektTimer();
  SetEventInfo();
  RefreshBadgeUI();
}

void KeUIHome::OnStart() {
  KeUIMain::OnStart();
  HideBadges();
  // OnClosed does not undo the subscriptions made here, so they go on working while the lobby is
  // closed. The swipe handlers are the exception: OnSetupView adds them and OnClosed removes them.
  OnCloseAsObservable().Subscribe(this, [this] { OnClosed(); });
  Data().Events->ShopVendorAdded.Subscribe(this, [this] { StartBlackMarektTimer(); });
  // The once-only offer's button and countdown, whichever window took the offer up or gave it up.
  Data().Events->TriggerOfferChanged.Subscribe(this, [this] { SetTriggerShop(); });
  RefreshOn(Data().Events->LevelChanged);
  // Yesterday's cake goes at midnight, on the open lobby too.
  Data().Events->NewDay.Subscribe(this, [this] {
    ShowMemorialDayIcon();
    m_uiItemQuest->SetMemorialdayIcon(KeUIQuest::IsMemorialDay());
  });
  FollowDailyMarks();
  FollowGuildNews();
  // Out of sight too: the figure is drawn again as soon as the lobby is back.
  Data().Events->HomeCharChosen.Subscribe(this, [this] { SubwayModeRefresh(); });
  Data().Events->SubwayModeChanged.Subscribe(this, [this] { SubwayModeRefresh(); });
}

void KeUIHome::OnSetupView() {
  // Puts back an outfit preview that may still be open from the last visit and brings the ordinary
  // stage into view.
  SetCutInDeadInfoUI(false);
  StoryClearInfoAsync();
  // HomeCharChangeAsync compares with this on closing, and sends nothing if neither the character
  // nor a picture choice has changed.
  m_iCharSubId = Data().HomeCharId();
  // The parent node is switched off, so that everything in the entry's slot goes with the item.
  for (const EventEntry* entry : {&m_eventDungeon, &m_eventExchange, &m_eventRoulette})
    entry->item->GetNode()->Parent()->SetActive(false);
  // Off for the moment; EnterHomeAsync sets the real value when its answer has come.
  m_uiItemQuest->SetMemorialdayIcon(false);
  InitUIVisible();
  SetTriggerShop();
  SetupSwipe();
  CheckMemorialDay();
  // A summon that the game's end cut short is told of as the player comes back.
  if (MayShowLoginPopups()) ShowKeptPulls(this);
  m_uiStarterMission->SetActive(!Data().User->StarterMissionComplete.Value());
  EnterHomeAsync();
  RefreshBadgeUI();
}

void KeUIHome::OnActivateWindow() {
  if (Data().NewMark->IsDirty.Value()) {
    // The flag is cleared before the request goes out, so a change noted while the answer is on
    // its way is not wiped here and leads to another request at the next activation.
    Data().NewMark->IsDirty.Set(false);
    EnterHomeAsync();
  }
  RefreshBadgeUI();
  // What the windows above changed, a job collected or a pass claimed, shows once the lobby is current again.
  UpdateNewMark();
  UpdatePayShopNewMark();
}

void KeUIHome::DoEnd() {
  KeCharInteractManager::Instance().StopInteraction();
  SetActive(false);
}

void KeUIHome::OnClosed() {
  RemoveSwipeHandlers();
  // Swipes and outfit changes alter only local data while the lobby is open. Their outcome goes to
  // the server in one request here.
  HomeCharChangeAsync();
  Ui().CloseIfOpen<KeUIClientNotice>();
}

Task<> KeUIHome::EnterHomeAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, HomeInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  // Marks and events belong to the shared data, so they are taken in even if the lobby went away
  // during the request. The context check comes after them and guards the widgets below.
  if (res->new_mark_info) Data().NewMark->Update(res->new_mark_info);
  Data().EventMainData->Update(res->event_main_list);
  if (!context.IsValid()) co_return;

  m_uiItemQuest->SetBuffIcon(TimeRewardEventIconController::IsBuffPartyRaid());
  m_uiItemQuest->SetMemorialdayIcon(KeUIQuest::IsMemorialDay());
  SetNewIcon();
  SetEventInfo();
}

// The stories only decide on the outfit, so the character appears even without them.
Task<> KeUIHome::StoryClearInfoAsync() {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, StoryModeInfoReq{});
  if (result == KTResult::KTR_SUCCESS) {
    Data().SetClearStoryInfoList(res->story_mode_list);
    Data().SetCleaRelationStoryIDList(res->relation_story_meta_id_list);
  }
  // The user data may be gone by the time the answer arrives, and SetChar reads it.
  if (!context.IsValid() || !Data().User) co_return;
  SetChar(ESwipeDirection::None);
}

void KeUIHome::InitUIVisible() {
  // The toggle is set without raising its handler and OnToggleUI is then called by hand, so the
  // parts are shown even if the toggle was already on.
  m_toggleUI->SetIsOnSilently(true);
  OnToggleUI();
}

void KeUIHome::OnToggleUI() { SetUIVisible(m_toggleUI->IsOn()); }

void KeUIHome::SetUIVisible(bool bIsVisible) {
  // Both flags are set before UpdateBars, so that the bars are refreshed with the new values.
  m_bVisibleHeaderMenu = m_bVisibleFooterMenu = bIsVisible;
  Ui().UpdateBars();
  for (const Handle<Node> part : m_goUIVisible) part->SetActive(bIsVisible);
}

// The stamp cards do not wait for her day to be chosen: they come after the choice, or without it once it was offered.
void KeUIHome::CheckMemorialDay() {
  // With no day chosen, the choice is offered first and this method runs again when it closes. If
  // it cannot be offered, because it already was or because popups must wait, the attendance step
  // follows at once.
  if (Data().User->MemorialDay.Value() == DayType::DAY_NONE) {
    if (!OpenUIMemorialSelect()) OpenUIAttendance();
    return;
  }
  // A default LastRewardTime is taken to mean that the memorial attendance is not loaded yet. It
  // is then fetched first, and the attendance step waits for the callback.
  if (Data().AttendanceMemorial->LastRewardTime != DateTime()) return OpenUIAttendance();
  KeGameLifecycleManager::Instance().AttendanceMemorialInfoAsync(KeUIWindowRef(this), [this] { OpenUIAttendance(); });
}

bool KeUIHome::OpenUIMemorialSelect() {
  // A reference, so that setting it below changes the shared data and a later opening of the lobby
  // sees it. When popups must wait it stays false, and the choice can still be offered at another
  // opening.
  bool& offered = Data().AttendanceMemorial->IsDayChoiceOffered;
  if (offered || !MayShowLoginPopups()) return false;
  offered = true;
  const auto choice = Ui().OpenPopup<KeUIMemorialDaySelect>(UI_MEMORIALDAY_SELECT, this);
  choice->Init();
  // By now the offered flag is set, so the second pass through CheckMemorialDay cannot open the
  // choice again, even if the player closed it without choosing. Nothing follows if the lobby
  // itself was closed in the meantime.
  choice->SetCloseAction(Guarded([this] {
    if (IsOpened()) CheckMemorialDay();
  }));
  return true;
}

void KeUIHome::OpenUIAttendance() {
  // The icon is brought up to date even when the popups must wait.
  ShowMemorialDayIcon();
  if (MayShowLoginPopups()) KeUILoginPopup::StartChain(this);
}

void KeUIHome::ShowMemorialDayIcon() {
  const bool isMemorialDay = KeUIQuest::IsMemorialDay();
  // One of the two child nodes shows at a time. They are found by name, so the entry's layout must
  // keep both names.
  m_uiItemMemorial->GetNode()->Find("IconT")->SetActive(isMemorialDay);
  m_uiItemMemorial->GetNode()->Find("Icon")->SetActive(!isMemorialDay);
}

Handle<KeUIWindow> KeUIHome::OpenScreen(std::string_view path, EUIOpenType layer) {
  // The result may be null, so a caller that goes on to use the window has to test it, as the two
  // shop buttons do.
  return KeUIUtils::RequireScreen(path) ? Ui().Open(path, layer, this) : nullptr;
}

void KeUIHome::OnBtnAttendance() { OpenByButton(kBasicAttendancePopup, this); }

void KeUIHome::OnBtnMemorialDay() { OpenByButton(kMemorialRewardPopup, this); }

void KeUIHome::OnBtnSpecialMission() {
  // Without an open special attendance the button does nothing.
  if (Data().AttendanceSpecial->IsOpenItem()) OpenByButton(kSpecialAttendancePopup, this);
}

void KeUIHome::OnBtnEventMission() {
  // The popup opens from the callback, so it finds the mission data already fetched.
  KeGameLifecycleManager::Instance().TimeMissionInfoAsync(KeUIWindowRef(this),
                                                          [this] { Ui().OpenPopup(kTimeMissionPopup, this); });
}

void KeUIHome::OnBtnAchieveMission() { OpenScreen(UI_ACHIEVEMISSION_MAIN, EUIOpenType::Body); }
void KeUIHome::OnBtnStarterMission() { OpenScreen(kStarterMissions, EUIOpenType::PopUp); }
void KeUIHome::OnBtnMail() { OpenScreen(UI_MAIL_MAIN, EUIOpenType::Body); }
void KeUIHome::OnBtnBenefit() { OpenScreen(UI_BENEFIT_MAIN, EUIOpenType::Body); }
void KeUIHome::OnBtnBlackMarket() { KeUIShopBlackMarket::OpenForVisit(); }

void KeUIHome::OnBtnRank() { OpenScreen(UI_RANK_MAIN, EUIOpenType::Body); }
// Quests are a game state of their own, not a window above the lobby, so this goes through the
// state manager.
void KeUIHome::OnBtnQuest() { KeGameStateManager::Instance().ChangeState(EGameState::Quest); }

void KeUIHome::OnBtnShop() {
  if (const auto shop = OpenScreen(UI_SHOP_MAIN, EUIOpenType::Body).As<KeUIShopMain>())
    shop->Init(EShopType::GENERAL, 0);
}

// Each entry from here shows the banners again.
void KeUIHome::OnBtnPayShop() {
  if (const auto shop = OpenScreen(UI_SHOP_PAY_MAIN, EUIOpenType::Body).As<KeUIShopPayMain>()) {
    shop->Init(EShopType::PACKAGE, 0);
    shop->isPopupShown = false;
  }
}

}  // namespace kest
