#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <system_error>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "protocol/core/tutorial.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/store_state.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "server/host/order_book.h"
#include "server/lost_changes.h"
#include "support/child_process.h"
#include "support/expected_errors.h"
#include "support/power_cut.h"
#include "support/server_test.h"
#include "support/store_test.h"
#include "tables/catalogue/shop_rows.h"

// Only the machine's trouble leaves a file as it is: whatever else SQLite, or writing a file anew, refuses in one of
// the store's files is damage of that file, which is written anew from its rows or comes back from its backup, told.
namespace kest::server {
namespace {

namespace fs = std::filesystem;

// Where the header keeps them.
constexpr std::size_t kWriteVersion = 18;
constexpr std::size_t kSchemaFormat = 47;

void SetByte(const fs::path& file, std::size_t at, char byte) {
  std::string bytes = ReadFile(file);
  ASSERT_NE(bytes[at], byte);
  bytes[at] = byte;
  WriteFile(file, bytes);
}

// SQL run on the closed file, through a connection that leaves its log taken in.
void RunSql(const fs::path& file, const std::string& sql) {
  server::Database db(file);
  db.Execute(sql);
  db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

// The table made again without the constraints that this server gives it, keeping its rows, and then the SQL run.
void Loosen(const fs::path& file, const std::string& table, const std::string& columns, const std::string& then) {
  RunSql(file, Format("ALTER TABLE {0} RENAME TO loosened; CREATE TABLE {0}({1}); "
                      "INSERT INTO {0} SELECT * FROM loosened; DROP TABLE loosened; {2}",
                      table, columns, then));
}

// A table's text in the schema given a CHECK that its rows fail.
void AddFailingCheck(const fs::path& file, const std::string& table) {
  RunSql(file, Format("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, 'body TEXT NOT NULL', "
                      "'body TEXT NOT NULL CHECK(length(body) < 2)') WHERE name = '{0}'; PRAGMA writable_schema=OFF",
                      table));
}

// The same file with every row as it was and its text kept in another encoding, as another program may write it: its
// header, schema and rows copied over a connection of each.
void Reencode(const fs::path& file, std::string_view encoding = "UTF-16le") {
  const fs::path copy = fs::path(file) += ".utf16";
  std::vector<std::string> schema;
  std::vector<std::string> tables;
  std::int64_t application = 0;
  std::int64_t version = 0;
  {
    server::Database from(file, server::Database::Access::ReadOnly);
    application = from.Pragma("application_id");
    version = from.Pragma("user_version");
    server::Database::Statement& objects =
        from.Prepared("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC");
    while (objects.Step()) {
      schema.emplace_back(objects.Text(2));
      if (objects.Text(0) == "table") tables.emplace_back(objects.Text(1));
    }
  }
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &raw), SQLITE_OK);
    std::string sql = Format("PRAGMA encoding='{0}';", encoding);
    for (const std::string& object : schema) sql += object + ";";
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
  }
  {
    server::Database from(file, server::Database::Access::ReadOnly);
    server::Database to(copy);
    to.Transaction([&] {
      server::Stamp(to, application, version);
      for (const std::string& table : tables) {
        server::Database::Statement& count =
            from.Prepared(Format("SELECT count(*) FROM pragma_table_info('{0}')", table));
        ASSERT_TRUE(count.Step());
        const int columns = static_cast<int>(count.Int(0));
        count.Run();
        std::string values;
        for (int at = 1; at <= columns; ++at) values += Format("{0}?{1}", at == 1 ? "" : ", ", at);
        server::Database::Statement& rows = from.Prepared(Format("SELECT * FROM {0}", table));
        server::Database::Statement& insert = to.Prepared(Format("INSERT INTO {0} VALUES({1})", table, values));
        while (rows.Step()) {
          for (int at = 0; at < columns; ++at) BindColumn(insert, at + 1, rows, at);
          insert.Run();
        }
      }
    });
    to.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  for (const char* end : {"-wal", "-shm"}) fs::remove(fs::path(file) += end);
  fs::rename(copy, file);
  for (const char* end : {"-wal", "-shm"}) fs::remove(fs::path(copy) += end);
}

// What stands in the way of keeping a file aside in damaged/.
void BlockDamaged(const fs::path& damaged, bool isPlainFile) {
  fs::remove_all(damaged);
  if (isPlainFile) {
    WriteFile(damaged, "not a folder");
  } else {
    fs::create_symlink(damaged.parent_path() / "nowhere" / "at all", damaged);
  }
}

class StorageRefusals : public test::StoreTest {
 protected:
  KTResult Purchase(const std::string& order) {
    const auto row = Tables().ShopDia().Get(0);
    KTResult refusal = KTResult::KTR_SUCCESS;
    EXPECT_TRUE(Game().SettlePurchase(session, {.orderId = order, .productId = row->GoogleProductID, .rowId = row->Id},
                                      &refusal));
    return refusal;
  }

