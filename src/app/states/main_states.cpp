#include "app/states/main_states.h"

#include "battle/unseen_battle.h"
#include "character/gacha/gacha_main.h"

#include "core/define/asset_paths.h"
#include "core/states/game_state_manager.h"
#include "data/data_manager.h"
#include "engine/async/wait.h"
#include "guild/join/guild_apply.h"
#include "home/rewards/level_openings_popup.h"
#include "items/inventory/inven_main.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

Routine LoadMainScene() {
  co_await NextFrame();
  // The title's overlay went with its scene.
  KeUIManager::Instance().PrepareUIWait();
  KeUIManager::Instance().OpenMainMenu();
  // There is no hunt without a player.
  if (KeDataManager::Instance().User) KeUIManager::Instance().CreateMainBattleAsync();
  KeGameStateManager::Instance().ChangeState(EGameState::Home);
}

// A guild that took her in while the game was closed had no game to tell. Its box comes over the lobby once the lobby
// is the window it goes back to.
Routine TellAwayNews() {
  co_await NextFrame();
  KeGuildApply::TellIfTakenIn();
}

}  // namespace

void KeGameStateManager::AddMainStates() {
  m_States[EGameState::Load] = std::make_unique<KeGameStateLoad>();
  m_States[EGameState::Home] = std::make_unique<KeGameStateHome>();
  m_States[EGameState::Battle] = std::make_unique<KeGameStateBattle>();
  m_States[EGameState::Character] = std::make_unique<KeGameStateCharacter>();
  m_States[EGameState::Inven] = std::make_unique<KeGameStateInven>();
  m_States[EGameState::Guild] = std::make_unique<KeGameStateGuild>();
  m_States[EGameState::Gacha] = std::make_unique<KeGameStateGacha>();
  m_States[EGameState::Quest] = std::make_unique<KeGameStateQuest>();
}

bool KeGameStateManager::IsLockedByTutorial() { return KeTutorialManager::Instance().CheckStateLock(); }

void KeGameStateLoad::DoStart(const KeGameStateData&) { KeGameStateManager::Instance().StartRoutine(LoadMainScene()); }

bool KeGameStateTab::CanEnter() const { return m_uiBaseWindow || KeUIUtils::RequireScreen(m_path); }

void KeGameStateTab::DoStart(const KeGameStateData&) {
  if (m_uiBaseWindow) return m_uiBaseWindow->Open();
  m_uiBaseWindow = KeUIManager::Instance().OpenBody(m_path);
}

// Back to its own window.
void KeGameStateTab::DoRefresh() {
  if (!m_uiBaseWindow) return;
  m_uiBaseWindow->CloseNextWindow();
  KeUIManager::Instance().SetCurrentWindow(m_uiBaseWindow, m_uiBaseWindow->OpenType == EUIOpenType::Notice);
}

void KeGameStateTab::SetVisibility(bool bVisible) {
  if (m_uiBaseWindow) m_uiBaseWindow->SetVisibility(bVisible);
}

void KeGameStateTab::DoEnd() {
  if (const Handle<KeUIMain> main = m_uiBaseWindow.As<KeUIMain>()) main->DoEnd();
  if (m_uiBaseWindow) m_uiBaseWindow->Close();
}

KeGameStateHome::KeGameStateHome() : KeGameStateTab("Home/Home_Main") {}

void KeGameStateHome::DoStart(const KeGameStateData& data) {
  const bool isFirstEntry = !m_uiBaseWindow;
  KeGameStateTab::DoStart(data);
  const Ref<NoticeProto> notice = KeDataManager::Instance().RealTimeNotice;
  if (isFirstEntry && notice) KeUIUtils::ShowRealTimeNotice(notice);
  if (!isFirstEntry) return;
  KeUnseenBattle::TellIfAny(m_uiBaseWindow);
  KeGameStateManager::Instance().StartRoutine(TellAwayNews());
  // A game that ended before what her last levels opened was seen tells it now.
  if (!KeUIFeatures::IsTutorialPlaying()) KeUILevelOpenings::TellUntold(m_uiBaseWindow);
}

KeGameStateBattle::KeGameStateBattle() : KeGameStateTab(KeDefine::BATTLE_MAIN_UI_PATH) {}

bool KeGameStateBattle::CanEnter() const { return bool(KeUIManager::Instance().Get("Battle_Main")); }

KeGameStateCharacter::KeGameStateCharacter() : KeGameStateTab(KeDefine::UI_CHAR_COLLECTION_MAIN) {}

void KeGameStateCharacter::DoRefresh() {
  KeGameStateTab::DoRefresh();
  if (m_uiBaseWindow) m_uiBaseWindow->Refresh();
}

void KeGameStateCharacter::DoEnd() {
  if (m_uiBaseWindow) m_uiBaseWindow->Close();
}

KeGameStateInven::KeGameStateInven() : KeGameStateTab("Inven/Inven_Main") {}

// The tab is set before the window draws, whether it opens for the first time or again.
void KeGameStateInven::DoStart(const KeGameStateData& data) {
  const auto* tab = data.empty() ? nullptr : std::any_cast<EInvenTab>(&data[0]);
  if (const auto inven = m_uiBaseWindow.As<KeUIInvenMain>(); inven && tab) inven->SetStartTab(*tab);
  KeGameStateTab::DoStart(data);
  if (const auto inven = m_uiBaseWindow.As<KeUIInvenMain>(); inven && tab) inven->SetStartTab(*tab);
}

KeGameStateGacha::KeGameStateGacha() : KeGameStateTab(KeDefine::UI_GACHA_MAIN) {}

// Entering this way leaves the footer's selected tab as it is.
bool KeGameStateGacha::DoWarmUp(const KeGameStateData& data) {
  KeGameStateManager::Instance().WarmedUp(EGameState::Gacha, data);
  return true;
}

void KeGameStateGacha::DoStart(const KeGameStateData& data) {
  const auto* type = data.size() >= 2 ? std::any_cast<GachaType>(&data[0]) : nullptr;
  const auto* id = data.size() >= 2 ? std::any_cast<int>(&data[1]) : nullptr;
  KeGameStateTab::DoStart(data);
  if (const auto gacha = m_uiBaseWindow.As<KeUIGachaMain>()) {
    gacha->Init(type ? *type : GachaType::Unknown, type && id ? *id : -1);
  }
}

KeGameStateQuest::KeGameStateQuest() : KeGameStateTab(KeDefine::UI_QUEST2) {}

}  // namespace kest
