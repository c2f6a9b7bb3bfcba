#include "server/host/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <xxhash.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

#include "engine/base/log.h"
#include "engine/io/files.h"
#include "engine/text/format.h"

namespace kest::server {
namespace {

constexpr int kPrimaryCode = 0xff;
// How long a statement waits for another connection to the file to let it go.
constexpr int kBusyMilliseconds = 5000;

// What SQLite said, with its extended code, which tells one fault of the disk or of a constraint from another.
DatabaseError ErrorOf(std::string_view what, std::string_view message, int code, int systemError) {
  return DatabaseError(Format("{0}: {1} (SQLite code {2})", what, message, code), code & kPrimaryCode, systemError);
}

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  if (!db) throw DatabaseError(Format("{0}: out of memory", what), SQLITE_NOMEM);
  throw ErrorOf(what, sqlite3_errmsg(db), sqlite3_extended_errcode(db), sqlite3_system_errno(db));
}

// SQLite tells here what it works around or gives up on, often more than its result says: a log recovered, a file
// that would not open, a page that failed. A fault that it returns is told again by whoever meets it.
void HearLine(void*, int code, const char* message) {
  const int primary = code & kPrimaryCode;
  // A statement prepared again as the schema changed is no news.
  if (primary == SQLITE_SCHEMA) return;
  const std::string line = Format("[SQLite] {0} (code {1})", message ? message : "", code);
  if (primary == SQLITE_NOTICE) return LogInfo(line);
  LogWarning(line);
}

void Check(sqlite3* db, int code, std::string_view what) {
  if (code != SQLITE_OK) Fail(db, what);
}

// A file that SQLite makes takes the mode of the process; made here first, it is the user's alone, and so are the log
// and the index that SQLite puts beside it, which take its mode.
void MakePrivately(const std::filesystem::path& file) {
  const int made = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (made < 0) {
    const int error = errno;
    throw DatabaseError(Format("cannot make {0}: {1}", file.string(), std::strerror(error)), SQLITE_CANTOPEN, error);
  }
  close(made);
}

// The file as a URI that opens it as one nobody changes: a log-mode database read so would otherwise leave its log and
// index beside it, which a file renamed later, as a backup is, finds as its own.
std::string ImmutableUri(const std::filesystem::path& file) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : file.string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::string_view("/-._~").find(c) != std::string_view::npos) {
      uri += c;
      continue;
    }
    uri += '%';
    uri += kHex[byte >> 4];
    uri += kHex[byte & 0xF];
  }
  return uri + "?immutable=1";
}

sqlite3* Open(const std::filesystem::path& file, Database::Access access) {
  using enum Database::Access;
  HearSqlite();
  if (access == ReadWrite) MakePrivately(file);
  sqlite3* db = nullptr;
  const int flags = access == ReadWrite  ? SQLITE_OPEN_READWRITE
                    : access == ReadOnly ? SQLITE_OPEN_READONLY
                                         : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  const std::string name = access == Unchanging ? ImmutableUri(file) : file.string();
  if (const int code = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr); code != SQLITE_OK) {
    const std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    const int extended = db ? sqlite3_extended_errcode(db) : code;
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    sqlite3_close(db);
    throw ErrorOf(Format("cannot open {0}", file.string()), error, extended, systemError);
  }
  sqlite3_extended_result_codes(db, 1);
  // Before any statement, the first of which may meet the lock of a backup's connection to the same file.
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  return db;
}

bool IsNoRoom(int systemError) { return systemError == ENOSPC || systemError == EDQUOT; }

// The system's errors that are the machine's, not the file's: the disk failing, memory or files running out, a lock
// held, the filesystem's permissions, or a folder where a file should be, or the other way round.
bool IsTheMachines(int systemError) {
  switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
    case EAGAIN:
    case EBUSY:
    case ENOLCK:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR: return true;
    default: return false;
  }
}

Failure FailureOfSystem(int systemError) {
  if (IsNoRoom(systemError)) return Failure::FullDisk;
  return IsTheMachines(systemError) ? Failure::Trouble : Failure::Damage;
}

// SQLite's own codes for the machine's trouble; a file that cannot be opened or written is the machine's only where the
// system says why.
Failure FailureOfSqlite(const DatabaseError& error) {
  switch (error.code) {
    case SQLITE_FULL: return Failure::FullDisk;
    case SQLITE_IOERR: return IsNoRoom(error.systemError) ? Failure::FullDisk : Failure::Trouble;
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
    case SQLITE_PERM: return Failure::Trouble;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY: return FailureOfSystem(error.systemError);
    default: return Failure::Damage;
  }
}

}  // namespace

void HearSqlite() {
  static std::once_flag heard;
  std::call_once(heard, [] {
    if (sqlite3_config(SQLITE_CONFIG_LOG, &HearLine, nullptr) != SQLITE_OK) {
      LogWarning("[Server] SQLite began before its log could be heard");
    }
  });
}

Database::Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  Check(db_,
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement_,
                           nullptr),
        sql);
}

Database::Statement::~Statement() { sqlite3_finalize(statement_); }

