#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/io/files.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kest::server {

// What SQLite refused, with its primary result code and what the system said, if anything; the message quotes its
// extended code.
class DatabaseError : public IoError {
 public:
  DatabaseError(const std::string& what, int code, int systemError = 0)
      : IoError(what), code(code), systemError(systemError) {}

  int code;
  int systemError;
};

// A file that does not hold what was written to it: its pages fail their check, or a row its digest.
class Damaged : public IoError {
 public:
  using IoError::IoError;
};

// SQLite's own log goes into the server's from here on. It must come before anything else of SQLite's in the process;
// opening a database does it first, and so does anything that reaches SQLite otherwise.
void HearSqlite();

// A sync that the system refused, so that what was renamed or written is not known to be on the disk: the machine's.
class Unsynced : public IoError {
 public:
  using IoError::IoError;
};

// What went wrong at a database decides what is done about it. The machine's trouble is a closed list, named by
// SQLite's codes and the system's errors alone: a full disk, an I/O error, no memory, the file limit, a lock held, or a
// file or folder that the filesystem will not let us write. It leaves the file as it is, for a later start. A file that
// a newer server wrote is refused and left so too. Everything else met in a file is damage of it, which is mended.
enum class Failure { Damage, FullDisk, Trouble, Newer };
Failure FailureOf(const std::exception& error);

// One database file, only the user's, written ahead to its log and synced at each commit. What fails throws
// DatabaseError, or Damaged.
class Database {
 public:
  // A statement ready to run again, its values bound from 1.
  class Statement {
   public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;

    Statement& Bind(int at, std::int64_t value);
    Statement& Bind(int at, std::string_view text);
    // Gives false once there are no more rows; the statement is then ready to bind anew.
    bool Step();
    // Runs it to its end.
    void Run();
    std::int64_t Int(int column) const;
    std::string_view Text(int column) const;

   private:
    friend void BindColumn(Statement& to, int at, const Statement& from, int column);
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
  };

  // How a file is opened: to change, made if need be; to read, writing nothing of it, while others may change it; or as
  // one that nobody changes meanwhile, as a backup or a file kept aside, which leaves nothing beside it either.
  enum class Access { ReadWrite, ReadOnly, Unchanging };

  explicit Database(const std::filesystem::path& file, Access access = Access::ReadWrite);
  ~Database();
  Database(const Database&) = delete;

  void Execute(const std::string& sql);
  // Prepared once, and kept.
  Statement& Prepared(std::string_view sql);
  // The work is committed whole, on the disk before this returns, or rolled back whole and rethrown.
  void Transaction(const std::function<void()>& work);
  // Whether every page reads as a page of this database should. Trouble in reading them is thrown.
  bool IsSound();
  // Whether every page, row and index is as it should be, which takes longer: for a draft, before it takes a name.
  bool IsWhole();
  // Moves what the log holds into the file itself, synced, and empties the log; throws where it cannot, as on a full
  // disk, so that a draft is whole in its file alone.
  void TakeInLog();
  // The rows that the last statement to finish inserted, changed or deleted.
  std::int64_t Changes();
  // An integer that a pragma gives, as `user_version`.
  std::int64_t Pragma(std::string_view name);
  // A whole copy, consistent as of now, synced.
  void CopyTo(const std::filesystem::path& file);
  // Closing writes nothing into the file, as one that failed its checks must stay as it is.
  void LeaveAsItIs();
  // Whether SQLite opened a file that was asked for to change as one only to read, which the filesystem allowed: its
  // header forbids writing it.
  bool IsWriteRefused();

 private:
  // Runs one of SQLite's checks, which answers "ok" when it finds nothing.
  bool Passes(std::string_view check);
  sqlite3* db_ = nullptr;
  Access access_;
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> statements_;
};

// Binds at `at` the value of a column of a row of another database, whatever its type or the encoding of its text.
void BindColumn(Database::Statement& to, int at, const Database::Statement& from, int column);

// A database that a server newer than this one wrote.
class NotForThisServer : public IoError {
 public:
  using IoError::IoError;
};

// Throws NotForThisServer where the database says that it is of a newer form than `version`, which is no damage: it is
// left as it is. What else it says it is, is compared as its schema is.
void CheckVersion(Database& db, std::int64_t version);
// Says what the database is, in the transaction of a change or as it is made.
void Stamp(Database& db, std::int64_t application, std::int64_t version);

// What the log beside a database holds, read as SQLite reads it, which is only as far as its first bad frame: whole, up
// to its end or to the frames of an earlier log that a checkpoint left behind it; cut short by a bad frame, as a power
// cut in an unsynced write or damage to the last change leaves it; or with a commit after a bad frame whose checksums
// follow one from another up to it, which SQLite would take back without a word. Beneath a sound header that commit
// may have been synced and answered, and so is lost, whatever else is said (`LosesCommits`): a power cut keeps the
// first of what it tears, never a commit without the frames before it. Beneath a torn header, as a power cut leaves a
// log begun again over frames already taken into the file, it may be nothing (`MayBeTorn`), which only a witness of
// the last change answered tells from damage.
enum class LogState { Whole, CutShort, MayBeTorn, LosesCommits };
LogState ReadLog(const std::filesystem::path& log, const std::filesystem::path& database);

// A digest of a row's bytes and of the key that they are kept under, kept beside them so that damage that still parses
// is found out.
std::int64_t RowDigest(std::string_view key, std::string_view bytes);

}  // namespace kest::server
