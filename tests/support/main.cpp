#include <gmock/gmock.h>

#include "engine/io/files.h"
#include "support/expected_errors.h"
#include "support/temp_folder.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  kest::test::WatchErrors();
  // No test may touch the player's own data.
  const kest::test::TempFolder dataFolder;
  kest::SetDataFolder(dataFolder.Path());
  return RUN_ALL_TESTS();
}
