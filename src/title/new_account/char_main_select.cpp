/*
 * Leads a new player through the father's name, the daughter's name and the job, then registers
 * the account and enters the game. The parts call back into this window as each step is settled,
 * and ShowOnly switches between them. CreateAsync gathers the names and the job into one request;
 * its answer leads to the celebration or to OnRefused, which returns the player to the part that
 * can mend it. Two flags last for one opening: one keeps the story from playing twice, the other
 * ends the game at a repeated refusal.
 */
#include "title/new_account/char_main_select.h"

#include "core/config/config.h"
#include "core/define/asset_paths.h"
#include "core/game_lifecycle_manager.h"
#include "core/options/option_manager.h"
#include "data/data_manager.h"
#include "engine/animation/animator.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "net/server_error_code.h"
#include "protocol/core/account.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "title/new_account/char_job.h"
#include "title/new_account/name_parts.h"
#include "title/platform/stand_in.h"
#include "title/title_process.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/messages/message_box.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_REGISTER(KeUICharMainSelect, KeUIWindow) {
  KEST_FIELDS(m_uiNickname, m_uiCharNickname, m_uiJob, m_goCharMain, m_goCharMainPos, m_goSelectJobFx);
}

void KeUICharMainSelect::OnSetupView() {
  hasSeenIntro = wasTurnedAway = false;
  m_goSelectJobFx->SetActive(false);
  m_uiJob->Unlock();
  ShowOnly(m_uiNickname);
}

void KeUICharMainSelect::ShowOnly(Handle<Component> part) {
  for (const auto each : std::initializer_list<Handle<Component>>{m_uiNickname, m_uiCharNickname, m_uiJob}) {
    each->SetActive(each == part);
  }
  // These read the parts' new state, so they must follow the loop. The position node shows for
  // both names, the character only for the daughter's.
  m_goCharMainPos->SetActive(!m_uiJob->IsActive());
  m_goCharMain->SetActive(m_uiCharNickname->IsActive());
}

void KeUICharMainSelect::OnNickNameAccepted() {
  // The server refused the first name: all the rest is settled.
  if (std::exchange(hasSeenIntro, true)) return ShowOnly(m_uiJob);
  // Once inactive, the name part drops the answer to a second tap. That answer would otherwise
  // call this method again and jump to the job before the daughter has a name.
  m_uiNickname->SetActive(false);
  KeTitleProcess::StartIntroStory(KeTableManager::Instance().GameConstant()->IntroStory_3, this,
                                  Guarded([this] { AskForCharName(); }));
}

void KeUICharMainSelect::AskForCharName() {
  ShowOnly(m_uiCharNickname);
  KeUIManager::Instance().OpenPopup(KeDefine::UI_INTRO_MOVIE, this);
}

// Going back quits the game on the name steps and does nothing on the job step.
bool KeUICharMainSelect::ProcessSelfBackNavigation() {
  if (!m_uiJob->IsActive()) OnBtnBack();
  return true;
}

void KeUICharMainSelect::OnBtnBack() { KeGameLifecycleManager::QuitGame(); }

Task<> KeUICharMainSelect::CreateAsync() {
  // NameGame below takes the names from this request, not from the parts, so the names kept are
  // those the server was sent.
  const UserRegisterReq request{.server_idx = KeDataManager::Instance().SelectedServerIdx(),
                                .user_name = m_uiNickname->AcceptedName(),
                                .char_name = m_uiCharNickname->AcceptedName(),
                                .job_type = m_EJobType};
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(this, request, /*skipFallbackErrorPopup=*/true);
  // Stands before the context check, so a new account gets its default options even if the window
  // has gone. An account that already existed keeps the options it has.
  if (result == KTResult::KTR_SUCCESS) KeOptionManager::Instance().DefaultOption();
  // Her game is kept on this computer from here on, even if the window closes before her first login.
  if (result == KTResult::KTR_SUCCESS || result == KTResult::KTR_CREATE_ALREADY_USER)
    StandIn::NameGame(KeDataManager::Instance().PlatformId, request.user_name, request.char_name);
  // Everything below touches the window's own parts, so it runs only while the window is still
  // there to use.
  if (!context.IsValid()) co_return;
  // The second means that an earlier attempt got through, though its answer did not.
  if (result != KTResult::KTR_SUCCESS && result != KTResult::KTR_CREATE_ALREADY_USER) co_return OnRefused(result);
  PlaySelectJob();
}

// Serves both a refused registration and KeUISNickName's earlier check of the father's name.
// Unlocking comes first because each way out that stays in the window leads back to the confirm
// button.
void KeUICharMainSelect::OnRefused(KTResult result) {
  using enum KTResult;
  m_uiJob->Unlock();
  if (result == KTR_CREATE_FORMAT_CHAR_NAME) {
    ShowOnly(m_uiCharNickname);
    m_uiCharNickname->ShowMalformed();
  } else if (result == KTR_CREATE_FORMAT_USER_NAME || result == KTR_CREATE_USE_USER_NAME) {
    ShowOnly(m_uiNickname);
    result == KTR_CREATE_USE_USER_NAME ? m_uiNickname->ShowTaken() : m_uiNickname->ShowMalformed();
  } else {
    KeServerErrorCode::ErrorCode(result);
    // The first such refusal only shows its error and sets the flag; the second also leaves the
    // game, unless the error itself ends the session. A name refusal in between does not clear the
    // flag, only OnSetupView does.
    if (std::exchange(wasTurnedAway, true) && !KeServerErrorCode::EndsSession(result)) LeaveAfterErrorAsync();
  }
}

// The intro has no way out, so a server that keeps refusing would shut the player in.
Task<> KeUICharMainSelect::LeaveAfterErrorAsync() {
  co_await KeUIManager::Instance().WindowOf<KeUIMessageOK>().WaitForClose();
  // The window may have been destroyed while the message was open, and then the game is left
  // running.
  if (IsAlive()) KeGameLifecycleManager::QuitGame();
}

void KeUICharMainSelect::PlaySelectJob() {
  // A second call starts the celebration over instead of entering the game twice.
  StopAllRoutines();
  StartRoutine(CelebrateAndEnter());
}

Routine KeUICharMainSelect::CelebrateAndEnter() {
  // Switched on before its Animator is asked for the length of the current clip, which sets the
  // wait.
  m_goSelectJobFx->SetActive(true);
  co_await Delay(m_goSelectJobFx->Get<Animator>()->CurrentLength());
  // Takes back the mode that StartIntroStory switched on, under the same condition, before the
  // game proper begins.
  if (!KeConfigManager::Current().TutorialOff) KeTutorialManager::Instance().SetTutorialModeExceptionCase(false);
  KeTitleProcess::Find()->EnterGame();
}

}  // namespace kest
