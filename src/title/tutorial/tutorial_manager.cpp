/*
 * Picks a tutorial group that fits the window in front and the progress known from the server,
 * then takes it through its steps on an overlay. CheckTutorialStep ends a step: it either reports
 * the group and goes on when the reply comes, or goes on at once. After the last step the group
 * named by Next is tried, and CloseTutorial ends the run if that one may not start. All stages
 * share the running group and step, which can change while a reply is awaited.
 */
#include "title/tutorial/tutorial_manager.h"

#include "assets/asset_manager.h"
#include "content/hunt/hunt_manager.h"
#include "core/config/config.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/options/option_manager.h"
#include "core/singleton_making.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/wait.h"
#include "engine/text/format.h"
#include "home/chat/chat_manager.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/core/tutorial.h"
#include "tables/blackboard/blackboard.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/blackboard/game_objects.h"
#include "tables/client/table_manager.h"
#include "ui/tutorial/tutorial.h"
#include "ui/utils/display.h"
#include "ui/window/ui_manager.h"

namespace kest {

KEST_SINGLETON(KeTutorialManager);

namespace {

constexpr double kBlockSeconds = 0.25;
// The step after this one waits for the hunt to fight a battle.
constexpr int kStepBeforeBattle = 6;

bool Holds(std::string_view condition) { return Tables().Blackboard().GetBoolFromExpr(condition).value_or(false); }

void Run(std::string_view expression) {
  if (!expression.empty()) Tables().Blackboard().Evaluate(expression);
}

bool MeetsBaseCondition(const KeTableTutoGrpData& group) {
  const KeDataManager& data = KeDataManager::Instance();
  return data.User->ClearHuntId.Value() >= group.ReqHunt && data.User->Lv.Value() >= group.ReqLv &&
         (group.ReqJobType == JobType::JT_NONE ||
          static_cast<int>(group.ReqJobType) == data.MainChar->TableChar->JobType);
}

void FinishOnDevice(const KeTableTutoGrpData& group) {
  if (!group.ExitKey.empty()) KeDataManager::Instance().UserExperienceEvent(group.ExitKey, "");
  if (!group.ReqMethod.empty() && BMethodObject::FilterBackUp != ECharacterFilterBy::All) {
    KeOptionManager::Instance().GetData().CharacterCollectionFilterBy = BMethodObject::FilterBackUp;
  }
  Run(group.ExitMethod);
}

}  // namespace

Task<> KeTutorialManager::TutorialListAsync() {
  // The last account's progress must not stand in for this one's.
  m_Tutorial = nullptr;
  co_await ProgressAsync();
}

Task<> KeTutorialManager::ProgressAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(kNoWindow, TutorialListReq{});
  if (result == KTResult::KTR_SUCCESS && !res->tutorial_list.empty()) UpdateTutorial(res->tutorial_list.front());
}

bool KeTutorialManager::IsCompleteTutorial(int groupId) const {
  // Groups are ordered by id: with progress 5, groups 1 to 5 count as complete and group 6 does
  // not. Before the progress is known none does, unless tutorials are switched off.
  return KeConfigManager::Current().TutorialOff || (m_Tutorial && m_Tutorial->group_id >= groupId);
}

// Needs a running group. IsPlaying does not prove one, as the new account's intro sets that flag
// without choosing a group.
int KeTutorialManager::GetTutorialGrpReqVal() const { return m_TableTutoGrp->ReqVal; }

void KeTutorialManager::OpenTutorial(Handle<KeUIWindow> window) {
  if (KeConfigManager::Current().TutorialOff || !window || !m_Tutorial || !KeDataManager::Instance().User) return;
  m_PrevWindow = window;
  ChooseGroup(m_Tutorial->group_id);
}

void KeTutorialManager::OpenTutorialStep(int groupId) {
  const Group group = Tables().TutoGrp()[groupId];
  if (!m_Tutorial || !group) return;
  m_PrevWindow = KeUIManager::Instance().OpenBody("Home/" + group->ReqPage);
  if (m_PrevWindow) ChooseGroup(group->ReqVal);
}

