/*
 * Shows the three jobs with their figures, hands the picked one to KeUICharMainSelect and starts
 * the registration. A toggle leads through SetJobType, which changes the description, the figure's
 * animation and the window's job together. Confirming takes m_bBtnLock and then goes to Register,
 * by way of a new platform login where the build uses one. The lock stays held until Unlock, which
 * is called here when that login fails and by the window when it is set up or refused.
 */
#include "title/new_account/char_job.h"

#include "assets/asset_manager.h"
#include "battle/field/char_anim.h"
#include "core/config/config.h"
#include "core/define/analytics_events.h"
#include "core/system_result.h"
#include "data/data_manager.h"
#include "engine/animation/skeleton.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/new_account/char_main_select.h"
#include "title/platform/gamepot_manager.h"
#include "ui/messages/game_observer.h"

namespace kest {
namespace {

constexpr int kTextSwordMan = 2000061;
constexpr int kTextArcher = 2000062;
constexpr int kTextMagician = 2000063;
constexpr int kLastAge = 3;

// The place in the list decides the age, so the order of the nodes matters. OnEnable comes here
// each time, so a node that already has a child is passed over.
void LoadAges(JobType job, const List<Handle<Node>>& positions) {
  for (int i = 0; i < positions.Count(); ++i) {
    const auto show = KeUISCharJob::FindCharShowByJob(job, i);
    if (!show || positions[i]->ChildCount() > 0) continue;
    const auto& path = KeDataManager::Instance().IsIOSReview ? show->Illust_IOS : show->Illust;
    KeAssetManager::Instance().GetAsset(EAssetType::UI, path, positions[i]);
  }
}

}  // namespace

KEST_REGISTER(KeUISCharJob, Component) {
  KEST_FIELDS(m_stJobDesc, spineAniSDSwordMan, spineAniSDArcher, spineAniSDMagician, SwordManSpinesPos, ArcherSpinesPos,
              MagicianSpinesPos);
  KEST_HANDLERS(OnToggleChange, OnBtnConfirm);
}

Ref<KeTableCharShowData> KeUISCharJob::FindCharShowByJob(JobType job, int index) {
  const KeTableManager& tables = KeTableManager::Instance();
  // Index counts from 0 and ages from 1: index 0 gives age 1, index 2 gives 3, and index 5 gives
  // min(6, 3) = 3.
  const int age = std::min(index + 1, kLastAge);
  const auto avatar =
      tables.Avatar().Find([&](const auto& row) { return row->ReqAge == age && row->ReqJobType == job; });
  // Null when no avatar row has this job and age; LoadAges leaves such a place empty.
  return avatar ? tables.CharShow()[avatar->CharShow] : nullptr;
}

// Presents the held job without waiting for a toggle, so the window has a job even if the player
// confirms the first one untouched.
void KeUISCharJob::OnEnable() {
  SetJobType(m_EJobType);
  LoadJobSpines();
}

void KeUISCharJob::LoadJobSpines() {
  LoadAges(JobType::JT_SWORDMAN, SwordManSpinesPos);
  LoadAges(JobType::JT_ARCHER, ArcherSpinesPos);
  LoadAges(JobType::JT_MAGICIAN, MagicianSpinesPos);
}

void KeUISCharJob::SetJobType(JobType job) {
  // Borrows job by reference, which holds because it is called only before SetJobType returns.
  // PlayJobChange runs on after that and so takes its arguments by value.
  const auto present = [&](int description, Handle<Skeleton> figure) {
    m_stJobDesc->SetText(GetString(description));
    StartRoutine(PlayJobChange(figure, job));
  };
  if (job == JobType::JT_SWORDMAN) present(kTextSwordMan, spineAniSDSwordMan);
  if (job == JobType::JT_ARCHER) present(kTextArcher, spineAniSDArcher);
  if (job == JobType::JT_MAGICIAN) present(kTextMagician, spineAniSDMagician);
  GetNode()->GetInParents<KeUICharMainSelect>(KeUICharMainSelect::PartKey())->SetJobType(job);
}

// All three figures stay in view, so each goes back to rest by itself, whichever is picked next.
Routine KeUISCharJob::PlayJobChange(Handle<Skeleton> spineAniSD, JobType job) {
  co_await NextFrame();
  KeCharAnim::SetSkelAnimation(spineAniSD, EBattleActorSDAni::Win, job, false);
  // Queued behind the win animation on track 0, so the figure falls back to its idle loop without
  // anyone waiting for the win to end.
  spineAniSD->AddAnimation(0, KeCharAnim::GetSkelAnimation(EBattleActorSDAni::IdleBattle, job), true);
}

void KeUISCharJob::OnToggleChange(int iJobType) {
  const auto job = static_cast<JobType>(iJobType);
  // The exchange stores the new job and compares the old one, so a toggle that reports the job
  // already held does not restart the animation.
  if (std::exchange(m_EJobType, job) != job) SetJobType(job);
}

void KeUISCharJob::OnBtnConfirm() {
  // Later taps end here while a login, a registration or the celebration is under way, so one
  // confirmation sends one registration.
  if (std::exchange(m_bBtnLock, true)) return;
  KeDataManager::Instance().UserExperienceEvent(KeDefine::VH_EVENT_CAREER_COMPLETION, "");
  KeConfigManager::Current().UseGamePot() ? LogInAgain() : Register();
}

// The platform's session may have lapsed during the intro.
void KeUISCharJob::LogInAgain() {
  const auto succeed = Guarded([this] {
    KTApiServer::Instance().WaitInfo.PullTask();
    Register();
  });
  const auto fail = Guarded([this](int errCode) {
    // Must come before the retry offered below, since OnBtnConfirm does nothing while the lock is
    // held.
    Unlock();
    KTApiServer::Instance().WaitInfo.PullTask();
    const KeSystemResultException error(
        KeSystemResult::New(KeSystemResultCode::GamePot_LoginFailed).SetErrorCode(errCode));
    KeGameObserver::ProcessSystemResultException(error, Guarded([this] { OnBtnConfirm(); }));
  });
  // Pushed before the login starts, so a callback that runs at once finds its task to pull. Both
  // callbacks pull it once.
  KTApiServer::Instance().WaitInfo.PushTask();
  KeGamePotManager& platform = KeGamePotManager::Instance();
  platform.LoginSetting(platform.GetLastLoginType(), succeed, fail);
}

void KeUISCharJob::Register() {
  GetNode()->GetInParents<KeUICharMainSelect>(KeUICharMainSelect::PartKey())->CreateAsync();
}

}  // namespace kest