  // Her account and the book backed up with group 7, then group 8 and an order since; every file closed with its log
  // taken in, so that its header and schema are as the file itself holds them, and kept. Gives her mails.
  std::size_t Prepare() {
    const std::size_t mails = ChangeSinceTheBackup(true);
    Stop();
    for (const fs::path& file : {Database(), Book()}) RunSql(file, "SELECT 1");
    KeepPrepared();
    test::AllowError("[Server]");
    return mails;
  }

  // At the next start she plays on: written anew, holding what she held and told of nothing, or restored and told,
  // with the order since delivered again; a purchase settles then, and at the start after, which mends nothing.
  void ExpectPlaysOn(bool isRestored, std::size_t mails) {
    LogInDemo();
    EXPECT_EQ(GroupId(), isRestored ? 7 : 8);
    EXPECT_EQ(Told(), isRestored ? 1u : 0u);
    EXPECT_EQ(Mails(), mails + (isRestored ? 1 : 0));
    EXPECT_TRUE(HasSettled("since the backup"));
    EXPECT_EQ(Purchase("at that start"), KTResult::KTR_SUCCESS);
    EXPECT_EQ(Mails(), mails + (isRestored ? 2 : 1));
    SetGroupId(9);
    const int errors = test::ErrorCount("[Server]");
    Start(true);
    LogInDemo();
    EXPECT_EQ(GroupId(), 9) << "what she does is written";
    EXPECT_EQ(Purchase("at the next"), KTResult::KTR_SUCCESS);
    EXPECT_EQ(Mails(), mails + (isRestored ? 3 : 2));
    EXPECT_EQ(Told(), isRestored ? 1u : 0u);
    EXPECT_EQ(test::ErrorCount("[Server]"), errors) << "mended whole";
  }
};

// What SQLite refuses in her account, or the writing anew of it, with her backup beside it, never shuts her out: rows
// that read are written anew whole, however the file's header, encoding or constraints differ from ours, and a file
// whose rows do not read, or break a constraint of ours that its schema lacks, comes back from its backup, told. Where
// damaged/ cannot take what it was, it is kept beside it instead.
TEST_F(StorageRefusals, WhatSqliteRefusesInAnAccountIsDamageMended) {
  const std::size_t mails = Prepare();
  const fs::path file = Database();
  const fs::path damaged = folder / "damaged";
  const std::string settled = "order_id TEXT, body TEXT NOT NULL, digest INTEGER NOT NULL";
  const struct {
    const char* name;
    std::function<void()> damage;
    bool isRestored;
    // Where what it was is kept.
    fs::path aside;
  } cases[] = {
      {"its schema's format from a later SQLite", [&] { SetByte(file, kSchemaFormat, 5); }, true,
       damaged / file.filename()},
      {"its header letting it be read and not written", [&] { SetByte(file, kWriteVersion, 3); }, false,
       damaged / file.filename()},
      {"its text truly kept as UTF-16", [&] { Reencode(file); }, false, damaged / file.filename()},
      {"its text truly kept as UTF-16 big-endian", [&] { Reencode(file, "UTF-16be"); }, false,
       damaged / file.filename()},
      {"a CHECK that its rows fail", [&] { AddFailingCheck(file, "item"); }, false, damaged / file.filename()},
      {"an order settled twice, its key gone",
       [&] { Loosen(file, "settled", settled, "INSERT INTO settled SELECT * FROM settled LIMIT 1"); }, true,
       damaged / file.filename()},
      {"an order without an id, its key gone",
       [&] { Loosen(file, "settled", settled, "INSERT INTO settled VALUES(NULL, '{}', 0)"); }, true,
       damaged / file.filename()},
      {"damaged/ a plain file",
       [&] {
         BlockDamaged(damaged, true);
         AddFailingCheck(file, "record");
       },
       false, fs::path(file) += ".damaged"},
      {"damaged/ leading nowhere",
       [&] {
         BlockDamaged(damaged, false);
         SetByte(file, kSchemaFormat, 5);
       },
       true, fs::path(file) += ".damaged"},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.name);
    PutBack();
    change.damage();
    const int restores = test::ErrorCount("is restored");
    ExpectPlaysOn(change.isRestored, mails);
    EXPECT_EQ(test::ErrorCount("is restored") > restores, change.isRestored);
    EXPECT_TRUE(FileExists(change.aside)) << change.aside;
    EXPECT_EQ(test::ErrorCount("cannot be opened for now"), 0);
  }
}

