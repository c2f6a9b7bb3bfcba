#include <gmock/gmock.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <set>

#include "engine/io/files.h"
#include "engine/records/codec.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"
#include "protocol/core/tutorial.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/store_state.h"
#include "server/host/account_seal.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "server/lost_changes.h"
#include "support/expected_errors.h"
#include "support/server_test.h"
#include "support/store_test.h"
#include "tables/catalogue/shop_rows.h"

// Damage is whatever differs from what the store wrote, in any of its files; and where two readings of a file
// disagree, the store keeps the one that tells her of a loss.
namespace kest::server {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPage = 4096;

class StorageDamage : public test::StoreTest {
 protected:
  // Her account backed up with group 7 and changed since to group 8 with an order, closed with its log taken in, so
  // that its header and schema are on its first page, and kept. Gives her mails.
  std::size_t PrepareChangesSinceTheBackup(const fs::path& prepared) {
    const std::size_t mails = ChangeSinceTheBackup();
    Stop();
    server::Database(Database()).Execute("PRAGMA wal_checkpoint(TRUNCATE)");
    Keep(prepared);
    test::AllowError("is written anew");
    test::AllowError("is damaged");
    test::AllowError("is restored");
    return mails;
  }
  // At the next start her account is written anew, holding what she held, or restored and told, with the order since
  // delivered again; what it was is aside, and a purchase settles then and at the start after, which mends nothing.
  void ExpectMended(bool isRestored, std::size_t mails) {
    const int restores = test::ErrorCount("is restored");
    const int rewrites = test::ErrorCount("is written anew");
    LogInDemo();
    EXPECT_EQ(test::ErrorCount("is restored") > restores, isRestored);
    EXPECT_EQ(test::ErrorCount("is written anew") > rewrites, !isRestored);
    EXPECT_EQ(GroupId(), isRestored ? 7 : 8);
    EXPECT_EQ(Told(), isRestored ? 1u : 0u);
    EXPECT_EQ(Mails(), mails + (isRestored ? 1 : 0));
    EXPECT_TRUE(HasSettled("since the backup"));
    EXPECT_TRUE(FileExists(folder / "damaged" / Database().filename()));
    Settle("at that start");
    EXPECT_EQ(Mails(), mails + (isRestored ? 2 : 1));
    const int errors = test::ErrorCount("[Server]");
    Start(true);
    LogInDemo();
    Settle("at the next");
    EXPECT_EQ(Mails(), mails + (isRestored ? 3 : 2));
    EXPECT_EQ(Told(), isRestored ? 1u : 0u);
    EXPECT_EQ(test::ErrorCount("[Server]"), errors) << "mended whole";
  }
  // The data folder's files as they are now, to be put back before each case.
  void Keep(const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const char* part : {"accounts", "backups"}) fs::copy(folder / part, to / part, fs::copy_options::recursive);
    for (const char* end : {"", "-wal"}) {
      const fs::path file = fs::path(Book()) += end;
      if (FileExists(file)) fs::copy_file(file, to / file.filename());
    }
  }
  // As a kill leaves them, without the index of a log, which the next start builds anew.
  void PutBack(const fs::path& from) {
    Stop();
    for (const char* part : {"accounts", "backups", "damaged"}) fs::remove_all(folder / part);
    for (const char* part : {"accounts", "backups"}) fs::copy(from / part, folder / part, fs::copy_options::recursive);
    for (const char* end : {"", "-wal", "-shm"}) {
      const fs::path file = fs::path(Book()) += end;
      fs::remove(file);
      if (FileExists(from / file.filename())) fs::copy_file(from / file.filename(), file);
    }
    for (const auto& file : ListFiles(Accounts())) {
      if (file.string().ends_with("-shm")) fs::remove(file);
    }
  }
};

// One byte changed in the text of a table or index of a closed database's schema, on its first page.
struct SchemaByte {
  std::string name;
  std::string sql;
  std::size_t at = 0;
  // A type, which the rows of its column read under all the same, but for the one that makes the key the row's own
  // number, whose index SQLite then finds missing.
  bool isReadable = false;
};

// A byte of each name and type that the schema's text gives, one at a time: each table's and index's own name, and each
// column's name and type where it is declared and where a key names it.
std::vector<SchemaByte> SchemaBytes(const fs::path& file) {
  static const std::set<std::string, std::less<>> kKeywords = {"CREATE", "TABLE", "INDEX",  "ON",      "PRIMARY", "KEY",
                                                               "NOT",    "NULL",  "UNIQUE", "WITHOUT", "ROWID"};
  std::vector<SchemaByte> bytes;
  server::Database db(file, server::Database::Access::Unchanging);
  server::Database::Statement& objects = db.Prepared("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL");
  while (objects.Step()) {
    const std::string sql(objects.Text(1));
    for (std::size_t at = 0; at < sql.size();) {
      const auto isWord = [&](std::size_t i) { return i < sql.size() && (std::isalnum(sql[i]) || sql[i] == '_'); };
      if (!isWord(at)) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (isWord(end)) ++end;
      const std::string word = sql.substr(at, end - at);
      const bool isRowNumber = sql.compare(at, 19, "INTEGER PRIMARY KEY") == 0 && !sql.ends_with("WITHOUT ROWID");
      const bool isReadable = (word == "TEXT" || word == "INTEGER") && !isRowNumber;
      if (!kKeywords.contains(word)) {
        bytes.push_back({Format("{0} in {1} at {2}", word, objects.Text(0), at), sql, end - 1, isReadable});
      }
      at = end;
    }
  }
  return bytes;
}

