#include "server/host/account_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/async/clock.h"
#include "engine/base/heap_reserve.h"
#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/catalog.h"
#include "server/host/account_files.h"
#include "server/host/backup_worker.h"
#include "server/host/database.h"
#include "server/host/file_form.h"
#include "server/host/kept_answers.h"
#include "server/host/old_saves.h"
#include "server/host/order_book.h"
#include "server/host/rewritten_file.h"
#include "server/lost_changes.h"

namespace kest::server {
namespace {

constexpr std::string_view kExtension = ".db";
constexpr std::size_t kNameBytes = 20;
// Where saves from before the databases go once they are taken in, beside the accounts' folder.
constexpr std::string_view kBefore = "saves-before";

constexpr std::string_view kSchema = R"(
CREATE TABLE IF NOT EXISTS record(name TEXT PRIMARY KEY, body TEXT NOT NULL, digest INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS item(list TEXT NOT NULL, seq INTEGER NOT NULL, body TEXT NOT NULL, digest INTEGER NOT NULL,
                                PRIMARY KEY(list, seq)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS answer(seq INTEGER PRIMARY KEY, body TEXT NOT NULL, digest INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS settled(order_id TEXT PRIMARY KEY, body TEXT NOT NULL, digest INTEGER NOT NULL)
                                   WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, body TEXT NOT NULL, digest INTEGER NOT NULL) WITHOUT ROWID;
)";
// The order book's backups are due by this name, which no account takes.
constexpr std::string_view kBookKey = "orders";
constexpr std::string_view kPutMeta = "INSERT OR REPLACE INTO meta(name, body, digest) VALUES(?1, ?2, ?3)";
// When the account last changed, which a backup keeps as the time that it holds the account as.
constexpr std::string_view kChangedAt = "changed_at";
// A database is written whole under these names before it takes its own, so that a step cut short leaves nothing in
// part. A new account, a migrated save and a backup are drafts, which a start removes, as what they stood for is still
// where it was; a restore's draft is `kRestoring`, renamed `kRestored` once checked and told, which a start puts in
// place.
constexpr std::string_view kDraft = ".draft";
constexpr std::string_view kRestoring = ".restoring";
constexpr std::string_view kRestored = ".restored";
// The backup before the last, for when the last fails its checks.
constexpr std::string_view kOlder = ".1";
// What an account's database says it is, and the form of its tables that this server writes.
// One newer than that is refused, never written over.
constexpr std::int64_t kAccountApplication = 0x4B657341;  // "KesA"
constexpr std::int64_t kAccountVersion = 1;
constexpr FileForm kAccountForm{.schema = kSchema, .application = kAccountApplication, .version = kAccountVersion};

constexpr std::string_view kPutRecord = "INSERT OR REPLACE INTO record(name, body, digest) VALUES(?1, ?2, ?3)";
constexpr std::string_view kPutItem = "INSERT OR REPLACE INTO item(list, seq, body, digest) VALUES(?1, ?2, ?3, ?4)";
constexpr std::string_view kRemoveItem = "DELETE FROM item WHERE list = ?1 AND seq = ?2";
constexpr std::string_view kPutAnswer = "INSERT INTO answer(seq, body, digest) VALUES(?1, ?2, ?3)";
constexpr std::string_view kForgetAnswers = "DELETE FROM answer WHERE seq <= ?1";
constexpr std::string_view kPutOrder = "INSERT OR REPLACE INTO settled(order_id, body, digest) VALUES(?1, ?2, ?3)";

// A list's rows are named by its record and its field.
std::string ListName(std::string_view record, const records::FieldInfo& field) {
  return Format("{0}.{1}", record, field.Key());
}

// Beside each account, the count of its changes as of the last that was answered, with a digest of it, written in place
// after each commit and before the answer, without a sync of its own. A log whose last change is torn cannot say by
// itself whether that change was synced and answered, or cut short by a power cut before its answer; the witness can.
// A kill never loses it, and a power cut that does leaves it behind the account, which reads as nothing lost.
constexpr std::string_view kAnswered = "-answered";
constexpr std::size_t kWitnessBytes = 2 * sizeof(std::int64_t);

std::int64_t WitnessDigest(std::int64_t changes) {
  return RowDigest("answered", std::string_view(reinterpret_cast<const char*>(&changes), sizeof changes));
}

void WriteWitness(const std::filesystem::path& file, std::int64_t changes) {
  const std::int64_t words[] = {changes, WitnessDigest(changes)};
  const int witness = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (witness < 0) return;
  // A witness that cannot be written stays behind the account, which only ever reads as nothing lost.
  (void)!pwrite(witness, words, kWitnessBytes, 0);
  close(witness);
}

// A witness left by an account that is gone would speak for the one made in its place.
void RemoveWitness(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(With(file, kAnswered), ignored);
}

// None where it is missing or torn.
std::optional<std::int64_t> ReadWitness(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = TryReadFile(file);
  if (!bytes || bytes->size() != kWitnessBytes) return std::nullopt;
  std::int64_t words[2];
  std::memcpy(words, bytes->data(), kWitnessBytes);
  if (WitnessDigest(words[0]) != words[1]) return std::nullopt;
  return words[0];
}

void Reached(std::string_view step) {
  if (AccountStore::onStep) AccountStore::onStep(step);
}

// The digest of the record's text as the codec writes it, whatever the order of its fields; none where it does not
// decode. Only the digest is kept, so that a large account is never held twice, decoded or written again.
std::optional<std::int64_t> DigestOfRecord(std::string_view text, const records::RecordInfo& info) {
  const records::AnyRecord record = records::Decode(text, info);
  if (!record) return std::nullopt;
  return RowDigest({}, records::Encode(record));
}

// Whether the texts read back are those written, record by record, whatever the order of their fields.
bool ReadsAs(const SavedAccount::Texts& read, const SavedAccount::Texts& written) {
  if (read.size() != written.size()) return false;
  for (const auto& [name, text] : written) {
    const auto found = read.find(name);
    if (found == read.end()) return false;
    const records::RecordInfo* info = ServerCatalog().Find(name);
    if (!info) {
      if (found->second != text) return false;
      continue;
    }
    const std::optional<std::int64_t> ours = DigestOfRecord(text, *info);
    if (!ours || DigestOfRecord(found->second, *info) != ours) return false;
  }
  return true;
}

std::string ItemKey(std::string_view list, std::int64_t seq) { return Format("{0}#{1}", list, seq); }
std::string AnswerKey(std::int64_t seq) { return Format("answer#{0}", seq); }

// What tells two items apart, in memory.
std::uint64_t ContentOf(std::string_view body) { return static_cast<std::uint64_t>(RowDigest({}, body)); }

bool IsItemField(const records::FieldInfo& field) {
  return field.type->kind == records::TypeKind::List && field.type->list.element->kind == records::TypeKind::Record;
}

// A record in a field of a record has a row of its own, so that a change to a setting writes its small row and not
// the whole account's.
bool IsNestedField(const records::FieldInfo& field) { return field.type->kind == records::TypeKind::Record; }

// A row of its own is named as a list's rows are, by its record and field.
bool IsNestedRow(std::string_view name) { return name.find('.') != std::string_view::npos; }

// A null item is nothing that a handler could read, and an account that held one would be taken for damaged as it is
// read: the change that left it is refused instead.
std::string ItemBody(const records::Slot& list, std::size_t at) {
  const records::Slot item = list.At(at);
  if (item.IsNull()) throw std::logic_error("it left a null in a list of records");
  return records::Encode(item.Nested());
}

void CheckRow(std::string_view key, std::string_view body, std::int64_t digest) {
  if (RowDigest(key, body) != digest) throw Damaged(Format("the row {0} fails its digest", key));
}

// The row read as the record that it holds. One whose digest holds but that no record reads (an empty body, junk, a
// null, or what a server of another form wrote) is damage as much as a failed digest is, found as the account opens,
// not at each of her requests.
records::AnyRecord ReadRow(std::string_view key, std::string_view body, const records::RecordInfo& info) {
  records::AnyRecord record;
  try {
    record = records::Decode(body, info);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    throw Damaged(Format("the row {0} cannot be read: {1}", key, error.what()));
  }
  if (!record) throw Damaged(Format("the row {0} holds nothing", key));
  return record;
}

// The record that a row holds, by the row's name: a record's own row, a record in one of its fields, or an item of one
// of its lists. Null for one that this server does not know, which is kept as it is.
const records::RecordInfo* KindOfRow(std::string_view name, bool isItem) {
  const std::size_t dot = name.find('.');
  const records::RecordInfo* record = ServerCatalog().Find(name.substr(0, dot));
  if (!record || dot == std::string_view::npos) return isItem ? nullptr : record;
  const records::FieldInfo* field = record->Find(name.substr(dot + 1));
  if (!field) return nullptr;
  if (isItem) return IsItemField(*field) ? field->type->list.element->record.info : nullptr;
  return IsNestedField(*field) ? field->type->record.info : nullptr;
}

// The number that a row holds, as the store wrote it.
std::int64_t NumberIn(std::string_view key, std::string_view text) {
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) throw Damaged(Format("the row {0} holds no number", key));
  return number;
}

// A database with no record at all: a first login that failed before its one transaction, as an older server left it.
class Unmade : public IoError {
 public:
  using IoError::IoError;
};

// What she is told at the login of an account that cannot be opened for now.
KTResult RefusalOf(const std::exception& error) {
  if (dynamic_cast<const NotForThisServer*>(&error)) return KTResult::KTR_BAD_CLIENT_REVISION;
  switch (FailureOf(error)) {
    case Failure::Damage: return KTResult::BadAccountData;
    case Failure::FullDisk: return KTResult::KTR_DB_EXCEPTION;
    case Failure::Trouble: break;
  }
  return KTResult::KTR_EXCEPTION_SHARD_MAPPER;
}

// A name that the store gives an account: the server's number and a digest of the platform's id.
bool IsAccountKey(std::string_view name) {
  const std::size_t underscore = name.find('_');
  if (underscore == 0 || underscore == std::string_view::npos || name.size() - underscore - 1 != 2 * kNameBytes) {
    return false;
  }
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isHex = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); };
  return std::ranges::all_of(name.substr(0, underscore), isDigit) &&
         std::ranges::all_of(name.substr(underscore + 1), isHex);
}

