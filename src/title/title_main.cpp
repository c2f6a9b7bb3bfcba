/*
 * Runs the title screen, from the login to the game server to the press of start. KeTitleProcess
 * calls Init, and a successful GameServerLogin stores the server and sets the login status the
 * process is waiting for. Pressing start just raises StartGameReady; the process waits for this
 * flag and then calls GameStart, which enters an existing game or begins a new account.
 * UpdateStartButton draws the start area from that flag and the state of the asset bundles, so it
 * has to be called after either changes.
 */
#include "title/title_main.h"

#include "assets/bundles/asset_bundle_manager.h"
#include "core/config/config.h"
#include "core/define/analytics_events.h"
#include "core/game_lifecycle_manager.h"
#include "data/data_manager.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/slider.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/core/account.h"
#include "tables/client/text.h"
#include "title/new_account/char_main_select.h"
#include "title/platform/gamepot_manager.h"
#include "title/platform/nerion_manager.h"
#include "title/server_list.h"
#include "title/title_process.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextGameTitle = 2000209;
constexpr int kTextRegistrationClosed = 2100024;

const KeConfig& TitleConfig() { return KeConfigManager::Current(); }
bool AreBundlesLoaded() { return KeAssetBundleManager::Instance().IsMainAssetBundlesLoaded; }

LoginReq MakeLoginRequest(const std::string& platformId) {
  LoginReq request{.os_type = OsType::Android, .store_type = StoreType::GooglePlayStore, .platform_id = platformId};
  // Nerion goes first when both platforms are in use; with neither, auth_type keeps its default.
  if (TitleConfig().UseNerion()) {
    request.auth_type = AuthType::Nerion;
    request.access_token = KeNerionManager::Instance().Token();
    request.session_id = KeNerionManager::Instance().SessionId();
  } else if (TitleConfig().UseGamePot()) {
    request.auth_type = AuthType::Gamepot;
    request.access_token = KeGamePotManager::Instance().AccessToken();
  }
  return request;
}

}  // namespace

KEST_REGISTER(KeUITitleMain, KeUIWindow) {
  KEST_FIELDS(m_TextNotice, m_txTitle, m_TextVersion, m_TextServer, m_TextWhose, m_goStart, m_goLoadingBeforeStart,
              m_goLoadingAfterStart, m_goSno, m_goRetry, m_goBtnLogout, m_BtnGameStart, m_Input, m_ProgressBar,
              m_txProgress, m_LoadingCircleGO);
  KEST_HANDLERS(OnBtnGameStart, OnInputAccont, OnBtnSeverList, OnBtnLogout, GameServerLogin);
}

void KeUITitleMain::OnStart() {
  m_txTitle->SetText(GetString(kTextGameTitle));
  SetBGM();
}

// The title's voice, when it has one, comes first and brings the music after it.
void KeUITitleMain::SetBGM() {
  // The exchange clears the flag on the first call even when there is no voice, so later calls go
  // straight to the music.
  std::exchange(m_bTitleSound, false) && !m_stVoice.empty() ? SetVoice() : KeUIWindow::SetBGM();
}

void KeUITitleMain::SetNotice(std::string_view text) { m_TextNotice->SetText(text); }
void KeUITitleMain::SetNoticeActive(bool active) { m_TextNotice->SetActive(active); }

void KeUITitleMain::ShowProgress(float fraction, std::string_view text) {
  m_ProgressBar->SetActive(true);
  m_ProgressBar->SetValue(fraction);
  m_txProgress->SetText(text);
}

void KeUITitleMain::HideProgress() { m_ProgressBar->SetActive(false); }

void KeUITitleMain::Init(std::string stPlatformID) {
  m_stPlatformID = std::move(stPlatformID);
  m_Input->SetText(m_stPlatformID);
  m_TextVersion->SetText(TitleConfig().GetVersionWithTag());
  m_goStart->SetActive(false);
  // Without GamePot the player types a name here, and OnInputAccont starts the login instead of
  // Init.
  m_goSno->SetActive(!TitleConfig().UseGamePot());
  StartGameReady = false;
  if (TitleConfig().UseGamePot()) GameServerLogin();
}

void KeUITitleMain::OnInputAccont() {
  if (IsBlank(m_Input->GetText())) return m_Input->Activate();
  m_stPlatformID = m_Input->GetText();
  // UpdateStartButton shows the start area only while this panel is hidden, so it must go before
  // the login succeeds.
  m_goSno->SetActive(false);
  GameServerLogin();
}

