/*
 * Moves the game between its main states from a row of tabs, and keeps the marks on those tabs in
 * step with the player's data. OnStart subscribes to the window manager, the tutorial, the game
 * states and the data events; apart from the gacha mark, which takes the value it is sent, the
 * marks are worked out afresh from the data at every signal. A tab press only asks for a state:
 * the highlight moves later, in ButtonSelected, when a state is entered or the bar is shown. The
 * shop differs, since it opens as a window over the current state.
 */
#include "home/bars/footer_menu.h"

#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/new_mark_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/animation/tween.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "shop/currency/shop_main.h"
#include "shop/paid/shop_pay_main.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {

class KeUIPopupShopTrigger;

namespace {

constexpr float kSelectedScale = 1.2f;
constexpr float kTabTweenSeconds = 0.25f;
constexpr double kInvenEffectSeconds = 0.5;
constexpr int kTextStoryTitle = 2000094;
constexpr int kTextStoryOpened = 2002357;

KeGameStateManager& States() { return KeGameStateManager::Instance(); }

template <class Window>
bool IsShown() {
  return KeUIManager::Instance().ActiveHierarchy<Window>();
}

}  // namespace

KEST_REGISTER_RECORD(KeUISFooterMenu) { KEST_FIELDS(m_eState, m_goBtn, m_goSelected); }

KEST_REGISTER(KeUIFooterMenu, KeUIMain) {
  KEST_FIELDS(m_goNewChar, m_goNewGacha, m_goNewAcademy, m_goMenuCommandRoot, m_goInvenIcon, m_goFullInvenIcon,
              m_goInvenEffect, m_goInvenNewIcon, m_UIFooterMenu, m_goNotiMark);
  KEST_HANDLERS(OnBtnHome, OnBtnBattle, OnBtnCharacter, OnBtnInven, OnBtnGacha, OnBtnAcademy, OnBtnShop);
}

void KeUIFooterMenu::OnStart() {
  KeUIMain::OnStart();
  KeUIManager& ui = KeUIManager::Instance();
  ui.FooterTabsShown().Subscribe(this, [this](bool show) { m_goMenuCommandRoot->SetActive(show); });
  ui.SetBagTab(m_goInvenIcon, Guarded([this] { StartInvenEffect(); }));
  KeTutorialManager::Instance().GroupTurned.Subscribe(this, [this] { UpdateNewMark(); });
  // The state manager may not exist yet, and asking through Existing allows for that; the bar then
  // starts without following states.
  if (const auto states = KeGameStateManager::Existing()) {
    // The boss mark depends on the current state, so it is refreshed at every entry, while the
    // highlight moves only for entries that say they select a tab.
    states->Entered.Subscribe(this, [this](bool selectsTab) {
      UpdateNewMark();
      if (selectsTab) ButtonSelected();
    });
  }
  FollowData();
}

// Whichever window sold, made, gained or spent it, the marks follow what the player holds.
void KeUIFooterMenu::FollowData() {
  KeDataManager& data = Data();
  data.NewMark->Gacha.Subscribe(this, [this](bool isNew) { m_goNewGacha->SetActive(isNew); });
  KeDataEvents& events = *data.Events;
  // One handler serves these four signals because the character mark and the two bag marks are
  // cheap to work out together.
  for (const Subject<>* changed :
       {&events.EquipUpdated, &events.ItemsChanged, &events.CharactersChanged, &events.LevelChanged}) {
    changed->Subscribe(this, [this] { UpdateCharAndBagMarks(); });
  }
  events.GuildChanged.Subscribe(this, [this] { UpdateNewIconAcademy(); });
  events.MainStoryOpened.Subscribe(this, [](int number) { OfferMainStory(number); });
  // The subscriptions above are made even without a user, which is why the Update methods check
  // for one themselves; those below need the user's own fields.
  if (!data.User) return;
  // Skip(1) drops the value delivered on subscribing, so only later changes refresh the mark; the
  // first drawing is left to SetVisibility.
  data.User->TodayGuildLoginRewarded.AsObservable().Skip(1).Subscribe(this, [this] { UpdateNewIconAcademy(); });
  data.User->ClearHuntId.AsObservable().Skip(1).Subscribe(this, [this] { UpdateNewMark(); });
}

// A tutorial or a trigger offer has the screen; the story stays announced, and is not asked about again.
void KeUIFooterMenu::OfferMainStory(int number) {
  if (KeTutorialManager::Instance().IsPlaying() || KeUIManager::Instance().WindowOf<KeUIPopupShopTrigger>()) return;
  // The shortcut to the story is passed as the box's action, so nothing moves until the player
  // answers.
  KeUIUtils::DrawMessageBox(GetString(kTextStoryTitle), GetString(kTextStoryOpened, number), EMessageBox::Ok_Cancel,
                            [] { KeUIUtils::GoShortcut(ShortCutType::SC_StoryMode_Main); });
}

void KeUIFooterMenu::SetVisibility(bool visible) {
  KeUIMain::SetVisibility(visible);
  // Showing the bar redraws its marks and highlight, which covers what happened before the user's
  // data was there.
  if (!visible || !Data().User) return;
  SetNewIcon();
  ButtonSelected();
}

