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

// Both races lie wholly inside system libraries. libzip calls mktime on our workers, and the C library guards the time
// zone with a lock that ThreadSanitizer cannot see. Mesa's software renderer destroys a fence that its own thread
// signalled under a lock, having seen the signal without taking that lock.
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal\nrace:swrast_dri.so"; }
