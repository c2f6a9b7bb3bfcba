#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "protocol/battle_guild/arena.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/core/account.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/core/push.h"
#include "protocol/core/tutorial.h"
#include "protocol/shop_event/mail.h"
#include "server/host/account_files.h"
#include "server/host/account_rows.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "support/disk_room.h"
#include "support/expected_errors.h"
#include "support/server_test.h"
#include "support/temp_folder.h"

// Trouble of the machine's, a full disk or the file limit, is no damage: the account waits as it is for a start or a
// login that can open it, and every other account, and every read, goes on.
namespace kest::server {
namespace {

using enum KTResult;
namespace fs = std::filesystem;

class StorageInTrouble : public test::ServerTest {
 protected:
  // A full disk or the file limit, and what she is told of it at the login.
  struct Trouble {
    const char* name;
    KTResult told;
    std::function<void()> begin;
  };

  std::vector<Trouble> Troubles() {
    return {{"a full disk", KTR_DB_EXCEPTION, [this] { room.Limit(0); }},
            {"the file limit", KTR_EXCEPTION_SHARD_MAPPER, [this] { files.emplace(2); }}};
  }
  void EndTrouble() {
    room.Lift();
    files.reset();
    AccountStore::onStep = {};
  }

  fs::path Accounts() { return folder / "accounts"; }
  fs::path Database(std::string_view id = "tester") { return Accounts() / (AccountStore::KeyOf(id, 1) + ".db"); }
  int GroupId() {
    return Game().Read([](Call& call) { return call.State<TutorialProto>().group_id; });
  }
  int MailsOf(int meta) {
    return Game().Read([meta](Call& call) {
      return static_cast<int>(std::ranges::count(call.account.mail_list, meta, &MailProto::meta_id));
    });
  }
  bool IsToldOfNoRoom() {
    return std::ranges::any_of(pushes, [](const KTFrame& push) {
      return push.id == ChannelServerProtocol::NOTICE_NOTI_ID && push.bytes.find("no room left") != std::string::npos;
    });
  }

