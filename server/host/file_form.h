#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kest::server {

class Database;

// What a database of the store is, as the store writes it: its tables and indexes, and what its header says it is.
struct FileForm {
  std::string_view schema;
  std::int64_t application = 0;
  std::int64_t version = 0;
};

// How the database differs from the form, in words for the log: its header, then each table and index, its columns in
// order with their types and constraints as the schema writes them. Empty where it is as written, stamped with the
// form's version or an older one of ours (which its opening seals and stamps anew), or unstamped, as the first server
// left it, and otherwise so. A database that SQLite cannot read the schema of throws.
std::string DifferenceOf(Database& db, const FileForm& form);

// Each table of the form with its columns, in order, as the form's schema makes them.
struct FormTable {
  std::string name;
  std::vector<std::string> columns;
};
const std::vector<FormTable>& TablesOf(const FileForm& form);

}  // namespace kest::server
