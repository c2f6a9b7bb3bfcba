/*
 * Covers what lives as long as a game session: singleton managers across a soft restart, crash
 * breadcrumbs, saved options, the choice of language, typed preferences and the entry file that
 * tells which server to use. Most tests write a file or a preference, start the game or parse the
 * text, and then compare the resulting state. The order matters: options are read when the game is
 * initialized, so the file has to be in place before that.
 */
#include <gmock/gmock.h>

#include <csignal>

#include "core/breadcrumb_manager.h"
#include "core/config/config.h"
#include "core/config/entry_meta.h"
#include "core/game_lifecycle_manager.h"
#include "core/locale/locale.h"
#include "core/options/option_manager.h"
#include "core/player_prefs.h"
#include "core/singleton_making.h"
#include "core/system_result.h"
#include "engine/base/crash_report.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/scene/scenes.h"
#include "support/expected_errors.h"
#include "support/ui_test.h"

namespace kest {
namespace {

using Session = test::UiTest;

// Notes its own life in a string. Because the text is a member, a manager made anew would begin
// again with "made".
struct Listener : KeSingletonManager<Listener> {
  void Initialize() override { heard += "made "; }
  void OnInitializeGame() override { heard += "begin "; }
  void OnUnloadGame() override { heard += "end "; }
  std::string heard;
};

}  // namespace

KEST_SINGLETON(Listener);

namespace {

// Writes the file first and then initializes the game, which loads it. The file's text may be
// damaged on purpose.
KeOptionData& StartWithOptions(std::string_view file) {
  WriteFile(DataFolder() / "Options.json", file);
  KeGameLifecycleManager::InitializeGame();
  return KeOptionManager::Instance().GetData();
}

TEST_F(Session, ManagersLiveThroughASoftRestartAndATwinRemovesItself) {
  // The restart builds its scene through this function, so the second session begins the same way
  // as the first.
  Scenes::SetBuilder([](std::string_view) { KeGameLifecycleManager::InitializeGame(); });
  KeGameLifecycleManager::InitializeGame();
  const Listener& listener = Listener::Instance();
  const Handle<Listener> twin = Node::Create("Twin")->Add<Listener>();

  KeGameLifecycleManager::QuitGame();
  // Asking to quit does not unload at once: the text has no "end" until the next step runs.
  EXPECT_EQ(listener.heard, "made begin ");
  Step(0.1);
  EXPECT_FALSE(twin);
  // One "made" and two "begin": the manager is kept through the restart, while the twin on its own
  // node is gone.
  EXPECT_EQ(Listener::Instance().heard, "made begin end begin ");
  // The game's first session and the one after the restart, whatever the process ran before.
  EXPECT_EQ(KeBreadcrumbManager::Instance().Breadcrumbs[BreadcrumbKey::GameSessionCount], "2");
}

TEST_F(Session, ACrashTellsTheLastBreadcrumbs) {
  KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::Level, 36);
  // The same key again replaces the value, so the crash must tell 37 and not 36.
  KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::Level, 37);
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // In this style the child process runs the test afresh from its beginning instead of going on
  // from a fork, so the two drops above happen in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((CrashReport::Install(), std::raise(SIGABRT)), testing::KilledBySignal(SIGABRT), "Level: 37");
  // The style is the process's, and the tests after this one share it.
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(Session, DamagedOptionsGiveTheDefaultsAndSoundsAreSavedOncePerChannel) {
  const std::string defaults =
      R"({"Version":0,"Language":"","SoundMasterMute":false,"SoundOptions":[],"CharacterCollectionFilterBy":0,)"
      R"("CharacterCollectionOrderBy":2002103,"CharacterCollectionOrderDirection":2002132,"IsFastBattle":false})";
  // An empty file, one cut off in the middle of a word, and one that is well formed but has a
  // negative version. The last is dropped as a whole, so its fast battle setting does not survive
  // either, and the defaults are written back over each of them.
  for (const char* file : {"", R"({"IsFastBattle":tr)", R"({"Version":-1,"IsFastBattle":true})"}) {
    EXPECT_FALSE(StartWithOptions(file).IsFastBattle);
    EXPECT_EQ(ReadFile(DataFolder() / "Options.json"), defaults);
  }

  KeOptionData& options = KeOptionManager::Instance().GetData();
  options.SetSound(ESoundType::ENV, false, 0.9f);
  // Same channel as before with other values: the saved list must hold one entry with the later
  // ones.
  options.SetSound(ESoundType::ENV, true, 0.3f);
  KeOptionManager::Instance().SaveOption();
  const std::string saved = ReadFile(DataFolder() / "Options.json");
  EXPECT_THAT(saved, testing::HasSubstr(R"([{"Type":1,"Mute":true,"Volume":0.3}])"));
  // Loading the saved text and writing it again must give the same text, so nothing is lost or
  // reordered on the way.
  EXPECT_EQ(StartWithOptions(saved).ToJson(), saved);
  // A channel without an entry of its own reads as full volume.
  EXPECT_EQ(options.GetSound(ESoundType::TALK).Volume, 1);
}

TEST_F(Session, TheLanguageIsThePlayersIfItHasTextsElseTheDevicesElseTheFallback) {
  using enum GameLanguage;
  // With System in the configuration, the build prescribes no language and leaves the choice to
  // the stored option and the device.
  KeConfigManager::Current().Language = System;
  // Each case holds the device's locale, the stored language and the expected one. "kok_IN" must
  // not pass for Korean because it begins with "ko". A stored "japanese" wins over a Korean device
  // whatever its case, while "German" has no texts and gives way to the device. French has none
  // either and ends at English.
  const std::tuple<const char*, const char*, GameLanguage> cases[] = {
      {"fr_FR.UTF-8", "", English}, {"zh_TW.UTF-8", "", ChineseTraditional}, {"zh_CN", "", ChineseSimplified},
      {"kok_IN", "", English},      {"ko_KR", "japanese", Japanese},         {"ko_KR", "German", Korean},
      {"C", "System", English}};
  for (const auto& [device, stored, expected] : cases) {
    setenv("LC_ALL", device, 1);
    // The true value shows that the file was accepted: an unusable language name must not make the
    // other options fall back to their defaults.
    EXPECT_TRUE(StartWithOptions(std::string(R"({"IsFastBattle":true,"Language":")") + stored + "\"}").IsFastBattle);
    EXPECT_EQ(KeLocale::Current().Language, expected) << device << ' ' << stored;
  }
}

TEST_F(Session, PreferencesKeepTheirEncodings) {
  const DateTime time(2031, 2, 3, 16, 5, 6);
  KePlayerPrefs::SetDateTime("at", time);
  EXPECT_EQ(KePlayerPrefs::GetDateTime("at"), time);
  Preferences::SetString("at", "soon");
  // The error is announced before the read that causes it. The unreadable time then comes back as
  // the smallest date, not as an exception.
  test::ExpectError("key:at, value:soon");
  EXPECT_EQ(KePlayerPrefs::GetDateTime("at"), DateTime::MinValue());

  List<std::string> seen = KePlayerPrefs::GetStringList("seen");
  seen.push_back("12");
  KePlayerPrefs::SetStringList("seen", seen);
  // The stored text begins with the separator, although only "12" was added to a list that nothing
  // had been saved to.
  EXPECT_EQ(Preferences::GetString("seen"), ",12");
  Preferences::SetInt("flag", 2);
  // Only the stored number decides: 2 does not count as true, and the default of true is not used
  // because the key exists.
  EXPECT_FALSE(KePlayerPrefs::GetBool("flag", true));
}

class EntryMeta : public test::UiTest {
 protected:
  // These values decide which sections apply in the tests below: R34, E3 and v1.2 match this
  // build, R35 and R99 do not.
  EntryMeta() {
    KeConfigManager::Current().Revision = "34";
    KeConfigManager::Current().EntryMetaVersion = "3";
    KeConfigManager::Current().StoreVersion = "1.2";
  }

