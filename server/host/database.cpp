#include "server/host/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstring>

#include "engine/io/files.h"
#include "engine/text/format.h"

namespace kest::server {
namespace {

constexpr int kPrimaryCode = 0xff;

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  if (!db) throw DatabaseError(Format("{0}: out of memory", what), SQLITE_NOMEM);
  throw DatabaseError(Format("{0}: {1}", what, sqlite3_errmsg(db)), sqlite3_errcode(db) & kPrimaryCode,
                      sqlite3_system_errno(db));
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

sqlite3* Open(const std::filesystem::path& file, bool isReadOnly) {
  if (!isReadOnly) MakePrivately(file);
  sqlite3* db = nullptr;
  const int flags = isReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (const int code = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr); code != SQLITE_OK) {
    const std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    sqlite3_close(db);
    throw DatabaseError(Format("cannot open {0}: {1}", file.string(), error), code & kPrimaryCode, systemError);
  }
  return db;
}

bool IsNoRoom(int systemError) { return systemError == ENOSPC || systemError == EDQUOT; }

}  // namespace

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

Database::Database(const std::filesystem::path& file, bool isReadOnly) : db_(Open(file, isReadOnly)) {
  try {
    if (isReadOnly) return;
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
  throw DatabaseError(Format("{0}: {1}", sql, message), code & kPrimaryCode, sqlite3_system_errno(db_));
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

bool Database::IsSound() {
  try {
    Statement check(db_, "PRAGMA quick_check");
    bool isSound = true;
    while (check.Step()) isSound &= check.Text(0) == "ok";
    return isSound;
  } catch (const DatabaseError& error) {
    if (FailureOf(error) != Failure::Damage) throw;
    return false;
  }
}

std::int64_t Database::Pragma(std::string_view name) {
  Statement pragma(db_, Format("PRAGMA {0}", name));
  const std::int64_t value = pragma.Step() ? pragma.Int(0) : 0;
  pragma.Run();
  return value;
}

void Database::CopyTo(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  sqlite3* copy = Open(file, false);
  sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
  int code = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
  if (backup) code = sqlite3_backup_finish(backup) == SQLITE_OK && code == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
  const std::string error = sqlite3_errmsg(copy);
  const int copyCode = sqlite3_errcode(copy) & kPrimaryCode;
  const int systemError = sqlite3_system_errno(copy);
  sqlite3_close(copy);
  if (code != SQLITE_OK) {
    std::filesystem::remove(file, ignored);
    throw DatabaseError(Format("cannot copy to {0}: {1}", file.string(), error), copyCode, systemError);
  }
}

void Database::LeaveAsItIs() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

Failure FailureOf(const std::exception& error) {
  if (dynamic_cast<const Damaged*>(&error)) return Failure::Damage;
  if (const auto* refused = dynamic_cast<const DatabaseError*>(&error)) {
    if (refused->code == SQLITE_CORRUPT || refused->code == SQLITE_NOTADB) return Failure::Damage;
    return refused->code == SQLITE_FULL || IsNoRoom(refused->systemError) ? Failure::FullDisk : Failure::Trouble;
  }
  if (const auto* system = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
    return IsNoRoom(system->code().value()) ? Failure::FullDisk : Failure::Trouble;
  }
  return Failure::Trouble;
}

std::int64_t RowDigest(std::string_view key, std::string_view bytes) {
  const XXH64_hash_t seed = XXH3_64bits(key.data(), key.size());
  return static_cast<std::int64_t>(XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed));
}

}  // namespace kest::server
