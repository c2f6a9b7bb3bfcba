/*
 * Runs the table sync against a loopback server and checks what it leaves on disk. In the fixture
 * Serve sets what the server answers, Sync runs one attempt, and the store is then read back raw
 * through Stored or decoded through ReadJson. Relaunch shuts the main loop down, which the tests
 * use between attempts to stand for a new start. The last two tests need no server and check the
 * sync address and the text of the index.
 */
#include <gmock/gmock.h>

#include "core/config/config.h"
#include "engine/async/main_loop.h"
#include "engine/io/files.h"
#include "engine/io/zip.h"
#include "engine/json/value.h"
#include "engine/text/format.h"
#include "packer/cache.h"
#include "packer/tables.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/loopback_server.h"
#include "support/source_folder.h"
#include "tables/client/store/table_stream.h"
#include "tables/client/store/table_stream_meta.h"
#include "tables/client/store/table_stream_process.h"
#include "tables/client/store/table_stream_version.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using Files = std::map<std::string, std::string>;
using Reply = test::LoopbackServer::Reply;
using KeTableStreamReader::ReadJson;
using KeTableStreamWriter::GetPath;

constexpr const char* kPath = "/api/metasync/sync";

std::string Zip(const Files& files, const std::string& password = {}) {
  ZipWriter zip(password);
  for (const auto& [name, bytes] : files) zip.Add(name, bytes);
  return zip.Finish();
}

Reply Answer(const char* result, int version, std::string body = {}) {
  return {.headers = {{"Kest-Result", result}, {"Kest-Meta-Bundle-Version", ToString(version)}}, .body = body};
}

class TableSync : public testing::Test {
 protected:
  TableSync() {
    // Were the names tested with their folders, this one would keep every file out of the index.
    SetDataFolder(DataFolder() / "my.meta");
    // Bundle zips with the TableZipPassword that this puts into config, so it has to run before a
    // test builds a bundle.
    config.Read(ReadFile(test::SourceFolder() / "resources/settings.json"));
  }

  // A bundle is a zip within a zip: the outer one takes the password, the inner one with the
  // tables has none.
  std::string Bundle(const Files& tables, const std::string& info = "v") const {
    return Zip({{"_bundleInfo.json", info}, {"tables.zip", Zip(tables)}}, config.TableZipPassword);
  }

  // Sends the bundle to whoever has another.
  void Serve(int version, std::string bundle, std::string info) {
    // The lambda copies its captures, because it answers requests after Serve has returned.
    server.Handle(kPath, [=](const test::LoopbackServer::Request& request) {
      const bool isCurrent = json::Parse(request.body)["bundle_info"].AsString() == info;
      return isCurrent ? Answer("KTR_ALREADY_LATEST_META_BUNDLE", version) : Answer("KTR_SUCCESS", version, bundle);
    });
  }
  void Serve(int version, const Files& tables) { Serve(version, Bundle(tables, ToString(version)), ToString(version)); }

  bool Sync(bool force = false) { return test::Await(process.RunAsync(force)); }
  static void Relaunch() { MainLoop::Shutdown(); }

  // The bytes are those on the disk, still encrypted, and the keys are bare file names.
  static Files Stored() {
    Files files;
    for (const auto& file : ListFiles(GetPath())) files[file.filename()] = ReadFile(file);
    return files;
  }

  KeConfig& config = KeConfigManager::Current();
  test::LoopbackServer server;
  // Built from the server's address, so it must be declared after server: members are initialised
  // in order of declaration. The sync swaps the last folder, live, for metasync/sync, which leads
  // to kPath.
  KeTableStreamProcess process{server.Url("/api/live/")};
};

TEST_F(TableSync, FillsTheStoreOnceAndEveryTableLoadsFromIt) {
  packer::Cache cache(DataFolder() / "cache");
  const auto tables = packer::ReadTables(test::SourceFolder() / "resources", cache);
  const auto [info, zip] = packer::MakeSyncBundle(tables.served, config.TableZipPassword);
  Serve(5, zip, info);
  ASSERT_TRUE(Sync());
  // With nothing stored yet the client sends {} as its info, which differs from the info served
  // above, so it gets the bundle.
  EXPECT_EQ(server.Requests()[0].body, R"({"bundle_info":"{}"})");
  EXPECT_EQ(KeTableStreamVersion::Instance().Version(), 5);
  EXPECT_TRUE(ListFiles(KeTableStreamWriter::GetTempPath()).empty());

  const Files before = Stored();
  // Equal contents alone would not show a file replaced by an identical one; the folder's time
  // changes when entries are added, removed or renamed.
  const auto writtenAt = std::filesystem::last_write_time(GetPath());
  Relaunch();
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(Stored() == before);
  EXPECT_TRUE(std::filesystem::last_write_time(GetPath()) == writtenAt);

  KeTableManager& manager = KeTableManager::Instance();
  manager.LoadTable(GameLanguage::English);
  EXPECT_TRUE(manager.LoadSuccess);
  EXPECT_EQ(manager.Entries().size(), 164);
}