Database::Statement& Database::Statement::Bind(int at, std::int64_t value) {
  Check(db_, sqlite3_bind_int64(statement_, at, value), "bind");
  return *this;
}

Database::Statement& Database::Statement::Bind(int at, std::string_view text) {
  Check(db_, sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), "bind");
  return *this;
}

bool Database::Statement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  if (code != SQLITE_DONE) Fail(db_, sqlite3_sql(statement_));
  return false;
}

void Database::Statement::Run() {
  while (Step()) {
  }
}

std::int64_t Database::Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view Database::Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string_view(text, sqlite3_column_bytes(statement_, column)) : std::string_view();
}

Database::Database(const std::filesystem::path& file, Access access) : db_(Open(file, access)), access_(access) {
  try {
    if (access != Access::ReadWrite) return;
    // One sync a commit, of the log; the file itself takes the log in now and then.
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=FULL");
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

Database::~Database() {
  statements_.clear();
  sqlite3_close(db_);
}

void Database::Execute(const std::string& sql) {
  char* error = nullptr;
  const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (code == SQLITE_OK) return;
  const std::string message = error ? error : sqlite3_errmsg(db_);
  sqlite3_free(error);
  throw ErrorOf(sql, message, sqlite3_extended_errcode(db_), sqlite3_system_errno(db_));
}

Database::Statement& Database::Prepared(std::string_view sql) {
  if (const auto found = statements_.find(sql); found != statements_.end()) return *found->second;
  return *statements_.emplace(std::string(sql), std::make_unique<Statement>(db_, sql)).first->second;
}

void Database::Transaction(const std::function<void()>& work) {
  Prepared("BEGIN IMMEDIATE").Run();
  try {
    work();
    Prepared("COMMIT").Run();
  } catch (...) {
    // A failed commit may have ended the transaction already.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

bool Database::Passes(std::string_view check) {
  try {
    Statement rows(db_, Format("PRAGMA {0}", check));
    bool passes = true;
    while (rows.Step()) passes &= rows.Text(0) == "ok";
    return passes;
  } catch (const DatabaseError& error) {
    // Damage that the check itself runs into fails it; trouble in reading is no answer either way.
    if (FailureOf(error) != Failure::Damage) throw;
    return false;
  }
}

bool Database::IsSound() {
  // A CHECK that the file's own schema adds is a difference of its form, compared apart, under which its rows are
  // written anew: here only its pages and rows are asked for.
  Execute("PRAGMA ignore_check_constraints=ON");
  const bool isSound = Passes("quick_check");
  Execute("PRAGMA ignore_check_constraints=OFF");
  return isSound;
}

std::int64_t Database::Pragma(std::string_view name) {
  Statement pragma(db_, Format("PRAGMA {0}", name));
  const std::int64_t value = pragma.Step() ? pragma.Int(0) : 0;
  pragma.Run();
  return value;
}

std::int64_t Database::Changes() { return sqlite3_changes64(db_); }

bool Database::IsWhole() { return Passes("integrity_check"); }

void Database::TakeInLog() {
  Statement checkpoint(db_, "PRAGMA wal_checkpoint(TRUNCATE)");
  bool isDone = false;
  while (checkpoint.Step()) isDone = checkpoint.Int(0) == 0 && checkpoint.Int(1) == checkpoint.Int(2);
  // Only another connection's reading keeps a checkpoint from its end.
  if (!isDone) throw DatabaseError("its log could not be taken into it, as another connection reads it", SQLITE_BUSY);
}

void Database::CopyTo(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  sqlite3* copy = Open(file, Access::ReadWrite);
  sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
  int code = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
  if (backup) code = sqlite3_backup_finish(backup) == SQLITE_OK && code == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  const std::string error = sqlite3_errmsg(copy);
  const int copyCode = sqlite3_extended_errcode(copy);
  const int systemError = sqlite3_system_errno(copy);
  sqlite3_close(copy);
  if (code != SQLITE_OK) {
    std::filesystem::remove(file, ignored);
    throw ErrorOf(Format("cannot copy to {0}", file.string()), error, copyCode, systemError);
  }
}

void Database::LeaveAsItIs() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

bool Database::IsWriteRefused() { return access_ == Access::ReadWrite && sqlite3_db_readonly(db_, "main") == 1; }

void BindColumn(Database::Statement& to, int at, const Database::Statement& from, int column) {
  Check(to.db_, sqlite3_bind_value(to.statement_, at, sqlite3_column_value(from.statement_, column)), "bind");
}

void CheckVersion(Database& db, std::int64_t version) {
  if (const std::int64_t itsVersion = db.Pragma("user_version"); itsVersion > version) {
    throw NotForThisServer(
        Format("a newer server wrote it (its version is {0}, this server's {1})", itsVersion, version));
  }
}

void Stamp(Database& db, std::int64_t application, std::int64_t version) {
  db.Execute(Format("PRAGMA application_id={0}; PRAGMA user_version={1}", application, version));
}

namespace {

// The log's header and each frame's are big-endian words; its checksums run over words of the order its magic says.
constexpr std::size_t kLogHeader = 32;
constexpr std::size_t kFrameHeader = 24;
constexpr std::uint32_t kLogMagic = 0x377f0682;

std::uint32_t WordAt(std::string_view bytes, std::size_t at, bool isBigEndian = true) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  return isBigEndian ? byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)
                     : byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
}

struct Checksum {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  bool operator==(const Checksum&) const = default;
};

Checksum Summed(Checksum sum, std::string_view bytes, bool isBigEndian) {
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    sum.first += WordAt(bytes, at, isBigEndian) + sum.second;
    sum.second += WordAt(bytes, at + 4, isBigEndian) + sum.first;
  }
  return sum;
}

bool IsPageSize(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The page size that the database's own header names, where the log's is damaged.
std::uint32_t PageSizeOf(const std::filesystem::path& database) {
  const std::string header = TryReadFile(database).value_or("").substr(0, 18);
  if (header.size() < 18) return 0;
  const std::uint32_t size = static_cast<unsigned char>(header[16]) << 8 | static_cast<unsigned char>(header[17]);
  return size == 1 ? 65536 : size;
}

}  // namespace

LogState ReadLog(const std::filesystem::path& log, const std::filesystem::path& database) {
  const std::string bytes = TryReadFile(log).value_or("");
  if (bytes.size() < kLogHeader) return LogState::Whole;
  const std::string_view text = bytes;
  const std::uint32_t magic = WordAt(text, 0);
  const bool isBigEndian = (magic & 1) != 0;
  std::uint32_t pageSize = WordAt(text, 8);
  if (!IsPageSize(pageSize)) pageSize = PageSizeOf(database);
  if (!IsPageSize(pageSize)) return LogState::CutShort;
  const Checksum stored{WordAt(text, 24), WordAt(text, 28)};
  // SQLite reads none of a log whose header fails.
  const bool isHeaderSound = (magic & ~1u) == kLogMagic && Summed({}, text.substr(0, 24), isBigEndian) == stored;
  const std::string_view salts = text.substr(16, 8);
  // Where SQLite stops reading: the first frame that fails, or the first of an earlier log, which a checkpoint leaves
  // behind the frames of the log that it began again.
  bool isPastEnd = !isHeaderSound;
  bool isFailed = !isHeaderSound;
  // Whether every frame since the one where SQLite stopped follows from the one before it, as written in one run; past
  // a failed header, from the header's own checksum.
  bool isChained = !isHeaderSound;
  Checksum chain = stored;
  int commitsPast = 0;
  for (std::size_t at = kLogHeader; at + kFrameHeader + pageSize <= text.size(); at += kFrameHeader + pageSize) {
    const std::string_view frame = text.substr(at, kFrameHeader + pageSize);
    const bool isCommit = WordAt(frame, 4) != 0;
    const bool isOfThisLog = frame.substr(8, 8) == salts;
    const Checksum framed{WordAt(frame, 16), WordAt(frame, 20)};
    const Checksum summed =
        Summed(Summed(chain, frame.substr(0, 8), isBigEndian), frame.substr(kFrameHeader), isBigEndian);
    const bool isSound = isOfThisLog && WordAt(frame, 0) != 0 && summed == framed;
    chain = framed;
    if (!isPastEnd) {
      if (isSound) continue;
      isPastEnd = true;
      // A frame of another log, as a begun-again log leaves them, is no damage; a torn or changed one is.
      isFailed |= isOfThisLog || WordAt(frame, 0) == 0;
      isChained = true;
      continue;
    }
    // A commit of this log that follows, link by link, from where SQLite stopped was written whole after it, so what
    // SQLite stopped at lies among changes that were committed. A power cut keeps the first of the writes since the
    // last sync, never a later one without an earlier, so beneath a sound header that commit may well have been synced
    // and answered: in doubt, it is lost. A torn header, as a log begun again may leave it over the earlier log's
    // frames, is the witness's to judge. Frames that fail their links are a torn tail.
    isChained = isChained && isSound;
    if (isChained && isCommit && isHeaderSound) return LogState::LosesCommits;
    if (isChained && isCommit) ++commitsPast;
    if (!isSound && isOfThisLog) isFailed = true;
  }
  if (commitsPast > 0) return LogState::MayBeTorn;
  return isFailed ? LogState::CutShort : LogState::Whole;
}

Failure FailureOf(const std::exception& error) {
  if (dynamic_cast<const NotForThisServer*>(&error)) return Failure::Newer;
  if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const Unsynced*>(&error)) return Failure::Trouble;
  if (const auto* refused = dynamic_cast<const DatabaseError*>(&error)) return FailureOfSqlite(*refused);
  if (const auto* system = dynamic_cast<const std::system_error*>(&error))
    return FailureOfSystem(system->code().value());
  return Failure::Damage;
}

std::int64_t RowDigest(std::string_view key, std::string_view bytes) {
  const XXH64_hash_t seed = XXH3_64bits(key.data(), key.size());
  return static_cast<std::int64_t>(XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed));
}

}  // namespace kest::server
