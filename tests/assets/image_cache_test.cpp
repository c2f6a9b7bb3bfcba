/*
 * Drives the picture manager against a loopback server, and its memory cache and disk storage on
 * their own. A picture comes from memory unless the caller asks to skip that; otherwise the server
 * is asked, and its answer decides whether the copy on disk is used or deleted. WidthOf asks and
 * waits, Stored lists what is left on disk, and KeyOf gives the start of a stored name.
 */
#include "assets/images/image_manager.h"

#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/async/worker.h"
#include "engine/io/files.h"
#include "engine/render/texture.h"
#include "packer/raster.h"
#include "support/damaged_pictures.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace kest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string Png(int width) { return packer::EncodePng(Bitmap::Filled(width, 2, kWhite)); }

class ImageCache : public testing::Test {
 protected:
  ImageCache() { SetDataFolder(folder.Path()); }
  // Runs before the members are destroyed, so the folder and the server still exist while the main
  // loop shuts down.
  ~ImageCache() override { MainLoop::Shutdown(); }

  // 0 when no picture comes.
  int WidthOf(std::string_view path, bool ignoreMemoryCache = true) {
    const Ref<Texture> texture = test::Await(KeImageManager::Instance().Download(server.Url(path), ignoreMemoryCache));
    return texture ? static_cast<int>(texture->Size().x) : 0;
  }

  // Every picture file of the data folder.
  std::vector<std::string> Stored() const {
    std::vector<std::string> names;
    // The whole data folder is listed, not just the storage path: a picture written outside it
    // would show up with ../ in its name.
    for (const auto& file : ListFilesRecursively(folder.Path())) {
      if (file.extension() == ".ts" || file.filename() == ".nomedia") continue;
      names.push_back(file.lexically_relative(ImageStorage::GetStoragePath()));
    }
    return names;
  }

  std::string KeyOf(std::string_view path) const { return std::to_string(ImageDownloader::CalcHash(server.Url(path))); }

  test::TempFolder folder;
  test::LoopbackServer server;
};

TEST_F(ImageCache, ServesFromMemoryThenDiskUntilTheServerDropsThePicture) {
  // One answer for each request in turn: the picture, not modified, a server error, not found. A
  // call served from memory uses up none of them.
  server.Script(
      "/a.PNG",
      {{.headers = {{"ETag", "W/\"v:1\""}}, .body = Png(5)}, {.status = 304}, {.status = 500}, {.status = 404}});
  EXPECT_EQ(WidthOf("/a.PNG"), 5);
  EXPECT_THAT(Stored(), ElementsAre(KeyOf("/a.PNG") + "_v_1.png"));
  EXPECT_EQ(WidthOf("/a.PNG", false), 5);
  EXPECT_EQ(server.Requests().size(), 1);

  // Drops the pictures in memory, so the next call has to ask the server and gets the copy on disk
  // through the 304.
  MainLoop::Shutdown();
  EXPECT_EQ(WidthOf("/a.PNG", false), 5);
  EXPECT_EQ(server.Requests().back().Header("If-None-Match"), "\"v:1\"");
  // The 500 leaves the stored picture in use; only the 404 after it deletes it.
  EXPECT_EQ(WidthOf("/a.PNG"), 5);
  EXPECT_EQ(WidthOf("/a.PNG"), 0);
  EXPECT_THAT(Stored(), IsEmpty());
}

TEST_F(ImageCache, DistrustsUrlsTagsAndBodies) {
  const std::filesystem::path secret = folder / "secret.ts";
  // The .ts ending keeps this planted file out of Stored, which must come back empty below.
  WriteFile(secret, Png(3));
  EXPECT_FALSE(test::Await(KeImageManager::Instance().Download(FileUrl(secret))));
  server.On("/redirect.png", {.status = 302, .headers = {{"Location", FileUrl(secret)}}});
  EXPECT_EQ(WidthOf("/redirect.png"), 0);

  // No picture at all, one cut off after 40 bytes, one 5000 pixels wide, and a good one followed
  // by 17 << 20 = 17825792 spaces.
  for (const std::string& body :
       {std::string("<html>"), Png(9).substr(0, 40), Png(5000), Png(3) + std::string(17 << 20, ' ')}) {
    server.On("/bad.png", {.headers = {{"ETag", "\"1\""}}, .body = body});
    EXPECT_EQ(WidthOf("/bad.png"), 0);
  }
  EXPECT_THAT(Stored(), IsEmpty());

  server.On("/a.b/c", {.headers = {{"ETag", "\"/../../escaped\""}}, .body = Png(4)});
  EXPECT_EQ(WidthOf("/a.b/c"), 4);
  EXPECT_THAT(Stored(), ElementsAre(KeyOf("/a.b/c") + "_.png"));
}

