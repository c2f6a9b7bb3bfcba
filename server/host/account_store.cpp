#include "server/host/account_store.h"

#include <optional>

#include "engine/async/clock.h"
#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "server/host/account_files.h"
#include "server/host/account_reading.h"
#include "server/host/account_rows.h"
#include "server/host/account_writes.h"
#include "server/host/answered_witness.h"
#include "server/host/backup_worker.h"
#include "server/host/database.h"
#include "server/host/order_book.h"

namespace kest::server {
namespace {

// Keeps an account's database open while a change is written, the game's lock let go.
class Writing {
 public:
  explicit Writing(int& count) : count_(++count) {}
  ~Writing() { --count_; }
  Writing(const Writing&) = delete;

 private:
  int& count_;
};

// Unknown where the book cannot be read: the account begins anew without being told.
bool IsKnown(OrderBook& book, const std::string& key) {
  try {
    return book.Knows(key);
  } catch (const BookError& error) {
    LogError(Format("[Server] the order book cannot say whether {0} was known: {1}", key, error.what()));
    return false;
  }
}

// The copy is taken into a draft, page by page, and must hold at least the changes that made it due.
void TakeBackup(Database& from, const std::filesystem::path& backup, std::int64_t changes) {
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

}  // namespace

std::string NameOf(std::string_view secret, std::string_view purpose) {
  return ToHex(Pbkdf2Sha1(secret, purpose, 1, kNameBytes));
}

std::function<void(std::string_view step)> AccountStore::onStep;

std::string AccountStore::KeyOf(std::string_view platformId, int serverIdx) {
  return Format("{0}_{1}", serverIdx, NameOf(platformId, "account"));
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

SavedAccount* AccountStore::Find(const std::string& key) {
  // Read whole at its first use, where no login read it.
  if (const Kept* kept = accounts_.Find(key); kept && kept->isUnread) Load(key);
  return const_cast<SavedAccount*>(std::as_const(*this).Find(key));
}

const SavedAccount* AccountStore::Find(const std::string& key) const {
  const Kept* kept = accounts_.Find(key);
  if (!kept) return nullptr;
  Require(!kept->account.IsEmpty(), kept->refusal);
  return &kept->account;
}

void AccountStore::Put(const std::string& key, const std::vector<RecordChange>& changes, const JournalMark& mark,
                       const JournalledAnswer* answer, const DiskWork& onDisk) {
  if (changes.empty()) return;
  Require(Find(key) != nullptr, KTResult::UnknownUser);
  Kept& kept = accounts_.At(key);
  // One closed while idle is opened with the write, without the game's lock; the writing keeps it from being closed.
  const Writing writing(kept.writing);
  // Held until the account's database has its place in the pool.
  std::optional<DatabasePool::Opening> room;
  if (!kept.db) {
    std::unique_ptr<Database> reopened;
    try {
      RunOnDisk(onDisk, [&] {
        room.emplace(accounts_.Pool());
        reopened = Reopened(key, kept);
      });
    } catch (const std::exception& error) {
      // Her next login reads it whole, which finds the damage and restores it.
      if (FailureOf(error) == Failure::Damage) kept.isToReread = true;
      throw;
    }
    kept.db = std::move(reopened);
  }
  const PlannedChange planned = PlanChange(kept, changes, mark, answer, static_cast<std::int64_t>(Clock::UtcSeconds()));
  RunOnDisk(onDisk, [&] { Write(key, kept, planned); });
  Followed(kept, planned);
  worker_->Changed(key, kept.changes, planned.now);
  if (!planned.orderBody.empty()) worker_->Changed(std::string(kBookKey), 0, planned.now);
  for (const RecordChange& change : changes) {
    kept.account.Keep(change.record, change.fields);
    kept.account.KeepEquips(change.equips);
  }
  Touch(key, onDisk);
}

// The book hears of an order first, so that it knows every order that an account may hold; the witness hears of the
// change once it is committed, before it is answered.
void AccountStore::Write(const std::string& key, Kept& kept, const PlannedChange& change) {
  if (!change.orderBody.empty()) Book(key, change.order);
  Commit(*kept.db, kept, change);
  WriteWitness(With(FileOf(key), kAnswered), kept.changes);
}

// An order that the book cannot hear of is refused whole, before the account is written, so that the store gives the
// money back, with what kept the book from it; a damaged book mends itself, and the order goes through.
void AccountStore::Book(const std::string& key, const SettledOrder& order) {
  try {
    book_->Settle(key, order);
  } catch (const BookError& error) {
    LogError(Format("[Server] the order {0} of {1} is refused: {2}", order.order_id, key, error.what()));
    Refuse(RefusalOf(error.failure));
  }
}

// Written, opened and backed up without the game's lock; the store keeps it only once it is on the disk.
void AccountStore::Add(const std::string& key, const SavedAccount& account, const DiskWork& onDisk) {
  SavedAccount::Texts texts = account.Json();
  auto kept = std::make_unique<Kept>();
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  std::optional<DatabasePool::Opening> room;
  RunOnDisk(onDisk, [&] {
    room.emplace(accounts_.Pool());
    Make(key, texts, *kept, now);
  });
  accounts_.Keep(key, std::move(kept));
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
    OpenAccount(FileOf(key), kept);
  } catch (const std::exception& error) {
    LogError(Format("[Server] cannot make the account {0}: {1}", key, error.what()));
    // She has no saved game yet, and nothing is left of this one: a first save that does not read back as written is
    // the machine's doing or ours, and she may try again.
    const Failure failure = FailureOf(error);
    Refuse(RefusalOf(failure == Failure::Damage ? Failure::Trouble : failure));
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
  for (const auto& [key, kept] : accounts_.All()) {
    if (!kept->account.IsEmpty() || kept->isUnread) users.push_back(SummaryOf(*kept)->user_info);
  }
  return users;
}

Ref<Account> AccountStore::Summary(const std::string& key) const {
  const Kept* kept = accounts_.Find(key);
  if (!kept) return nullptr;
  // One read as the store opened is read whole only at her login.
  if (!kept->isUnread) Require(!kept->account.IsEmpty(), kept->refusal);
  return SummaryOf(*kept);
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

// The account goes first among those open; the longest idle beyond the bound are taken from their accounts, whose next
// change opens its own, and closed without the game's lock.
void AccountStore::Touch(const std::string& key, const DiskWork& onDisk) {
  std::vector<std::unique_ptr<Database>> idle = accounts_.Use(key);
  if (idle.empty()) return;
  RunOnDisk(onDisk, [&] {
    Reached("closing");
    for (std::unique_ptr<Database>& db : idle) CloseAsItIs(db);
  });
}

}  // namespace kest::server