  // Returns the message of the failed parse, or "none" if there was no failure, so that a wrongly
  // accepted file shows up in the comparison.
  static std::string FailureOf(std::string_view file) {
    try {
      KeEntryMeta::Parse(file);
      return "none";
    } catch (const KeSystemResultException& error) {
      EXPECT_EQ(error.SystemResult.ResultCode, KeSystemResultCode::EntryMeta_Exception);
      return error.SystemResult.LogMessage;
    }
  }
};

TEST_F(EntryMeta, MatchingSectionsApplyInOrder) {
  // Sections that match are laid over each other, and the last one wins. In the second case E3
  // with order 1 comes before the default with order 2, so the code is 1. A section without an
  // order follows the default of order 5 in the first. A code like "12a" and a section that is a
  // plain number change nothing. In the last two, the code 9 replaces 1 only where the stated
  // revision is the build's own 34.
  const std::pair<const char*, int> cases[] = {
      {R"({"R34": {"ServerCode": 2}, "Default": {"Order": 5, "ServerCode": 1}})", 2},
      {R"({"default": {"Order": 2, "ServerCode": 1}, "E3": {"Order": 1, "ServerCode": 2}})", 1},
      {R"({"v1.2": {"ServerCode": 1}, "r34": {"ServerCode": "2"}, "R35": {"ServerCode": 3}})", 2},
      {R"({"Default": {"ServerCode": 1}, "R34": {"ServerCode": "12a"}, "E3": 7})", 1},
      {R"x({"$Logic.Greater($Config.Revision, 33)": {"ServerCode": 1},
           "$Logic.Greater($Config.Revision, 34)": {"ServerCode": 2}})x",
       1},
      {R"({"Default": {"ServerCode": 1, "RServerCode": 9, "Revision": 34}})", 9},
      {R"({"Default": {"ServerCode": 1, "RServerCode": 9, "Revision": 35}})", 1}};
  for (const auto& [file, code] : cases) EXPECT_EQ(KeEntryMeta::Parse(file).GetServerCode(), code) << file;

  EXPECT_EQ(FailureOf(""), "Invalid format");
  EXPECT_EQ(FailureOf("[]"), "Invalid format");
  // R99 belongs to another build and the default is a text instead of an object, so no section is
  // left to apply.
  EXPECT_EQ(FailureOf(R"({"R99": {}, "Default": "text"})"), "No matching key");
}