// Keeps an account's database open while a change is written, the game's lock let go.
class Writing {
 public:
  explicit Writing(int& count) : count_(++count) {}
  ~Writing() { --count_; }
  Writing(const Writing&) = delete;

 private:
  int& count_;
};

// The disk's work, without the game's lock where the caller lets it go.
void RunOnDisk(const AccountStore::DiskWork& onDisk, const std::function<void()>& work) {
  if (onDisk) return onDisk(work);
  work();
}

// Closing writes nothing, as a start writes no account.
void CloseAsItIs(std::unique_ptr<Database>& db) {
  if (db) db->LeaveAsItIs();
  db.reset();
}

// The book's orders of the account; none where it cannot be read, since the next opening compares them again.
std::optional<std::vector<SettledOrder>> BookedOrders(OrderBook& book, const std::string& key) {
  try {
    return book.OrdersOf(key);
  } catch (const BookError& error) {
    LogError(Format("[Server] the orders of {0} are not compared with the book for now: {1}", key, error.what()));
    return std::nullopt;
  }
}

// An order that the account holds goes back into the book, or waits for the next opening.
void Rebook(OrderBook& book, const std::string& key, const SettledOrder& order) {
  try {
    book.Settle(key, order);
  } catch (const BookError& error) {
    LogError(Format("[Server] the order book cannot hear again of the order {0}: {1}", order.order_id, error.what()));
  }
}

// Unknown where the book cannot be read: the account begins anew without being told.
bool IsKnown(OrderBook& book, const std::string& key) {
  try {
    return book.Knows(key);
  } catch (const BookError& error) {
    LogError(Format("[Server] the order book cannot say whether {0} was known: {1}", key, error.what()));
    return false;
  }
}

// The account's own row, or the row of a record in one of its fields.
bool IsOwnRow(std::string_view name) {
  return name == Account::kInfo.name ||
         (name.starts_with(Account::kInfo.name) && name.substr(Account::kInfo.name.size()).starts_with('.'));
}

bool HasRecords(Database& db) {
  Database::Statement& table = db.Prepared("SELECT 1 FROM sqlite_master WHERE name = 'record'");
  const bool isThere = table.Step();
  if (isThere) table.Run();
  return isThere;
}

bool HasRecordRows(Database& db) {
  Database::Statement& row = db.Prepared("SELECT 1 FROM record LIMIT 1");
  const bool isThere = row.Step();
  if (isThere) row.Run();
  return isThere;
}

// The log's reading, and the witness's where there is one, which only ever makes it tell more: the witness of the last
// change answered tells what a power cut tore before it was synced from damage since, but no witness outvotes commits
// lost past a synced frame, as one that a power cut left behind may be.
LogState Judged(LogState log, std::optional<std::int64_t> answered, std::int64_t held) {
  if (answered && *answered > held) return LogState::LosesCommits;
  if (log == LogState::LosesCommits) return log;
  if (answered) return LogState::Whole;
  return log == LogState::MayBeTorn ? LogState::LosesCommits : log;
}

}  // namespace

// The rows of one list of records, by their places in the list as saved.
struct ListRows {
  std::vector<std::int64_t> seqs;
  std::vector<std::uint64_t> contents;
  std::int64_t next = 0;
  // The list is null, which its record's row says.
  bool isNull = false;
};

struct AccountStore::Kept {
  // Null while idle.
  std::unique_ptr<Database> db;
  // Changes being written to it, which keep it open.
  int writing = 0;
  bool isStamped = false;
  // Empty where it could not be read, which the login is refused with.
  SavedAccount account;
  KTResult refusal = KTResult::BadAccountData;
  std::unordered_map<std::string, ListRows> lists;
  // The records in fields that their record's row holds itself, by their names as rows: a null one, and every one of a
  // row written before they had rows of their own.
  std::unordered_set<std::string> inRow;
  // The answers kept, oldest first, with the bytes of their bodies.
  std::deque<std::pair<std::int64_t, std::size_t>> answers;
  std::size_t answerBytes = 0;
  std::int64_t nextAnswer = 1;
  std::int64_t changedAt = 0;
  // The time of the last change and their count, as the database holds them, which tell a backup that is current.
  std::string changedMark;
  std::int64_t changes = 0;
  // The account's own row and the rows of the records in its fields, as on the disk, and what they read as, so that a
  // list of servers or players reads them without decoding the whole account.
  std::map<std::string, std::string, std::less<>> ownRows;
  mutable Ref<Account> summary;
  // How the file differs from what this server writes, where its rows read all the same; empty where it is as written.
  std::string misshapen;
};

