#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "server/handlers/store_state.h"
#include "server/host/account_seal.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "support/expected_errors.h"
#include "support/server_test.h"
#include "support/store_test.h"

// The order book is sound only when all of it is as the store last wrote it: a row gone, added, emptied or changed with
// a digest made for it, with the book closed, is damage found as it next opens, mended with every order kept.
namespace kest::server {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPlayers = {"tester", "player0", "player1"};

class BookSeal : public test::StoreTest {
 protected:
  static std::string KeyOf(const std::string& player) { return AccountStore::KeyOf(player, 1); }
  static std::string Order(const std::string& player, const char* when) { return Format("{0} {1}", player, when); }
  void LogInAs(const std::string& player) {
    if (player == kPlayers.front()) {
      LogInDemo();
      return;
    }
    Ok(LoginReq{.platform_id = player});
    Relogin();
  }

  // Each player with an order in the book's backup and one since, every file closed with its log taken in, and kept.
  void Prepare() {
    LogInDemo();
    Stop();
    for (const std::string& player : kPlayers) {
      if (player != kPlayers.front()) fs::copy_file(Accounts() / (KeyOf(kPlayers.front()) + ".db"), FileOf(player));
    }
    for (const char* when : {"before the backup", "since the backup"}) {
      Start(true);
      Game().AwaitBackups();
      for (const std::string& player : kPlayers) {
        LogInAs(player);
        Settle(Order(player, when));
        mails[player] = Mails();
      }
    }
    Stop();
    for (const std::string& player : kPlayers) RunSql(FileOf(player), "SELECT 1");
    RunSql(Book(), "SELECT 1");
    ASSERT_TRUE(FileExists(folder / "backups" / "book" / "orders.db"));
    KeepPrepared();
  }
  fs::path FileOf(const std::string& player) { return Accounts() / (KeyOf(player) + ".db"); }
  static void RunSql(const fs::path& file, const std::string& sql) { server::Database(file).Execute(sql); }

  // Every player holds each of her orders once, buys again once, and an order already settled pays nothing.
  void ExpectEachPaidOnce(const char* when, std::size_t more) {
    for (const std::string& player : kPlayers) {
      SCOPED_TRACE(player);
      LogInAs(player);
      EXPECT_EQ(Mails(), mails[player] + more);
      for (const char* settled : {"before the backup", "since the backup"}) {
        EXPECT_TRUE(HasSettled(Order(player, settled))) << settled;
      }
      Settle(Order(player, when));
      Settle(Order(player, "since the backup"));
      EXPECT_EQ(Mails(), mails[player] + more + 1);
    }
  }