  test::DiskRoom room;
  std::optional<test::FileLimit> files;
};

// At a start that cannot open the account, nothing is moved or written: she hears why at the login, and once the
// trouble is over her next login, or the next start, finds her game as it was, with nothing restored.
TEST_F(StorageInTrouble, AStartThatCannotOpenAnAccountLeavesItAsItIs) {
  LogInDemo();
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  Stop();
  const std::string saved = ReadFile(Database());
  test::AllowError("order book");
  for (const Trouble& trouble : Troubles()) {
    SCOPED_TRACE(trouble.name);
    test::ExpectError("cannot be opened for now");
    trouble.begin();
    Start(true);
    EXPECT_EQ(Send(LoginReq{.platform_id = "tester"}).result, trouble.told);
    EndTrouble();
    EXPECT_EQ(ReadFile(Database()), saved);
    EXPECT_FALSE(fs::exists(folder / "damaged"));
    // Signing in again is enough.
    LogInDemo();
    EXPECT_EQ(GroupId(), 7);
    EXPECT_EQ(MailsOf(14), 0);
    Start(true);
    LogInDemo();
    EXPECT_EQ(GroupId(), 7);
    Stop();
  }
}

// A new player's first login that fails leaves no file behind, so the next one makes her account; and an empty file
// that an older server left of such a login is no damage that shuts her out.
TEST_F(StorageInTrouble, AFirstLoginThatFailsLeavesNothing) {
  const auto signUp = [&] { return Send(UserRegisterReq{1, "Tester", "Poppy", JobType::JT_SWORDMAN}).result; };
  std::vector<Trouble> troubles = Troubles();
  // She has no saved game to be told cannot be read: her first, not reading back as it was written, is gone.
  troubles.push_back(
      {"a first save that does not read back", KTR_EXCEPTION_SHARD_MAPPER, [this] {
         AccountStore::onStep = [this](std::string_view step) {
           if (step != "draft sealed") return;
           server::Database(With(Database(), kDraft)).Execute("DELETE FROM record WHERE name = 'Account.user_info'");
         };
       }});
  for (const Trouble& trouble : troubles) {
    SCOPED_TRACE(trouble.name);
    test::ExpectError("cannot make the account");
    Start(false);
    Ok(LoginReq{.platform_id = "tester"});
    trouble.begin();
    EXPECT_EQ(signUp(), trouble.told);
    EndTrouble();
    EXPECT_FALSE(fs::exists(Database()));
    Start(false);
    Ok(LoginReq{.platform_id = "tester"});
    EXPECT_EQ(signUp(), KTR_SUCCESS);
    Stop();
    fs::remove_all(folder.Path());
    fs::create_directory(folder.Path());
  }

  const std::pair<const char*, std::function<void()>> leftovers[] = {
      {"an empty file", [&] { WriteFile(Database(), ""); }},
      {"tables without rows", [&] {
         server::Database db{Database()};
         db.Execute("CREATE TABLE record(name TEXT PRIMARY KEY, body TEXT NOT NULL, digest INTEGER NOT NULL)");
       }}};
  for (const auto& [name, leave] : leftovers) {
    SCOPED_TRACE(name);
    test::ExpectError("was never made");
    fs::remove_all(folder.Path());
    fs::create_directories(Accounts());
    leave();
    Start(false);
    Ok(LoginReq{.platform_id = "tester"});
    EXPECT_EQ(signUp(), KTR_SUCCESS);
    Start(false);
    Ok(LoginReq{.platform_id = "tester"});
    EXPECT_EQ(Relogin()->user_info->user_name, "Tester");
    Stop();
  }
}

// A connection opened while another holds the file's lock waits for it from its first statement on, as one opened again
// beside a backup's connection must.
TEST(DatabaseBesideAnother, WaitsForItsLockFromItsFirstStatement) {
  const test::TempFolder folder;
  const fs::path file = folder / "beside.db";
  Database(file).Execute("CREATE TABLE t(x)");
  auto holder = std::make_unique<Database>(file);
  holder->Execute("PRAGMA locking_mode=EXCLUSIVE");
  holder->Execute("BEGIN EXCLUSIVE; INSERT INTO t VALUES(1)");
  std::promise<void> opening;
  std::thread release([&] {
    opening.get_future().wait();
    holder->Execute("COMMIT");
    holder.reset();
  });
  opening.set_value();
  EXPECT_NO_THROW(Database(file).Execute("INSERT INTO t VALUES(2)"));
  release.join();
}

// What SQLite refuses names its extended code, and SQLite's own account of it reaches the log: a refusal of the disk's
// is then told apart from another of the same kind.
TEST(DatabaseBesideAnother, ItsRefusalsAndItsOwnLogQuoteTheExtendedCode) {
  const test::TempFolder folder;
  Database db(folder / "refusing.db");
  db.Execute("CREATE TABLE t(x INTEGER PRIMARY KEY)");
  db.Execute("INSERT INTO t VALUES(1)");
  std::vector<std::string> heard;
  const LogListener listener([&](LogLevel, std::string_view line) { heard.emplace_back(line); });
  const std::string code = std::to_string(SQLITE_CONSTRAINT_PRIMARYKEY);
  try {
    db.Prepared("INSERT INTO t VALUES(1)").Run();
    ADD_FAILURE() << "a second row of the same key was taken";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.code, SQLITE_CONSTRAINT);
    EXPECT_THAT(error.what(), testing::HasSubstr("code " + code));
  }
  EXPECT_THAT(heard,
              testing::Contains(testing::AllOf(testing::HasSubstr("[SQLite]"), testing::HasSubstr("constraint failed"),
                                               testing::HasSubstr("code " + code))));
}

// A folder that cannot be synced leaves a rename in it not yet on the disk: that is the machine's trouble, thrown.
TEST(DatabaseBesideAnother, AFolderThatCannotBeSyncedIsTrouble) {
  const test::TempFolder folder;
  try {
    SyncFolderOf(folder / "gone" / "account.db");
    ADD_FAILURE() << "a folder that is not there was synced";
  } catch (const IoError& error) {
    EXPECT_EQ(FailureOf(error), Failure::Trouble);
    EXPECT_THAT(error.what(), testing::HasSubstr("gone"));
  }
  EXPECT_NO_THROW(SyncFolderOf(folder / "account.db"));
}

// Files that are no accounts, or accounts past mending, are left as they are, and every other account opens.
TEST_F(StorageInTrouble, AFileThatIsNoAccountStopsNothing) {
  LogInDemo();
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  Stop();
  std::string damaged = ReadFile(Database());
  for (std::size_t page = 4096; page + 64 < damaged.size(); page += 4096) damaged.replace(page, 64, 64, '\xff');
  const fs::path backups = folder / "backups";
  const std::vector<std::pair<fs::path, std::string>> strays = {
      {backups / "junk.db", "not a database at all"},
      {Accounts() / "junk.db", std::string(8192, '\x5a')},
      // A server number too large to read, named so that it comes before the save below.
      {Accounts() / "10000000000-0a0b.json", "{}"},
      // Removed, with its backup zeroed.
      {backups / Database("gone").filename(), std::string(8192, '\0')},
      // Damaged, and its backup too.
      {Database("both"), damaged},
      {backups / Database("both").filename(), damaged}};
  for (const auto& [file, bytes] : strays) WriteFile(file, bytes);
  // A save of the old form behind it still takes its new name.
  WriteFile(Accounts() / "3-ab.json", "{}");
  test::AllowError("");
  Start(true);
  LogInDemo();
  EXPECT_EQ(GroupId(), 7);
  EXPECT_EQ(Send(LoginReq{.platform_id = "both"}).result, BadAccountData);
  for (const auto& [file, bytes] : std::span(strays).first(3)) EXPECT_EQ(TryReadFile(file), bytes) << file;
  EXPECT_FALSE(fs::exists(Accounts() / "3-ab.json"));
}

// On a full disk every read answers, whatever it would record on the day's first call, and a login on a new day
// reaches the lobby, where she is told that the disk is full; a change is refused whole. What the reads would have
// recorded is written with the first request that finds room.
TEST_F(StorageInTrouble, ReadsAndANewDaysLoginAnswerOnAFullDisk) {
  LogInDemo();
  PassSeconds(24 * 60 * 60);
  room.Limit(0);
  test::ExpectError("waits");
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_SUCCESS);
  EXPECT_EQ(Send(GuildInfoReq{}).result, KTR_SUCCESS);
  EXPECT_EQ(Send(PvpInfoReq{}).result, KTR_SUCCESS);
  EXPECT_EQ(Send(MailInfoReq{}).result, KTR_SUCCESS);
  test::ExpectError("MailRewardReq failed");
  const std::string mail = Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; });
  EXPECT_EQ(Send(MailRewardReq{{mail}}).result, KTR_SERVER_EXCEPTION);
  Relogin();
  // The lobby opens, and once it has settled the banner tells her.
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_SUCCESS);
  pushes.clear();
  test::AllowError("a tick failed");
  Game().Tick();
  EXPECT_FALSE(IsToldOfNoRoom());
  PassSeconds(3);
  Game().Tick();
  EXPECT_TRUE(IsToldOfNoRoom());

  room.Lift();
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_SUCCESS);
  Start(true);
  Ok(LoginReq{.platform_id = "tester"});
  EXPECT_TRUE(Game().Read([](Call& call) { return call.user.token_refresh_at >= call.StartOfToday(); }));
}