// Its last letter made the next, as `digest` becomes `digesu`.
void ChangeByte(const fs::path& file, const SchemaByte& change) {
  std::string bytes = ReadFile(file);
  const std::size_t text = bytes.find(change.sql);
  ASSERT_LT(text, kPage) << "the schema is not on the first page";
  char& byte = bytes[text + change.at];
  byte = byte == 'z' ? 'y' : byte == 'Z' ? 'Y' : static_cast<char>(byte + 1);
  WriteFile(file, bytes);
}

// A byte of any name or type in her account's schema, changed with the file closed, is damage that SQLite may never
// call so. Where her rows still read under the schema that the file has, it is written anew whole from them and she
// holds what she held, told of nothing; where they do not, it comes back from its backup, told, with the order since
// delivered again, once. Either way what it was goes aside, and a purchase settles at that start and the next.
TEST_F(StorageDamage, AnAccountsSchemaNotAsWrittenIsWrittenAnewOrRestored) {
  const fs::path prepared = folder / "prepared";
  const std::size_t mails = PrepareChangesSinceTheBackup(prepared);
  const std::vector<SchemaByte> changes = SchemaBytes(Database());
  ASSERT_GE(changes.size(), 30u);
  for (const SchemaByte& change : changes) {
    SCOPED_TRACE(change.name);
    PutBack(prepared);
    ChangeByte(Database(), change);
    ExpectMended(!change.isReadable, mails);
  }
}

// Her account's header likewise: what it says the file is, and how its text is kept.
TEST_F(StorageDamage, AnAccountsHeaderNotAsWrittenIsWrittenAnewOrRestored) {
  // Where the header keeps them.
  constexpr std::size_t kEncoding = 56;
  constexpr std::size_t kVersion = 60;
  constexpr std::size_t kApplication = 68;
  const fs::path prepared = folder / "prepared";
  const std::size_t mails = PrepareChangesSinceTheBackup(prepared);
  const struct {
    const char* name;
    std::size_t at;
    char byte;
    bool isRestored;
  } cases[] = {
      {"its application id", kApplication + 3, 'B', false},
      {"its version unstamped alone", kVersion + 3, '\0', false},
      {"its text kept as UTF-16", kEncoding + 3, '\2', true},
  };
  for (const auto& change : cases) {
    SCOPED_TRACE(change.name);
    PutBack(prepared);
    std::string bytes = ReadFile(Database());
    ASSERT_NE(bytes[change.at], change.byte);
    bytes[change.at] = change.byte;
    WriteFile(Database(), bytes);
    ExpectMended(change.isRestored, mails);
  }
}

// The order book likewise: a byte of any name or type in its schema is damage, which writes it anew from its rows or
// brings it back from its backup. She is told of nothing, nothing is delivered twice, and a purchase settles at that
// start and the next, which finds nothing to mend.
TEST_F(StorageDamage, ABooksSchemaNotAsWrittenIsWrittenAnewOrRestored) {
  LogInDemo();
  Settle("before");
  const std::size_t mails = Mails();
  Stop();
  ASSERT_TRUE(FileExists(folder / "backups" / "book" / "orders.db"));
  server::Database(Book()).Execute("PRAGMA wal_checkpoint(TRUNCATE)");
  const fs::path prepared = folder / "prepared";
  Keep(prepared);
  const std::vector<SchemaByte> changes = SchemaBytes(Book());
  ASSERT_GE(changes.size(), 12u);
  test::AllowError("the order book");
  for (const SchemaByte& change : changes) {
    SCOPED_TRACE(change.name);
    PutBack(prepared);
    ChangeByte(Book(), change);
    const int mended = test::ErrorCount("the order book");
    LogInDemo();
    EXPECT_EQ(Told(), 0u);
    EXPECT_EQ(Mails(), mails);
    Settle("at that start");
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_GT(test::ErrorCount("the order book"), mended);
    EXPECT_TRUE(FileExists(folder / "damaged" / "orders.db"));
    const int errors = test::ErrorCount("[Server]");
    Start(true);
    LogInDemo();
    Settle("at the next");
    EXPECT_EQ(Mails(), mails + 2);
    EXPECT_EQ(test::ErrorCount("[Server]"), errors) << "mended whole";
  }
}