void KeTutorialManager::ChooseGroup(int progress) {
  if (m_bIsPlaying) return;
  const std::string page = KeUIUtils::GetPrefabNameOfClone(m_PrevWindow->GetNode());
  const Group chosen = Tables().TutoGrp().Find([&](const Group& group) {
    // CheckReqTutorial has to stay last: it runs the group's ReqMethod and may report the group,
    // which must not happen for groups of another page or progress.
    return group->ReqVal == progress && group->ReqPage == page && CheckReqTutorial(group);
  });
  if (!chosen) return;
  // Set before the start, because a start that fails closes the tutorial and clears the flag
  // again.
  m_bIsPlaying = true;
  StartTutorialGrp(chosen);
}

bool KeTutorialManager::CheckReqTutorial(const Group& group) {
  if (!group) return false;
  // ReqStart is judged before ReqMethod runs and ReqSkip after it, so what the method changes can
  // affect the skip but not mayStart.
  const bool mayStart = group->ReqStart.empty() || Holds(group->ReqStart);
  Run(group->ReqMethod);
  if (group->ReqSkip.empty() || !Holds(group->ReqSkip)) return mayStart && MeetsBaseCondition(*group);
  TutorialCompleteAsync(group);
  return false;
}

void KeTutorialManager::StartTutorialGrp(const Group& group) {
  if (!m_PrevWindow) {
    KeDebug::LogError(Format("[KeTutorialManager/StartTutorialGrp] Grp {0} prev window not found.", group->Id));
    return CloseTutorial();
  }
  m_PrevWindow->UpdateNotifyMark();
  GroupTurned.OnNext();
  m_TableTutoGrp = group;
  StartTutorialStep(group->Step.empty() ? 0 : group->Step.front());
}

void KeTutorialManager::StartTutorialStep(int stepId) {
  KeChatManager::Instance().CloseChat();
  m_TableTutoStep = Tables().TutoStep()[stepId];
  // One overlay serves the whole run: Obj is read only while there is none, so a group reached
  // through Next is shown in the overlay already open.
  if (m_TableTutoStep && !m_UITutorial) {
    m_UITutorial = KeAssetManager::Instance().GetAsset<KeUITutorial>(
        EAssetType::UI, m_TableTutoGrp->Obj, KeUIManager::Instance().GetUIRoot(EUIOpenType::Tutorial));
    if (m_UITutorial) m_UITutorial->InitializeData();
  }
  if (!m_TableTutoStep || !m_UITutorial) {
    KeDebug::LogError(Format("[KeTutorialManager/StartTutorialStep] Step {0} not found.", stepId));
    return CloseTutorial();
  }
  m_UITutorial->SetStep(m_TableTutoStep)->Refresh();
  m_UITutorial->SetActive(true);
}

void KeTutorialManager::CheckTutorialStep() {
  CallAfter(this, kBlockSeconds, [this] { Blocked(); });
  if (!m_TableTutoStep) return;
  const std::string& exit = m_TableTutoStep->ReqExit;
  // A skip or a step with CheckVal reports the group, provided ReqExit is empty or holds.
  // Otherwise the next step follows without a report, and so without a reward.
  const bool reports = (m_bIsSkip || m_TableTutoStep->CheckVal) && (exit.empty() || Holds(exit));
  reports ? void(TutorialCompleteAsync(m_TableTutoGrp)) : SetTutorialStep(nullptr);
}

// Lifts the lock of a tap and starts both counts afresh. In the next lock the first window check
// sees 0 and passes, and the second sees 1 and is refused.
void KeTutorialManager::Blocked() {
  IsBtnLock = false;
  m_iWindowCnt = 0;
  m_iStateCnt = 0;
}

// m_bIsSkip makes the reply close the tutorial instead of moving on. The pending step is dropped
// so that it does not appear while the report is under way.
void KeTutorialManager::SkipTutorial() {
  if (!m_TableTutoGrp) return;
  m_bIsSkip = true;
  nextStep.Dispose();
  TutorialCompleteAsync(m_TableTutoGrp);
}

void KeTutorialManager::SetTutorialStep(const Ref<KeUserDataChangeset>& changes) {
  // Step ids have to be consecutive, since StartNextStep adds 1: with steps 11 to 13, step 12
  // leads to 13, and 13 ends the group. Only here are the changes shown as a reward.
  if (m_TableTutoStep->Id >= m_TableTutoGrp->Step.back()) return GetReward(changes, [this] { SetTutorialGrp(); });
  nextStep.Dispose();
  nextStep = CallAfter(this, m_TableTutoStep->Delay, [this] { StartNextStep(); });
}

