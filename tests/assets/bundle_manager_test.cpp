/*
 * Runs the asset bundle manager against a loopback server and a temporary folder, to pin down
 * which files it fetches, keeps, replaces or refuses. The bundles member is the source: it is laid
 * out as files in the folder, and Publish() puts the server's share of them online. A test changes
 * that member, a server reply or a local file, then calls Start(), which acts as a fresh process
 * on the same files, and compares the result code, the requests and the readable assets. Tests
 * that must step in halfway use Launch() and await its task themselves. The last test feeds the
 * meta parser directly, without a server.
 */
#include "assets/bundles/asset_bundle_manager.h"

#include "core/config/config.h"
#include "engine/async/main_loop.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/resources/content.h"
#include "engine/text/strings.h"
#include "packer/bundles.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"

namespace kest {
namespace {

using enum KeSystemResultCode;
using packer::Delivery;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using Reply = test::LoopbackServer::Reply;

// These must equal the URLs that Publish() derives, because served[kUi] with an unknown key would
// quietly add an empty body.
const std::string kMeta = "/Android/A1/Meta.json";
const std::string kOndemandMeta = "/Android/A1/Meta.Ondemand.json";
const std::string kUi = "/Android/A1/Bundles/ui.ab";
const std::string kVoice = "/Android/Ondemand/voice_a.ab";

class BundleManager : public testing::Test {
 protected:
  BundleManager() {
    SetDataFolder(folder / "data");
    Content::SetFolder(folder.Path());
    KeConfigManager::Current().AssetBundleVersion = "1";
    for (const auto& [path, bytes] : packer::LayOutBundles(bundles, "1")) WriteFile(folder / path, bytes);
    Publish();
  }
  // The settings are the process's, and some tests change them.
  ~BundleManager() override {
    // The loop goes down first, since the callbacks given out in Launch() point to this fixture,
    // whose members are destroyed right after this body.
    MainLoop::Shutdown();
    KeConfigManager::Current() = settings;
  }

  // Puts `bundles` on the server; what the client shipped with stays as it is.
  void Publish() {
    for (const auto& [path, bytes] : packer::LayOutBundles(bundles, "1")) {
      if (!path.starts_with("server/")) continue;
      // Cuts the leading folder but keeps the slash: "server/Android/A1/Meta.json" becomes
      // "/Android/A1/Meta.json".
      const std::string url = path.substr(path.find('/'));
      served[url] = bytes;
      // Also puts a good reply back where a test had set a bad one, which several tests rely on.
      server.On(url, {.body = bytes});
    }
  }

  // Like a new process: nothing is left but the files.
  Task<KeSystemResult> Launch(CancellationToken token = {}) {
    MainLoop::Shutdown();
    // Taken after the shutdown, so that Fetched() leaves out what earlier launches asked for.
    requestsBefore = server.Requests().size();
    notices = 0;
    Manager().AssetUrl = server.Url();
    Manager().ShowDownloadNotice = [this] { return Notice(); };
    test::Await(Manager().LoadBuiltinNonUpdatableAsync());
    // The returned task is still running, so a caller can cancel it or unload the game in the
    // middle. The progress lists are not cleared between launches, so their exact contents can be
    // checked only after a test's first one.
    return Manager().DownloadAndLoadAssetBundlesAsync(
        token, [this](const auto& progress) { percents.push_back(progress.TotalPercent()); },
        [this](int loaded, int toLoad) { loads.emplace_back(loaded, toLoad); });
  }

  // Returns the code of the main download only. The on-demand meta is loaded even after a failure,
  // and its own result is dropped.
  KeSystemResultCode Start() {
    const KeSystemResultCode code = test::Await(Launch()).ResultCode;
    test::Await(Manager().LoadMetaForOnDemandAsync());
    return code;
  }

  // Agrees at once, so no download waits for a player, and counts how often one was announced.
  Task<bool> Notice() {
    ++notices;
    co_return true;
  }

  // The file names asked for since the last launch.
  std::vector<std::string> Fetched(std::string_view extension = ".ab") const {
    // A name appears once for each request, so a retried file is listed more than once.
    std::vector<std::string> names;
    const auto requests = server.Requests();
    for (const auto& request : std::span(requests).subspan(requestsBefore)) {
      if (request.path.ends_with(extension)) names.push_back(request.path.substr(request.path.rfind('/') + 1));
    }
    return names;
  }

