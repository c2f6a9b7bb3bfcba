#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "assets/bundles/asset_bundle_manager.h"
#include "core/config/entry_meta.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/resources/content.h"
#include "engine/text/format.h"
#include "support/frames.h"
#include "support/game_test.h"
#include "tables/client/store/table_stream_process.h"

namespace kest {
namespace {

class FirstLaunch : public test::GameTest {
 protected:
  FirstLaunch() : GameTest({.demo = true}, Device::Fresh) {}

  // Whole or not at all, since other tests copy from it as soon as it is there.
  static void Keep(const std::filesystem::path& kept) {
    std::filesystem::path fresh = kept;
    fresh += ".new-" + std::to_string(getpid());
    std::filesystem::remove_all(fresh);
    test::CopyDownloads(DataFolder(), fresh);
    std::filesystem::remove_all(kept);
    std::filesystem::rename(fresh, kept);
  }
};

// The test runner keeps what this one fetched (KEST_KEPT_DOWNLOADS) for the other game tests to start with.
TEST_F(FirstLaunch, FetchesTheServersBundlesAndTables) {
  Login();
  const std::filesystem::path served = Content::ServerFolder() / "Android/A1/Bundles";
  int bundles = 0;
  for (const std::filesystem::path& file : ListFiles(DataFolder() / Content::kBundleFolder)) {
    if (file.extension() != ".ab") continue;
    ++bundles;
    EXPECT_TRUE(ReadFile(file) == ReadFile(served / file.filename())) << file.filename();
  }
  EXPECT_GT(bundles, 0);
  for (const std::filesystem::path& folder : test::DownloadFolders()) {
    EXPECT_FALSE(ListFilesRecursively(DataFolder() / folder).empty()) << folder;
  }
  if (!HasFailure() && !test::KeptDownloads().empty()) Keep(test::KeptDownloads());
}

// The disk's own answer again once the test ends, whichever way it ends.
struct RoomRestored {
  ~RoomRestored() { SetRoomForTests(std::nullopt); }
};

// Without room for the tables that a first launch must fetch, the title says how much to free and where, and goes no
// further.
TEST_F(FirstLaunch, OnAFullDiskSaysThereIsNoRoomAndWhatToFree) {
  const RoomRestored restored;
  SetRoomForTests(0);
  Launch();
  WaitForText("There is no room on the disk");
  WaitForText(DataFolder().string());
  EXPECT_TRUE(ListFilesRecursively(DataFolder() / "ServerTable").empty());
  Linger(1);
  EXPECT_FALSE(Visible("Title_Main/Start"));
}

// How much more room a stage asks for, or 0 when it has enough.
template <class T>
std::uintmax_t MissingRoom(const Task<T>& stage) {
  try {
    test::Await(stage);
  } catch (const NoRoom& noRoom) {
    return noRoom.missing;
  }
  return 0;
}

// With room for neither the tables nor the bundles, the first box names what both need, so that she frees room once
// rather than once for each.
TEST_F(FirstLaunch, OnADiskWithRoomForNeitherTablesNorBundlesNamesTheWholeAtOnce) {
  const RoomRestored restored;
  SetRoomForTests(0);
  Launch();
  WaitForText("There is no room on the disk");

  // Each stage on its own, on the same full disk.
  KeAssetBundleManager::Instance().AssetUrl = Data().EntryMeta->GetAssetUrl();
  const std::uintmax_t tables = MissingRoom(KeTableStreamProcess(Data().EntryMeta->GetEntryUrl()).RunAsync(false));
  const std::uintmax_t bundles =
      MissingRoom(KeAssetBundleManager::Instance().DownloadAndLoadAssetBundlesAsync({}, {}, {}));
  ASSERT_GT(tables, 0);
  ASSERT_GT(bundles, 0);
  const double megabytes = std::ceil(static_cast<double>(tables + bundles) * 10 / (1 << 20)) / 10;
  WaitForText(Format("Free at least {0:f1} MB", megabytes));
  WaitForText(DataFolder().string());
  EXPECT_TRUE(ListFilesRecursively(DataFolder() / "ServerTable").empty());
  EXPECT_EQ(std::ranges::count_if(ListFiles(DataFolder() / Content::kBundleFolder),
                                  [](const std::filesystem::path& file) { return file.extension() == ".ab"; }),
            0);
  Tap("Com_Msg_OkOnly/Ok");
  WaitUntil(&MainLoop::IsQuitRequested, "the game to end");
}

// Room for the table bundle is not room for the tables it unpacks to: she hears so before any of them is written.
TEST_F(FirstLaunch, OnADiskWithRoomForTheTableBundleButNotItsTablesSaysSo) {
  const RoomRestored restored;
  SetRoomForTests(1 << 20);
  Launch();
  WaitForText("There is no room on the disk");
  EXPECT_TRUE(ListFilesRecursively(DataFolder() / "ServerTable").empty());
  Tap("Com_Msg_OkOnly/Ok");
  WaitUntil(&MainLoop::IsQuitRequested, "the game to end");
}

// The tables are in, as on a device that played before, but the bundles are still to fetch and the disk is full by
// then: she hears what to free and where rather than play on without them, and her OK ends the game.
TEST_F(FirstLaunch, OnADiskFullBeforeTheBundlesSaysThereIsNoRoomAndFetchesNone) {
  const RoomRestored restored;
  Launch();
  Tap("OnBtnMovieSkip");
  // The login comes after the tables.
  Wait("OnBtnGuest");
  ASSERT_FALSE(ListFilesRecursively(DataFolder() / "ServerTable").empty());
  SetRoomForTests(0);
  Tap("OnBtnGuest");
  WaitForText("There is no room on the disk");
  WaitForText(DataFolder().string());
  Linger(1);
  EXPECT_EQ(std::ranges::count_if(ListFiles(DataFolder() / Content::kBundleFolder),
                                  [](const std::filesystem::path& file) { return file.extension() == ".ab"; }),
            0);
  Tap("Com_Msg_OkOnly/Ok");
  WaitUntil(&MainLoop::IsQuitRequested, "the game to end");
}

}  // namespace
}  // namespace kest
