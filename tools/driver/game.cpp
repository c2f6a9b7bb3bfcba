#include "tools/driver/game.h"

#include "app/boot.h"
#include "engine/render/text.h"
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
  // TODO(KeUIHome): the taps from the title to the lobby.
  throw DriverError("there is no lobby to log in to yet");
}

bool IsAskingToQuit() {
  const Handle<KeUIManager> ui = KeUIManager::Existing();
  const Handle<KeUIWindow> notice = ui ? ui->CurrentWindowInNotice() : nullptr;
  return notice && std::ranges::any_of(notice->GetNode()->GetAllInChildren<Text>(), [](Handle<Text> text) {
           return text->GetText() == GetString(KeUIFeatures::kTextAskToQuit);
         });
}

}  // namespace kest
