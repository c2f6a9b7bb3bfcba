/*
 * Runs the game's sessions over a shared list of managers. InitializeGame counts a session up,
 * calls every registered manager and then sets options and language; QuitGame resets the shared
 * state and leaves the unloading and the title scene to a task at the end of the frame. OnPause
 * keeps the pause flags and the local notifications in step with the application.
 */
#include "core/game_lifecycle_manager.h"

#include "core/breadcrumb_manager.h"
#include "core/config/config.h"
#include "core/locale/locale.h"
#include "core/options/option_manager.h"
#include "core/singleton_making.h"
#include "core/sound/sound_manager.h"
#include "core/time/time.h"
#include "data/data_manager.h"
#include "engine/async/main_loop.h"
#include "engine/async/wait.h"
#include "engine/io/browser.h"
#include "engine/scene/scenes.h"
#include "net/channel_socket.h"

namespace kest {

KEST_SINGLETON(KeGameLifecycleManager);
namespace {

[[clang::no_destroy]] List<Handle<KeSingletonManagerBase>> managers;
int sessionCount = 0;
bool isApplicationPause = false;
bool isNotiPause = false;
std::optional<DateTime> pauseStartTime;

void TellManagers(void (KeSingletonManagerBase::*hook)()) {
  // Goes over a copy, because a hook may register or unregister managers and so change the list.
  // Handles whose manager is gone are skipped.
  for (const Handle<KeSingletonManagerBase> manager : List(managers)) {
    if (auto* alive = manager.Get()) RunGuarded(TypeName(typeid(*alive)), [&] { (alive->*hook)(); });
  }
}

Task<> Restart() {
  // The rest of the frame still finds the managers loaded. They are unloaded before the title
  // scene is loaded.
  co_await EndOfFrame();
  KeSoundManager::StopBGM();
  TellManagers(&KeSingletonManagerBase::OnUnloadGame);
  Scenes::Load("Title");
}

Task<> Quit() {
  co_await EndOfFrame();
  TellManagers(&KeSingletonManagerBase::OnUnloadGame);
  MainLoop::RequestQuit();
}

}  // namespace

void KeGameLifecycleManager::RegisterManager(Handle<KeSingletonManagerBase> manager) {
  if (managers.Contains(manager)) return;
  managers.push_back(manager);
  // A manager that registers during a session has missed the round of calls, so it gets its own
  // here.
  if (sessionCount > 0) manager->OnInitializeGame();
}

void KeGameLifecycleManager::UnregisterManager(Handle<KeSingletonManagerBase> manager) { managers.Remove(manager); }

int KeGameLifecycleManager::SessionCount() { return sessionCount; }
bool KeGameLifecycleManager::IsApplicationPause() { return isApplicationPause; }
bool KeGameLifecycleManager::IsNotiPause() { return isNotiPause; }

void KeGameLifecycleManager::InitializeGame() {
  // The manager lives as long as the game runs, so none yet means a game that has just started, also in a process
  // that ran one before it: its sessions and pauses count from here.
  if (!Existing()) {
    sessionCount = 0;
    isApplicationPause = false;
    isNotiPause = false;
    pauseStartTime.reset();
  }
  // Only a live component hears of pauses.
  Instance();
  const KeConfig& config = KeConfigManager::Current();
  KeBreadcrumbManager& breadcrumbs = KeBreadcrumbManager::Instance();
  if (sessionCount == 0) breadcrumbs.Drop(BreadcrumbKey::VersionTag, config.Tag);
  // Counted before the managers are told, so one that is first made by another's hook is
  // initialised by RegisterManager.
  breadcrumbs.Drop(BreadcrumbKey::GameSessionCount, ++sessionCount);
  TellManagers(&KeSingletonManagerBase::OnInitializeGame);

  KeOptionManager::Instance().LoadOption();
  KeLocale::Initialize(config.Language, config.FallbackLanguage);
  // Comes last, so that the player's choice overrides the configured language. An empty or unknown
  // name leaves that one in force.
  KeLocale::TryParseAndSet(KeOptionManager::Instance().GetData().Language);
}

void KeGameLifecycleManager::QuitGame() {
  KeDataManager& data = KeDataManager::Instance();
  data.SetTimeScale(1);
  data.IsSessionInvalid = false;
  data.IsBadClientRevision = false;
  // Uses a channel only if there is one, without creating it just to clear it.
  if (const auto channel = KTChannelSocket::Existing()) channel->ClearNoti();
  isNotiPause = false;
  Restart();
}

void KeGameLifecycleManager::QuitApplication() {
  // Quit waits for the end of the frame, so the notifications are planned while the managers are
  // still loaded.
  Quit();
  CancelLocalPush();
  SetLocalPush();
}

void KeGameLifecycleManager::GoToMarket() { OpenUrl(KeConfigManager::Current().GoogleStoreAppLink); }

void KeGameLifecycleManager::OnPause(bool paused) {
  isApplicationPause = paused;
  // Needed both ways: before a pause it clears the old plan for a new one, and after it the
  // notifications have no more use.
  CancelLocalPush();
  if (paused) {
    pauseStartTime = KeTime::NowOnBaseTimeZone();
    return SetLocalPush();
  }
  // Exactly ten minutes doesn't count yet, nor does a resume without an earlier pause.
  isNotiPause = pauseStartTime && (KeTime::NowOnBaseTimeZone() - *pauseStartTime).TotalMinutes() > NotiClearMinute;
  KeDataManager::Instance().SkipLocalPush = false;
}

}  // namespace kest