// A decode that never ended held one of the workers that bundles and fonts share, and every download after it.
TEST_F(ImageCache, RefusesDamagedPicturesAndGoesOnToTheNext) {
  const std::vector<std::string> damaged = test::DamagedPictures();
  std::vector<Task<Ref<Texture>>> refused;
  for (std::size_t i = 0; i < 2 * damaged.size(); ++i) {
    const std::string path = "/damaged" + std::to_string(i) + ".png";
    server.On(path, {.body = damaged[i % damaged.size()]});
    refused.push_back(KeImageManager::Instance().Download(server.Url(path), true));
  }
  server.On("/good.jpg", {.body = test::SmallJpeg()});
  EXPECT_EQ(WidthOf("/good.jpg"), 6);
  for (const Task<Ref<Texture>>& task : refused) EXPECT_FALSE(test::Await(task));
  EXPECT_THAT(Stored(), ElementsAre(KeyOf("/good.jpg") + "_.jpg"));
  EXPECT_TRUE(test::Await(RunOnWorker([] { return true; })));
}

TEST_F(ImageCache, DownloadsOneAtATimeSharingAndDroppingRequests) {
  for (const char* path : {"/1", "/2", "/3"}) server.On(path, {.body = Png(4), .held = true});
  const auto ask = [&](const char* path, CancellationToken token = {}) {
    return KeImageManager::Instance().Download(server.Url(path), false, token);
  };
  const CancellationSource source;
  const auto first = ask("/1");
  const auto dropped = ask("/2", source.Token());
  const auto last = ask("/3");
  const auto joined = ask("/1");
  ASSERT_TRUE(test::RunUntil([&] { return server.RequestCount("/1") == 1; }));
  // The request for /2 still waits behind the held /1, so it ends without reaching the server,
  // which sees just /1 and /3.
  source.Cancel();
  EXPECT_FALSE(test::Await(dropped));
  EXPECT_EQ(server.Requests().size(), 1);

  server.Release();
  EXPECT_TRUE(test::Await(last));
  EXPECT_TRUE(first.Get());
  EXPECT_EQ(first.Get(), joined.Get());
  EXPECT_EQ(server.Requests().size(), 2);
}

TEST_F(ImageCache, MemoryKeepsTheLastUsedWithinItsBudgetAndTime) {
  const auto texture = [](int pixels) { return MakeRef<Texture>(Bitmap::Filled(pixels, 1, kWhite)); };
  Clock::SetUtcSeconds(0);
  ImageMemoryCache cache;
  cache.pixelCapacity = 25;
  cache.Renew(1, texture(10));
  cache.Renew(2, texture(10));
  // Makes 1 the last used, so when 3 brings the 20 pixels to 30, over the 25 allowed, 2 is the one
  // to go.
  cache.Get(1);
  cache.Renew(3, texture(10));
  EXPECT_FALSE(cache.Get(2));
  EXPECT_TRUE(cache.Get(1));

  // A picture of 99 pixels is over the budget by itself: it pushes out the others and stays.
  cache.Renew(4, texture(99));
  EXPECT_FALSE(cache.Get(1));
  EXPECT_TRUE(cache.Get(4));
  Clock::SetUtcSeconds(cache.expireTimeInMinutes * 60);
  EXPECT_FALSE(cache.Get(4));
}

TEST_F(ImageCache, TheCleanUpSparesWhatIsInUseAndWhatStillFits) {
  WriteFile(ImageStorage::GetStoragePath() / "9_%2F.png", "x");
  ImageStorage storage;
  storage.cacheSize = 100;
  storage.ScanLocalStorage();
  // Each picture is stamped as the storage stamps it, by writing, and only once the file system's clock, in its coarse
  // ticks, has passed the last stamp: stamps set by hand would be read back through a clock that a process may see
  // shifted.
  const std::filesystem::path marker = ImageStorage::GetStoragePath() / ".nomedia";
  const auto stampLater = [&](std::filesystem::file_time_type than) {
    do WriteFile(marker, "");
    while (std::filesystem::last_write_time(marker) <= than);
  };
  for (const auto& [key, size] : {std::pair("1", 20), {"2", 10}, {"3", 10}, {"4", 30}}) {
    storage.WriteImage(key, ".png", std::string(size, 'x'), "");
    stampLater(storage.GetCachedImage(key)->GetSortKey());
  }
  storage.GetCachedImage("1")->refCount = 1;

  // Sizes 20 + 10 + 10 + 30 and the new 30 make 100. Picture 1 is the oldest but in use, and 4
  // goes though newer than 3, whose 10 bytes still fit.
  storage.WriteImage("5", ".jpg", std::string(30, 'x'), "t");
  EXPECT_THAT(Stored(), ElementsAre("1_.png", "3_.png", "5_t.jpg"));
}

}  // namespace
}  // namespace kest
