#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/core/tutorial.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/store_state.h"
#include "server/host/account_files.h"
#include "server/host/account_rows.h"
#include "server/host/account_seal.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "support/disk_room.h"
#include "support/expected_errors.h"
#include "support/server_test.h"
#include "support/store_test.h"
#include "support/temp_folder.h"

// An account's file is sound only when all of it is as the store last wrote it: a row gone, added, emptied or changed
// with a digest made for it, with the file closed, is damage, found at the next opening of the file, whether at a start
// or as a change opens it again after it was closed while idle.
namespace kest::server {
namespace {

namespace fs = std::filesystem;

class StorageSeal : public test::StoreTest {
 protected:
  std::size_t Pieces() {
    return Game().Read([](Call& call) { return static_cast<std::size_t>(call.account.equips.Count()); });
  }
  // Her account backed up with group 7, then changed to group 8 with an order, and closed with its log taken in.
  void PrepareChangesSinceTheBackup() {
    mails = ChangeSinceTheBackup();
    pieces = Pieces();
    Stop();
    server::Database(Database()).Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    fs::create_directories(folder / "prepared");
    for (const char* part : {"accounts", "backups"}) {
      fs::copy(folder / part, folder / "prepared" / part, fs::copy_options::recursive);
    }
    fs::copy_file(folder / "orders.db", folder / "prepared" / "orders.db");
  }
  void PutBack() {
    Stop();
    for (const char* part : {"accounts", "backups", "damaged"}) fs::remove_all(folder / part);
    for (const char* part : {"accounts", "backups"}) {
      fs::copy(folder / "prepared" / part, folder / part, fs::copy_options::recursive);
    }
    fs::copy_file(folder / "prepared" / "orders.db", folder / "orders.db", fs::copy_options::overwrite_existing);
    for (const char* end : {"-wal", "-shm"}) fs::remove(fs::path(folder / "orders.db") += end);
  }
  // Comes back from the backup, told, with the order since delivered again, the damaged file aside; and the start
  // after finds nothing more to mend.
  void ExpectRestored(int backedUpGroup = 7) {
    const int restores = test::ErrorCount("is restored");
    LogInDemo();
    EXPECT_GT(test::ErrorCount("is restored"), restores);
    EXPECT_EQ(GroupId(), backedUpGroup);
    EXPECT_EQ(Told(), 1u);
    EXPECT_TRUE(HasSettled("since the backup"));
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_TRUE(FileExists(folder / "damaged" / Database().filename()));
    const int errors = test::ErrorCount("[Server]");
    Start(true);
    LogInDemo();
    EXPECT_EQ(Told(), 1u);
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_EQ(test::ErrorCount("[Server]"), errors) << "mended whole";
  }