// A database that a newer server wrote is refused, with a word, and left as it is; this server marks its own.
TEST_F(StorageInTrouble, ADatabaseOfANewerServerIsRefusedAndLeftAsItIs) {
  LogInDemo();
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  Stop();
  const auto pragma = [](const fs::path& file, const char* name) { return server::Database(file).Pragma(name); };
  for (const fs::path& file : {Database(), folder / "orders.db"}) {
    EXPECT_NE(pragma(file, "application_id"), 0) << file;
    EXPECT_EQ(pragma(file, "user_version"), 2) << file;
  }
  server::Database(Database()).Execute("PRAGMA user_version=3");
  const std::string newer = ReadFile(Database());
  test::ExpectError("a newer server wrote it");
  Start(true);
  EXPECT_EQ(Send(LoginReq{.platform_id = "tester"}).result, KTR_BAD_CLIENT_REVISION);
  Stop();
  EXPECT_EQ(ReadFile(Database()), newer);
  EXPECT_FALSE(fs::exists(folder / "damaged"));
}

// A start that stopped after a save from before took its database and before the answers kept beside it went aside
// moves them at the next, into a folder that is hers alone.
TEST_F(StorageInTrouble, AnswersFromBeforeGoAsideOnceTheDatabaseHasThem) {
  LogInDemo();
  Stop();
  const std::string key = AccountStore::KeyOf("tester", 1);
  const std::string answers = NameOf(key, "account answers") + ".log";
  WriteFile(Accounts() / (key + ".json"), "{}");
  WriteFile(folder / "answers" / answers, "\n");
  LogInDemo();
  EXPECT_FALSE(fs::exists(folder / "answers" / answers));
  EXPECT_TRUE(fs::exists(folder / "saves-before" / "answers" / answers));
  EXPECT_TRUE(fs::exists(folder / "saves-before" / "accounts" / (key + ".json")));
  struct stat status{};
  ASSERT_EQ(stat((folder / "saves-before").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// Only so many databases are open at once, the idle ones closed and opened again for a change, so that the accounts
// need not fit in the file limit three files each.
TEST_F(StorageInTrouble, MoreAccountsThanTheFileLimitHoldsAllOpenAndChange) {
  constexpr int kAccounts = 100;
  const auto id = [](int at) { return Format("player{0}", at); };
  LogInNew();
  Stop();
  for (int at = 0; at < kAccounts; ++at) fs::copy_file(Database(), Database(id(at)));
  files.emplace(220);
  Start(false);
  for (int at = 0; at < kAccounts; ++at) {
    SCOPED_TRACE(id(at));
    Ok(LoginReq{.platform_id = id(at)});
    // The login writes the time of its day.
    ASSERT_NE(Relogin(), nullptr);
  }
  Stop();
  files.reset();
}

}  // namespace
}  // namespace kest::server
