/*
 * Runs the downloader against a loopback server and a temporary folder, and the throttle against
 * tasks that the test ends by hand. Start needs Initialize first, and both downloader tests end
 * with Shutdown, as that state is shared by the namespace's functions. The endings are heard
 * through callbacks that add to a string, so their order and number are checked at once.
 */
#include "assets/downloader/file_downloader.h"

#include "assets/downloader/task_throttle.h"
#include "engine/io/files.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace kest::FileDownloader {
namespace {

TEST(FileDownloader, FailsOverPerFileAndRunsRequestsInTurn) {
  const test::TempFolder folder;
  test::LoopbackServer server;
  server.On("/first/v1/a%20b.txt", {.body = "abc"});
  server.On("/second/v1/sub/b.txt", {.body = "of no listed size"});
  const Url url = Url::New({server.Url("/first/"), server.Url("/second")}).SetSubPath("/v1/");
  EXPECT_THROW(Start(url, folder.Path(), {}), NullError);
  Initialize(MakeRef<Crc32FileAlgorithm>());
  test::ExpectError("[b.txt] Error=DownloadFileNotFound HttpStatus=404");

  std::string endings;
  const auto start = [&](const std::string& name) {
    // The first file's size and checksum are listed; the second's are 0, which leaves nothing to
    // check it by.
    const auto req = Start(url, folder.Path(), {{"a b.txt", 3, 0xc2412435}, {"/sub/", "b.txt", 0, 0}});
    req->SetMaxRetryCount(1).SetOnCompleted([&endings, name](const auto&) { endings += name + " done, "; });
    req->SetOnCanceled([&endings, name] { endings += name + " cancelled, "; });
    return req;
  };
  start("one");
  // Cancelled while request one still runs, yet its callback is heard only in its turn, after one
  // has ended.
  start("two")->Cancel();
  const auto last = start("three");
  ASSERT_TRUE(test::RunUntil([&] { return !last->InProgress(); }));

  EXPECT_EQ(endings, "one done, two cancelled, three done, ");
  EXPECT_EQ(ReadFile(folder / "a b.txt"), "abc");
  EXPECT_EQ(ReadFile(folder / "sub/b.txt"), "of no listed size");
  EXPECT_EQ(last->Progress.DownloadedFileCount, 1) << "only the file that cannot be checked comes again";
  Shutdown();
}

TEST(FileDownloader, AFileNoServerHasEndsTheRequestFailedThroughItsErrorCallback) {
  const test::TempFolder folder;
  test::LoopbackServer server;
  Initialize(MakeRef<Crc32FileAlgorithm>());
  test::AllowError("Error=DownloadFileNotFound");
  const auto req = Start(Url::New({server.Url("/only/")}), folder.Path(), {{"gone.txt", 3, 0}});
  std::string heard;
  req->SetMaxRetryCount(0)
      .SetOnCompleted([&heard](const auto&) { heard += "done "; })
      .SetOnError([&heard](const DownloadRequest& failed) {
        heard += failed.State == DownloadState::Failed ? "failed " : "not failed ";
      });
  ASSERT_TRUE(test::RunUntil([&] { return !req->InProgress(); }));
  EXPECT_EQ(heard, "failed ");
  Shutdown();
}

TEST(TaskThrottle, KeepsToTheLimitAndReportsTheFirstFailureAtOnce) {
  const std::array<CompletionSource<>, 4> sources{};
  int started = 0;
  // Counting started up hands out the sources in order, so sources[i] belongs to the task started
  // as number i + 1.
  const std::vector<std::function<Task<>()>> starters(sources.size(), [&] { return sources[started++].GetTask(); });

  const Task<> all = TaskThrottle::WhenAllThrottled(2, starters);
  EXPECT_EQ(started, 2);
  sources[1].SetResult();
  EXPECT_EQ(started, 3);
  EXPECT_FALSE(all.IsDone());
  // The failure reaches all while sources[0] is still open, and the place it frees still starts
  // the fourth task.
  sources[2].SetException(std::make_exception_ptr(IoError("broken")));
  EXPECT_THROW(all.Get(), IoError);
  EXPECT_EQ(started, 4);
  sources[0].SetResult();
  sources[3].SetResult();
}

}  // namespace
}  // namespace kest::FileDownloader