  std::size_t mails = 0;
  std::size_t pieces = 0;
};

// The first row of the list, as its place in the list.
std::int64_t FirstOf(server::Database& db, const std::string& list) {
  Database::Statement& first = db.Prepared("SELECT min(seq) FROM item WHERE list = ?1");
  first.Bind(1, list).Step();
  const std::int64_t seq = first.Int(0);
  first.Run();
  return seq;
}

void PutItem(server::Database& db, const std::string& list, std::int64_t seq, const std::string& body) {
  db.Prepared("INSERT OR REPLACE INTO item(list, seq, body, digest) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, list)
      .Bind(2, seq)
      .Bind(3, body)
      .Bind(4, RowDigest(ItemKey(list, seq), body))
      .Run();
}

std::string BodyOf(server::Database& db, const std::string& list, std::int64_t seq) {
  Database::Statement& item = db.Prepared("SELECT body FROM item WHERE list = ?1 AND seq = ?2");
  item.Bind(1, list).Bind(2, seq).Step();
  std::string body(item.Text(0));
  item.Run();
  return body;
}

// Each damage done to her closed file with every digest made to match, which no row's own check finds: an empty first
// item of each of her lists, a row gone from a list, a record or her first main character, a row added, a piece
// changed, a piece gone with the seal that would miss it, or with her file's version set back to one that keeps none.
// Each comes back from her backup and tells her so.
TEST_F(StorageSeal, ARowGoneAddedEmptiedOrChangedIsRestoredAndTold) {
  test::AllowError("is damaged");
  test::AllowError("is restored");
  PrepareChangesSinceTheBackup();
  using Damage = std::function<void(server::Database&)>;
  std::vector<std::pair<std::string, Damage>> cases;
  {
    server::Database db(Database(), server::Database::Access::Unchanging);
    Database::Statement& lists = db.Prepared("SELECT DISTINCT list FROM item");
    while (lists.Step()) {
      const std::string list(lists.Text(0));
      cases.emplace_back(Format("the first of {0} emptied", list),
                         [list](server::Database& db) { PutItem(db, list, FirstOf(db, list), ""); });
    }
  }
  ASSERT_GE(cases.size(), 5u);
  const auto remove = [](const std::string& list, int after) {
    return [list, after](server::Database& db) {
      db.Prepared("DELETE FROM item WHERE list = ?1 AND seq = ?2")
          .Bind(1, list)
          .Bind(2, FirstOf(db, list) + after)
          .Run();
    };
  };
  cases.emplace_back("a piece gone", remove("Account.equips", 3));
  cases.emplace_back("her first mail gone", remove("Account.mail_list", 0));
  cases.emplace_back("her first main character gone", remove("Account.main_chars", 0));
  cases.emplace_back("her player's record gone",
                     [](server::Database& db) { db.Execute("DELETE FROM record WHERE name = 'Account.user_info'"); });
  cases.emplace_back("a piece added twice", [](server::Database& db) {
    const std::int64_t first = FirstOf(db, "Account.equips");
    PutItem(db, "Account.equips", first + 100000, BodyOf(db, "Account.equips", first));
  });
  cases.emplace_back("a piece taken from another place", [](server::Database& db) {
    const std::int64_t first = FirstOf(db, "Account.equips");
    PutItem(db, "Account.equips", first, BodyOf(db, "Account.equips", first + 1));
  });
  cases.emplace_back("a piece gone with the seal", [remove](server::Database& db) {
    remove("Account.equips", 3)(db);
    db.Execute("DELETE FROM meta WHERE name = 'seal'");
  });
  cases.emplace_back("a piece gone, its version set back, its seal kept", [remove](server::Database& db) {
    remove("Account.equips", 3)(db);
    db.Execute(Format("PRAGMA user_version = {0}", kUnsealedVersion));
  });
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    PutBack();
    {
      server::Database db(Database());
      damage(db);
    }
    ExpectRestored();
  }
}

// A file that an older server wrote keeps no seal, whether stamped with its version or not stamped at all, or under a
// form of its own: it reads as it did (written anew from its rows, where its form is not ours), is sealed and stamped
// as its checks pass, and from then on a row gone from it is found.
TEST_F(StorageSeal, AFileOfAnOlderServerIsSealedAsItReads) {
  test::AllowError("is damaged");
  test::AllowError("is restored");
  test::AllowError("is written anew");
  PrepareChangesSinceTheBackup();
  const auto sealed = [&] {
    server::Database db(Database(), server::Database::Access::Unchanging);
    return db.Prepared("SELECT 1 FROM meta WHERE name = 'seal'").Step() &&
           db.Pragma("user_version") == kAccountVersion && db.Pragma("application_id") == kAccountApplication;
  };
  const struct {
    const char* name;
    std::string header;
    bool isReshaped = false;
  } cases[] = {
      {"stamped", Format("PRAGMA user_version = {0}", kUnsealedVersion)},
      {"unstamped", "PRAGMA user_version = 0; PRAGMA application_id = 0"},
      {"with an index of its own",
       Format("PRAGMA user_version = {0}; CREATE INDEX its_own ON item(body)", kUnsealedVersion), true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    PutBack();
    ASSERT_TRUE(sealed());
    server::Database(Database()).Execute(Format("DELETE FROM meta WHERE name = 'seal'; {0}", each.header));
    ASSERT_FALSE(sealed());
    const int errors = test::ErrorCount("[Server]");
    const int rewrites = test::ErrorCount("is written anew");
    LogInDemo();
    EXPECT_EQ(test::ErrorCount("is written anew") - rewrites, each.isReshaped ? 1 : 0);
    EXPECT_EQ(test::ErrorCount("[Server]") - errors, each.isReshaped ? 1 : 0);
    EXPECT_EQ(GroupId(), 8);
    EXPECT_EQ(Pieces(), pieces);
    Game().AwaitBackups();
    Stop();
    EXPECT_TRUE(sealed());
    server::Database(Database()).Execute("DELETE FROM item WHERE list = 'Account.mail_list'");
    // The start backed up what changed since the last.
    ExpectRestored(8);
  }
}

// A start checks her file without decoding her records: a row that does not read as its kind, written with its digest
// and seal as a faulty server would write it, is found as her login reads her account, which is then restored from the
// last backup that reads, and told.
TEST_F(StorageSeal, ARecordThatDoesNotDecodeIsFoundAtHerLogin) {
  test::AllowError("is damaged");
  test::AllowError("is restored");
  // The start's backup may copy it before her login, and then the one before stands in.
  test::AllowError("cannot stand in for the account");
  PrepareChangesSinceTheBackup();
  PutBack();
  {
    server::Database db(Database());
    Database::Statement& rows = db.Prepared("SELECT name, body FROM record WHERE body LIKE '%\"group_id\":8%'");
    std::vector<std::pair<std::string, std::string>> changed;
    while (rows.Step()) {
      std::string body(rows.Text(1));
      constexpr std::string_view kEight = "\"group_id\":8";
      body.replace(body.find(kEight), kEight.size(), "\"group_id\":\"eight\"");
      changed.emplace_back(rows.Text(0), body);
    }
    ASSERT_EQ(changed.size(), 1u);
    for (const auto& [name, body] : changed) {
      db.Prepared("UPDATE record SET body = ?2, digest = ?3 WHERE name = ?1")
          .Bind(1, name)
          .Bind(2, body)
          .Bind(3, RowDigest(name, body))
          .Run();
    }
    db.Transaction([&] { PutSeal(db, ReadSeal(db).rows); });
  }
  const int damaged = test::ErrorCount("is damaged");
  Start(true);
  EXPECT_EQ(test::ErrorCount("is damaged"), damaged) << "decoded at the start";
  ExpectRestored();
}

// A file's stamp, once the clock has passed its last change.
DatabaseStamp SettledStampOf(const fs::path& file) {
  std::optional<DatabaseStamp> stamp;
  while (!(stamp = StampOf(file))) std::this_thread::yield();
  return *stamp;
}

// What tells an opening that a file is as a check left it: any write to the file or its log, by whatever program, even
// of the bytes it held, gives another stamp.
TEST(DatabaseStamp, AnyWriteOfTheFileOrItsLogGivesAnother) {
  const test::TempFolder folder;
  const fs::path file = folder / "account.db";
  const fs::path log = With(file, "-wal");
  const std::string bytes = "the pages as checked";
  WriteFile(file, bytes);
  const auto overwrite = [&](const fs::path& path) {
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).write(bytes.data(), 4);
  };
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"its bytes written over with the same", [&] { overwrite(file); }},
      {"its mode changed", [&] { chmod(file.c_str(), 0644); }},
      {"a log beside it", [&] { WriteFile(log, bytes); }},
      {"its log's bytes written over with the same", [&] { overwrite(log); }},
      {"its log gone", [&] { fs::remove(log); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    const DatabaseStamp before = SettledStampOf(file);
    EXPECT_EQ(StampOf(file), before) << "nothing changed";
    each.change();
    EXPECT_NE(SettledStampOf(file), before);
  }
  fs::remove(file);
  EXPECT_EQ(StampOf(file), std::nullopt);
}

// The count of free pages that the header keeps, one more than the file has: only a check of the pages finds it.
void MiscountFreePages(const fs::path& file) {
  constexpr std::size_t kFreePages = 36;
  std::string bytes = ReadFile(file);
  ASSERT_GT(bytes.size(), kFreePages + 4);
  for (std::size_t at = kFreePages + 4; at-- > kFreePages;) {
    if (++bytes[at] != 0) break;
  }
  WriteFile(file, bytes);
}

// Her file changed after the start checked and closed it, before her first login: the login reads it whole, and
// compares it as every opening does, its pages among the rest, though the start found it sound.
TEST_F(StorageSeal, AFileChangedBetweenTheStartAndHerLoginIsFoundAtHerLogin) {
  test::AllowError("is damaged");
  test::AllowError("is restored");
  PrepareChangesSinceTheBackup();
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"a piece gone, every digest as it was",
       [&] {
         server::Database db(Database());
         db.Prepared("DELETE FROM item WHERE list = 'Account.equips' AND seq = ?1")
             .Bind(1, FirstOf(db, "Account.equips") + 3)
             .Run();
       }},
      {"its free pages miscounted", [&] { MiscountFreePages(Database()); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    PutBack();
    // With the log that a start leaves beside it, both older than the clock's tick, so that the start's check stamps
    // them and her login would take the pages as checked were they as it left them.
    {
      server::Database db(Database());
      db.LeaveAsItIs();
      db.Execute("SELECT count(*) FROM meta");
    }
    SettledStampOf(Database());
    const int damaged = test::ErrorCount("is damaged");
    Start(true);
    // What changed since the backup is backed up as the server starts, from the file as it was then.
    Game().AwaitBackups();
    ASSERT_EQ(test::ErrorCount("is damaged"), damaged);
    each.damage();
    ExpectRestored(8);
  }
}

bool IsOpen(const fs::path& file) {
  for (const auto& link : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (fs::read_symlink(link.path(), ignored) == file) return true;
  }
  return false;
}

// Her file closed while idle, as others play, and changed meanwhile: the change that opens it again compares it with
// its form and its seal. A trigger that would take her pieces away is found before anything goes through it, and the
// file written anew from its rows, so she holds every piece and every change then and at the next start; a row gone
// refuses the change, and her next login restores her account and tells her.
TEST_F(StorageSeal, AFileChangedWhileClosedAsIdleIsComparedAsItOpens) {
  constexpr int kOthers = 100;
  test::AllowError("is written anew");
  test::AllowError("is damaged");
  test::AllowError("is restored");
  const auto id = [](int at) { return Format("player{0}", at); };
  // The others are copies of her as she began.
  LogInDemo();
  Stop();
  for (int at = 0; at < kOthers; ++at) fs::copy_file(Database(), Database(id(at)));
  PrepareChangesSinceTheBackup();
  const struct {
    const char* name;
    const char* change;
    bool isRestored;
  } cases[] = {
      {"a trigger that takes pieces away",
       "CREATE TRIGGER lose AFTER INSERT ON item BEGIN DELETE FROM item WHERE list = 'Account.equips'; END", false},
      {"her mail gone", "DELETE FROM item WHERE list = 'Account.mail_list'", true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    PutBack();
    std::optional<test::FileLimit> files(220);
    Start(true);
    // What changed since the backup is backed up as the server starts.
    Game().AwaitBackups();
    LogInDemo();
    // Each other's change keeps theirs open, and closes the longest idle.
    for (int at = 0; at < kOthers; ++at) {
      Ok(LoginReq{.platform_id = id(at)});
      Relogin();
      SetGroupId(at);
    }
    ASSERT_FALSE(IsOpen(Database()));
    server::Database(Database()).Execute(each.change);
    LogInDemo();
    if (each.isRestored) {
      const int damaged = test::ErrorCount("is damaged");
      EXPECT_ANY_THROW(SetGroupId(9));
      EXPECT_GT(test::ErrorCount("is damaged"), damaged);
      ExpectRestored(8);
      continue;
    }
    const int rewrites = test::ErrorCount("is written anew");
    Settle("after the trigger");
    SetGroupId(9);
    EXPECT_GT(test::ErrorCount("is written anew"), rewrites);
    EXPECT_EQ(Pieces(), pieces);
    Stop();
    files.reset();
    const int errors = test::ErrorCount("[Server]");
    LogInDemo();
    EXPECT_EQ(test::ErrorCount("[Server]"), errors);
    EXPECT_EQ(Pieces(), pieces);
    EXPECT_EQ(GroupId(), 9);
    EXPECT_TRUE(HasSettled("after the trigger"));
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_TRUE(FileExists(folder / "damaged" / Database().filename()));
  }
}

}  // namespace
}  // namespace kest::server