  static KeAssetBundleManager& Manager() { return KeAssetBundleManager::Instance(); }
  static std::filesystem::path Local(std::string_view name) { return KeAssetBundleManager::GetLocalAssetPath(name); }
  static void AllowDownloadErrors() { test::AllowError("DL]"); }

  test::TempFolder folder;
  // Copied while the members are initialised, before the constructor's body sets its own bundle
  // version.
  const KeConfig settings = KeConfigManager::Current();
  test::LoopbackServer server;
  // The deliveries decide what a first start does: "builtin" and "table" are shipped, "ui" and
  // "sound" have to be downloaded, and "voice_a" waits until it is asked for.
  packer::Bundles bundles = {{"builtin", {Delivery::Builtin, {{"Builtin/title", "title"}}}},
                             {"table", {Delivery::BuiltinUpdatable, {{"Table/Char", "rows 1"}}}},
                             {"ui", {Delivery::Updatable, {{"UI/Home", "home 1"}}}},
                             {"sound", {Delivery::Updatable, {{"Sound/Tune", std::string(100'000, 'a')}}}},
                             {"voice_a", {Delivery::OnDemand, {{"Voice_A/line", "hello"}}}}};
  std::map<std::string, std::string> served;
  std::size_t requestsBefore = 0;
  int notices = 0;
  std::vector<float> percents;
  std::vector<std::pair<int, int>> loads;
};

TEST_F(BundleManager, DownloadsOnlyWhatIsMissingOrChanged) {
  ASSERT_EQ(Start(), Success);
  EXPECT_THAT(Fetched(), UnorderedElementsAre("ui.ab", "sound.ab"));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  // The three are table, ui and sound; the builtin bundle is loaded in a step of its own
  // beforehand and is not counted.
  EXPECT_THAT(loads, ElementsAre(std::pair(1, 3), std::pair(2, 3), std::pair(3, 3)));
  EXPECT_THAT(Resources::Paths(), ElementsAre("Builtin/title", "Sound/Tune", "Table/Char", "UI/Home"));
  EXPECT_TRUE(Manager().IsMainAssetBundlesLoaded);

  ASSERT_EQ(Start(), Success);
  // With all files in place only the two metas are requested, and no notice is shown.
  EXPECT_THAT(Fetched(""), ElementsAre("Meta.json", "Meta.Ondemand.json"));
  EXPECT_EQ(notices, 0);

  bundles["table"].assets["Table/Char"] = "rows 2";
  Publish();
  ASSERT_EQ(Start(), Success);
  EXPECT_THAT(Fetched(), ElementsAre("table.ab"));
  EXPECT_EQ(Resources::Read("Table/Char"), "rows 2");

  Manager().OnUnloadGame();
  EXPECT_THAT(Resources::Paths(), IsEmpty());
}

TEST_F(BundleManager, AFailedDownloadKeepsTheOldFileAndTheNextStartResumes) {
  AllowDownloadErrors();
  ASSERT_EQ(Start(), Success);
  // Copied now, because Publish() below overwrites the served bytes with the new version.
  const std::string oldBundle = served[kUi];
  const std::string oldMeta = served[kMeta];
  bundles["ui"].assets["UI/Home"] = "home 2";
  Publish();
  const std::string good = served[kUi];

  // The reply with "home 3" has the right length, so only its content gives it away; the next two
  // are four bytes too long and one byte too short. The 500 reply carries a good body, which must
  // still not be accepted.
  const std::pair<Reply, KeSystemResultCode> cases[] = {
      {{.body = good, .cutAfter = 20}, AssetBundle_DownloadFileNetworkFailed},
      {{.hangUp = true}, AssetBundle_DownloadFileNetworkFailed},
      {{.body = Replace(good, "home 2", "home 3")}, AssetBundle_DownloadFileNetworkFailed},
      {{.body = good + "more"}, AssetBundle_DownloadFileNetworkFailed},
      {{.body = good.substr(1)}, AssetBundle_DownloadFileNetworkFailed},
      {{.status = 404}, AssetBundle_DownloadFileNotFound},
      {{.status = 500, .body = good}, AssetBundle_DownloadFileHttpFailed},
  };
  for (const auto& [reply, code] : cases) {
    server.On(kUi, reply);
    EXPECT_EQ(Start(), code);
    EXPECT_GE(Fetched().size(), 2) << "tried again";
    EXPECT_FALSE(Manager().IsMainAssetBundlesLoaded);
    EXPECT_EQ(ReadFile(Local("ui.ab")), oldBundle);
    // The old meta has to stay with the old bundle: if the new one were saved after a failed
    // download, it would describe a file that is not there.
    EXPECT_EQ(ReadFile(Local("Meta.json")), oldMeta);
    EXPECT_FALSE(FileExists(Local("ui.ab.part")));
  }

  // The first reply breaks off after 20 bytes and the second is whole, so a retry within a single
  // start is enough.
  server.Script(kUi, {{.body = good, .cutAfter = 20}, {.body = good}});
  EXPECT_EQ(Start(), Success);
  EXPECT_EQ(Resources::Read("UI/Home"), "home 2");
}

TEST_F(BundleManager, ResumesAfterBeingCancelledOrKilledInMidDownload) {
  server.On(kUi, {.body = served[kUi], .held = true});
  const CancellationSource source;
  const Task<KeSystemResult> cancelled = Launch(source.Token());
  // With the reply for ui.ab held back, the arrival of sound.ab proves that the download is
  // halfway when it is cancelled.
  ASSERT_TRUE(test::RunUntil([] { return FileExists(Local("sound.ab")); }));
  source.Cancel();
  EXPECT_EQ(test::Await(cancelled).ResultCode, AssetBundle_Canceled);

  Launch();
  ASSERT_TRUE(test::RunUntil([&] { return !Fetched().empty(); }));
  // Stops this launch without cancelling it. Its task was never kept, so nothing awaits the
  // outcome.
  MainLoop::Shutdown();
  // What a killed process leaves, having no chance to tidy up.
  WriteFile(Local("ui.ab.part"), served[kUi].substr(0, 30));
  EXPECT_FALSE(FileExists(Local("ui.ab")));

  server.Release();
  EXPECT_EQ(Start(), Success);
  // The finished sound.ab is kept, so only ui.ab is fetched, and the 30 leftover bytes do not
  // spoil its content.
  EXPECT_THAT(Fetched(), ElementsAre("ui.ab"));
  EXPECT_EQ(Resources::Read("UI/Home"), "home 1");
  EXPECT_FALSE(FileExists(Local("ui.ab.part")));
}

TEST_F(BundleManager, StartsOverWhenTheServerChangesMeanwhile) {
  AllowDownloadErrors();
  // In the first round the client gets an old meta with its matching old bundle, and has to find
  // out afterwards that the meta has changed. In the second the old meta meets a new bundle that
  // does not fit it.
  for (const bool fileChangesFirst : {false, true}) {
    std::filesystem::remove_all(Local(""));
    const Reply oldMeta{.body = served[kMeta]};
    const Reply oldBundle{.body = served[kUi]};
    // Grows in each round, "home 1+" and then "home 1++", so that the old and new replies always
    // differ.
    bundles["ui"].assets["UI/Home"] += "+";
    Publish();
    server.Script(kMeta, {oldMeta, {.body = served[kMeta]}});
    if (!fileChangesFirst) server.Script(kUi, {oldBundle, {.body = served[kUi]}});

    EXPECT_EQ(Start(), Success);
    // One notice for each pass: the first with the old meta, the second after starting over.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(Resources::Read("UI/Home"), bundles["ui"].assets["UI/Home"]);
  }
}

TEST_F(BundleManager, ReportsBadMetas) {
  // A bundle name that leads out of the folder makes the whole meta invalid, just as a body that
  // is not JSON does. The on-demand meta has a code of its own.
  const std::tuple<std::string, Reply, KeSystemResultCode> cases[] = {
      {kMeta, {.hangUp = true}, AssetBundle_NetworkFailed},
      {kMeta, {.status = 404}, AssetBundle_HttpFailed},
      {kMeta, {.body = "<html>"}, AssetBundle_InvalidMetaFile},
      {kMeta, {.body = Replace(served[kMeta], "\"ui\"", "\"../ui\"")}, AssetBundle_InvalidMetaFile},
      {kOndemandMeta, {.body = "[]"}, AssetBundle_InvalidOndemandMetaFile},
  };
  for (const auto& [path, reply, code] : cases) {
    // Undoes the bad reply of the case before, so that each case has one fault only.
    Publish();
    server.On(path, reply);
    EXPECT_EQ(Start(), code);
  }
}

TEST_F(BundleManager, AcceptsAChecksumInEitherByteOrderOrNone) {
  const std::uint32_t crc = Crc32(served[kUi]);
  // The published meta lists the checksum with its bytes reversed, as 0x12345678 becomes
  // 0x78563412. Without this check the replacement below could match nothing and the test would
  // pass on an unchanged meta.
  ASSERT_THAT(served[kMeta], testing::HasSubstr(std::to_string(ReverseBytes(crc))));
  // The plain order comes first, then 0, which stands for no checksum. The reversed order is what
  // the other tests' starts use.
  for (const std::uint32_t listed : {crc, 0u}) {
    std::filesystem::remove_all(Local(""));
    server.On(kMeta, {.body = Replace(served[kMeta], std::to_string(ReverseBytes(crc)), std::to_string(listed))});
    EXPECT_EQ(Start(), Success);
  }
}

TEST_F(BundleManager, ReplacesDamagedLocalFiles) {
  // Left by an update that the server took back; the shipped copy is the current one.
  WriteFile(Local("table.ab"), "stale");
  ASSERT_EQ(Start(), Success);
  EXPECT_EQ(Resources::Read("Table/Char"), "rows 1");

  // The wrong size is enough for the file to be fetched again.
  WriteFile(Local("ui.ab"), "short");
  EXPECT_EQ(Start(), Success);
  EXPECT_THAT(Fetched(), ElementsAre("ui.ab"));

  test::ExpectError("Load assetBundle fail : ui.ab");
  MainLoop::Shutdown();
  // The same size as the real bundle, so the damage comes out only when the file is loaded. That
  // start fails, but the next one succeeds, so the bad file does not block the game for good.
  WriteFile(Local("ui.ab"), std::string(served[kUi].size(), 'x'));
  EXPECT_EQ(Start(), AssetBundle_LoadFailed);
  EXPECT_EQ(Start(), Success);

  // One changed character leaves the size as it was, and a size check alone could not tell. With
  // the preference set, table.ab is fetched too, which the start after "short" did not do.
  WriteFile(Local("ui.ab"), Replace(served[kUi], "home 1", "home ?"));
  Preferences::SetInt("AssetDLForceCrc", 1);
  EXPECT_EQ(Start(), Success);
  EXPECT_THAT(Fetched(), UnorderedElementsAre("ui.ab", "table.ab"));
}

TEST_F(BundleManager, AFolderThatCannotBeWrittenIsNotRetried) {
  AllowDownloadErrors();
  // Writing a file below this path turns ui.ab.part into a folder, so the download cannot open its
  // partial file there.
  WriteFile(Local("ui.ab.part/in the way"), "");
  EXPECT_EQ(Start(), AssetBundle_DownloadFileException);
  // A single request, whereas the network failures above are tried at least twice: asking again
  // would not help a folder that refuses the write.
  EXPECT_EQ(server.RequestCount(kUi), 1);
}

// As on a full disk: the game starts with what it has, and hears what it could not keep.
TEST_F(BundleManager, AMetaThatCannotBeSavedDoesNotStopTheStart) {
  ASSERT_EQ(Start(), Success);
  std::filesystem::remove(Local("Meta.Ondemand.json"));
  WriteFile(Local("Meta.Ondemand.json/in the way"), "");
  const Task<KeSystemResult> started = Launch();
  int unsaved = 0;
  // Subscribed after Launch(), which begins with a shutdown, and before the await that takes the
  // start to its end.
  const Disposable heard = Manager().OnNotSaved.Subscribe([&] { ++unsaved; });
  EXPECT_EQ(test::Await(started).ResultCode, Success);
  EXPECT_EQ(unsaved, 1);
  EXPECT_TRUE(Manager().IsMainAssetBundlesLoaded);
}

TEST_F(BundleManager, ASoftRestartEndsTheLoad) {
  KeConfigManager::Current().AssetBundleSourceForAndroid = AssetBundleSource::StreamingAssets;
  // The error for table.ab has to appear; those for the other bundles may or may not, depending on
  // how far the load came.
  test::ExpectError("Load assetBundle canceled : table.ab");
  test::AllowError("Load assetBundle canceled");
  const Task<KeSystemResult> start = Launch();
  Manager().OnUnloadGame();
  EXPECT_EQ(test::Await(start).ResultCode, AssetBundle_Canceled);
  // Even the builtin asset is gone, although Launch() had waited for its load.
  EXPECT_THAT(Resources::Paths(), IsEmpty());
}

TEST_F(BundleManager, FetchesAnOnDemandBundleOnceWhenAsked) {
  AllowDownloadErrors();
  ASSERT_EQ(Start(), Success);
  EXPECT_EQ(Manager().NeedDownLoadSize("Voice_A"), served[kVoice].size());
  // UI/Home adds nothing, since its bundle is already there after the start. Bundle names are
  // matched without regard to case: "Voice_A" finds "voice_a".
  EXPECT_EQ(Manager().CalculateOnDemandDownloadSize({"Voice_A/line", "UI/Home"}), served[kVoice].size());
  const auto ensure = [](std::string path) { return Manager().EnsureOnDemandAssetBundleIsLoadedAsync({}, {path}); };
  EXPECT_FALSE(test::Await(ensure("Voice_B/line")));

  server.On(kVoice, {.status = 503});
  EXPECT_FALSE(test::Await(ensure("Voice_A/line")));

  Publish();
  // The failed attempts are counted first, as their number is not fixed.
  const int failed = server.RequestCount(kVoice);
  const Task<bool> first = ensure("Voice_A/line");
  // Asked while the first request is still under way, so both share one download. The bundle has
  // no asset called "other", yet the answer is true: what is ensured is the bundle, not the asset.
  EXPECT_TRUE(test::Await(ensure("voice_a/other")));
  EXPECT_TRUE(test::Await(first));
  EXPECT_EQ(server.RequestCount(kVoice), failed + 1);

  ASSERT_EQ(Start(), Success);
  EXPECT_FALSE(Manager().IsNeedOnDemandAssetBundle("Voice_A"));
  // After a restart the bundle is on disk but not needed again; preparing the asset makes it
  // readable with no new download.
  EXPECT_TRUE(test::Await(Manager().PrepareAssetAsync("Voice_A/line", {})));
  EXPECT_EQ(Resources::Read("Voice_A/line"), "hello");
  EXPECT_THAT(Fetched(), IsEmpty());
}

TEST_F(BundleManager, AFullyShippedBuildAsksTheServerForNothing) {
  KeConfigManager::Current().AssetBundleSourceForAndroid = AssetBundleSource::StreamingAssets;
  ASSERT_EQ(Start(), Success);
  EXPECT_FALSE(Manager().IsNeedOnDemandAssetBundle("Voice_A"));
  EXPECT_TRUE(test::Await(Manager().EnsureOnDemandAssetBundleIsLoadedAsync({}, {"Voice_A/line"})));
  // Each of the five bundles holds one asset, so equal counts mean that all are loaded, the
  // on-demand one included.
  EXPECT_EQ(Resources::Paths().size(), bundles.size());
  EXPECT_THAT(server.Requests(), IsEmpty());
}

TEST(BundleMeta, FiltersByLoadTypeAndVariantAndRefusesBadMembers) {
  const auto read = [](const std::string& members, const std::string& version = "2") {
    return ProcessMetaData(R"({"Path":"p","MetaVersion":)" + version + R"(,"AssetBundles":{)" + members + "}}",
                           EAssetBundleLoadType::Updatable | EAssetBundleLoadType::BuiltinUpdatable, {"Korean"});
  };
  const auto entry = [](const std::string& key, const std::string& type = "1", const std::string& crc = "1") {
    return '"' + key + R"(":{"hash":"h","size":"7","ldType":)" + type + R"(,"crc":)" + crc + "}";
  };

  // Two of the five stay: "a.b" in the Korean variant and "e", whose load type is a quoted number.
  // The English variant and the load types 8 and 0 are dropped. The first checksum is the largest
  // that 32 bits hold.
  const auto meta = read(entry("a.b.korean", "1", "4294967295") + "," + entry("a.b.english") + "," + entry("c", "8") +
                         "," + entry("d", "0") + "," + entry("e", "\"2\""));
  ASSERT_EQ(meta->Entries.size(), 2);
  EXPECT_EQ(meta->FindByBundleName("a.b")->crc, 4294967295u);
  EXPECT_EQ(meta->FindByFilename("e.ab")->size, 7);

  // An unexpected meta version gives an empty list and not a null result.
  EXPECT_THAT(read(entry("a"), "3")->Entries, IsEmpty());
  // Load type 8 would be filtered out anyway, so a null result shows that names are checked even
  // for entries that are not kept.
  for (const char* key : {"", "..", "/etc/x", "a/b", R"(a\\b)", R"(a\u0000)"})
    EXPECT_FALSE(read(entry(key, "8"))) << key;
  // Values of the wrong kind throw, whereas a bad name returns null, so a caller has to handle
  // both.
  EXPECT_THROW(read(entry("a", "1", "-1")), std::runtime_error);
  EXPECT_THROW(read(R"("a":5)"), std::runtime_error);
}

}  // namespace
}  // namespace kest