  std::map<std::string, std::size_t> mails;
};

void PutOrder(server::Database& db, const std::string& id, const std::string& key, const std::string& body) {
  db.Prepared("INSERT OR REPLACE INTO settled(order_id, account, body, digest) VALUES(?1, ?2, ?3, ?4)")
      .Bind(1, id)
      .Bind(2, key)
      .Bind(3, body)
      .Bind(4, RowDigest(key, body))
      .Run();
}

std::string BodyOf(server::Database& db, const std::string& id) {
  Database::Statement& order = db.Prepared("SELECT body FROM settled WHERE order_id = ?1");
  EXPECT_TRUE(order.Bind(1, id).Step()) << id;
  std::string body(order.Text(0));
  order.Run();
  return body;
}

// Each damage done to the closed book with every digest made to match, which no row's own check finds, an order gone
// with the seal that would miss it or the table that keeps it, or with the book's version set back to one that keeps
// none: it is put aside and its backup restored, and every player holds each order she was answered for once, at that
// start and the next, and pays for each once.
TEST_F(BookSeal, ARowGoneAddedEmptiedOrChangedIsDamageMendedWithEveryOrderKept) {
  test::AllowError("the order book");
  Prepare();
  const std::string her = KeyOf(kPlayers[1]);
  const std::string since = Order(kPlayers[1], "since the backup");
  const struct {
    const char* name;
    std::function<void(server::Database&)> damage;
  } cases[] = {
      {"an order gone",
       [&](server::Database& db) { db.Prepared("DELETE FROM settled WHERE order_id = ?1").Bind(1, since).Run(); }},
      {"an order copied under a new key",
       [&](server::Database& db) { PutOrder(db, "copied", her, BodyOf(db, since)); }},
      {"an order emptied", [&](server::Database& db) { PutOrder(db, since, her, ""); }},
      {"an order changed to another's",
       [&](server::Database& db) { PutOrder(db, since, her, BodyOf(db, Order(kPlayers[2], "since the backup"))); }},
      {"an account it knows gone",
       [&](server::Database& db) { db.Prepared("DELETE FROM known WHERE account = ?1").Bind(1, her).Run(); }},
      {"an order gone with the seal",
       [&](server::Database& db) {
         db.Prepared("DELETE FROM settled WHERE order_id = ?1").Bind(1, since).Run();
         db.Execute("DELETE FROM meta WHERE name = 'seal'");
       }},
      {"an order gone with the table of the seal",
       [&](server::Database& db) {
         db.Prepared("DELETE FROM settled WHERE order_id = ?1").Bind(1, since).Run();
         db.Execute("DROP TABLE meta");
       }},
      {"an order gone, its version set back, its seal kept",
       [&](server::Database& db) {
         db.Prepared("DELETE FROM settled WHERE order_id = ?1").Bind(1, since).Run();
         db.Execute(Format("PRAGMA user_version = {0}", kUnsealedVersion));
       }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    PutBack();
    {
      server::Database db(Book());
      each.damage(db);
    }
    const int damaged = test::ErrorCount("the order book is damaged");
    ExpectEachPaidOnce("at that start", 0);
    EXPECT_GT(test::ErrorCount("the order book is damaged"), damaged);
    EXPECT_TRUE(FileExists(folder / "damaged" / "orders.db"));
    const int errors = test::ErrorCount("[Server]");
    Start(true);
    ExpectEachPaidOnce("at the next", 1);
    EXPECT_EQ(test::ErrorCount("[Server]"), errors) << "mended whole";
  }
}

// A book that an older server wrote keeps no seal: it reads as it did, is sealed and stamped as it first reads soundly,
// and from then on a row gone from it is found.
TEST_F(BookSeal, AnOlderServersBookIsSealedAsItReads) {
  test::AllowError("the order book");
  Prepare();
  PutBack();
  RunSql(Book(), Format("DROP TABLE meta; PRAGMA user_version = {0}", kUnsealedVersion));
  const int errors = test::ErrorCount("[Server]");
  ExpectEachPaidOnce("at that start", 0);
  EXPECT_EQ(test::ErrorCount("[Server]"), errors);
  Stop();
  {
    server::Database db(Book());
    const SealedBook read = ReadBookSeal(db);
    ASSERT_TRUE(read.kept.has_value());
    EXPECT_EQ(*read.kept, read.rows);
    EXPECT_TRUE(read.isOfSealedVersion);
    db.Prepared("DELETE FROM settled WHERE order_id = ?1").Bind(1, Order(kPlayers[2], "at that start")).Run();
  }
  ExpectEachPaidOnce("at the next", 1);
  EXPECT_GT(test::ErrorCount("the order book is damaged"), errors);
}

std::vector<std::string> Heard(std::mutex& heard, const std::vector<std::string>& warnings) {
  const std::scoped_lock lock(heard);
  return warnings;
}

// A book this server made is its own: sealed as made, its next opening has nothing to say of it, while an older
// server's is sealed with a word in the log.
TEST_F(BookSeal, ABookMadeHereIsSealedWithoutAWord) {
  std::mutex heard;
  std::vector<std::string> warnings;
  const LogListener listener([&](LogLevel level, std::string_view message) {
    const std::scoped_lock lock(heard);
    if (level == LogLevel::Warning && message.find("order book") != message.npos) warnings.emplace_back(message);
  });
  Prepare();
  Start(true);
  LogInDemo();
  Stop();
  EXPECT_THAT(Heard(heard, warnings), testing::IsEmpty());
  RunSql(Book(), Format("DROP TABLE meta; PRAGMA user_version = {0}", kUnsealedVersion));
  Start(true);
  LogInDemo();
  EXPECT_THAT(Heard(heard, warnings), testing::ElementsAre(testing::HasSubstr("sealed as it reads")));
}

}  // namespace
}  // namespace kest::server