// A row of the book that does not read under a sound digest and seal is left out, and her other orders are compared
// with what her account holds all the same: the one that it lacks comes to her.
TEST_F(StorageDamage, ABookRowThatDoesNotReadLeavesHerOtherOrdersCompared) {
  LogInDemo();
  Settle("held");
  const std::size_t mails = Mails();
  Stop();
  const fs::path prepared = folder / "prepared";
  Keep(prepared);
  const std::string key = AccountStore::KeyOf("tester", 1);
  const auto book = [&](const std::string& id, const std::string& body) {
    server::Database db{Book()};
    db.Prepared("INSERT INTO settled(order_id, account, body, digest) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, id)
        .Bind(2, key)
        .Bind(3, body)
        .Bind(4, RowDigest(key, body))
        .Run();
    // Sealed as it is, so that only its reading finds the row.
    PutSeal(db, ReadBookSeal(db).rows);
  };
  const auto row = Tables().ShopDia().Get(0);
  const std::string lacking = records::Encode(SettledOrder{"lacking", row->GoogleProductID, row->Id});
  test::ExpectError("the order book has a damaged order");
  for (const char* body : {"[]", "", R"({"order_id":5})", "{}", "null"}) {
    SCOPED_TRACE(body);
    PutBack(prepared);
    book("unreadable", body);
    book("lacking", lacking);
    LogInDemo();
    EXPECT_TRUE(HasSettled("lacking"));
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_EQ(test::ErrorCount("are not compared"), 0);
  }
}

std::int64_t WitnessDigest(std::int64_t changes) {
  return RowDigest("answered", std::string_view(reinterpret_cast<const char*>(&changes), sizeof changes));
}

std::string Witness(std::int64_t changes) {
  const std::int64_t words[] = {changes, WitnessDigest(changes)};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// A frame synced in the middle of her log, damaged, loses the commits after it, which SQLite would take back without a
// word: whatever the witness of the last change answered says, behind as a power cut may leave it, ahead, zeroed,
// junk or gone, she is told, and the orders since come again, once.
TEST_F(StorageDamage, NoWitnessOutvotesALogThatLostSyncedCommits) {
  constexpr std::size_t kHeader = 32;
  LogInDemo();
  Start(true);
  LogInDemo();
  for (const char* order : {"B", "C", "D"}) Settle(order);
  const std::size_t mails = Mails();
  const fs::path killed = folder / "killed";
  Keep(killed);
  const fs::path log = fs::path(Database()) += "-wal";
  const fs::path witness = fs::path(Database()) += "-answered";
  std::int64_t answered = 0;
  const std::string kept = ReadFile(witness);
  ASSERT_EQ(kept.size(), 2 * sizeof answered);
  std::memcpy(&answered, kept.data(), sizeof answered);
  ASSERT_EQ(Witness(answered), kept);
  const auto damage = [&] {
    std::string bytes = ReadFile(log);
    bytes[kHeader + 24 + 100] ^= 0x5a;
    WriteFile(log, bytes);
  };
  // The count of changes that the account holds as SQLite reads it past the damage, read from a copy.
  PutBack(killed);
  damage();
  const fs::path copy = folder / "copy";
  Keep(copy);
  std::int64_t held = 0;
  {
    server::Database db(copy / "accounts" / Database().filename());
    server::Database::Statement& changed = db.Prepared("SELECT body FROM meta WHERE name = 'changed_at'");
    ASSERT_TRUE(changed.Step());
    held = std::stoll(std::string(changed.Text(0).substr(changed.Text(0).find(' ') + 1)));
    changed.Run();
  }
  ASSERT_LT(held, answered);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"as answered", [&] {}},
      {"at what the damaged log keeps", [&] { WriteFile(witness, Witness(held)); }},
      {"behind that", [&] { WriteFile(witness, Witness(1)); }},
      {"ahead", [&] { WriteFile(witness, Witness(answered + 3)); }},
      {"zeroed", [&] { WriteFile(witness, std::string(kept.size(), '\0')); }},
      {"junk", [&] { WriteFile(witness, "junk"); }},
      {"removed", [&] { fs::remove(witness); }},
  };
  test::ExpectError("damaged log");
  test::ExpectError("is told of");
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    PutBack(killed);
    damage();
    change();
    LogInDemo();
    EXPECT_EQ(Told(), 1u);
    for (const char* order : {"B", "C", "D"}) EXPECT_TRUE(HasSettled(order)) << order;
    EXPECT_EQ(Mails(), mails + 1);
    Start(true);
    LogInDemo();
    EXPECT_EQ(Told(), 1u);
    EXPECT_EQ(Mails(), mails + 1);
  }
}

}  // namespace
}  // namespace kest::server
