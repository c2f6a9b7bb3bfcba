#include "tools/driver/way_back.h"

#include <fmt/core.h>

#include "core/states/game_state_manager.h"
#include "engine/input/input.h"
#include "engine/scene/scenes.h"
#include "home/lobby/home.h"
#include "tools/driver/driver.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// Enough to sit through the longest battle.
constexpr int kAttempts = 1500;
// Some windows ignore the back key and want a tap.
constexpr int kAttemptsPerTap = 4;
constexpr double kPause = 0.3;
// A name the monkey typed may be taken, as may all of its words; a player would think of another.
constexpr int kAttemptsPerName = 10;

bool IsFreeToRoam() { return Scenes::CurrentName() == "Main" && !KeUIFeatures::IsTutorialPlaying(); }

// Past the windows, the back key leads every game state but the lobby and the loading back to the lobby.
bool BackAsksToQuit() {
  const Handle<KeGameStateManager> states = KeGameStateManager::Existing();
  const EGameState state = states ? states->CurrentState() : EGameState::Load;
  return state == EGameState::Load || state == EGameState::Home;
}

// A window on top that refuses the back key, where the key would only ask to quit: it wants a tap on one of its own
// controls. Resident screens refuse it too, and leave it to the screen's game state; so does the hunt's, whose
// controls (its log among them) are no way out.
KeUIWindowRef WindowDeafToBack() {
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  if (!ui || !BackAsksToQuit()) return {};
  const KeUIWindowRef top = ui->CurrentWindowInNotice() ? ui->CurrentWindowInNotice() : ui->CurrentWindow();
  if (!top || top.IsAllowedBackNavigation() || top.IsMain()) return {};
  return top;
}

}  // namespace

bool IsInLobby() {
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  return ui && ui->CurrentWindow() && ui->CurrentWindow() == ui->WindowOf<KeUIHome>() && !ui->CurrentWindowInNotice();
}

void FindWayToLobby(Driver& driver) {
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (IsFreeToRoam() && IsInLobby()) return;
    if (Input::Focus() && attempt % kAttemptsPerName == 0) {
      driver.Type(fmt::format("Lantern{}\n", attempt));
      driver.Step(kPause);
      continue;
    }
    const KeUIWindowRef deaf = WindowDeafToBack();
    if (deaf && driver.TryTapControlIn(deaf.GetNode(), attempt)) {
      driver.Step(kPause);
      continue;
    }
    if (IsFreeToRoam() && attempt % kAttemptsPerTap != 0) {
      driver.Back();
      driver.Step(kPause);
    } else {
      driver.Monkey(1, attempt);
    }
  }
  const Handle<Node> focus = Input::Focus();
  throw DriverError("no way to the lobby from\n" + driver.Tree() +
                    (focus ? "\nwith the keyboard on " + std::string(focus->Name()) : ""));
}

}  // namespace kest
