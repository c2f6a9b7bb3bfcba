#include <gmock/gmock.h>

#include "engine/async/main_loop.h"
#include "engine/io/browser.h"
#include "engine/io/files.h"
#include "support/expected_errors.h"
#include "support/temp_folder.h"

namespace {

class EngineShutdown : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { kest::MainLoop::Shutdown(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  // Listeners hear a test's end in reverse order, so errors during the shutdown count too.
  kest::test::WatchErrors();
  testing::UnitTest::GetInstance()->listeners().Append(new EngineShutdown);
  // No test may touch the player's own data or browser.
  const kest::test::TempFolder dataFolder;
  kest::SetDataFolder(dataFolder.Path());
  kest::SetUrlOpener([](const std::string&) {});
  return RUN_ALL_TESTS();
}

// libzip calls mktime on our workers. The C library locks round that, in a way that ThreadSanitizer cannot see.
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal"; }
