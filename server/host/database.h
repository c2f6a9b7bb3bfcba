#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kest::server {

// One database file, only the user's, written ahead to its log and synced at each commit. What fails throws IoError.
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
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
  };

  // Opens the file, or makes it. `isReadOnly` writes nothing, as a file kept aside must stay as it is.
  explicit Database(const std::filesystem::path& file, bool isReadOnly = false);
  ~Database();
  Database(const Database&) = delete;

  void Execute(const std::string& sql);
  // Prepared once, and kept.
  Statement& Prepared(std::string_view sql);
  // The work is committed whole, on the disk before this returns, or rolled back whole and rethrown.
  void Transaction(const std::function<void()>& work);
  // Whether every page reads as a page of this database should.
  bool IsSound();
  // A whole copy, consistent as of now, synced.
  void CopyTo(const std::filesystem::path& file);
  // Closing writes nothing into the file, as one that failed its checks must stay as it is.
  void LeaveAsItIs();

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> statements_;
};

// A digest of a row's bytes and of the key that they are kept under, kept beside them so that damage that still parses
// is found out.
std::int64_t RowDigest(std::string_view key, std::string_view bytes);

}  // namespace kest::server
