#include "server/host/order_book.h"

#include "engine/base/log.h"
#include "engine/records/codec.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/host/account_files.h"
#include "server/host/account_seal.h"
#include "server/host/database.h"
#include "server/host/file_form.h"
#include "server/host/rewritten_file.h"
#include "server/lost_changes.h"

namespace kest::server {
namespace {

// What the book says it is, and the form of its tables that this server writes. From version 2 on, every book keeps
// its seal (`kSealedVersion`).
constexpr std::int64_t kBookApplication = 0x4B657342;  // "KesB"
constexpr std::int64_t kBookVersion = 2;
static_assert(kBookVersion >= kSealedVersion);

constexpr std::string_view kBookSchema = R"(
CREATE TABLE IF NOT EXISTS settled(order_id TEXT UNIQUE NOT NULL, account TEXT NOT NULL, body TEXT NOT NULL,
                                   digest INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS settled_by_account ON settled(account);
CREATE TABLE IF NOT EXISTS known(account TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, body TEXT NOT NULL, digest INTEGER NOT NULL) WITHOUT ROWID;
)";
constexpr FileForm kBookForm{.schema = kBookSchema, .application = kBookApplication, .version = kBookVersion};
// A backup is written and a restore copied under these names, as an account's are, and a book written whole and
// checked waits under the last for the one that it stands in for to go aside.
constexpr std::string_view kDraft = ".draft";
constexpr std::string_view kRestoring = ".restoring";
constexpr std::string_view kRestored = ".restored";
// The backup before the last.
constexpr std::string_view kOlder = ".1";

// Whether the book has the table that keeps its seal, which only an older server's may lack.
bool HasSealTable(Database& db) {
  Database::Statement& meta = db.Prepared("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'meta'");
  const bool isThere = meta.Step();
  if (isThere) meta.Run();
  if (!isThere && IsOfSealedVersion(db))
    throw Damaged("it is of the version that keeps a seal, and has no table for it");
  return isThere;
}

// A copy that may stand in for the book: whole, of no newer form, and as sealed where an older server's is not; what
// else differs, its opening mends.
void CheckCopy(const std::filesystem::path& copy) {
  Database db(copy);
  if (!db.IsWhole()) throw Damaged("its pages fail their check");
  CheckVersion(db, kBookVersion);
  if (HasSealTable(db)) CompareSeal(ReadBookSeal(db));
}

// The order that a row holds, or null where its digest fails or no order reads from it.
Ref<SettledOrder> OrderIn(const std::string& key, std::string_view body, std::int64_t digest) {
  if (RowDigest(key, body) != digest) return nullptr;
  try {
    return records::Decode<SettledOrder>(body);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

OrderBook::OrderBook(std::filesystem::path file, std::filesystem::path backups, std::filesystem::path damaged)
    : file_(std::move(file)), backup_(backups / file_.filename()), damaged_(std::move(damaged)) {}

OrderBook::~OrderBook() = default;

void OrderBook::Settle(const std::string& key, const SettledOrder& order) {
  const std::string body = records::Encode(order);
  const std::int64_t digest = RowDigest(key, body);
  Use([&](Database& db) {
    Sealed(db, [&](BookSeal& seal) {
      db.Prepared("INSERT OR IGNORE INTO settled(order_id, account, body, digest) VALUES(?1, ?2, ?3, ?4)")
          .Bind(1, order.order_id)
          .Bind(2, key)
          .Bind(3, body)
          .Bind(4, digest)
          .Run();
      if (db.Changes() > 0) seal.settled.Add(SettledTerm(order.order_id, digest));
    });
  });
}

std::vector<SettledOrder> OrderBook::OrdersOf(const std::string& key) {
  std::vector<SettledOrder> orders;
  Use([&](Database& db) {
    orders.clear();
    Database::Statement& each = db.Prepared("SELECT body, digest FROM settled WHERE account = ?1 ORDER BY rowid");
    for (each.Bind(1, key); each.Step();) {
      const Ref<SettledOrder> order = OrderIn(key, each.Text(0), each.Int(1));
      if (order && !order->order_id.empty()) {
        orders.push_back(*order);
      } else {
        LogError(Format("[Server] the order book has a damaged order of {0}", key));
      }
    }
  });
  return orders;
}

bool OrderBook::Knows(const std::string& key) {
  bool isKnown = false;
  Use([&](Database& db) {
    Database::Statement& known = db.Prepared("SELECT 1 FROM known WHERE account = ?1");
    isKnown = known.Bind(1, key).Step();
    if (isKnown) known.Run();
  });
  return isKnown;
}

void OrderBook::Know(const std::vector<std::string>& keys) {
  Use([&](Database& db) {
    Sealed(db, [&](BookSeal& seal) {
      for (const std::string& key : keys) {
        db.Prepared("INSERT OR IGNORE INTO known(account) VALUES(?1)").Bind(1, key).Run();
        if (db.Changes() > 0) seal.known.Add(KnownTerm(key));
      }
    });
  });
}

void OrderBook::BackUp() {
  MakePrivateFolder(backup_.parent_path());
  Use([&](Database& db) {
    WriteWhole({.draft = With(backup_, kDraft),
                .target = backup_,
                .write = [&](const std::filesystem::path& draft) { db.CopyTo(draft); },
                .check = CheckCopy,
                .placing =
                    [&] {
                      if (FileExists(backup_)) RenameSynced(backup_, With(backup_, kOlder));
                    }});
  });
}

bool OrderBook::IsBackupDue() {
  const std::lock_guard lock(mutex_);
  return isWritten_;
}

// Damage found in the work mends the book, and the work is done again once.
void OrderBook::Use(const std::function<void(Database&)>& work) {
  const std::lock_guard lock(mutex_);
  try {
    try {
      work(Db());
    } catch (const std::exception& error) {
      if (FailureOf(error) != Failure::Damage) throw;
      Mend(error);
      work(Db());
    }
  } catch (const std::exception& error) {
    throw BookError(Format("the order book: {0}", error.what()), FailureOf(error));
  }
}

Database& OrderBook::Db() {
  if (db_) return *db_;
  FinishSteps();
  // A book that this opening makes is sealed as made, with nothing to say of it.
  const bool isNew = !std::filesystem::exists(file_);
  auto db = std::make_unique<Database>(file_);
  try {
    if (!db->IsSound()) throw Damaged("its pages fail their check");
    CheckVersion(*db, kBookVersion);
    // An older server's book lacks only the table that keeps the seal.
    if (!HasSealTable(*db)) db->Execute(std::string(kBookSchema));
    if (std::string difference = DifferenceOf(*db, kBookForm); !difference.empty()) {
      db->LeaveAsItIs();
      db.reset();
      Reshape(difference);
      db = std::make_unique<Database>(file_);
    }
    const SealedBook read = ReadBookSeal(*db);
    CompareSeal(read);
    seal_ = read.rows;
    isSealed_ = read.kept.has_value() && db->Pragma("user_version") == kBookVersion;
    if (!isSealed_) SealFirst(*db, isNew);
  } catch (...) {
    // One that fails its checks stays as it is, to be put aside.
    if (db) db->LeaveAsItIs();
    throw;
  }
  db_ = std::move(db);
  return *db_;
}

// A change and the seal that it makes, in one transaction; the seal is held once it is written.
void OrderBook::Sealed(Database& db, const std::function<void(BookSeal&)>& change) {
  BookSeal seal;
  db.Transaction([&] {
    seal = seal_;
    change(seal);
    if (isSealed_ && seal == seal_) return;
    if (!isSealed_) Stamp(db, kBookApplication, kBookVersion);
    PutSeal(db, seal);
  });
  isWritten_ |= seal.settled != seal_.settled;
  seal_ = seal;
  isSealed_ = true;
}

// An older server's book keeps no seal, or keeps one under an older version: once its rows have passed every check,
// they are sealed as read and the book stamped as this server's, in a transaction of their own. Where the disk
// refuses, its first change does it.
void OrderBook::SealFirst(Database& db, bool isNew) {
  try {
    Sealed(db, [](BookSeal&) {});
    if (!isNew) LogWarning("[Server] the order book is sealed as it reads");
  } catch (const std::exception& error) {
    if (FailureOf(error) == Failure::Damage) throw;
    LogWarning(Format("[Server] the order book cannot be sealed for now: {0}", error.what()));
  }
}

// A book whose rows read under a schema other than the one this server writes is written anew whole from them, and
// what it was goes aside; one whose rows do not read is damaged, and mended as any other.
void OrderBook::Reshape(const std::string& difference) {
  const auto check = [](const std::filesystem::path& draft) {
    CheckCopy(draft);
    Database db(draft);
    if (std::string left = DifferenceOf(db, kBookForm); !left.empty()) throw Damaged(left);
  };
  try {
    WriteWhole({.draft = With(file_, kRestoring),
                .target = With(file_, kRestored),
                .write = [&](const std::filesystem::path& draft) { WriteRowsAnew(file_, draft, kBookForm); },
                .check = check});
  } catch (const std::exception& error) {
    if (FailureOf(error) != Failure::Damage) throw;
    throw Damaged(Format("{0}, and its rows do not read: {1}", difference, error.what()));
  }
  PutInPlace();
  isWritten_ = true;
  LogError(Format("[Server] the order book was not as this server writes it, and is written anew from its rows: {0}",
                  difference));
}

// The damaged book goes aside, and its last good backup takes its place, or none: the accounts' openings give it back
// their orders.
void OrderBook::Mend(const std::exception& damage) {
  LogError(Format("[Server] the order book is damaged, and is put aside: {0}", damage.what()));
  if (db_) db_->LeaveAsItIs();
  db_.reset();
  isWritten_ = true;
  for (const std::filesystem::path& backup : {backup_, With(backup_, kOlder)}) {
    if (!FileExists(backup)) continue;
    try {
      WriteWhole({.draft = With(file_, kRestoring),
                  .target = With(file_, kRestored),
                  .write = [&](const std::filesystem::path& draft) { CopySynced(backup, draft); },
                  .check = CheckCopy});
      PutInPlace();
      LogError(Format("[Server] the order book is restored from {0}", backup.filename().string()));
      return;
    } catch (const std::exception& error) {
      if (FailureOf(error) != Failure::Damage) throw;
      LogError(
          Format("[Server] the backup {0} cannot stand in for the order book: {1}", backup.string(), error.what()));
    }
  }
  PutAside();
  LogError("[Server] the order book begins anew, from the accounts' own orders");
}

// The book written whole and checked takes the place of the one that it stands in for, which stays until then: a kill
// or a power cut at any step leaves one of them in place, or both, for the next opening to finish.
void OrderBook::PutInPlace() {
  PutAside();
  RenameSynced(With(file_, kRestored), file_);
}

// What a kill cut short before the book opens: a draft goes, as the book that it stood for is still in place, and one
// whole and checked takes its place.
void OrderBook::FinishSteps() {
  if (FileExists(With(file_, kRestoring))) {
    LogWarning(Format("[Server] {0} was cut short, and is removed", With(file_, kRestoring).filename().string()));
    RemoveDatabase(With(file_, kRestoring));
  }
  if (!FileExists(With(file_, kRestored))) return;
  LogError("[Server] the order book is put in place as it was written anew or restored");
  PutInPlace();
}

// Under the first free name in damaged/, with its log, never written over, or beside it where damaged/ cannot take it.
void OrderBook::PutAside() {
  if (!FileExists(file_)) return;
  SyncFolderOf(MoveAside(file_, damaged_, {"", "-wal", "-shm"}));
  SyncFolderOf(file_);
}

}  // namespace kest::server