// The order book likewise: what SQLite or its writing anew refuses is mended, and every purchase settles, at that start
// and the next, with nothing delivered twice or told.
TEST_F(StorageRefusals, WhatSqliteRefusesInTheBookIsDamageMended) {
  const std::size_t mails = Prepare();
  const fs::path book = Book();
  ASSERT_TRUE(FileExists(folder / "backups" / "book" / "orders.db"));
  const fs::path damaged = folder / "damaged";
  const struct {
    const char* name;
    std::function<void()> damage;
    fs::path aside;
  } cases[] = {
      {"its schema's format from a later SQLite", [&] { SetByte(book, kSchemaFormat, 5); }, damaged / "orders.db"},
      {"its header letting it be read and not written", [&] { SetByte(book, kWriteVersion, 3); },
       damaged / "orders.db"},
      {"its text truly kept as UTF-16", [&] { Reencode(book); }, damaged / "orders.db"},
      {"a CHECK that its rows fail", [&] { AddFailingCheck(book, "settled"); }, damaged / "orders.db"},
      {"an account known without a name, its key gone",
       [&] { Loosen(book, "known", "account TEXT", "INSERT INTO known VALUES(NULL)"); }, damaged / "orders.db"},
      {"an order booked twice, its key gone",
       [&] {
         Loosen(book, "settled", "order_id TEXT, account TEXT NOT NULL, body TEXT NOT NULL, digest INTEGER NOT NULL",
                "INSERT INTO settled SELECT * FROM settled LIMIT 1");
       },
       damaged / "orders.db"},
      {"damaged/ a plain file",
       [&] {
         BlockDamaged(damaged, true);
         SetByte(book, kWriteVersion, 3);
       },
       fs::path(book) += ".damaged"},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.name);
    PutBack();
    change.damage();
    const int mended = test::ErrorCount("the order book");
    LogInDemo();
    EXPECT_EQ(GroupId(), 8);
    EXPECT_EQ(Told(), 0u);
    EXPECT_EQ(Mails(), mails);
    EXPECT_EQ(Purchase("at that start"), KTResult::KTR_SUCCESS);
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_GT(test::ErrorCount("the order book"), mended);
    EXPECT_TRUE(FileExists(change.aside)) << change.aside;
    const int errors = test::ErrorCount("[Server]");
    Start(true);
    LogInDemo();
    EXPECT_EQ(Purchase("at the next"), KTResult::KTR_SUCCESS);
    EXPECT_EQ(Mails(), mails + 2);
    EXPECT_EQ(test::ErrorCount("[Server]"), errors) << "mended whole";
  }
}

// A book that a newer server wrote is left as it is, and a purchase refused for it says so, never that the disk is
// full; her account plays on meanwhile.
TEST_F(StorageRefusals, APurchaseRefusedByANewerBookSaysSo) {
  const std::size_t mails = Prepare();
  RunSql(Book(), "PRAGMA user_version=3");
  const std::string newer = ReadFile(Book());
  LogInDemo();
  EXPECT_EQ(GroupId(), 8);
  EXPECT_EQ(Purchase("refused"), KTResult::KTR_BAD_CLIENT_REVISION);
  EXPECT_FALSE(HasSettled("refused"));
  EXPECT_EQ(Mails(), mails);
  Stop();
  EXPECT_EQ(ReadFile(Book()), newer);
}

// A power cut at any sync of the start that mends her account, as it writes it anew from its rows or restores it,
// loses nothing: the start after finishes the mending, and she holds what she held, or is told of the restore once.
TEST_F(StorageRefusals, APowerCutAtAnySyncOfAMendingLosesNothing) {
  constexpr int kMostSyncs = 200;
  const std::size_t mails = Prepare();
  const struct {
    const char* name;
    std::function<void()> damage;
    bool isRestored;
  } cases[] = {
      {"written anew", [&] { Reencode(Database()); }, false},
      {"restored", [&] { SetByte(Database(), kSchemaFormat, 5); }, true},
  };
  std::mt19937 chance(2027);
  for (const auto& mending : cases) {
    SCOPED_TRACE(mending.name);
    int cut = 1;
    for (; cut <= kMostSyncs; ++cut) {
      SCOPED_TRACE(Format("the cut at sync {0}", cut));
      PutBack();
      mending.damage();
      const std::uint32_t seed = chance();
      const pid_t child = fork();
      if (child == 0) {
        test::CutPowerAtSync(cut, seed);
        Start(true);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 0) break;
      ASSERT_EQ(WEXITSTATUS(status), test::kPowerCutExit);
      LogInDemo();
      EXPECT_EQ(GroupId(), mending.isRestored ? 7 : 8);
      EXPECT_EQ(Told(), mending.isRestored ? 1u : 0u);
      EXPECT_EQ(Mails(), mails + (mending.isRestored ? 1 : 0));
      EXPECT_TRUE(HasSettled("since the backup"));
      EXPECT_EQ(test::ErrorCount("cannot be opened for now"), 0);
    }
    EXPECT_GT(cut, 1) << "the mending syncs nothing";
    EXPECT_LE(cut, kMostSyncs) << "the power went at every sync";
  }
}

