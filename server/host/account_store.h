#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/call.h"
#include "server/host/account_files.h"
#include "server/host/account_index.h"
#include "server/host/given_answers.h"
#include "server/host/journal_mark.h"

namespace kest::server {

class BackupWorker;
class Database;
class OrderBook;
struct KeptAccount;
struct PlannedChange;
struct Seal;
struct SettledOrder;
enum class LogState;

// The accounts of a folder, kept in memory, each in a database of its own, NAME.db, which only the user reads. A record
// is a row, and each item of its lists of records (pieces of equipment, mail, chat lines) and each record in its fields
// a row of its own, so a change writes the rows that it changed. A change, the answer that told of it and, for a
// purchase, its order are one transaction, on the disk before the answer goes. Every row keeps a digest of its bytes.
// Beside the folder, backups/ holds each account's last two good backups, due as the server starts and every 15
// minutes of changes, and taken on a thread of the store's own while she is served; an account that fails its
// checks, or is gone, comes back from one, and what failed is kept in damaged/. Each step that writes a database whole
// writes it under another name, checks it and renames it, and a start finishes or undoes one cut short. orders.db is
// the book of the store's orders, which come again to an account that came back without them. A save from before is
// taken into its database at the first start, and its files are moved to saves-before/.
class AccountStore {
 public:
  // Hears the answers that an account keeps, as it opens.
  using AnswerHeard = std::function<void(const std::string& key, const JournalledAnswer&)>;

  // A player has an account of their own on each game server. The key names the file, and gives nobody the
  // platform's id, which a local server takes on trust.
  static std::string KeyOf(std::string_view platformId, int serverIdx);

  AccountStore(std::filesystem::path folder, AnswerHeard onAnswer);
  ~AccountStore();

  // Null when there is none. One that could not be read is refused, so that nothing is written over it: as damaged
  // (BadAccountData), for want of room (KTR_DB_EXCEPTION), as newer than this server (KTR_BAD_CLIENT_REVISION), or for
  // other trouble of the machine's (KTR_EXCEPTION_SHARD_MAPPER). A start only checks each account, and her login reads
  // hers whole (`Retry`); the const one refuses one not yet read as trouble, and the other reads it.
  SavedAccount* Find(const std::string& key);
  const SavedAccount* Find(const std::string& key) const;
  // Runs the disk's work of a change, a new account, an opening or a closing, which touches nothing but the accounts'
  // files and the order book.
  using DiskWork = std::function<void(const std::function<void()>& write)>;
  // One refused for trouble, not damage, is opened again, as the trouble may have passed, and one not yet read is read
  // whole, its records decoded, where what does not decode is damage, restored and told. Nothing else may use the
  // account meanwhile.
  void Retry(const std::string& key, const DiskWork& onDisk = {});
  bool IsRefusedForNow(const std::string& key) const;

  // Saves the account with these changes, and the answer with them; `mark` says what made the change. When they
  // cannot be written, this throws and the account stays as it was. Nothing else may use the account meanwhile.
  void Put(const std::string& key, const std::vector<RecordChange>& changes, const JournalMark& mark,
           const JournalledAnswer* answer = nullptr, const DiskWork& onDisk = {});
  // Writes a new account, which nothing else may use meanwhile.
  void Add(const std::string& key, const SavedAccount& account, const DiskWork& onDisk = {});

  // Of each account, its player, read from their own rows.
  List<Ref<UserProto>> Users() const;
  // The account's own fields and the records in them, without its lists, read from their own rows as the account was
  // last written: what a list of servers shows. Null, or refused, as `Find`.
  Ref<Account> Summary(const std::string& key) const;
  static Ref<Account> Open(const SavedAccount& saved);

  // Hears each step of a restore, a migration, a backup and a new account by its name as it is reached, so that a test
  // may end the process there as a crash would.
  static std::function<void(std::string_view step)> onStep;
  // For tests: returns once no backup is due or under way.
  void AwaitBackups();

 private:
  using Kept = KeptAccount;

  // Opening, and mending what fails its checks.
  bool TakeInOldSaves();
  void LoadAll(bool isAllTaken);
  void RestoreMissing();
  void FinishSteps();
  bool Migrate(const std::string& key, const std::filesystem::path& before);
  // A start checks each account, and reads one whole where it must mend or tell something; her login reads it whole.
  enum class Reading { Checked, Whole };
  void Load(const std::string& key, const DiskWork& onDisk = {}, Reading reading = Reading::Whole);
  // With `checkedAs`, the file as the start's check left it.
  std::unique_ptr<Kept> Opened(const std::string& key, std::vector<JournalledAnswer>& heard, Reading reading,
                               const std::optional<DatabaseStamp>& checkedAs);
  std::unique_ptr<Kept> Checked(const std::string& key, LogState read, std::vector<JournalledAnswer>& heard);
  bool IsAsBooked(const std::string& key, Database& db);
  std::unique_ptr<Kept> Mended(const std::string& key, const std::exception& damage,
                               std::vector<JournalledAnswer>& heard);
  std::vector<JournalledAnswer> Reshaped(const std::string& key, Kept& kept);
  bool Restore(const std::string& key);
  bool RestoreFrom(const std::string& key, const std::filesystem::path& backup);
  void PutInPlace(const std::string& key, const std::filesystem::path& restored);
  std::filesystem::path PutAside(const std::string& key);
  void Tell(const std::string& key, Kept& kept, LogState state, bool isRestored = false);
  void SealFirst(const std::string& key, Kept& kept);

  // Changes.
  std::unique_ptr<Database> Reopened(const std::string& key, const Kept& kept);
  void RewriteAsSealed(const std::string& key, const Seal& seal, const std::string& difference);
  void Write(const std::string& key, Kept& kept, const PlannedChange& change);
  void Book(const std::string& key, const SettledOrder& order);
  void Make(const std::string& key, SavedAccount::Texts& texts, Kept& kept, std::int64_t now);
  // Keeps the key's database among those open, closing the longest idle.
  void Touch(const std::string& key, const DiskWork& onDisk = {});
  static Ref<Account> SummaryOf(const Kept& kept);

  // Backups.
  void BackUp(const std::string& key, Kept& kept, std::int64_t now);
  void BackUpBeside(const std::string& key, std::int64_t changes);
  void BackUpBook();
  void BackUpChanged();

  std::filesystem::path FileOf(const std::string& key) const;
  std::filesystem::path BackupOf(const std::string& key) const;

  const AnswerHeard onAnswer_;
  std::filesystem::path folder_;
  std::filesystem::path backups_;
  std::filesystem::path damaged_;
  std::unique_ptr<OrderBook> book_;
  AccountIndex accounts_;
  // Last, so that it stops before anything that it reads goes.
  std::unique_ptr<BackupWorker> worker_;
};

// A name for a secret that does not give it away.
std::string NameOf(std::string_view secret, std::string_view purpose);

}  // namespace kest::server