TEST_F(EntryMeta, ExpressionsReadTheBuildButCannotAct) {
  // A value the method named in the section key would be expected to change, so the check at the
  // end can tell whether it was called.
  KeOptionManager::Instance().GetData().CharacterCollectionFilterBy = ECharacterFilterBy::Fire;
  test::AllowError("[Blackboard]");
  const KeEntryMeta meta = KeEntryMeta::Parse(R"x({"$Method.InitFilter()": {"ServerCode": 1}, "Default":
      {"EntryUrl": "http://a.test:80/r{$Config.Revision}/api", "AssetUrl": "http://b.test/", "REntryUrl": "$x"}})x");
  EXPECT_EQ(meta.GetEntryUrl(), "http://a.test:80/r34/api");
  EXPECT_EQ(meta.GetAssetUrl(), "http://b.test/");
  // A text outside the braces is kept as it stands, even with a dollar sign at its beginning.
  EXPECT_EQ(meta.REntryUrl, "$x");
  // The section behind the method call does not apply, so its code of 1 never arrives.
  EXPECT_EQ(meta.ServerCode, 0);
  EXPECT_EQ(KeOptionManager::Instance().GetData().CharacterCollectionFilterBy, ECharacterFilterBy::Fire);
}

}  // namespace
}  // namespace kest
