#include "tools/driver/game.h"

#include <algorithm>

#include "app/boot.h"
#include "core/game_lifecycle_manager.h"
#include "core/states/game_state_manager.h"
#include "data/data_manager.h"
#include "engine/animation/animator.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/scene/scenes.h"
#include "engine/scene/world.h"
#include "home/lobby/home.h"
#include "net/api_server.h"
#include "tables/client/text.h"
#include "tools/driver/driver.h"
#include "tools/driver/way_back.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/messages/notices.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr double kLongestLogin = 180;

bool HasEntered() { return Scenes::CurrentName() == "Main" && KeDataManager::Instance().User; }

// Null until the player has been to the lobby in this scene.
Handle<KeUIHome> Lobby() {
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  return ui && KeDataManager::Instance().User ? ui->FindByClass<KeUIHome>() : nullptr;
}

bool IsLoadingMainScene() {
  const Handle<KeGameStateManager> states = KeGameStateManager::Existing();
  return !states || states->CurrentState() == EGameState::Load;
}

bool TapAny(Driver& driver, std::initializer_list<std::string_view> names) { return driver.TryTapAny(names); }

// Whatever stands between the launch and the game, in the order in which it can cover the rest.
void PassTitleScreen(Driver& driver) {
  const bool tapped =
      TapAny(driver, {"Platform_Dialog/Confirm", "Com_Msg_OkOnly/Ok", "OnBtnMovieSkip", "Prefabs/LogIn_Guest",
                      "OnBtnGuest", "Com_ServerListEx/Close", "GameServerLogin", "OnBtnGameStart"});
  if (!tapped && driver.TryTap("m_Input")) driver.Type(KeDataManager::Instance().HasPlatformID() ? "\n" : "player\n");
}

bool OpenMemorialGift(Driver& driver) {
  return TapAny(driver, {"PopUP_Memorial_Reward/OnBtnClose", "PopUP_Memorial_RewardBase/Gift"});
}

// One popup can open the next, or wait for an answer, so the lobby has to stay clear for a moment, with every request
// that it sent on opening answered: a late answer can still open a popup, or undo an edit made after the login. A back
// key that the game does not take meanwhile is pressed again on the next round.
void SettleInLobby(Driver& driver) {
  const double deadline = Clock::RealTime() + kLongestLogin;
  constexpr int kClearSteps = 3;
  for (int clear = 0; clear < kClearSteps && !KeUIFeatures::IsTutorialPlaying();) {
    if (Clock::RealTime() > deadline) throw DriverError("the login did not reach the lobby");
    driver.Step(0.1);
    const Handle<KeUIHome> home = Lobby();
    const KeUIManager& ui = KeUIManager::Instance();
    const KeUIWindowRef current = home ? ui.CurrentWindow() : KeUIWindowRef();
    const bool hasNotice = home && KeUIManager::Instance().WindowOf<KeUIRealTimeNotice>();
    if (hasNotice || (current && current.Layer() == EUIOpenType::PopUp)) driver.PressBack();
    OpenMemorialGift(driver);
    clear = home && current == home && home->HasChar() && AreRequestsAnswered() ? clear + 1 : 0;
  }
}

}  // namespace

Disposable LaunchGame(const DriverOptions& options) {
  std::vector<std::string> settings = options.settings;
  settings.push_back("EntryMetaUrl=" + options.entryMetaUrl);
  return BootGame(settings);
}

void StepTowardsLobby(Driver& driver) {
  if (!HasEntered()) {
    PassTitleScreen(driver);
  } else if (IsLoadingMainScene()) {
    // A back key now would ask to quit, or close the lobby's first popup as it opens.
  } else if (!IsInLobby() &&
             !TapAny(driver, {"Com_Msg_OkOnly/Ok", "Com_BattleResult/Ok", "OnClickEffectSkip", "OnBtnAutoOpenGem"}) &&
             !OpenMemorialGift(driver) && !TapAny(driver, {"OnBtnBossSkip", "OnBtnHome"})) {
    driver.PressBack();
  }
  driver.Step(0.1);
}

void EnterGame(Driver& driver) {
  const double deadline = Clock::RealTime() + kLongestLogin;
  while (!HasEntered()) {
    if (Clock::RealTime() > deadline) throw DriverError("the login did not reach the main scene");
    StepTowardsLobby(driver);
  }
}

void LogIn(Driver& driver) {
  EnterGame(driver);
  SettleInLobby(driver);
}

bool IsAskingToQuit() {
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  const KeUIWindowRef notice = ui ? ui->CurrentWindowInNotice() : KeUIWindowRef();
  return notice && std::ranges::any_of(notice.GetNode()->GetAllInChildren<Text>(), [](Handle<Text> text) {
           return text->GetText() == GetString(KeUIFeatures::kTextAskToQuit);
         });
}

bool AreRequestsAnswered() {
  const Handle<KTApiServer> api = KTApiServer::Existing();
  return !api || api->IsIdle();
}

bool IsHoldingInput() {
  const Handle<KTApiServer> api = KTApiServer::Existing();
  if (!api || !api->WaitInfo.ShouldBlockInput()) return false;
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  return !ui || !ui->IsFrontNoticeOverWait();
}

namespace {

// Whether the node or any shown below it holds.
bool AnyShown(const Node& node, bool (*holds)(const Node&)) {
  if (!node.IsActiveInHierarchy()) return false;
  if (holds(node)) return true;
  return std::ranges::any_of(node.RawChildren(), [holds](const auto& child) { return AnyShown(*child, holds); });
}

bool IsFadingRow(const Node& node) {
  const Handle<LayoutGroupChildEffect> row = node.Get<LayoutGroupChildEffect>();
  return row && row->IsFading();
}

bool PlaysAnEntrance(const Node& node) {
  const Handle<Animator> animator = node.Get<Animator>();
  return animator && animator->IsPlaying() && !animator->Current()->clip->loop;
}

}  // namespace

bool IsPoppingIn() {
  // Only the banner comes unasked, at a push; what a player's own taps open is theirs to wait for, as a player does.
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  const Handle<KeUIWindow> banner = ui ? ui->FindByClass<KeUIClientNotice>() : nullptr;
  return banner && AnyShown(*banner->GetNode(), PlaysAnEntrance);
}

bool AreRowsFadingIn() {
  const Handle<Node> root = World::Find("UIRoot");
  return root && AnyShown(*root, IsFadingRow);
}

bool IsDayRefreshDue() {
  const Handle<KeGameLifecycleManager> lifecycle = KeGameLifecycleManager::Existing();
  return lifecycle && lifecycle->IsDayRefreshDue();
}

}  // namespace kest