// Also registered as a handler, so it can run again after a failure; it therefore takes the id
// from m_stPlatformID and not from an argument.
Task<> KeUITitleMain::GameServerLogin() {
  KeDataManager& data = KeDataManager::Instance();
  data.SetTimeScale(1);
  m_goRetry->SetActive(false);
  // The title scene has no window manager, so no context there is ever valid; its window lasts as long as the scene.
  const auto [result, res, context] = co_await KTApiServer::Instance().Send(this, MakeLoginRequest(m_stPlatformID));
  if (result != KTResult::KTR_SUCCESS || !res->server) {
    // A successful reply without a server has no error code of its own, so it is reported as
    // invalid data.
    if (result == KTResult::KTR_SUCCESS) KeServerErrorCode::ErrorCode(KTResult::KTR_INVALID_PACKET_DATA);
    // An error that ends the session offers no further try. Otherwise GamePot players get the
    // retry node and the others their name panel again.
    if (!KeServerErrorCode::EndsSession(result)) (TitleConfig().UseGamePot() ? m_goRetry : m_goSno)->SetActive(true);
    co_return;
  }

  // CheckLoginStatus loads this id at the next start to fill in the name; under GamePot the id
  // comes from the platform each time.
  if (!TitleConfig().UseGamePot()) data.SavePlatformID(m_stPlatformID);
  data.SelectServer = m_ServerInfo = res->server;
  SetTextSelectServerName();
  UpdateStartButton();
  // Comes last because it releases KeTitleProcess::WaitForLogin, and the steps after it count on
  // the selected server.
  KeTitleProcess::Find()->SetLoginStatus(KeTitleProcess::ELoginStatus::LoginGameServerResult);
}

void KeUITitleMain::SetTextSelectServerName() {
  m_TextServer->SetText(m_ServerInfo ? ServerGroupName(m_ServerInfo->group) + " " + ServerNumber(*m_ServerInfo) : "");
  // The server's level decides here as well: at 0 there is no game yet, so no owner is named.
  const std::string whose = m_ServerInfo && m_ServerInfo->lv != 0 ? GameOwners(*m_ServerInfo) : "";
  m_TextWhose->SetText(whose);
  m_TextWhose->SetActive(!whose.empty());
}

void KeUITitleMain::UpdateStartButton() {
  m_goStart->SetActive(!m_goSno->IsActive());
  m_BtnGameStart->SetActive(!StartGameReady);
  // Shown when the player has pressed start while the bundles are still loading.
  m_goLoadingBeforeStart->SetActive(StartGameReady && !AreBundlesLoaded());
  m_goLoadingAfterStart->SetActive(AreBundlesLoaded());
}

void KeUITitleMain::OnBtnGameStart() {
  // The server list presses it late, by when the player may have.
  if (StartGameReady) return;
  // The server list may have changed the selection since the login, so it is read again here.
  m_ServerInfo = KeDataManager::Instance().SelectServer;
  StartGameReady = true;
  SetTextSelectServerName();
  UpdateStartButton();
}

void KeUITitleMain::OfferStartAgain() {
  // Cleared before WaitForGameLoad is called again below, whose wait would otherwise end at once
  // and start the game anew.
  StartGameReady = false;
  KeUIManager::Instance().CloseIfOpen<KeUICharMainSelect>();
  SetVisibility(true);
  KeTitleProcess::Find()->WaitForGameLoad();
}

void KeUITitleMain::GameStart() {
  const Handle<KeTitleProcess> process = KeTitleProcess::Find();
  m_goStart->SetActive(false);
  // A level above 0 means a game exists. A server already tried is entered too, since the level
  // held here dates from before that attempt.
  if (m_ServerInfo->lv != 0 || process->HasTriedToEnter(m_ServerInfo->server_idx)) return process->EnterGame();

  // Sent before the check for closed registration, so it also counts players who are then turned
  // away.
  KeDataManager::Instance().UserExperienceEvent(KeDefine::VH_EVENT_CREATE_NERIONACCOUNT, "");
  // Just the exact text "false" closes registration; the message box then quits the game at OK.
  if (TitleConfig().UseGamePot() && KeGamePotManager::Instance().GetConfig("regist") == "false") {
    return KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextRegistrationClosed), EMessageBox::Ok,
                                     &KeGameLifecycleManager::QuitApplication);
  }
  process->StartNewAccount();
}

void KeUITitleMain::OnBtnSeverList() {
  if (AreBundlesLoaded()) KeUIManager::Instance().OpenPopup("Prefabs/Com_ServerListEx");
}

void KeUITitleMain::OnBtnLogout() {
  if (AreBundlesLoaded() && TitleConfig().UseNerion()) KeNerionManager::Instance().Logout();
}

}  // namespace kest