void KeUIFooterMenu::ButtonSelected() {
  // The shops are windows over whatever state the game is in: while one shows, no state's tab is current. The shop
  // tab stands for the currency shop; the store has no tab.
  const bool inShop = IsShown<KeUIShopMain>();
  // With the currency shop open over Home, the shop tab grows to 1.2 and the Home tab goes back to
  // 1; with the store open instead, no tab stands out.
  const bool overState = inShop || IsShown<KeUIShopPayMain>();
  for (KeUISFooterMenu& tab : m_UIFooterMenu) {
    const bool isShopTab = tab.m_eState == EGameState::None;
    // The shop has no game state, so its tab is the one whose state is None, and it must be tested
    // apart from the states.
    const bool isCurrent = isShopTab ? inShop : !overState && tab.m_eState == States().CurrentState();
    const float scale = isCurrent ? kSelectedScale : 1;
    tab.m_goSelected->SetActive(isCurrent);
    // A tween still running from an earlier selection would pull against the new one, so it is
    // cancelled and its id cleared before the size is compared.
    Tweens::Cancel(std::exchange(tab.m_iTweenId, 0));
    // A tab already at its target size needs no tween; one stopped midway, say at 1.1, differs
    // from both sizes and continues from there.
    if (tab.m_goBtn->Scale().x == scale) continue;
    tab.m_iTweenId = Tweens::Scale(tab.m_goBtn, {scale, scale}, kTabTweenSeconds).SetEase(Ease::InOutCubic).Id();
  }
}

void KeUIFooterMenu::SetNewIcon() {
  UpdateCharAndBagMarks();
  UpdateNewIconAcademy();
  UpdateNewMark();
}

void KeUIFooterMenu::UpdateCharAndBagMarks() {
  if (!Data().User) return;
  m_goNewChar->SetActive(KeUIUtils::IsNewEquip());
  UpdateFullInventory();
}

void KeUIFooterMenu::UpdateNewMark() {
  if (!Data().User) return;
  // The limit itself still counts as a beginner: were the constant 5, the mark could show at a
  // ClearHuntId of 5 but not at 6. It also stays off during a tutorial and in the battle state,
  // where it would lead.
  const bool isBeginner =
      Data().User->ClearHuntId.Value() <= KeTableManager::Instance().GameConstant()->TutoReq_BossNoti;
  m_goNotiMark->SetActive(isBeginner && !KeUIFeatures::IsTutorialPlaying() &&
                          States().CurrentState() != EGameState::Battle);
}

// Only equipment with a CharId of 0 takes up bag space. With 100 slots and 120 pieces, 30 of them
// on characters, 90 count and the bag is not full; at 100 it is. A slot id without a table row
// counts as not full. The user must exist, which UpdateCharAndBagMarks checks before this is
// reached.
bool KeUIFooterMenu::IsFullInventory() {
  const auto size = KeTableManager::Instance().InvenEquSlot()[Data().User->EquipSlotId];
  return size &&
         std::ranges::count_if(Data().Equip->Items, [](const auto& item) { return item->CharId == 0; }) >= size->Slot;
}

void KeUIFooterMenu::UpdateFullInventory() {
  const bool isFull = IsFullInventory();
  m_goFullInvenIcon->SetActive(isFull);
  // The full mark takes precedence, so the two bag marks never show together.
  m_goInvenNewIcon->SetActive(!isFull && KeUIUtils::IsUnCompletedEquPiece());
}

void KeUIFooterMenu::UpdateNewIconAcademy() {
  if (Data().User) m_goNewAcademy->SetActive(KeUIUtils::IsNewAcademy());
}

// The window manager calls this through the callback handed over with the bag tab in OnStart.
void KeUIFooterMenu::StartInvenEffect() {
  m_goInvenEffect->SetActive(true);
  CallAfter(this, kInvenEffectSeconds, [this] { m_goInvenEffect->SetActive(false); });
}

void KeUIFooterMenu::OnBtnHome() { States().ChangeState(EGameState::Home); }
void KeUIFooterMenu::OnBtnBattle() { States().ChangeState(EGameState::Battle); }
void KeUIFooterMenu::OnBtnCharacter() { States().ChangeState(EGameState::Character); }
void KeUIFooterMenu::OnBtnInven() { States().ChangeState(EGameState::Inven); }
void KeUIFooterMenu::OnBtnAcademy() { States().ChangeState(EGameState::Guild); }

void KeUIFooterMenu::OnBtnGacha() {
  // During a tutorial the gacha state is entered with the event banner that the constants name, so
  // that the player lands on the one the tutorial uses.
  if (!KeUIFeatures::IsTutorialPlaying()) return States().ChangeState(EGameState::Gacha);
  States().ChangeState(EGameState::Gacha,
                       {GachaType::GachaEvent, KeTableManager::Instance().GameConstant()->TutoGachaEventId});
}

void KeUIFooterMenu::OnBtnShop() {
  // The shop is not a state, so the state manager is not involved; the requirement is checked
  // first, and Init runs only if a window was really opened.
  if (!KeUIUtils::RequireScreen(KeDefine::UI_SHOP_MAIN)) return;
  if (const auto shop = KeUIManager::Instance().OpenBody<KeUIShopMain>(KeDefine::UI_SHOP_MAIN))
    shop->Init(EShopType::GENERAL, 0);
}

}  // namespace kest