namespace {

// What a change writes to one list, by the places of its items as saved: those that changed, those taken out, in
// increasing order, and those added at its end. The pieces of equipment are taken out as `swapped`, each place in turn
// then taken by the last item, given here as it is now, so that nothing after it is moved: its row takes the place's.
struct ListWrite {
  std::string name;
  ListRows* rows = nullptr;
  std::vector<std::pair<int, std::string>> changed;
  std::vector<int> removed;
  std::vector<std::pair<int, std::string>> swapped;
  std::vector<std::string> added;
  bool isNull = false;
};

// Everything that one change writes, planned before anything is, so that memory follows only a commit.
struct Writes {
  std::vector<std::pair<std::string, std::string>> records;
  std::vector<ListWrite> lists;
  // The records in fields whose record's row holds them once written, or no longer does.
  std::vector<std::pair<std::string, bool>> inRow;
};

ListWrite& ListOf(Writes& writes, AccountStore::Kept& kept, const std::string& name) {
  for (ListWrite& list : writes.lists) {
    if (list.name == name) return list;
  }
  ListWrite& list = writes.lists.emplace_back();
  list.name = name;
  list.rows = &kept.lists[name];
  list.isNull = list.rows->isNull;
  return list;
}

// The list as it is now, against its rows: the items that differ at each place, the places beyond its end, and
// those new.
void WriteWhole(ListWrite& write, const records::Slot& list) {
  const ListRows& rows = *write.rows;
  write.isNull = list.IsNull();
  const std::size_t count = write.isNull ? 0 : list.Count();
  for (std::size_t at = 0; at < count; ++at) {
    std::string body = ItemBody(list, at);
    if (at >= rows.seqs.size()) {
      write.added.push_back(std::move(body));
    } else if (ContentOf(body) != rows.contents[at]) {
      write.changed.emplace_back(static_cast<int>(at), std::move(body));
    }
  }
  for (std::size_t at = count; at < rows.seqs.size(); ++at) write.removed.push_back(static_cast<int>(at));
}

void WriteEdit(ListWrite& write, const records::Slot& list, const ListEdit& edit) {
  write.removed = edit.removed;
  for (std::size_t at = edit.addedFrom; at < list.Count(); ++at) write.added.push_back(ItemBody(list, at));
}

void WriteEquips(ListWrite& write, const EquipChanges& equips) {
  for (const auto& [at, piece] : equips.changed) write.changed.emplace_back(at, records::Encode(piece));
  for (const RemovedEquip& removed : equips.removed) {
    write.swapped.emplace_back(removed.at, removed.movedIn ? records::Encode(removed.movedIn) : std::string());
  }
  for (const auto& piece : equips.added) write.added.push_back(records::Encode(piece));
}

// The row of a record holds all but its lists of records and the records in its fields, which it names only when they
// are null.
std::string RowOf(const records::AnyRecord& record) {
  std::vector<std::size_t> fields;
  for (std::size_t at = 0; at < record.Info().fields.size(); ++at) {
    const records::FieldInfo& field = record.Info().fields[at];
    const bool isApart = IsItemField(field) || IsNestedField(field);
    if (!isApart || records::Slot(field, record.Data()).IsNull()) fields.push_back(at);
  }
  return records::EncodeFields(record, fields);
}

// The records in the record's fields: those changed get their rows, and the row says which are null. A row written
// again gives those that it held rows of their own.
bool PlanNested(Writes& writes, const AccountStore::Kept& kept, const RecordChange& change, bool isNew,
                bool isRowChanged) {
  const records::RecordInfo& info = change.record.Info();
  std::vector<std::size_t> apart;
  for (std::size_t at = 0; at < info.fields.size(); ++at) {
    const records::FieldInfo& field = info.fields[at];
    if (!IsNestedField(field)) continue;
    const bool isChanged = isNew || std::ranges::find(change.fields, at) != change.fields.end();
    const std::string name = ListName(info.name, field);
    const bool isNull = records::Slot(field, change.record.Data()).IsNull();
    if (isNull) {
      isRowChanged |= isChanged;
      continue;
    }
    isRowChanged |= isChanged && kept.inRow.contains(name);
    if (isChanged || kept.inRow.contains(name)) apart.push_back(at);
  }
  for (const std::size_t at : apart) {
    const records::FieldInfo& field = info.fields[at];
    const std::string name = ListName(info.name, field);
    const bool isChanged = isNew || std::ranges::find(change.fields, at) != change.fields.end();
    if (!isChanged && !isRowChanged) continue;
    writes.records.emplace_back(name, records::Encode(records::Slot(field, change.record.Data()).Nested()));
  }
  if (!isRowChanged) return false;
  for (const records::FieldInfo& field : info.fields) {
    if (IsNestedField(field)) {
      writes.inRow.emplace_back(ListName(info.name, field), records::Slot(field, change.record.Data()).IsNull());
    }
  }
  return true;
}

void PlanRecord(Writes& writes, AccountStore::Kept& kept, const RecordChange& change, bool isNew) {
  const records::AnyRecord& record = change.record;
  const records::RecordInfo& info = record.Info();
  bool isRowChanged = isNew;
  for (std::size_t at = 0; at < info.fields.size(); ++at) {
    const records::FieldInfo& field = info.fields[at];
    const bool isChanged = isNew || std::ranges::find(change.fields, at) != change.fields.end();
    if (IsNestedField(field)) continue;
    if (!IsItemField(field)) {
      isRowChanged |= isChanged;
      continue;
    }
    const records::Slot list(field, record.Data());
    const std::string name = ListName(info.name, field);
    const bool isEquips = &info == &Account::kInfo && field.Key() == "equips";
    if (isEquips && !isChanged && !change.equips.IsEmpty()) WriteEquips(ListOf(writes, kept, name), change.equips);
    if (!isChanged) continue;
    ListWrite& write = ListOf(writes, kept, name);
    const auto edit = std::ranges::find(change.lists, at, &ListEdit::field);
    if (edit != change.lists.end()) {
      WriteEdit(write, list, *edit);
    } else {
      WriteWhole(write, list);
    }
    isRowChanged |= write.isNull != write.rows->isNull;
  }
  if (PlanNested(writes, kept, change, isNew, isRowChanged)) writes.records.emplace_back(info.name, RowOf(record));
}

void Run(Database& db, const Writes& writes) {
  for (const auto& [name, body] : writes.records) {
    db.Prepared(kPutRecord).Bind(1, name).Bind(2, body).Bind(3, RowDigest(name, body)).Run();
  }
  for (const ListWrite& list : writes.lists) {
    const auto put = [&](std::int64_t seq, std::string_view body) {
      db.Prepared(kPutItem)
          .Bind(1, list.name)
          .Bind(2, seq)
          .Bind(3, body)
          .Bind(4, RowDigest(ItemKey(list.name, seq), body))
          .Run();
    };
    for (const auto& [at, body] : list.changed) put(list.rows->seqs[at], body);
    const auto remove = [&](std::int64_t seq) { db.Prepared(kRemoveItem).Bind(1, list.name).Bind(2, seq).Run(); };
    for (const int at : list.removed) remove(list.rows->seqs[at]);
    // A place keeps its row's seq, so the list reads back in its order.
    std::size_t count = list.rows->seqs.size();
    for (const auto& [at, body] : list.swapped) {
      const std::size_t last = --count;
      if (static_cast<std::size_t>(at) != last) put(list.rows->seqs[at], body);
      remove(list.rows->seqs[last]);
    }
    std::int64_t seq = list.rows->next;
    for (const std::string& body : list.added) put(seq++, body);
  }
}

// Once the writes are committed, the rows in memory are as on the disk.
void Follow(const ListWrite& write) {
  ListRows& rows = *write.rows;
  for (const auto& [at, body] : write.changed) rows.contents[at] = ContentOf(body);
  if (!write.removed.empty()) {
    auto gone = write.removed.begin();
    std::size_t kept = *gone;
    for (std::size_t at = kept; at < rows.seqs.size(); ++at) {
      if (gone != write.removed.end() && *gone == static_cast<int>(at)) {
        ++gone;
        continue;
      }
      rows.seqs[kept] = rows.seqs[at];
      rows.contents[kept++] = rows.contents[at];
    }
    rows.seqs.resize(kept);
    rows.contents.resize(kept);
  }
  for (const auto& [at, body] : write.swapped) {
    if (static_cast<std::size_t>(at) != rows.seqs.size() - 1) rows.contents[at] = ContentOf(body);
    rows.seqs.pop_back();
    rows.contents.pop_back();
  }
  for (const std::string& body : write.added) {
    rows.seqs.push_back(rows.next++);
    rows.contents.push_back(ContentOf(body));
  }
  rows.isNull = write.isNull;
}

// Once the writes are committed, what the account's rows hold in memory is as on the disk.
void FollowAll(AccountStore::Kept& kept, const Writes& writes) {
  for (const ListWrite& list : writes.lists) Follow(list);
  for (const auto& [name, body] : writes.records) {
    if (!IsOwnRow(name)) continue;
    kept.ownRows[name] = body;
    kept.summary = nullptr;
  }
  for (const auto& [name, isInRow] : writes.inRow) {
    if (isInRow) {
      kept.inRow.insert(name);
    } else {
      kept.inRow.erase(name);
    }
  }
}

// Every record of the account, whole.
Writes WholeAccount(AccountStore::Kept& kept, const SavedAccount::Texts& texts) {
  Writes writes;
  for (const auto& [name, text] : texts) {
    const records::RecordInfo* info = ServerCatalog().Find(name);
    const records::AnyRecord record = info ? records::Decode(text, *info) : records::AnyRecord();
    if (!record) {
      writes.records.emplace_back(name, text);
      continue;
    }
    PlanRecord(writes, kept, {record, {}}, true);
  }
  return writes;
}

// The room that the record's lists take in its JSON.
std::size_t ListBytes(const records::RecordInfo& info, std::string_view record,
                      const std::unordered_map<std::string, std::string>& lists) {
  std::size_t bytes = 0;
  for (const records::FieldInfo& field : info.fields) {
    if (!IsItemField(field)) continue;
    bytes += field.encodedKey.size() + 3;
    if (const auto items = lists.find(ListName(record, field)); items != lists.end()) bytes += items->second.size();
  }
  return bytes;
}

// The record's JSON: its row, with its lists of records and the records of its fields put in but for those that the row
// holds itself. Each list's text goes once it is in, so that a large account is not held twice as it is read.
std::string Assembled(std::string_view row, const records::RecordInfo* info, std::string_view record,
                      std::unordered_map<std::string, std::string>& lists,
                      const std::unordered_map<std::string, std::string>& nested, AccountStore::Kept& kept) {
  if (!info) return std::string(row);
  std::optional<json::Value> parsed;
  std::string json;
  json.reserve(row.size() + ListBytes(*info, record, lists));
  json = row.substr(0, row.size() - 1);
  for (const records::FieldInfo& field : info->fields) {
    if (IsNestedField(field)) {
      const std::string name = ListName(record, field);
      if (row.find(field.encodedKey) != std::string_view::npos) {
        kept.inRow.insert(name);
      } else if (const auto found = nested.find(name); found != nested.end()) {
        if (json.size() > 1) json += ',';
        json += field.encodedKey;
        json += found->second;
      }
      continue;
    }
    if (!IsItemField(field)) continue;
    if (row.find(field.encodedKey) != std::string_view::npos) {
      if (!parsed) parsed = json::Parse(row);
      if (const json::Value* value = parsed->Find(field.Key()); value && value->IsNull()) {
        kept.lists[ListName(record, field)].isNull = true;
        continue;
      }
    }
    if (json.size() > 1) json += ',';
    json += field.encodedKey;
    json += '[';
    if (const auto items = lists.find(ListName(record, field)); items != lists.end()) {
      json += items->second;
      std::string().swap(items->second);
    }
    json += ']';
  }
  return json + "}";
}

}  // namespace

