#include "tools/driver/game.h"

#include "app/boot.h"
#include "data/data_manager.h"
#include "engine/async/clock.h"
#include "engine/render/text.h"
#include "engine/scene/scenes.h"
#include "tables/text.h"
#include "tools/driver/driver.h"
#include "ui/window/ui_features.h"
#include "ui/window/ui_manager.h"

namespace kest {

Disposable LaunchGame(const DriverOptions& options) {
  std::vector<std::string> settings = options.settings;
  settings.push_back("EntryMetaUrl=" + options.entryMetaUrl);
  return BootGame(settings);
}

void LogIn(Driver& driver) {
  // Whatever stands between the launch and the game, in the order in which it can cover the rest.
  constexpr std::array kTaps = {"Platform_Dialog/Confirm", "Com_Msg_OkOnly/Ok", "OnBtnMovieSkip", "OnBtnGuest",
                                "OnBtnGameStart"};
  constexpr double kLongestLogin = 180;
  const double deadline = Clock::RealTime() + kLongestLogin;
  while (Scenes::CurrentName() != "Main" || !KeDataManager::Instance().User) {
    if (Clock::RealTime() > deadline) throw DriverError("the login did not reach the main scene");
    const bool tapped = std::ranges::any_of(kTaps, [&](const char* name) { return driver.TryTap(name); });
    if (!tapped && driver.TryTap("m_Input")) driver.Type(KeDataManager::Instance().HasPlatformID() ? "\n" : "player\n");
    driver.Step(0.1);
  }
  // TODO(KeUIHome): wait for the lobby, and dismiss its popups.
}

bool IsAskingToQuit() {
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  const Handle<KeUIWindow> notice = ui ? ui->CurrentWindowInNotice() : nullptr;
  return notice && std::ranges::any_of(notice->GetNode()->GetAllInChildren<Text>(), [](Handle<Text> text) {
           return text->GetText() == GetString(KeUIFeatures::kTextAskToQuit);
         });
}

}  // namespace kest
