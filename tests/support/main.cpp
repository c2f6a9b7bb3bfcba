#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/config.h"
#include "engine/async/main_loop.h"
#include "engine/async/set_date.h"
#include "engine/io/browser.h"
#include "engine/io/files.h"
#include "support/expected_errors.h"
#include "support/temp_folder.h"
#include "title/platform/stand_in.h"

namespace {

// What a test leaves behind reaches no test after it in the process: a setting it changed, such as the time a request
// may take, what it scripted the platform to answer, the browser it stood in for, and what it saved in its data folder.
class EngineShutdown : public testing::EmptyTestEventListener {
 public:
  explicit EngineShutdown(std::filesystem::path between) : between_(std::move(between)) {}

 private:
  void OnTestStart(const testing::TestInfo&) override {
    dataFolder_.emplace();
    kest::SetDataFolder(dataFolder_->Path());
  }
  void OnTestEnd(const testing::TestInfo&) override {
    kest::MainLoop::Shutdown();
    kest::KeConfigManager::Reset();
    kest::StandIn::TheScript() = {};
    kest::SetUrlOpener(OpenNothing);
    kest::SetDataFolder(between_);
    dataFolder_.reset();
  }

  static void OpenNothing(const std::string&) {}

  std::filesystem::path between_;
  std::optional<kest::test::TempFolder> dataFolder_;
};

// Whether the test was written in one of the files, named from the repository's root; the compiler may have been given
// the path from anywhere.
bool IsFrom(const std::set<std::string>& files, std::string_view path) {
  for (;;) {
    if (files.contains(std::string(path))) return true;
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

// With KEST_SHARED_TESTS naming a list of test files, one to a line, only their tests run (or are listed), so that
// a process runs several of those that leave nothing behind for the next.
void KeepToSharedFiles() {
  const char* list = std::getenv("KEST_SHARED_TESTS");
  // A death test's child runs only its own test, which its filter names.
  if (!list || !GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  std::set<std::string> files;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) files.insert(line);
  // A suite whose tests all come from the files goes by its name alone, which keeps the filter that GoogleTest prints
  // short.
  std::string filter;
  const auto add = [&](const std::string& pattern) { filter += (filter.empty() ? "" : ":") + pattern; };
  const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
  for (int suite = 0; suite < tests.total_test_suite_count(); ++suite) {
    const testing::TestSuite& each = *tests.GetTestSuite(suite);
    std::vector<std::string> chosen;
    for (int test = 0; test < each.total_test_count(); ++test) {
      const testing::TestInfo& info = *each.GetTestInfo(test);
      if (IsFrom(files, info.file())) chosen.push_back(std::string(each.name()) + '.' + info.name());
    }
    if (std::ssize(chosen) == each.total_test_count() && !chosen.empty()) {
      add(std::string(each.name()) + ".*");
      continue;
    }
    for (const std::string& name : chosen) add(name);
  }
  GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
}

constexpr std::string_view kRunFolderPrefix = "kest-run-";

// A process that was killed, as a timed-out test is, removed nothing: its folder names its process, and the next run
// removes the folders of processes that are gone.
void RemoveFoldersOfEndedRuns() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ignored)) {
    const std::string name = entry.path().filename();
    if (!name.starts_with(kRunFolderPrefix)) continue;
    const std::string_view rest = std::string_view(name).substr(kRunFolderPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// Whatever the process and the programs it starts put in the temporary folder goes into one of its own, removed at
// its end. A death test's child ends without unwinding, so its folders are left to the parent's, which it inherits.
void KeepTemporaryFilesIn(std::optional<kest::test::TempFolder>& folder) {
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  RemoveFoldersOfEndedRuns();
  folder.emplace(std::string(kRunFolderPrefix) + std::to_string(getpid()) + "-");
  setenv("TMPDIR", folder->Path().c_str(), /*overwrite=*/1);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  std::optional<kest::test::TempFolder> temporary;
  KeepTemporaryFilesIn(temporary);
  KeepToSharedFiles();
  // Every test starts on the same day, whatever the machine's calendar says; one that needs another sets it.
  kest::Clock::HoldToTheSetDate();
  // No test may touch the player's own data or browser, nor may what runs between the tests.
  const kest::test::TempFolder dataFolder;
  kest::SetDataFolder(dataFolder.Path());
  kest::SetUrlOpener([](const std::string&) {});
  // Listeners hear a test's end in reverse order, so errors during the shutdown count too.
  kest::test::WatchErrors();
  testing::UnitTest::GetInstance()->listeners().Append(new EngineShutdown(dataFolder.Path()));
  return RUN_ALL_TESTS();
}

// Both races lie wholly inside system libraries. libzip calls mktime on our workers, and the C library guards the time
// zone with a lock that ThreadSanitizer cannot see. Mesa's software renderer destroys a fence that its own thread
// signalled under a lock, having seen the signal without taking that lock.
extern "C" const char* __tsan_default_suppressions() { return "race:tzset_internal\nrace:swrast_dri.so"; }