TEST_F(TableSync, StoresWhatOpensslWould) {
  // 43 bytes in UTF-8, so the cipher has to chain three blocks of 16 and pad the last one by 5.
  const std::string table = R"([{"Id":1,"Str":"더 길어서 두 블록"}])";
  Serve(1, {{"A.json", table}});
  ASSERT_TRUE(Sync());

  // "c2e07b19-a6d4-4e", the start of the pass phrase.
  constexpr const char* kKey = "63326530376231392d613664342d3465";
  WriteFile(DataFolder() / "plain", table);
  // Key and initial vector are the same 16 bytes. With -a and -A the output is Base64 on a single
  // line, as the result is compared with the stored file byte by byte.
  const std::string command = Format("cd '{0}' && openssl enc -aes-128-cbc -K {1} -iv {1} -a -A -in plain -out cipher",
                                     DataFolder().string(), kKey);
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Stored()["A.json"], ReadFile(DataFolder() / "cipher"));
}

TEST_F(TableSync, ADamagedStoreIsNoticedAndFetchedAgain) {
  // A changed byte, a missing table, an index that cannot be decoded, one that lists nothing, and
  // no index at all.
  const std::function<void()> damages[] = {
      [] { WriteFile(GetPath("A.json"), "*" + ReadFile(GetPath("A.json")).substr(1)); },
      [] { std::filesystem::remove(GetPath("A.json")); },
      [] { WriteFile(GetPath("Meta.Table.json"), "not Base64"); },
      [] { KeTableStreamWriter::Write("Meta.Table.json", "{}", true); },
      [] { std::filesystem::remove(GetPath("Meta.Table.json")); },
  };
  Serve(1, {{"A.json", "[1]"}});
  ASSERT_TRUE(Sync());
  for (const auto& damage : damages) {
    damage();
    Relaunch();
    EXPECT_FALSE(Sync());
    // The forced attempt also makes the store whole again for the next damage in the list.
    EXPECT_TRUE(Sync(true));
    EXPECT_EQ(ReadJson("A.json"), "[1]");
  }
}

TEST_F(TableSync, OnlyAForcedAttemptDropsOldFiles) {
  Serve(1, {{"A.json", "[1]"}, {"Old.json", "[]"}});
  ASSERT_TRUE(Sync());
  Serve(2, {{"A.json", "[2]"}});
  ASSERT_TRUE(Sync());
  // Bundle 2 has no Old.json, yet the copy from bundle 1 is still readable after an ordinary sync.
  EXPECT_EQ(ReadJson("A.json") + ReadJson("Old.json"), "[2][]");
  Relaunch();
  EXPECT_TRUE(Sync());
  ASSERT_TRUE(Sync(true));
  EXPECT_FALSE(FileExists(GetPath("Old.json")));
}

TEST_F(TableSync, AnAnswerWithoutABundleLeavesTheStoreAlone) {
  Serve(1, {{"A.json", "[1]"}});
  ASSERT_TRUE(Sync());
  const Files before = Stored();

  test::ExpectError("table meta download error:(");
  // The last answer below has a body of 1001 bytes, one more than this allows.
  process.MaxBodySize = 1000;
  // The number 1 is taken for success just as KTR_SUCCESS is, so the fourth answer fails for its
  // empty body.
  for (const Reply& reply :
       {Reply{.hangUp = true}, Reply{.status = 500}, Reply{.body = "no result"}, Answer("1", 1),
        Answer("KTR_INVALID_SESSION", 1, "x"), Answer("18", 2), Answer("1", 1, std::string(1001, 'x'))}) {
    server.On(kPath, reply);
    EXPECT_FALSE(Sync(true));
    EXPECT_EQ(Stored(), before);
  }
}