void KeTutorialManager::StartNextStep() {
  if (m_TableTutoStep->Id != kStepBeforeBattle) return StartTutorialStep(m_TableTutoStep->Id + 1);
  StopAllRoutines();
  StartRoutine(WaitForBattleState());
}

Routine KeTutorialManager::WaitForBattleState() {
  m_UITutorial->HideBackground();
  co_await FirstValue(KeHuntManager::Instance().FightEnded.AsObservable());
  // CloseTutorial stops this routine, so the step is still set here; after step 6 this starts step
  // 7.
  StartTutorialStep(m_TableTutoStep->Id + 1);
}

void KeTutorialManager::GetReward(const Ref<KeUserDataChangeset>& changes, std::function<void()> onClose) {
  // onClose runs at once when there is nothing to show or no popup, because the tutorial goes on
  // only from there.
  if (!changes || !changes->HasPlusDelta) return onClose();
  const auto popup =
      KeUIManager::Instance().Open<KeUIGetReward>(KeDefine::UI_TUTORIAL_REWARD_LIST, EUIOpenType::Tutorial);
  if (!popup) return onClose();
  popup->Init(changes->GenerateRwdItems(true));
  // Unlike its close, this also comes when the window lock refuses the popup.
  popup->OnUnloadAsObservable().Subscribe(this, std::move(onClose));
}

void KeTutorialManager::SetTutorialGrp() {
  const Group next = m_TableTutoGrp ? Tables().TutoGrp()[m_TableTutoGrp->Next] : nullptr;
  // A chained group keeps the current window; its ReqPage and ReqVal are not compared. A missing
  // next group fails the check and closes the tutorial.
  CheckReqTutorial(next) ? StartTutorialGrp(next) : CloseTutorial();
}

void KeTutorialManager::CloseTutorial() {
  // The state is cleared before the window and the GroupTurned listeners are told, so they find no
  // tutorial playing.
  m_bIsPlaying = false;
  m_bIsSkip = false;
  m_TableTutoStep = nullptr;
  m_TableTutoGrp = nullptr;
  nextStep.Dispose();
  StopAllRoutines();
  if (const Handle<KeUIWindow> window = std::exchange(m_PrevWindow, nullptr)) window->UpdateNotifyMark();
  GroupTurned.OnNext();
  if (const Handle<KeUITutorial> overlay = std::exchange(m_UITutorial, nullptr)) {
    overlay->Close();
    overlay->PutAsset();
  }
}

void KeTutorialManager::OnUnloadGame() {
  m_PrevWindow = nullptr;
  CloseTutorial();
  Blocked();
}

// The group is held by value because m_TableTutoGrp, which callers pass, may be cleared or
// replaced before the reply.
Task<> KeTutorialManager::TutorialCompleteAsync(Group group) {
  const auto [result, res] =
      co_await KTApiServer::Instance().Send(kNoWindow, TutorialCompleteReq{.meta_id = group->Id});
  // A group that was reported without being played must not disturb the one that is.
  const bool isRunning = group == m_TableTutoGrp;
  if (result != KTResult::KTR_SUCCESS) {
    if (isRunning) CloseTutorial();
    // The server may be further on, and then the same group would be played and refused for ever.
    co_return co_await ProgressAsync();
  }

  FinishOnDevice(*group);
  if (res->tutorial) {
    UpdateTutorial(res->tutorial);
  } else {
    // Without it the client would forget how far the player is until the next login; the server knows.
    ProgressAsync();
  }
  // Applied even when the group is no longer running, so that the player's data stays current;
  // only the popup and the next step are left out.
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  if (!isRunning) co_return;
  std::exchange(m_bIsSkip, false) ? GetReward(changes, [this] { CloseTutorial(); }) : SetTutorialStep(changes);
}

void KeTutorialManager::UpdateTutorialPosition() const {
  if (m_UITutorial && m_UITutorial->IsActive()) m_UITutorial->UpdatePosition();
}

void KeTutorialManager::SetAniWin(Handle<Node> animated) const {
  if (m_UITutorial) m_UITutorial->SetAniWin(animated);
}

void KeTutorialManager::SetVisibility(bool visible) const {
  if (m_UITutorial) m_UITutorial->SetTutorialVisibility(visible);
}

}  // namespace kest
