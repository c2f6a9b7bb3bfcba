#include "core/config/config.h"
#include <functional>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/io/files.h"
#include "engine/resources/resources.h"
#include "support/temp_folder.h"

namespace kest {
namespace {

TEST(Config, IsReadByNameAndBuildsItsVersionTexts) {
  KeConfig config;
  config.Read(R"({"StoreVersion": "1.2", "Revision": 34, "EntryMetaVersion": "3", "AssetBundleVersion": "12",
                  "EntryMetaUrl": "http://host//", "DistTarget": "QA", "TutorialOff": true})");
  EXPECT_EQ(config.DistTarget, DistributionTarget::QA);
  EXPECT_TRUE(config.TutorialOff);
  EXPECT_EQ(config.GetInternalVersion(), "E3.A12.R34");
  EXPECT_EQ(config.GetEntryMetaUrl(), "http://host/E-Android.json");
  EXPECT_EQ(config.GetAssetBundleMetaFilename(), "A0012.json");

  config.Set("Tag", "qa");
  EXPECT_EQ(config.GetVersionWithTag(), "1.2.34-qa");
  EXPECT_THROW(config.Set("Tga", "qa"), std::invalid_argument);
  EXPECT_THROW(config.Set("TutorialOff", "maybe"), std::invalid_argument);
}

// A test process plays many games in turn, and a setting one of them changed must not reach the next.
TEST(Config, ResetUndoesWhatWasChanged) {
  const double timeout = KeConfigManager::Current().RequestTimeoutSeconds;
  const std::string tag = KeConfigManager::Current().Tag;
  KeConfigManager::Current().RequestTimeoutSeconds = timeout + 1;
  KeConfigManager::Current().Tag = tag + "-changed";
  KeConfigManager::Reset();
  EXPECT_EQ(KeConfigManager::Current().RequestTimeoutSeconds, timeout);
  EXPECT_EQ(KeConfigManager::Current().Tag, tag);
}

// Runs the check in a process of its own, in which nothing has read the settings yet.
void ExpectInAFreshProcess(const std::function<bool()>& check) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(check() ? 0 : 1), testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// Whether a settings file mounted now is what the settings say.
bool TheMountedFileIsRead() {
  const test::TempFolder folder;
  WriteFile(folder / "settings.json", R"({"Tag": "from the files"})");
  CompositeDisposable mounted;
  Resources::MountFolder(folder.Path()).AddTo(mounted);
  return KeConfigManager::Current().Tag == "from the files";
}

// Between two games of one process the settings file may be unmounted, or another mounted in its place. In a process
// of its own, so that the file it reads first decides nothing for the tests after it.
TEST(ConfigDeathTest, ResetKeepsToTheSettingsAsFirstRead) {
  ExpectInAFreshProcess([] {
    const test::TempFolder first;
    WriteFile(first / "settings.json", R"({"Tag": "first"})");
    CompositeDisposable firstMounted;
    Resources::MountFolder(first.Path()).AddTo(firstMounted);
    const bool readFirst = KeConfigManager::Current().Tag == "first";
    firstMounted.Clear();

    const test::TempFolder later;
    WriteFile(later / "settings.json", R"({"Tag": "mounted later"})");
    CompositeDisposable mounted;
    Resources::MountFolder(later.Path()).AddTo(mounted);
    KeConfigManager::Reset();
    return readFirst && KeConfigManager::Current().Tag == "first";
  });
}

// The first test of a process may never read the settings: its end must leave them to the game that comes next.
TEST(ConfigDeathTest, AResetBeforeTheFirstReadLeavesTheSettingsToIt) {
  ExpectInAFreshProcess([] {
    KeConfigManager::Reset();
    return TheMountedFileIsRead();
  });
}

// A unit test may use the settings with no file mounted: that use must not decide them for the games after it.
TEST(ConfigDeathTest, AUseWithoutASettingsFileIsReadAgainAfterAReset) {
  ExpectInAFreshProcess([] {
    const bool defaults = KeConfigManager::Current().Tag.empty();
    KeConfigManager::Reset();
    return defaults && TheMountedFileIsRead();
  });
}

}  // namespace
}  // namespace kest
