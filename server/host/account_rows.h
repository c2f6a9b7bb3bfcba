#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/io/files.h"
#include "engine/records/field_table.h"
#include "server/host/account_files.h"
#include "server/host/account_seal.h"
#include "server/host/account_store.h"
#include "server/host/file_form.h"
#include "server/lost_changes.h"

// The rows of an account's database, and what the store keeps of them in memory beside the account, shared by its
// opening, its changes and its backups.
namespace kest::server {

enum class Failure;

constexpr std::string_view kExtension = ".db";
// The bytes of the digest that names an account.
constexpr std::size_t kNameBytes = 20;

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
constexpr std::string_view kPutAnswer = "INSERT INTO answer(seq, body, digest) VALUES(?1, ?2, ?3)";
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
// One newer than that is refused, never written over. From version 2 on, every file keeps its seal (`kSealedVersion`).
constexpr std::int64_t kAccountApplication = 0x4B657341;  // "KesA"
constexpr std::int64_t kAccountVersion = 2;
static_assert(kAccountVersion >= kSealedVersion);
constexpr FileForm kAccountForm{.schema = kSchema, .application = kAccountApplication, .version = kAccountVersion};

// The rows of one list of records, by their places in the list as saved.
struct ListRows {
  std::vector<std::int64_t> seqs;
  std::vector<std::uint64_t> contents;
  std::int64_t next = 0;
  // The list is null, which its record's row says.
  bool isNull = false;
};

struct KeptAccount {
  // Null while idle.
  std::unique_ptr<Database> db;
  // Changes being written to it, which keep it open.
  int writing = 0;
  // Whether its header says it is of this server's version, which only the transaction that seals it writes.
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
  // Its rows as last written, which every opening compares it with; and whether the file keeps them, which one that an
  // older server wrote does not until its first seal.
  Seal seal;
  bool isSealed = false;
  // Checked as the store opened, but not yet read: her records are read and decoded at her first login.
  bool isUnread = false;
  // The file and its log as that check left them: an opening that finds them so need not check the pages again.
  std::optional<DatabaseStamp> checkedAs;
  // Found damaged as a change opened it again while she played: her next login reads it whole, and so restores it.
  bool isToReread = false;
};
using Kept = KeptAccount;

// A list's rows are named by its record and its field.
std::string ListName(std::string_view record, const records::FieldInfo& field);
std::string ItemKey(std::string_view list, std::int64_t seq);
std::string AnswerKey(std::int64_t seq);
// What tells two items apart, in memory.
std::uint64_t ContentOf(std::string_view body);
bool IsItemField(const records::FieldInfo& field);
// A record in a field of a record has a row of its own, so that a change to a setting writes its small row and not
// the whole account's.
bool IsNestedField(const records::FieldInfo& field);
// A row of its own is named as a list's rows are, by its record and field.
bool IsNestedRow(std::string_view name);
// The account's own row, or the row of a record in one of its fields.
bool IsOwnRow(std::string_view name);
void CheckRow(std::string_view key, std::string_view body, std::int64_t digest);
// The row read as the record that it holds. One whose digest holds but that no record reads (an empty body, junk, a
// null, or what a server of another form wrote) is damage as much as a failed digest is.
records::AnyRecord ReadRow(std::string_view key, std::string_view body, const records::RecordInfo& info);
// The record that a record's row holds, by the row's name: a record's own row, or a record in one of its fields. Null
// for one that this server does not know, which is kept as it is.
const records::RecordInfo* KindOfRow(std::string_view name);
// A row of a record, or an item of a list of records, is put into its record's text as it is, so one that is no object
// (empty, null, cut short) would read as something else there, or as nothing; what is inside it is read with its
// record.
void CheckShape(std::string_view name, std::string_view body);

// A database with no record at all: a first login that failed before its one transaction, as an older server left it.
class Unmade : public IoError {
 public:
  using IoError::IoError;
};

// What she is told at the login of an account that cannot be opened for now, or of a purchase refused.
KTResult RefusalOf(const std::exception& error);
KTResult RefusalOf(Failure failure);

void Reached(std::string_view step);
// The disk's work, without the game's lock where the caller lets it go.
void RunOnDisk(const AccountStore::DiskWork& onDisk, const std::function<void()>& work);
// Closing writes nothing, as a start writes no account.
void CloseAsItIs(std::unique_ptr<Database>& db);
// The book's orders of the account; none where it cannot be read, since the next opening compares them again.
std::optional<std::vector<SettledOrder>> BookedOrders(OrderBook& book, const std::string& key);

}  // namespace kest::server
