#include "support/game_test.h"

#include "core/game_lifecycle_manager.h"
#include "engine/text/strings.h"

namespace kest::test {

void GameTest::WaitForText(std::string_view part) {
  WaitUntil([&] { return Contains(Join(Texts(), "\n"), part); }, part);
}

void GameTest::Restart() {
  KeGameLifecycleManager::QuitGame();
  Frame();
  Login();
}

}  // namespace kest::test
