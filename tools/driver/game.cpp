#include "tools/driver/game.h"

#include "app/boot.h"
#include "tools/driver/driver.h"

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
  // TODO(KeUIUtils): true while the box that asks whether to quit is up.
  return false;
}

}  // namespace kest