std::string NameOf(std::string_view secret, std::string_view purpose) {
  return ToHex(Pbkdf2Sha1(secret, purpose, 1, kNameBytes));
}

std::function<void(std::string_view step)> AccountStore::onStep;

std::string AccountStore::KeyOf(std::string_view platformId, int serverIdx) {
  return Format("{0}_{1}", serverIdx, NameOf(platformId, "account"));
}

AccountStore::AccountStore(std::filesystem::path folder, AnswerHeard onAnswer)
    : onAnswer_(std::move(onAnswer)),
      folder_(MakePrivateFolder(folder)),
      backups_(MakePrivateFolder(folder_.parent_path() / "backups")),
      damaged_(folder_.parent_path() / "damaged"),
      book_(std::make_unique<OrderBook>(folder_.parent_path() / (std::string(kBookKey) += kExtension),
                                        backups_ / "book", damaged_)) {
  // Nothing that one account or one stray file does keeps the others from opening.
  const auto guarded = [](const std::string& what, const std::function<void()>& work) {
    try {
      work();
    } catch (const std::exception& error) {
      LogError(Format("[Server] {0}: {1}", what, error.what()));
    }
  };
  const auto isOurs = [](const std::filesystem::path& file, const std::string& key) {
    if (IsAccountKey(key)) return true;
    LogError(Format("[Server] {0} is not an account; it is left as it is", file.string()));
    return false;
  };
  guarded("cannot give the saves their new names", [&] { RenameOldSaves(folder_); });
  guarded("cannot finish what was cut short", [&] { FinishSteps(); });
  const std::filesystem::path before = folder_.parent_path() / kBefore;
  bool isAllTaken = true;
  bool isAnyTaken = false;
  const auto moveAside = [&](const std::filesystem::path& file) {
    chmod(file.c_str(), 0600);
    std::filesystem::rename(file, MakePrivateFolder(before / "accounts") / file.filename());
  };
  for (const std::string& key : OldSaveKeys(folder_)) {
    if (!isOurs(folder_ / key, key)) continue;
    if (!Migrate(key, before)) {
      // Refused, as one that cannot be read is, and left as it is.
      accounts_[key] = std::make_unique<Kept>();
      isAllTaken = false;
      continue;
    }
    isAnyTaken = true;
    // Its old files go beside, and stay as they are; its database and what SQLite keeps beside it stay.
    guarded(Format("cannot move the old files of {0} aside", key), [&] {
      for (const auto& file : ListFiles(folder_)) {
        const std::string name = file.filename().string();
        if (name.starts_with(key + ".") && !name.starts_with(key + std::string(kExtension))) moveAside(file);
      }
    });
  }
  // A migration reads a save several times over, and what it freed would stay resident under the accounts read next.
  if (isAnyTaken) TrimHeap();
  for (const auto& file : ListFiles(folder_)) {
    // Saves from before were readable by everyone.
    chmod(file.c_str(), 0600);
    const std::string name = file.filename().string();
    if (file.extension() == kExtension) {
      if (isOurs(file, file.stem().string())) Load(file.stem().string());
    } else if (isAllTaken && name.find(kExtension) == std::string::npos &&
               IsAccountKey(name.substr(0, name.find('.')))) {
      // What else the old store left, its drafts and its marks.
      guarded(Format("cannot move {0} aside", name), [&] { moveAside(file); });
    }
  }
  // An account removed with its backup kept comes back as a damaged one does.
  for (const auto& backup : ListFiles(backups_)) {
    std::string key = backup.filename().string();
    if (key.ends_with(kOlder)) key.resize(key.size() - kOlder.size());
    if (!key.ends_with(kExtension)) continue;
    key.resize(key.size() - kExtension.size());
    if (accounts_.contains(key) || !isOurs(backup, key)) continue;
    LogError(Format("[Server] the account {0} is missing", key));
    guarded(Format("the account {0} cannot be restored", key), [&] {
      if (Restore(key)) Load(key);
    });
  }
  std::vector<std::string> keys;
  for (const auto& [key, kept] : accounts_) keys.push_back(key);
  guarded("the order book cannot hear of the accounts", [&] { book_->Know(keys); });
  worker_ = std::make_unique<BackupWorker>([this](const std::string& key, std::int64_t changes) {
    if (key == kBookKey) return BackUpBook();
    BackUpBeside(key, changes);
  });
  BackUpChanged();
  if (book_->IsBackupDue()) worker_->Due(std::string(kBookKey), 0, static_cast<std::int64_t>(Clock::UtcSeconds()));
}

