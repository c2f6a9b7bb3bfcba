#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "engine/io/files.h"
#include "server/host/database_pool.h"

namespace kest::server {
namespace {

using testing::HasSubstr;

// The floor of the databases that serve fits under the hard limit of open files, or the start says, with the figure,
// that the limit is too low; a soft limit lowered beneath it is trouble that an opening meets, not a stop.
TEST(DatabasePool, AHardLimitOfFilesTooLowToServeIsToldWithItsFigure) {
  EXPECT_THAT([] { DatabasePool(200, 200); },
              testing::ThrowsMessage<IoError>(HasSubstr("the limit of open files, 200, is too low to serve")));
  const DatabasePool lowered(200, 4096);
  EXPECT_GE(lowered.KeptOpen(), 2u);
  EXPECT_GE(lowered.Openings(), 1u);
}

// However many players ask at once, no more openings are under way than the pool has room for: one more waits until
// one ends.
TEST(DatabasePool, AnOpeningBeyondThePoolsRoomWaitsForOneToEnd) {
  DatabasePool pool(280, 280);
  std::vector<std::unique_ptr<DatabasePool::Opening>> held;
  for (std::size_t at = 0; at < pool.Openings(); ++at) held.push_back(std::make_unique<DatabasePool::Opening>(pool));
  std::atomic<bool> isOneEnded = false;
  std::promise<bool> cameAfterOneEnded;
  std::jthread waiting([&] {
    const DatabasePool::Opening mine(pool);
    cameAfterOneEnded.set_value(isOneEnded);
  });
  isOneEnded = true;
  held.pop_back();
  EXPECT_TRUE(cameAfterOneEnded.get_future().get());
}

}  // namespace
}  // namespace kest::server