// The files that a mending in part would leave, in the data folder and its accounts' and backups' folders.
std::vector<std::string> StepsLeft(const fs::path& folder) {
  std::vector<std::string> left;
  for (const fs::path& each : {folder, folder / "accounts", folder / "backups", folder / "backups" / "book"}) {
    for (const auto& file : ListFiles(each)) {
      const std::string name = file.filename().string();
      for (const char* end : {".draft", ".restoring", ".restored"}) {
        if (name.find(end) != std::string::npos) left.push_back(name);
      }
    }
  }
  return left;
}

// A kill or a power cut at any step of the start that mends her account or the book, writing it anew from its rows or
// restoring it from its backup, loses nothing: a start after it finishes or undoes the mending, she holds all that the
// whole mending left her, told of a restore only where her backup was used, and the start after that finds nothing
// to mend. The steps are every sync, of a file or a folder, and every rename.
TEST_F(StorageRefusals, AKillOrAPowerCutAtAnyStepOfAMendingLosesNothing) {
  const auto row = Tables().ShopDia().Get(0);
  const std::size_t mails = Prepare();
  // An order that only the book holds, in its backup too, as a purchase whose own write failed leaves it: each
  // opening of her account until her login delivers it.
  {
    OrderBook book(Book(), folder / "backups" / "book", folder / "damaged");
    book.Settle(AccountStore::KeyOf("tester", 1),
                {.order_id = "only booked", .product_id = row->GoogleProductID, .row_id = row->Id});
    book.BackUp();
  }
  RunSql(Book(), "SELECT 1");
  KeepPrepared();
  const struct {
    const char* name;
    std::function<void()> damage;
    // Her account, from its backup, which she is told of; the book's own restore tells her nothing.
    bool isRestored;
  } cases[] = {
      {"her account's header letting it be read and not written", [&] { SetByte(Database(), kWriteVersion, 3); },
       false},
      {"a row of her account deleted under its seal",
       [&] {
         RunSql(Database(),
                "DELETE FROM item WHERE (list, seq) = (SELECT list, seq FROM item WHERE list = 'Account.mail_list' "
                "ORDER BY seq LIMIT 1)");
       },
       true},
      {"the book's rows failing a CHECK", [&] { AddFailingCheck(Book(), "settled"); }, false},
      {"the book's schema format from a later SQLite", [&] { SetByte(Book(), kSchemaFormat, 5); }, false},
  };
  // All that a mending may touch of hers.
  const auto holding = [&] {
    return Game().Read([](Call& call) {
      std::string orders;
      for (const std::string& order : call.State<StoreState>().settled_orders) orders += "'" + order + "' ";
      const auto told = std::ranges::count(call.account.mail_list, 14, &MailProto::meta_id);
      return Format("group {0}, {1} mails, {2} told, {3} pieces, {4} gold, orders {5}",
                    call.State<TutorialProto>().group_id, call.account.mail_list.size(), told, call.ReadEquips().size(),
                    call.user.gold_free, orders);
    });
  };
  // The store's start alone, which mends what it finds, without the game's tables around it.
  const auto startStore = [&] {
    const AccountStore store(Accounts(), [](const std::string&, const JournalledAnswer&) {});
  };
  std::mt19937 chance(2028);
  for (const auto& mending : cases) {
    SCOPED_TRACE(mending.name);
    // The steps of the start that mends, without those of the backups that it leaves to the store's own thread.
    PutBack();
    mending.damage();
    test::Child counting([&](int output) {
      test::KillAtSync(0, test::Counted::ThisThread);
      startStore();
      test::Say(output, Format("{0}\n", test::SyncsSoFar()));
    });
    const std::string counted = counting.Wait();
    ASSERT_TRUE(counting.HasEndedWell());
    ASSERT_THAT(counted, testing::MatchesRegex("[0-9]+\n"));
    const int steps = std::stoi(counted);
    EXPECT_GT(steps, 2) << "the mending takes no steps";

    // What the whole mending leaves her.
    PutBack();
    mending.damage();
    const std::string whole = holding();
    EXPECT_EQ(GroupId(), mending.isRestored ? 7 : 8);
    EXPECT_EQ(Told(), mending.isRestored ? 1u : 0u);
    // The orders since the backup and in the book alone are delivered, once.
    EXPECT_EQ(Mails(), mails + Told() + 1);
    EXPECT_EQ(Game().Read([](Call& call) { return call.State<StoreState>().settled_orders.size(); }), 3u);
    EXPECT_TRUE(HasSettled("only booked"));

    for (int step = 1; step <= steps; ++step) {
      for (const bool isKill : {true, false}) {
        SCOPED_TRACE(Format("{0} at step {1}", isKill ? "a kill" : "a power cut", step));
        PutBack();
        mending.damage();
        const std::uint32_t seed = chance();
        test::Child starting([&](int) {
          if (isKill) {
            test::KillAtSync(step, test::Counted::ThisThread);
          } else {
            test::CutPowerAtSync(step, seed, test::Counted::ThisThread);
          }
          startStore();
        });
        starting.Wait();
        ASSERT_TRUE(starting.HasEndedBy(isKill ? test::kKilledExit : test::kPowerCutExit));
        LogInDemo();
        EXPECT_EQ(holding(), whole);
        Stop();
        const int errors = test::ErrorCount("[Server]");
        startStore();
        EXPECT_EQ(test::ErrorCount("[Server]"), errors) << "mended whole";
        EXPECT_THAT(StepsLeft(folder.Path()), testing::IsEmpty());
      }
    }
  }
}