// What a crash cut short is finished or undone before anything is read: a draft goes, as what it stood for is still
// where it was, and a restore that was checked and told takes its place.
void AccountStore::FinishSteps() {
  for (const std::filesystem::path& folder : {folder_, backups_}) {
    for (const auto& file : ListFiles(folder)) {
      const std::string name = file.filename().string();
      const bool isDraft = name.find(std::string(kExtension) + std::string(kDraft)) != std::string::npos ||
                           name.find(std::string(kExtension) + std::string(kRestoring)) != std::string::npos;
      if (!isDraft) continue;
      LogWarning(Format("[Server] {0} was cut short, and is removed", name));
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  }
  for (const auto& file : ListFiles(folder_)) {
    const std::string name = file.filename().string();
    const std::string end = std::string(kExtension) + std::string(kRestored);
    if (!name.ends_with(end)) continue;
    const std::string key = name.substr(0, name.size() - end.size());
    LogError(Format("[Server] the account {0} is put in place as restored", key));
    PutInPlace(key, file);
  }
}

// Each account changed since its last backup is due for one as the server starts, which the store's own thread takes
// while she is served: a start that copied and checked a large account itself would keep her waiting twice as long.
void AccountStore::BackUpChanged() {
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  for (const auto& [key, kept] : accounts_) {
    if (kept->account.IsEmpty()) continue;
    std::optional<std::string> backedUp;
    try {
      if (FileExists(BackupOf(key))) {
        Database backup(BackupOf(key), Database::Access::Unchanging);
        Database::Statement& changed = backup.Prepared("SELECT body FROM meta WHERE name = 'changed_at'");
        for (backedUp = ""; changed.Step();) backedUp = std::string(changed.Text(0));
      }
    } catch (const std::exception& error) {
      LogError(Format("[Server] the backup of {0} cannot be read: {1}", key, error.what()));
    }
    if (backedUp == kept->changedMark) {
      worker_->Taken(key, now);
    } else {
      worker_->Due(key, kept->changes, now);
    }
  }
}

AccountStore::~AccountStore() {
  // What is due is taken before anything of the store goes.
  worker_.reset();
}

void AccountStore::AwaitBackups() { worker_->Await(); }

// One that fails waits for the next order.
void AccountStore::BackUpBook() {
  try {
    book_->BackUp();
  } catch (const BookError& error) {
    LogError(Format("[Server] cannot back up the order book: {0}", error.what()));
  }
}

// A backup is taken through a connection of its own, which reads the account as its last commit left it while her next
// change is written beside it.
void AccountStore::BackUpBeside(const std::string& key, std::int64_t changes) {
  if (!FileExists(FileOf(key))) throw IoError("the account is gone");
  Database from(FileOf(key));
  // The account's own connection takes its log into it, as it always has.
  from.LeaveAsItIs();
  TakeBackup(from, BackupOf(key), changes);
}

std::filesystem::path AccountStore::FileOf(const std::string& key) const {
  return folder_ / (key + std::string(kExtension));
}

std::filesystem::path AccountStore::BackupOf(const std::string& key) const {
  return backups_ / (key + std::string(kExtension));
}

// A copy of the account as its last change left it, taken whole, checked as an account is when it opens, and put in
// place of the last once on the disk; the last becomes the one before.
void AccountStore::BackUp(const std::string& key, Kept& kept, std::int64_t now) {
  try {
    TakeBackup(*kept.db, BackupOf(key), kept.changes);
    worker_->Taken(key, now);
  } catch (const std::exception& error) {
    LogError(Format("[Server] cannot back up the account {0}: {1}", key, error.what()));
  }
}

namespace {

// The copy's pages, and each of its rows against its digest, as an opening checks them, but without putting the account
// together, so that a backup of a large account holds none of it. Gives the count of changes that the copy holds.
std::int64_t CheckedCopy(const std::filesystem::path& file) {
  Database db(file);
  if (!db.IsWhole()) throw IoError("the copy fails its checks");
  CheckVersion(db, kAccountVersion);
  if (const std::string difference = DifferenceOf(db, kAccountForm); !difference.empty()) throw Damaged(difference);
  bool hasAccount = false;
  Database::Statement& records = db.Prepared("SELECT name, body, digest FROM record");
  while (records.Step()) {
    CheckRow(records.Text(0), records.Text(1), records.Int(2));
    hasAccount |= records.Text(0) == Account::kInfo.name;
  }
  if (!hasAccount) throw Damaged("it has no Account");
  Database::Statement& items = db.Prepared("SELECT list, seq, body, digest FROM item");
  while (items.Step()) CheckRow(ItemKey(items.Text(0), items.Int(1)), items.Text(2), items.Int(3));
  Database::Statement& answers = db.Prepared("SELECT seq, body, digest FROM answer");
  while (answers.Step()) CheckRow(AnswerKey(answers.Int(0)), answers.Text(1), answers.Int(2));
  Database::Statement& settled = db.Prepared("SELECT order_id, body, digest FROM settled");
  while (settled.Step()) CheckRow(settled.Text(0), settled.Text(1), settled.Int(2));
  std::int64_t changes = 0;
  Database::Statement& meta = db.Prepared("SELECT name, body, digest FROM meta");
  while (meta.Step()) {
    CheckRow(meta.Text(0), meta.Text(1), meta.Int(2));
    const std::string_view body = meta.Text(1);
    if (meta.Text(0) != kChangedAt) continue;
    if (const std::size_t count = body.find(' '); count != std::string_view::npos) {
      changes = std::stoll(std::string(body.substr(count + 1)));
    }
  }
  return changes;
}

}  // namespace

// The copy is taken into a draft, page by page, and must hold at least the changes that made it due.
void AccountStore::TakeBackup(Database& from, const std::filesystem::path& backup, std::int64_t changes) {
  WriteWhole({.draft = With(backup, kDraft),
              .target = backup,
              .write =
                  [&](const std::filesystem::path& draft) {
                    from.CopyTo(draft);
                    Reached("backup copied");
                  },
              .check =
                  [&](const std::filesystem::path& draft) {
                    if (CheckedCopy(draft) < changes) throw IoError("the copy lacks changes");
                  },
              .placing =
                  [&] {
                    if (FileExists(backup)) RenameSynced(backup, With(backup, kOlder));
                    Reached("backup rotated");
                  }});
}

// The account is written into a draft in one transaction, its log taken into the file, and read back whole, every
// figure as written, before it takes the file's name.
void AccountStore::WriteAccount(const std::filesystem::path& file, const SavedAccount::Texts& texts,
                                const std::vector<JournalledAnswer>& answers, std::int64_t changedAt) {
  const auto write = [&](const std::filesystem::path& draft) {
    Kept kept{std::make_unique<Database>(draft)};
    kept.db->Execute(std::string(kSchema));
    const Writes writes = WholeAccount(kept, texts);
    const std::string changed = std::to_string(changedAt);
    kept.db->Transaction([&] {
      Stamp(*kept.db, kAccountApplication, kAccountVersion);
      Run(*kept.db, writes);
      if (changedAt > 0) {
        kept.db->Prepared(kPutMeta).Bind(1, kChangedAt).Bind(2, changed).Bind(3, RowDigest(kChangedAt, changed)).Run();
      }
      std::int64_t seq = 1;
      for (const JournalledAnswer& answer : answers) {
        const std::string body = records::Encode(answer);
        kept.db->Prepared(kPutAnswer).Bind(1, seq).Bind(2, body).Bind(3, RowDigest(AnswerKey(seq), body)).Run();
        ++seq;
      }
    });
    Reached("draft written");
    kept.db->Seal();
    if (!kept.db->IsWhole()) throw IoError("the draft fails its check");
  };
  const auto check = [&](const std::filesystem::path& draft) {
    Reached("draft sealed");
    Kept read;
    const std::size_t heard = Open(draft, read).size();
    const auto answered = std::ranges::count_if(answers, [](const auto& answer) { return answer.answer != nullptr; });
    if (!ReadsAs(read.account.Json(), texts) || std::cmp_not_equal(heard, answered)) {
      throw IoError("the draft does not read back as it was written");
    }
  };
  WriteWhole({.draft = With(file, kDraft), .target = file, .write = write, .check = check});
}

// A save of the old kind is read as it always was and written into a draft of its database in one transaction, with
// the answers that its journal and the folder of answers kept; the draft takes the database's name once whole. Gives
// whether the account has its database.
bool AccountStore::Migrate(const std::string& key, const std::filesystem::path& before) {
  const std::filesystem::path answerFolder = folder_.parent_path() / "answers";
  const std::string owner = NameOf(key, "account answers");
  // Once the database has them, which a start that stopped after its rename still has to see to.
  const auto moveAnswersAside = [&] {
    for (const char* end : {".log.old", ".log"}) {
      if (!FileExists(answerFolder / (owner + end))) continue;
      std::filesystem::rename(answerFolder / (owner + end), MakePrivateFolder(before / "answers") / (owner + end));
    }
  };
  try {
    if (FileExists(FileOf(key))) {
      moveAnswersAside();
      return true;
    }
    const std::optional<OldSave> save = ReadOldSave(folder_, key);
    if (!save) {
      LogError(Format("[Server] the account {0} cannot be read from its old files, nor its last good copy", key));
      return false;
    }
    std::vector<JournalledAnswer> answers;
    for (const char* end : {".log.old", ".log"}) {
      for (JournalledAnswer& answer : ReadOldAnswers(answerFolder / (owner + end)))
        answers.push_back(std::move(answer));
    }
    for (const JournalledAnswer& answer : save->answers) answers.push_back(answer);
    // The reading parsed the save whole, in small pieces of the heap that the writing's large texts cannot reuse.
    TrimHeap();
    RemoveWitness(FileOf(key));
    WriteAccount(FileOf(key), save->texts, answers, 0);
    Reached("migrated");
    moveAnswersAside();
    return true;
  } catch (const std::exception& error) {
    LogError(Format("[Server] cannot take the account {0} into its database: {1}", key, error.what()));
    return false;
  }
}

// Reads the whole account and checks each row, or throws, leaving the file as it was. Gives the answers that it keeps.
std::vector<JournalledAnswer> AccountStore::Open(const std::filesystem::path& file, Kept& kept) {
  try {
    kept.db = std::make_unique<Database>(file);
    if (!kept.db->IsSound()) throw Damaged("its pages fail their check");
    CheckVersion(*kept.db, kAccountVersion);
    kept.isStamped = kept.db->Pragma("user_version") == kAccountVersion;
    if (!HasRecords(*kept.db)) throw Unmade("it has no tables");
    kept.misshapen = DifferenceOf(*kept.db, kAccountForm);
    if (kept.misshapen.empty()) return Read(kept);
    return ReadMisshapen(kept);
  } catch (...) {
    if (kept.db) kept.db->LeaveAsItIs();
    kept.db.reset();
    throw;
  }
}

// Its rows read under the schema that it has, or it is damaged: a table or column of ours that it lacks is named.
std::vector<JournalledAnswer> AccountStore::ReadMisshapen(Kept& kept) {
  try {
    return Read(kept);
  } catch (const Unmade&) {
    throw;
  } catch (const std::exception& error) {
    if (FailureOf(error) != Failure::Damage) throw;
    // What an older server left of a first login cut short as it made the tables holds nothing of hers.
    if (!HasRecordRows(*kept.db)) throw Unmade("it has no records");
    throw Damaged(Format("{0}, and its rows do not read: {1}", kept.misshapen, error.what()));
  }
}

std::vector<JournalledAnswer> AccountStore::Read(Kept& kept) {
  Database& db = *kept.db;
  std::unordered_map<std::string, std::string> lists;
  Database::Statement& items = db.Prepared("SELECT list, seq, body, digest FROM item ORDER BY list, seq");
  // The rows come list by list.
  std::string kindOf;
  const records::RecordInfo* kind = nullptr;
  while (items.Step()) {
    const std::string_view list = items.Text(0);
    const std::int64_t seq = items.Int(1);
    const std::string_view body = items.Text(2);
    CheckRow(ItemKey(list, seq), body, items.Int(3));
    if (list != kindOf) kind = KindOfRow(kindOf = list, true);
    if (kind) ReadRow(ItemKey(list, seq), body, *kind);
    ListRows& rows = kept.lists[std::string(list)];
    rows.seqs.push_back(seq);
    rows.contents.push_back(ContentOf(body));
    rows.next = seq + 1;
    std::string& json = lists[std::string(list)];
    if (!json.empty()) json += ',';
    json += body;
  }
  std::map<std::string, std::string, std::less<>> rows;
  std::unordered_map<std::string, std::string> nested;
  Database::Statement& records = db.Prepared("SELECT name, body, digest FROM record");
  while (records.Step()) {
    const std::string_view name = records.Text(0);
    const std::string_view body = records.Text(1);
    CheckRow(name, body, records.Int(2));
    if (const records::RecordInfo* info = KindOfRow(name, false)) ReadRow(name, body, *info);
    (IsNestedRow(name) ? nested[std::string(name)] : rows[std::string(name)]) = body;
    if (IsOwnRow(name)) kept.ownRows[std::string(name)] = body;
  }
  SavedAccount::Texts texts;
  for (const auto& [name, body] : rows) {
    texts.emplace(name, Assembled(body, ServerCatalog().Find(name), name, lists, nested, kept));
  }
  Database::Statement& answers = db.Prepared("SELECT seq, body, digest FROM answer ORDER BY seq");
  std::vector<JournalledAnswer> heard;
  while (answers.Step()) {
    const std::int64_t seq = answers.Int(0);
    CheckRow(AnswerKey(seq), answers.Text(1), answers.Int(2));
    kept.nextAnswer = seq + 1;
    // An answer is only ever given again, so one that an older server kept unreadable is passed over.
    Ref<JournalledAnswer> answer;
    try {
      answer = records::Decode<JournalledAnswer>(answers.Text(1));
    } catch (const json::ParseError& error) {
      LogError(Format("[Server] a kept answer cannot be read, and is passed over: {0}", error.what()));
    }
    if (!answer || !answer->answer) continue;
    kept.answers.emplace_back(seq, answer->answer->body.size());
    kept.answerBytes += answer->answer->body.size();
    heard.push_back(*answer);
  }
  Database::Statement& changed = db.Prepared("SELECT body, digest FROM meta WHERE name = 'changed_at'");
  while (changed.Step()) {
    CheckRow(kChangedAt, changed.Text(0), changed.Int(1));
    kept.changedMark = changed.Text(0);
    kept.changedAt = NumberIn(kChangedAt, kept.changedMark);
    if (const auto count = kept.changedMark.find(' '); count != std::string::npos) {
      kept.changes = NumberIn(kChangedAt, std::string_view(kept.changedMark).substr(count + 1));
    }
  }
  if (texts.empty() && lists.empty()) throw Unmade("it has no records");
  if (!texts.contains(Account::kInfo.name)) throw Damaged("it has no Account");
  kept.account = SavedAccount(std::move(texts));
  return heard;
}

// An account that fails its checks comes back from its last good backup, and the damaged file is kept aside. One whose
// log has lost changes that were answered is told as a restore is, and the store's orders that it lacks come again.
// One that cannot be opened for any other reason than damage is left as it is, and refused until it can be opened.
void AccountStore::Load(const std::string& key, const DiskWork& onDisk) {
  std::unique_ptr<Kept> kept;
  std::vector<JournalledAnswer> heard;
  std::optional<DatabasePool::Opening> room;
  RunOnDisk(onDisk, [&] {
    room.emplace(pool_);
    kept = Opened(key, heard);
  });
  if (!kept) {
    accounts_.erase(key);
    return;
  }
  for (const JournalledAnswer& answer : heard) onAnswer_(key, answer);
  const Kept& loaded = *(accounts_[key] = std::move(kept));
  if (loaded.db) Touch(key, onDisk);
}

// The account as its files hold it, with the answers that it keeps, or refused; null for one never made, now put
// aside. Touches nothing of the store's memory, so that the game's lock may be let go meanwhile.
std::unique_ptr<AccountStore::Kept> AccountStore::Opened(const std::string& key, std::vector<JournalledAnswer>& heard) {
  auto kept = std::make_unique<Kept>();
  // What was read of one that cannot be opened is left as it is, for a restore to put aside or a later start to read.
  const auto refuse = [&](const std::exception& error) {
    LogError(Format("[Server] the account {0} cannot be opened for now, and is left as it is: {1}", key, error.what()));
    CloseAsItIs(kept->db);
    heard.clear();
    kept = std::make_unique<Kept>();
    kept->refusal = RefusalOf(error);
    return std::move(kept);
  };
  const std::filesystem::path log = With(FileOf(key), "-wal");
  try {
    // Read before SQLite opens it.
    const LogState read = ReadLog(log, FileOf(key));
    heard = Open(FileOf(key), *kept);
    const LogState state = Judged(read, ReadWitness(With(FileOf(key), kAnswered)), kept->changes);
    if (state == LogState::LosesCommits) {
      LogError(Format("[Server] the account {0} has a damaged log, and lost changes that were answered", key));
      std::error_code ignored;
      if (FileExists(log))
        std::filesystem::copy_file(log, FreeName(MakePrivateFolder(damaged_) / (key + ".db-wal")), ignored);
    }
    if (!kept->misshapen.empty()) heard = Reshaped(key, *kept);
    Tell(key, *kept, state);
    Reached("opened");
    return kept;
  } catch (const Unmade& error) {
    if (!FileExists(BackupOf(key)) && !FileExists(With(BackupOf(key), kOlder))) {
      // What an older server left of a first login that failed: it holds nothing, and her next login makes it anew.
      LogError(Format("[Server] the account {0} was never made ({1}); it is put aside", key, error.what()));
      try {
        PutAside(key);
      } catch (const std::exception& again) {
        return refuse(again);
      }
      return nullptr;
    }
    CloseAsItIs(kept->db);
    return Mended(key, error, heard);
  } catch (const std::exception& error) {
    if (FailureOf(error) != Failure::Damage) return refuse(error);
    CloseAsItIs(kept->db);
    return Mended(key, error, heard);
  }
}

// The damaged account comes back from its backup, or is refused.
std::unique_ptr<AccountStore::Kept> AccountStore::Mended(const std::string& key, const std::exception& damage,
                                                         std::vector<JournalledAnswer>& heard) {
  LogError(Format("[Server] the account {0} is damaged: {1}", key, damage.what()));
  heard.clear();
  auto kept = std::make_unique<Kept>();
  try {
    if (!Restore(key)) return kept;
    heard = Open(FileOf(key), *kept);
  } catch (const std::exception& again) {
    LogError(Format("[Server] the account {0} cannot be restored: {1}", key, again.what()));
    kept = std::make_unique<Kept>();
    kept->refusal = RefusalOf(again);
  }
  return kept;
}

// An account whose rows read under a schema other than the one this server writes is written anew whole from them, in
// a draft checked to read as they did, which takes the file's place as a restore's does: nothing of hers is lost, and
// she is told nothing. What it was goes aside.
std::vector<JournalledAnswer> AccountStore::Reshaped(const std::string& key, Kept& kept) {
  const std::string difference = kept.misshapen;
  const SavedAccount::Texts texts = kept.account.Json();
  const std::int64_t changes = kept.changes;
  const std::size_t answers = kept.answers.size();
  CloseAsItIs(kept.db);
  const auto check = [&](const std::filesystem::path& draft) {
    CheckedCopy(draft);
    Kept read;
    const std::size_t heard = Open(draft, read).size();
    if (!read.misshapen.empty() || !ReadsAs(read.account.Json(), texts) || read.changes != changes ||
        heard != answers) {
      throw Damaged("written anew, it does not read as its rows did");
    }
  };
  try {
    WriteWhole({.draft = With(FileOf(key), kRestoring),
                .target = With(FileOf(key), kRestored),
                .write = [&](const std::filesystem::path& draft) { WriteRowsAnew(FileOf(key), draft, kAccountForm); },
                .check = check});
  } catch (const std::exception& error) {
    if (FailureOf(error) != Failure::Damage) throw;
    throw Damaged(Format("{0}, and its rows do not read: {1}", difference, error.what()));
  }
  PutInPlace(key, With(FileOf(key), kRestored));
  LogError(Format("[Server] the account {0} was not as this server writes it, and is written anew from its rows: {1}",
                  key, difference));
  kept = Kept{};
  return Open(FileOf(key), kept);
}

// The account goes first among those open; the longest idle beyond the bound are taken from their accounts, whose next
// change opens its own, and closed without the game's lock.
void AccountStore::Touch(const std::string& key, const DiskWork& onDisk) {
  std::vector<std::unique_ptr<Database>> idle;
  pool_.Use(key, [&](const std::string& other) {
    Kept& kept = *accounts_.at(other);
    // Those written beside the one used are in use.
    if (kept.writing > 0) return false;
    if (kept.db) idle.push_back(std::move(kept.db));
    return true;
  });
  if (idle.empty()) return;
  RunOnDisk(onDisk, [&] {
    Reached("closing");
    for (std::unique_ptr<Database>& db : idle) CloseAsItIs(db);
  });
}

// What an opening tells her, written into the account: the store's orders that the book holds and the account lacks,
// to be delivered again at her login, and, where changes were lost, the time that the account is as of. Orders that
// the account holds and the book lost in its own log go back into the book. An opening with nothing to tell writes
// nothing.
void AccountStore::Tell(const std::string& key, Kept& kept, LogState state, bool isRestored) {
  Database& db = *kept.db;
  std::set<std::string, std::less<>> settled;
  Database::Statement& rows = db.Prepared("SELECT order_id, body, digest FROM settled");
  std::vector<SettledOrder> held;
  while (rows.Step()) {
    CheckRow(rows.Text(0), rows.Text(1), rows.Int(2));
    settled.emplace(rows.Text(0));
    held.push_back(*ReadRow(rows.Text(0), rows.Text(1), SettledOrder::kInfo).As<SettledOrder>());
  }
  const std::optional<std::vector<SettledOrder>> read = BookedOrders(*book_, key);
  const std::vector<SettledOrder> booked = read.value_or(std::vector<SettledOrder>());
  for (const SettledOrder& order : read ? held : std::vector<SettledOrder>()) {
    if (std::ranges::find(booked, order.order_id, &SettledOrder::order_id) != booked.end()) continue;
    LogError(Format("[Server] the order book lacks the order {0} of {1}, which it hears again", order.order_id, key));
    Rebook(*book_, key, order);
  }
  const records::AnyRecord earlier = kept.account.Kept(RestoredAccount::kInfo);
  RestoredAccount told = earlier ? *earlier.As<RestoredAccount>() : RestoredAccount{};
  List<Ref<SettledOrder>> lacking;
  bool isNew = false;
  for (const SettledOrder& order : booked) {
    if (settled.contains(order.order_id)) continue;
    lacking.push_back(Share(order));
    isNew |= !told.orders.Find([&](const auto& pending) { return pending && pending->order_id == order.order_id; });
  }
  // Orders lacking where the log was cut short were answered before the damage: what else went with them is not known.
  const bool isLost =
      isRestored || state == LogState::LosesCommits || (state == LogState::CutShort && !lacking.empty());
  if (!isLost && !isNew) return;
  told.orders = lacking;
  if (isLost) told.restored_to = std::max<std::int64_t>(kept.changedAt, 1);
  const records::AnyRecord record(Share(told));
  Writes writes;
  PlanRecord(writes, kept, {record, {}}, true);
  try {
    db.Transaction([&] { Run(db, writes); });
  } catch (const std::exception& error) {
    // A restore is told or not made. An opening's telling is heard at her login all the same, and the next start, with
    // room, finds it again.
    if (isRestored) throw;
    LogError(Format("[Server] cannot write what the account {0} is to be told: {1}", key, error.what()));
  }
  FollowAll(kept, writes);
  SavedAccount::Texts texts = kept.account.Json();
  texts[std::string(RestoredAccount::kInfo.name)] = records::Encode(told);
  kept.account = SavedAccount(std::move(texts));
  // A restore logs itself.
  if (isRestored) return;
  // An order whose own write a crash or a full disk cut short is the book's to deliver, and no loss.
  const std::string what =
      Format("[Server] the account {0} is told of {1} orders to deliver again{2}", key, lacking.size(),
             isLost ? Format(", and that it is as it was at {0}", told.restored_to) : std::string());
  if (isLost) {
    LogError(what);
  } else {
    LogWarning(what);
  }
}

// The last good backup takes the account's place, or the one before it where the last fails its checks.
bool AccountStore::Restore(const std::string& key) {
  for (const std::filesystem::path& backup : {BackupOf(key), With(BackupOf(key), kOlder)}) {
    if (!FileExists(backup)) continue;
    try {
      return RestoreFrom(key, backup);
    } catch (const std::exception& error) {
      // Trouble leaves everything as it was, for a later start.
      if (FailureOf(error) != Failure::Damage) throw;
      LogError(Format("[Server] the backup {0} cannot stand in for the account: {1}", backup.string(), error.what()));
    }
  }
  LogError(Format("[Server] the account {0} has no backup", key));
  return false;
}

// The backup is copied into a draft, checked as an account is when it opens, and told of the time that it was taken
// and the store's orders since, which it lacks; only then does anything of the account move.
bool AccountStore::RestoreFrom(const std::string& key, const std::filesystem::path& backup) {
  const auto check = [&](const std::filesystem::path& draft) {
    Kept kept;
    Open(draft, kept);
    if (!kept.db->IsWhole()) throw IoError("its pages fail their check");
    if (!kept.misshapen.empty()) throw Damaged(kept.misshapen);
    Tell(key, kept, LogState::Whole, true);
    Reached("restore told");
    kept.db->Seal();
    kept.db.reset();
  };
  WriteWhole({.draft = With(FileOf(key), kRestoring),
              .target = With(FileOf(key), kRestored),
              .write =
                  [&](const std::filesystem::path& draft) {
                    CopySynced(backup, draft);
                    Reached("restore copied");
                  },
              .check = check});
  Reached("restore ready");
  PutInPlace(key, With(FileOf(key), kRestored));
  LogError(Format("[Server] the account {0} is restored from {1}", key, backup.filename().string()));
  return true;
}

// The account's file and its log go aside, never written over, the log too, which must never be read over the restored
// file; then the restored file takes the name.
void AccountStore::PutInPlace(const std::string& key, const std::filesystem::path& restored) {
  SyncFolderOf(PutAside(key));
  RenameSynced(restored, FileOf(key));
}

// Under the first free name in damaged/, with its log.
std::filesystem::path AccountStore::PutAside(const std::string& key) {
  const std::filesystem::path aside = FreeName(MakePrivateFolder(damaged_) / (key + std::string(kExtension)));
  // The witness of the account put aside goes with it: the restored one has changed less.
  for (const std::string_view end :
       {std::string_view(), std::string_view("-wal"), std::string_view("-shm"), kAnswered}) {
    if (!FileExists(With(FileOf(key), end))) continue;
    std::filesystem::rename(With(FileOf(key), end), With(aside, end));
    Reached("restore aside");
  }
  return aside;
}

void AccountStore::Retry(const std::string& key, const DiskWork& onDisk) {
  if (IsRefusedForNow(key)) Load(key, onDisk);
}

bool AccountStore::IsRefusedForNow(const std::string& key) const {
  const auto found = accounts_.find(key);
  return found != accounts_.end() && found->second->account.IsEmpty() &&
         found->second->refusal != KTResult::BadAccountData;
}

SavedAccount* AccountStore::Find(const std::string& key) {
  return const_cast<SavedAccount*>(std::as_const(*this).Find(key));
}

const SavedAccount* AccountStore::Find(const std::string& key) const {
  const auto found = accounts_.find(key);
  if (found == accounts_.end()) return nullptr;
  Require(!found->second->account.IsEmpty(), found->second->refusal);
  return &found->second->account;
}

void AccountStore::Put(const std::string& key, const std::vector<RecordChange>& changes, const JournalMark& mark,
                       const JournalledAnswer* answer, const DiskWork& onDisk) {
  if (changes.empty()) return;
  Require(Find(key) != nullptr, KTResult::UnknownUser);
  Kept& kept = *accounts_.at(key);
  // One closed while idle is opened with the write, without the game's lock; the writing keeps it from being closed.
  const Writing writing(kept.writing);
  const bool isClosed = !kept.db;
  std::unique_ptr<Database> opening;
  Writes writes;
  for (const RecordChange& change : changes) PlanRecord(writes, kept, change, !kept.account.Kept(change.record.Info()));

  // An answer is kept while those given after it come to less than the bound.
  std::string answerBody;
  std::int64_t forgetUpTo = 0;
  std::size_t forgotten = 0;
  if (answer && answer->answer) {
    answerBody = records::Encode(*answer);
    std::size_t bytes = kept.answerBytes + answer->answer->body.size();
    for (const auto& [seq, size] : kept.answers) {
      if (bytes - size < kKeptAnswerBytes) break;
      bytes -= size;
      forgetUpTo = seq;
      ++forgotten;
    }
  }
  const SettledOrder order{mark.order_id, mark.product_id, mark.row_id};
  const std::string orderBody = mark.order_id.empty() ? std::string() : records::Encode(order);
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  const std::string changedAt = Format("{0} {1}", now, kept.changes + 1);
  const auto commit = [&] {
    Database& db = isClosed ? *opening : *kept.db;
    // The book hears of an order first, so that it knows every order that an account may hold.
    if (!orderBody.empty()) Book(key, order);
    db.Transaction([&] {
      if (!kept.isStamped) Stamp(db, kAccountApplication, kAccountVersion);
      Run(db, writes);
      db.Prepared(kPutMeta).Bind(1, kChangedAt).Bind(2, changedAt).Bind(3, RowDigest(kChangedAt, changedAt)).Run();
      if (!answerBody.empty()) {
        const std::int64_t seq = kept.nextAnswer;
        db.Prepared(kPutAnswer).Bind(1, seq).Bind(2, answerBody).Bind(3, RowDigest(AnswerKey(seq), answerBody)).Run();
        if (forgotten > 0) db.Prepared(kForgetAnswers).Bind(1, forgetUpTo).Run();
      }
      if (!orderBody.empty()) {
        db.Prepared(kPutOrder)
            .Bind(1, mark.order_id)
            .Bind(2, orderBody)
            .Bind(3, RowDigest(mark.order_id, orderBody))
            .Run();
      }
    });
    kept.isStamped = true;
    // The backup after a change holds it.
    kept.changedAt = now;
    kept.changedMark = changedAt;
    ++kept.changes;
    WriteWitness(With(FileOf(key), kAnswered), kept.changes);
  };
  // Held until the account's database has its place in the pool.
  std::optional<DatabasePool::Opening> room;
  RunOnDisk(onDisk, [&] {
    if (isClosed) {
      room.emplace(pool_);
      opening = std::make_unique<Database>(FileOf(key));
    }
    try {
      commit();
    } catch (...) {
      // Closed here, as it was opened, without the game's lock.
      CloseAsItIs(opening);
      throw;
    }
  });
  if (opening) kept.db = std::move(opening);

  FollowAll(kept, writes);
  if (!answerBody.empty()) {
    for (; forgotten > 0; --forgotten) {
      kept.answerBytes -= kept.answers.front().second;
      kept.answers.pop_front();
    }
    kept.answers.emplace_back(kept.nextAnswer++, answer->answer->body.size());
    kept.answerBytes += answer->answer->body.size();
  }
  kept.changedAt = now;
  worker_->Changed(key, kept.changes, now);
  if (!orderBody.empty()) worker_->Changed(std::string(kBookKey), 0, now);
  for (const RecordChange& change : changes) {
    kept.account.Keep(change.record, change.fields);
    kept.account.KeepEquips(change.equips);
  }
  Touch(key, onDisk);
}

// An order that the book cannot hear of is refused whole, before the account is written, so that the store gives the
// money back; a damaged book mends itself, and the order goes through.
void AccountStore::Book(const std::string& key, const SettledOrder& order) {
  try {
    book_->Settle(key, order);
  } catch (const BookError& error) {
    LogError(Format("[Server] the order {0} of {1} is refused: {2}", order.order_id, key, error.what()));
    Refuse(KTResult::KTR_DB_EXCEPTION);
  }
}

// Written, opened and backed up without the game's lock; the store keeps it only once it is on the disk.
void AccountStore::Add(const std::string& key, const SavedAccount& account, const DiskWork& onDisk) {
  SavedAccount::Texts texts = account.Json();
  auto kept = std::make_unique<Kept>();
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  std::optional<DatabasePool::Opening> room;
  RunOnDisk(onDisk, [&] {
    room.emplace(pool_);
    Make(key, texts, *kept, now);
  });
  accounts_[key] = std::move(kept);
  Touch(key, onDisk);
}

// Touches nothing of the store's memory but the account being made.
void AccountStore::Make(const std::string& key, SavedAccount::Texts& texts, Kept& kept, std::int64_t now) {
  try {
    // One that was made before and is gone with its backup is told so, and gets the store's orders again.
    if (IsKnown(*book_, key)) {
      LogError(Format("[Server] the account {0} and its backup are gone; it starts anew", key));
      RestoredAccount anew{.is_started_anew = true};
      for (const SettledOrder& order : BookedOrders(*book_, key).value_or(std::vector<SettledOrder>()))
        anew.orders.push_back(Share(order));
      texts[std::string(RestoredAccount::kInfo.name)] = records::Encode(anew);
    }
    // Made whole under a draft's name, so that one cut short or refused by a full disk leaves no account behind.
    RemoveWitness(FileOf(key));
    WriteAccount(FileOf(key), texts, {}, now);
    Reached("added");
    Open(FileOf(key), kept);
  } catch (const std::exception& error) {
    LogError(Format("[Server] cannot make the account {0}: {1}", key, error.what()));
    Refuse(RefusalOf(error));
  }
  // A new account is small, and has its backup at once, so that her first changes make none due.
  BackUp(key, kept, now);
  try {
    book_->Know({key});
  } catch (const std::exception& error) {
    // Known at the next start, which tells the book of every account.
    LogError(Format("[Server] the order book cannot hear of the account {0}: {1}", key, error.what()));
  }
}

List<Ref<UserProto>> AccountStore::Users() const {
  List<Ref<UserProto>> users;
  for (const auto& [key, kept] : accounts_) {
    if (!kept->account.IsEmpty()) users.push_back(SummaryOf(*kept)->user_info);
  }
  return users;
}

Ref<Account> AccountStore::Summary(const std::string& key) const {
  if (!Find(key)) return nullptr;
  return SummaryOf(*accounts_.at(key));
}

// The account's row with the rows of the records in its fields put in, but for those that the row holds itself.
Ref<Account> AccountStore::SummaryOf(const Kept& kept) {
  if (kept.summary) return kept.summary;
  const auto row = kept.ownRows.find(Account::kInfo.name);
  if (row == kept.ownRows.end() || row->second.size() < 2) throw IoError("it has no Account");
  std::string json = row->second.substr(0, row->second.size() - 1);
  for (const records::FieldInfo& field : Account::kInfo.fields) {
    if (!IsNestedField(field) || row->second.find(field.encodedKey) != std::string::npos) continue;
    const auto nested = kept.ownRows.find(ListName(Account::kInfo.name, field));
    if (nested == kept.ownRows.end()) continue;
    if (json.size() > 1) json += ',';
    json += field.encodedKey;
    json += nested->second;
  }
  kept.summary = records::Decode<Account>(json + "}");
  if (!kept.summary) throw IoError("its Account does not read");
  return kept.summary;
}

Ref<Account> AccountStore::Open(const SavedAccount& saved) {
  const records::AnyRecord account = saved.Kept(Account::kInfo);
  if (!account) throw IoError("it has no Account");
  return account.As<Account>();
}

}  // namespace kest::server
