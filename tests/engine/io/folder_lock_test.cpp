/*
 * Checks that a folder lock shuts out a second holder in this process and in another one, until it
 * is destroyed.
 */
#include "engine/io/folder_lock.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <optional>

#include "support/temp_folder.h"

namespace kest {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// Whether another process can take the lock, as a second copy of the game would.
bool OtherProcessCanLock(const std::filesystem::path& folder) {
  // With --nonblock a held lock makes the command fail at once instead of waiting, which shows as
  // a nonzero status.
  const std::string command = "flock --nonblock '" + (folder / FolderLock::kFileName).string() + "' true";
  return std::system(command.c_str()) == 0;
}

TEST(FolderLock, KeepsEveryoneElseOffUntilItIsGone) {
  const test::TempFolder folder;
  // Neither folder exists yet, so the lock has to make both. The optional lets it be dropped
  // midway.
  std::optional<FolderLock> lock(std::in_place, folder / "new/data");
  EXPECT_THAT([&] { FolderLock second(folder / "new/data"); },
              ThrowsMessage<FolderInUse>(HasSubstr("Kest is already running on")));
  EXPECT_FALSE(OtherProcessCanLock(folder / "new/data"));
  const FolderLock elsewhere(folder / "other");

  lock.reset();
  EXPECT_TRUE(OtherProcessCanLock(folder / "new/data"));
  EXPECT_NO_THROW(FolderLock again(folder / "new/data"));
}

TEST(FolderLock, ReportsAFolderThatCannotBeMade) {
  const test::TempFolder folder;
  // A plain file stands where the folder should be.
  WriteFile(folder / "file", "not a folder");
  EXPECT_THROW(FolderLock(folder / "file"), IoError);
}

}  // namespace
}  // namespace kest