// The machine's trouble is a closed list, by SQLite's codes and the system's errors, and everything else is damage.
TEST(FailureOfAnError, IsTroubleOnlyWhereTheMachineSaysSo) {
  const struct {
    const char* name;
    std::function<void()> raise;
    Failure failure;
  } cases[] = {
      {"a full disk", [] { throw DatabaseError("full", SQLITE_FULL); }, Failure::FullDisk},
      {"a write with no room", [] { throw DatabaseError("io", SQLITE_IOERR, ENOSPC); }, Failure::FullDisk},
      {"an I/O error", [] { throw DatabaseError("io", SQLITE_IOERR, EIO); }, Failure::Trouble},
      {"no memory", [] { throw std::bad_alloc(); }, Failure::Trouble},
      {"a lock held", [] { throw DatabaseError("busy", SQLITE_BUSY); }, Failure::Trouble},
      {"the file limit", [] { throw DatabaseError("open", SQLITE_CANTOPEN, EMFILE); }, Failure::Trouble},
      {"a file not ours to write", [] { throw DatabaseError("open", SQLITE_CANTOPEN, EACCES); }, Failure::Trouble},
      {"a folder on a read-only disk",
       [] { throw fs::filesystem_error("rename", std::error_code(EROFS, std::generic_category())); }, Failure::Trouble},
      {"a folder that cannot be synced", [] { throw Unsynced("sync"); }, Failure::Trouble},
      {"a newer server's", [] { throw NotForThisServer("newer"); }, Failure::Newer},
      {"an unsupported file format", [] { throw DatabaseError("format", SQLITE_ERROR); }, Failure::Damage},
      {"a constraint", [] { throw DatabaseError("constraint", SQLITE_CONSTRAINT); }, Failure::Damage},
      {"a read-only header", [] { throw DatabaseError("read-only", SQLITE_READONLY); }, Failure::Damage},
      {"a file that cannot be opened, unsaid why", [] { throw DatabaseError("open", SQLITE_CANTOPEN); },
       Failure::Damage},
      {"a file where a folder should be",
       [] { throw fs::filesystem_error("rename", std::error_code(ENOTDIR, std::generic_category())); },
       Failure::Trouble},
      {"a file gone", [] { throw fs::filesystem_error("rename", std::error_code(ENOENT, std::generic_category())); },
       Failure::Damage},
      {"anything else", [] { throw IoError("the copy fails its checks"); }, Failure::Damage},
  };
  for (const auto& error : cases) {
    try {
      error.raise();
    } catch (const std::exception& raised) {
      EXPECT_EQ(FailureOf(raised), error.failure) << error.name;
    }
  }
}

}  // namespace
}  // namespace kest::server
