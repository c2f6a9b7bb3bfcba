#include "server/host/account_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <set>

#include "engine/async/clock.h"
#include "engine/base/heap_reserve.h"
#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "server/catalog.h"
#include "server/host/account_files.h"
#include "server/host/account_reading.h"
#include "server/host/account_rows.h"
#include "server/host/account_seal.h"
#include "server/host/account_writes.h"
#include "server/host/answered_witness.h"
#include "server/host/backup_worker.h"
#include "server/host/database.h"
#include "server/host/old_saves.h"
#include "server/host/order_book.h"
#include "server/host/rewritten_file.h"
#include "server/lost_changes.h"

// How the store opens: what a crash cut short is finished, saves from before are taken in, each account is read and
// checked, and one damaged or missing comes back from its backup.
namespace kest::server {
namespace {

// Where saves from before the databases go once they are taken in, beside the accounts' folder.
constexpr std::string_view kBefore = "saves-before";

// Nothing that one account or one stray file does keeps the others from opening.
void Guarded(const std::string& what, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    LogError(Format("[Server] {0}: {1}", what, error.what()));
  }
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

bool IsOurs(const std::filesystem::path& file, const std::string& key) {
  if (IsAccountKey(key)) return true;
  LogError(Format("[Server] {0} is not an account; it is left as it is", file.string()));
  return false;
}

// Saves from before were readable by everyone. A file that is the user's alone is left as it is, so that its change
// time still tells whether anything wrote it since it was checked.
void MakePrivate(const std::filesystem::path& file) {
  constexpr mode_t kPrivate = 0600;
  struct stat status{};
  if (stat(file.c_str(), &status) == 0 && (status.st_mode & 0777) == kPrivate) return;
  chmod(file.c_str(), kPrivate);
}

// An old file goes beside, and stays as it is.
void MoveAside(const std::filesystem::path& file, const std::filesystem::path& before) {
  chmod(file.c_str(), 0600);
  std::filesystem::rename(file, MakePrivateFolder(before / "accounts") / file.filename());
}

// The key of a backup, or of the one before it; empty for another file.
std::string KeyOfBackup(const std::filesystem::path& backup) {
  std::string key = backup.filename().string();
  if (key.ends_with(kOlder)) key.resize(key.size() - kOlder.size());
  if (!key.ends_with(kExtension)) return {};
  key.resize(key.size() - kExtension.size());
  return key;
}

// An order that the account holds goes back into the book, or waits for the next opening.
void Rebook(OrderBook& book, const std::string& key, const SettledOrder& order) {
  try {
    book.Settle(key, order);
  } catch (const BookError& error) {
    LogError(Format("[Server] the order book cannot hear again of the order {0}: {1}", order.order_id, error.what()));
  }
}

// The store's orders that the account holds, each row checked.
std::vector<SettledOrder> HeldOrders(Database& db) {
  Database::Statement& rows = db.Prepared("SELECT order_id, body, digest FROM settled");
  std::vector<SettledOrder> held;
  while (rows.Step()) {
    CheckRow(rows.Text(0), rows.Text(1), rows.Int(2));
    held.push_back(*ReadRow(rows.Text(0), rows.Text(1), SettledOrder::kInfo).As<SettledOrder>());
  }
  return held;
}

// Orders that the account holds and the book lost in its own log go back into the book.
void RebookHeld(OrderBook& book, const std::string& key, const std::vector<SettledOrder>& held,
                const std::vector<SettledOrder>& booked) {
  for (const SettledOrder& order : held) {
    if (std::ranges::find(booked, order.order_id, &SettledOrder::order_id) != booked.end()) continue;
    LogError(Format("[Server] the order book lacks the order {0} of {1}, which it hears again", order.order_id, key));
    Rebook(book, key, order);
  }
}

// What the account is told is written into it, and it holds that from now on.
void KeepTold(const std::string& key, Kept& kept, const RestoredAccount& told, bool isRestored) {
  const records::AnyRecord record(Share(told));
  Writes writes;
  PlanRecord(writes, kept, {record, {}}, true);
  try {
    SealedTransaction(*kept.db, kept, [&](Seal& seal) { RunWrites(*kept.db, writes, seal); });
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
}

}  // namespace

AccountStore::AccountStore(std::filesystem::path folder, AnswerHeard onAnswer)
    : onAnswer_(std::move(onAnswer)),
      folder_(MakePrivateFolder(folder)),
      backups_(MakePrivateFolder(folder_.parent_path() / "backups")),
      damaged_(folder_.parent_path() / "damaged"),
      book_(std::make_unique<OrderBook>(folder_.parent_path() / (std::string(kBookKey) += kExtension),
                                        backups_ / "book", damaged_)) {
  Guarded("cannot give the saves their new names", [&] { RenameOldSaves(folder_); });
  Guarded("cannot finish what was cut short", [&] { FinishSteps(); });
  LoadAll(TakeInOldSaves());
  RestoreMissing();
  std::vector<std::string> keys;
  for (const auto& [key, kept] : accounts_.All()) keys.push_back(key);
  Guarded("the order book cannot hear of the accounts", [&] { book_->Know(keys); });
  worker_ = std::make_unique<BackupWorker>([this](const std::string& key, std::int64_t changes) {
    if (key == kBookKey) return BackUpBook();
    BackUpBeside(key, changes);
  });
  BackUpChanged();
  if (book_->IsBackupDue()) worker_->Due(std::string(kBookKey), 0, static_cast<std::int64_t>(Clock::UtcSeconds()));
}

// Each save of the old kind is taken into its database, its old files moved aside. Gives whether every one was.
bool AccountStore::TakeInOldSaves() {
  const std::filesystem::path before = folder_.parent_path() / kBefore;
  bool isAllTaken = true;
  bool isAnyTaken = false;
  for (const std::string& key : OldSaveKeys(folder_)) {
    if (!IsOurs(folder_ / key, key)) continue;
    if (!Migrate(key, before)) {
      // Refused, as one that cannot be read is, and left as it is.
      accounts_.Keep(key, std::make_unique<Kept>());
      isAllTaken = false;
      continue;
    }
    isAnyTaken = true;
    // Its database and what SQLite keeps beside it stay.
    Guarded(Format("cannot move the old files of {0} aside", key), [&] {
      for (const auto& file : ListFiles(folder_)) {
        const std::string name = file.filename().string();
        if (name.starts_with(key + ".") && !name.starts_with(key + std::string(kExtension))) MoveAside(file, before);
      }
    });
  }
  // A migration reads a save several times over, and what it freed would stay resident under the accounts read next.
  if (isAnyTaken) TrimHeap();
  return isAllTaken;
}

// Every account of the folder; once every save from before is taken in, what else the old store left goes aside.
void AccountStore::LoadAll(bool isAllTaken) {
  const std::filesystem::path before = folder_.parent_path() / kBefore;
  for (const auto& file : ListFiles(folder_)) {
    MakePrivate(file);
    const std::string name = file.filename().string();
    if (file.extension() == kExtension) {
      if (IsOurs(file, file.stem().string())) Load(file.stem().string(), {}, Reading::Checked);
    } else if (isAllTaken && name.find(kExtension) == std::string::npos &&
               IsAccountKey(name.substr(0, name.find('.')))) {
      // Its drafts and its marks.
      Guarded(Format("cannot move {0} aside", name), [&] { MoveAside(file, before); });
    }
  }
}

// An account removed with its backup kept comes back as a damaged one does.
void AccountStore::RestoreMissing() {
  for (const auto& backup : ListFiles(backups_)) {
    const std::string key = KeyOfBackup(backup);
    if (key.empty() || accounts_.Contains(key) || !IsOurs(backup, key)) continue;
    LogError(Format("[Server] the account {0} is missing", key));
    Guarded(Format("the account {0} cannot be restored", key), [&] {
      if (Restore(key)) Load(key, {}, Reading::Checked);
    });
  }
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
  for (const auto& [key, kept] : accounts_.All()) {
    if (kept->account.IsEmpty() && !kept->isUnread) continue;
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

// An account that fails its checks comes back from its last good backup, and the damaged file is kept aside. One whose
// log has lost changes that were answered is told as a restore is, and the store's orders that it lacks come again.
// One that cannot be opened for any other reason than damage is left as it is, and refused until it can be opened.
void AccountStore::Load(const std::string& key, const DiskWork& onDisk, Reading reading) {
  std::unique_ptr<Kept> kept;
  std::vector<JournalledAnswer> heard;
  std::optional<DatabasePool::Opening> room;
  const Kept* unread = accounts_.Find(key);
  const std::optional<DatabaseStamp> checkedAs =
      unread && unread->isUnread ? unread->checkedAs : std::optional<DatabaseStamp>();
  RunOnDisk(onDisk, [&] {
    room.emplace(accounts_.Pool());
    kept = Opened(key, heard, reading, checkedAs);
  });
  if (!kept) {
    accounts_.Forget(key);
    return;
  }
  for (const JournalledAnswer& answer : heard) onAnswer_(key, answer);
  const Kept& loaded = accounts_.Keep(key, std::move(kept));
  if (loaded.db) Touch(key, onDisk);
}

// The account as its files hold it, with the answers that it keeps, or refused; null for one never made, now put
// aside. Touches nothing of the store's memory, so that the game's lock may be let go meanwhile.
std::unique_ptr<Kept> AccountStore::Opened(const std::string& key, std::vector<JournalledAnswer>& heard,
                                           Reading reading, const std::optional<DatabaseStamp>& checkedAs) {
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
    if (reading == Reading::Checked) {
      if (auto checked = Checked(key, read, heard)) return checked;
      heard.clear();
    }
    kept->checkedAs = checkedAs;
    heard = OpenAccount(FileOf(key), *kept);
    const LogState state = Judged(read, ReadWitness(With(FileOf(key), kAnswered)), kept->changes);
    if (state == LogState::LosesCommits) {
      LogError(Format("[Server] the account {0} has a damaged log, and lost changes that were answered", key));
      std::error_code ignored;
      if (FileExists(log))
        std::filesystem::copy_file(log, FreeName(MakePrivateFolder(damaged_) / (key + ".db-wal")), ignored);
    }
    if (!kept->misshapen.empty()) heard = Reshaped(key, *kept);
    Tell(key, *kept, state);
    if (!kept->isSealed || !kept->isStamped) SealFirst(key, *kept);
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

// The account checked whole, and kept unread, closed; null where an opening would mend or tell it something, for which
// it is read whole: a form not as written, a file not yet sealed and stamped as this server's, a log cut short, or
// orders that it and the book do not both hold. Throws as `OpenAccount`.
std::unique_ptr<Kept> AccountStore::Checked(const std::string& key, LogState read,
                                            std::vector<JournalledAnswer>& heard) {
  auto kept = std::make_unique<Kept>();
  heard = CheckAccount(FileOf(key), *kept);
  const bool isAsWritten = kept->misshapen.empty() && kept->isSealed && kept->isStamped;
  const bool isWhole =
      isAsWritten && Judged(read, ReadWitness(With(FileOf(key), kAnswered)), kept->changes) == LogState::Whole;
  const bool isUnread = isWhole && IsAsBooked(key, *kept->db);
  CloseAsItIs(kept->db);
  if (!isUnread) return nullptr;
  kept->isUnread = true;
  kept->checkedAs = StampOf(FileOf(key));
  // Found before her login, which reads it, it is refused as the machine's trouble would be.
  kept->refusal = KTResult::KTR_EXCEPTION_SHARD_MAPPER;
  Reached("opened");
  return kept;
}

// Whether the book holds the orders that the account holds, and no other.
bool AccountStore::IsAsBooked(const std::string& key, Database& db) {
  const std::optional<std::vector<SettledOrder>> booked = BookedOrders(*book_, key);
  if (!booked) return false;
  std::set<std::string, std::less<>> held;
  Database::Statement& orders = db.Prepared("SELECT order_id FROM settled");
  while (orders.Step()) held.emplace(orders.Text(0));
  std::set<std::string, std::less<>> inBook;
  for (const SettledOrder& order : *booked) inBook.insert(order.order_id);
  return held == inBook;
}

// The damaged account comes back from its backup, or is refused.
std::unique_ptr<Kept> AccountStore::Mended(const std::string& key, const std::exception& damage,
                                           std::vector<JournalledAnswer>& heard) {
  LogError(Format("[Server] the account {0} is damaged: {1}", key, damage.what()));
  heard.clear();
  auto kept = std::make_unique<Kept>();
  try {
    if (!Restore(key)) return kept;
    heard = OpenAccount(FileOf(key), *kept);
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
    const std::size_t heard = OpenAccount(draft, read).size();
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
  return OpenAccount(FileOf(key), kept);
}

// What an opening tells her, written into the account: the store's orders that the book holds and the account lacks,
// to be delivered again at her login, and, where changes were lost, the time that the account is as of. Orders that
// the account holds and the book lost in its own log go back into the book. An opening with nothing to tell writes
// nothing.
void AccountStore::Tell(const std::string& key, Kept& kept, LogState state, bool isRestored) {
  const std::vector<SettledOrder> held = HeldOrders(*kept.db);
  const std::optional<std::vector<SettledOrder>> read = BookedOrders(*book_, key);
  const std::vector<SettledOrder> booked = read.value_or(std::vector<SettledOrder>());
  if (read) RebookHeld(*book_, key, held, booked);
  std::set<std::string, std::less<>> settled;
  for (const SettledOrder& order : held) settled.insert(order.order_id);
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
  KeepTold(key, kept, told, isRestored);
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

// A file that an older server wrote keeps no seal, or keeps one under an older version: once it has passed every check,
// its rows as read are sealed and it is stamped as this server's, in a transaction of their own. Where the disk
// refuses, its first change does it.
void AccountStore::SealFirst(const std::string& key, Kept& kept) {
  try {
    SealedTransaction(*kept.db, kept, [](Seal&) {});
    LogWarning(Format("[Server] the account {0} is sealed as it reads", key));
  } catch (const std::exception& error) {
    LogWarning(Format("[Server] the account {0} cannot be sealed for now: {1}", key, error.what()));
  }
}

// An account closed while idle is opened again as at a start, and compared with its form and with the rows last
// written into it. Rows as written under another form, as another program adding a trigger leaves them, are written
// anew before anything is written through that form; rows not as written are damage, which refuses the change and which
// her next login restores.
std::unique_ptr<Database> AccountStore::Reopened(const std::string& key, const Kept& kept) {
  auto db = std::make_unique<Database>(FileOf(key));
  try {
    CheckVersion(*db, kAccountVersion);
    CompareSeal(ReadSeal(*db), kept.seal);
    const std::string difference = DifferenceOf(*db, kAccountForm);
    if (difference.empty()) return db;
    CloseAsItIs(db);
    RewriteAsSealed(key, kept.seal, difference);
    return std::make_unique<Database>(FileOf(key));
  } catch (const std::exception& error) {
    CloseAsItIs(db);
    if (FailureOf(error) == Failure::Damage)
      LogError(Format("[Server] the account {0} is damaged: {1}", key, error.what()));
    throw;
  }
}

// Its rows in a draft of the form, checked to be those sealed, which takes the file's place as a restore's does.
void AccountStore::RewriteAsSealed(const std::string& key, const Seal& seal, const std::string& difference) {
  WriteWhole({.draft = With(FileOf(key), kRestoring),
              .target = With(FileOf(key), kRestored),
              .write = [&](const std::filesystem::path& draft) { WriteRowsAnew(FileOf(key), draft, kAccountForm); },
              .check =
                  [&](const std::filesystem::path& draft) {
                    Database db(draft);
                    if (const std::string left = DifferenceOf(db, kAccountForm); !left.empty()) throw Damaged(left);
                    CompareSeal(ReadSeal(db), seal);
                  }});
  PutInPlace(key, With(FileOf(key), kRestored));
  LogError(Format("[Server] the account {0} was not as this server writes it, and is written anew from its rows: {1}",
                  key, difference));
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
    OpenAccount(draft, kept);
    if (!kept.db->IsWhole()) throw IoError("its pages fail their check");
    if (!kept.misshapen.empty()) throw Damaged(kept.misshapen);
    Tell(key, kept, LogState::Whole, true);
    Reached("restore told");
    kept.db->TakeInLog();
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

// Under the first free name in damaged/, with its log, or beside it where damaged/ cannot take it. The witness of the
// account put aside goes with it: the restored one has changed less.
std::filesystem::path AccountStore::PutAside(const std::string& key) {
  return MoveAside(FileOf(key), damaged_,
                   {std::string_view(), std::string_view("-wal"), std::string_view("-shm"), kAnswered},
                   [] { Reached("restore aside"); });
}

void AccountStore::Retry(const std::string& key, const DiskWork& onDisk) {
  if (IsRefusedForNow(key)) Load(key, onDisk);
}

bool AccountStore::IsRefusedForNow(const std::string& key) const {
  const Kept* kept = accounts_.Find(key);
  if (!kept) return false;
  return kept->isToReread || (kept->account.IsEmpty() && (kept->isUnread || kept->refusal != KTResult::BadAccountData));
}

}  // namespace kest::server