TEST_F(TableSync, RefusesBadBundles) {
  // The limit is on the sum: two tables of 60,000 bytes are refused together at 120,000, while one
  // of them alone is accepted at the end.
  process.MaxUnpackedSize = 100'000;
  const std::string large(60'000, ' ');
  const std::string bundles[] = {
      "not a zip",
      Zip({{"tables.zip", Zip({{"A.json", "[]"}})}}, "another password"),
      Zip({{"tables.zip", "not a zip"}}, config.TableZipPassword),
      Bundle({{"../../Escaped.json", "[]"}}),
      Bundle({{"folder/A.json", "[]"}}),
      Bundle({{"A.json", large}, {"B.json", large}}),
  };
  for (const std::string& bundle : bundles) {
    server.On(kPath, Answer("1", 1, bundle));
    EXPECT_FALSE(Sync());
    EXPECT_FALSE(FileExists(GetPath("Meta.Table.json")));
  }
  EXPECT_FALSE(FileExists(GetPath("../Escaped.json")));

  // The bundle info is not needed, and that of the failed attempts must not stand in for it.
  server.On(kPath, Answer("1", 1, Zip({{"a.zip", Zip({{"A.json", large}})}}, config.TableZipPassword)));
  // The inner zip is found although it is named a.zip and not tables.zip.
  EXPECT_TRUE(Sync());
  EXPECT_EQ(KeTableStreamVersion::Instance().GetBundleInfoJson(), "{}");
}

// The disk's own answer again once the test ends, whichever way it ends.
struct RoomRestored {
  ~RoomRestored() { SetRoomForTests(std::nullopt); }
};

// How much more room the sync asks for, or 0 when it has enough.
std::uintmax_t MissingRoom(const std::function<bool()>& sync) {
  try {
    EXPECT_TRUE(sync());
  } catch (const NoRoom& noRoom) {
    return noRoom.missing;
  }
  // A sync that returns false ends here as well, but has then failed the test through the
  // expectation above.
  return 0;
}

// A disk with room for the bundle but not for what it unpacks to hears how much more the tables need, and that much
// is enough. What an earlier attempt left is cleared first, and an update counts the room its old tables give back.
TEST_F(TableSync, AsksForTheRoomThatUnpackingTakes) {
  const RoomRestored restored;
  Files tables;
  // 40 tables of 30,000 bytes make 1,200,000, but each is a run of one digit and packs to very
  // little, so the bundle is far smaller than its contents.
  for (int i = 0; i < 40; ++i) tables[Format("T{0}.json", i)] = std::string(30'000, '1' + i % 8);
  const std::string bundle = Bundle(tables, "1");
  Serve(1, bundle, "1");
  WriteFile(KeTableStreamWriter::GetTempPath() / "tables.zip", std::string(100'000, 'x'));

  const std::uintmax_t room = 4 * bundle.size();
  SetRoomForTests(room);
  const std::uintmax_t missing = MissingRoom([&] { return Sync(); });
  EXPECT_GT(missing, 0);
  EXPECT_TRUE(ListFiles(KeTableStreamWriter::GetTempPath()).empty());
  EXPECT_TRUE(Stored().empty());

  SetRoomForTests(room + missing);
  ASSERT_TRUE(Sync());
  // At the end of the unpacking the bundle, its inner zip and the plain tables lie beside the stored copies.
  std::uintmax_t held = bundle.size() + Zip(tables).size();
  for (const auto& [name, table] : tables) held += table.size();
  for (const auto& [name, bytes] : Stored()) held += name == "Meta.Table.json" ? 0 : bytes.size();
  EXPECT_GE(room + missing, held);

  // The same tables anew, in about the room that the bundle and its unpacking take beside the stored ones.
  for (auto& [name, table] : tables) table[0] = '2';
  Serve(2, Bundle(tables, "2"), "2");
  std::uintmax_t stored = 0;
  for (const auto& [name, bytes] : Stored()) stored += bytes.size();
  SetRoomForTests(room + missing - stored / 2);
  EXPECT_EQ(MissingRoom([&] { return Sync(); }), 0);
  EXPECT_EQ(ReadJson("T0.json")[0], '2');
}

// Trailing slashes go first, then the last folder of the path: api/live// becomes
// api/metasync/sync. An address without a path has nothing to lose, and its port stays.
TEST(TableStore, TheSyncUrlKeepsItsHost) {
  EXPECT_EQ(KeTableStreamProcess::GetMetaSyncURL("https://a.example/api/live//"),
            "https://a.example/api/metasync/sync");
  EXPECT_EQ(KeTableStreamProcess::GetMetaSyncURL("https://a.example:81/"), "https://a.example:81/metasync/sync");
}

TEST(TableStore, TheIndexWritesEverythingAsStrings) {
  WriteFile(DataFolder() / "A.json", "abc");
  // A name ending in .meta gets no entry, so the index lists A.json alone.
  WriteFile(DataFolder() / "A.json.meta", "");
  KeMetaTableJson meta = KeTableStreamMetaMaker::Create(4, true, DataFolder());
  meta.BuiltAt = "then";
  // The CRC-32 of "abc" is 0x352441C2, and 0xC2412435 is 3259049013.
  EXPECT_EQ(KeTableStreamMetaParser::Serialize(meta),
            R"({"MetaVersion":"4","BuiltNum":"0","BuiltAt":"then","AssetBundles":)"
            R"({"A.json":{"Encrypt":"True","Crc":"3259049013","Size":"3","DLC":""}},"DLCs":{}})");
}

}  // namespace
}  // namespace kest
