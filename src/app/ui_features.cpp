#include "ui/window/ui_features.h"

#include "battle/modes/boss_battle.h"
#include "character/gacha/gacha_main.h"
#include "content/party_raid/party_raid_main.h"
#include "core/config/config.h"
#include "core/game_lifecycle_manager.h"
#include "core/states/game_state_manager.h"
#include "home/chat/chat_manager.h"
#include "net/api_server.h"
#include "protocol/battle_guild/party_raid.h"
#include "tables/catalogue/string_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/contents_open_manager.h"
#include "title/login_popup.h"
#include "title/platform/gamepot_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/messages.h"
#include "ui/utils/shortcuts.h"
#include "ui/window/ui_manager.h"

namespace kest {

bool KeUIFeatures::IsTutorialPlaying() { return KeTutorialManager::Instance().IsPlaying(); }
bool KeUIFeatures::TutorialAllowsWindow(Handle<KeUIWindow>) { return !KeTutorialManager::Instance().CheckWindowLock(); }
void KeUIFeatures::OpenTutorial(Handle<KeUIWindow> window) { KeTutorialManager::Instance().OpenTutorial(window); }
void KeUIFeatures::SetTutorialVisibility(bool visible) { KeTutorialManager::Instance().SetVisibility(visible); }

void KeUIFeatures::CheckContentsOpen(Handle<Node> root) { KeContentsOpenManager::Instance().CheckContentsOpen(root); }

bool KeUIFeatures::IsContentsOpen(EContentsOpen content) { return KeContentsOpenManager::CheckContentsOpen(content); }

void KeUIFeatures::NavigateBackWithoutWindow() {
  // During the opening video there is no box yet to ask with.
  if (KeTableManager::Instance().AppString().Count() == 0) return;
  const Handle<KeGameStateManager> states = KeGameStateManager::Existing();
  const EGameState state = states ? states->CurrentState() : EGameState::Load;
  // An open chat is what the key closes; only a lobby without it asks to quit.
  if (state == EGameState::Home && KeChatManager::Instance().ChatMode.Value() == EChatMode::ViewOpen) {
    return KeChatManager::Instance().CloseChat();
  }
  if (state == EGameState::Load || state == EGameState::Home) {
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextAskToQuit), EMessageBox::Ok_Cancel,
                                     &KeGameLifecycleManager::QuitApplication, {}, EUIOpenType::Notice);
  }
  if (state == EGameState::Battle) {
    const auto boss = KeUIManager::Instance().FindByClass<KeUIBossBattle>();
    if (boss && boss->m_BattleManager->CurrentState() == EBattleState::InBattle) return;
  }
  if (state == EGameState::Gacha) {
    // The pull's presentation answers for itself, and a hidden window is not the one to leave.
    const Handle<Node> presentation = KeUIManager::Instance().UIRootGacha();
    if (presentation && presentation->IsActive()) return;
    const auto gacha = KeUIManager::Instance().WindowOf<KeUIGachaMain>();
    if (gacha && !gacha.GetVisibility()) return;
  }
  states->ChangeState(EGameState::Home);
}

namespace {

// The banner leads to the raid only while its room is still open.
Task<> JoinPartyRaidAsync(Handle<KeUIWindow> banner, int raidId) {
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(banner, PartyRaidInfoReq{});
  // The tap stopped the banner's own countdown, so it goes whatever the answer.
  if (context.IsValid()) banner->Close();
  if (result != KTResult::KTR_SUCCESS) co_return;
  if (!res->wait_meta_id_list.Contains(raidId)) co_return;
  // The raids belong to the quest screen's state, as the shortcut takes the player there.
  KeUIUtils::GoShortcut(ShortCutType::SC_JointMatch_Main, raidId);
}

}  // namespace

void KeUIFeatures::JoinPartyRaid(Handle<KeUIWindow> banner, int raidId) { JoinPartyRaidAsync(banner, raidId); }

std::string KeUIFeatures::PlatformLanguage() { return KeGamePotManager::Instance().GetLanguage(); }

int KeUIFeatures::LoggedInProvider() { return static_cast<int>(KeUILogin::GetLoggedInProvider()); }

void KeUIFeatures::ShowWebPage(const std::string& url) {
  if (KeConfigManager::Current().UseGamePot()) KeGamePotManager::Instance().ShowGamePotWebView(url);
}

}  // namespace kest
