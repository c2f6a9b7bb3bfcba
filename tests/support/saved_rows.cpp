/*
 * Flattens a folder of SQLite databases into one sorted map of text, so that two moments can be
 * compared row by row. The two readers differ only in how they open the databases; ChangedRows and
 * BytesOf then work on the maps alone.
 */
#include "support/saved_rows.h"

#include "engine/text/format.h"
#include "server/host/database.h"

namespace kest::test {

namespace {

SavedRows ReadRows(const std::filesystem::path& folder, server::Database::Access access) {
  SavedRows rows;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    // Files that SQLite keeps beside a database, such as 7.db-wal, have another extension and are
    // passed over.
    if (file.path().extension() != ".db") continue;
    server::Database db(file.path(), access);
    const std::string name = file.path().stem().string();
    const auto read = [&](std::string_view table, const std::string& sql) {
      server::Database::Statement& each = db.Prepared(sql);
      while (each.Step()) rows[Format("{0} {1} {2}", name, table, each.Text(0))] = each.Text(1);
    };
    read("record", "SELECT name, body FROM record");
    // A list and its number together make the key: number 3 of list bag in 7.db becomes "7 item
    // bag#3".
    read("item", "SELECT list || '#' || seq, body FROM item");
    read("answer", "SELECT seq, body FROM answer");
    read("settled", "SELECT order_id, body FROM settled");
  }
  return rows;
}

}  // namespace

SavedRows ReadSavedRows(const std::filesystem::path& accounts) {
  return ReadRows(accounts, server::Database::Access::ReadOnly);
}

SavedRows ReadBackedUpRows(const std::filesystem::path& backups) {
  return ReadRows(backups, server::Database::Access::Unchanging);
}

// Goes through the later rows only, so a row that was removed is not reported.
SavedRows ChangedRows(const SavedRows& before, const SavedRows& after) {
  SavedRows changed;
  for (const auto& [key, body] : after) {
    const auto was = before.find(key);
    if (was == before.end() || was->second != body) changed.emplace(key, body);
  }
  return changed;
}

std::size_t BytesOf(const SavedRows& rows) {
  std::size_t bytes = 0;
  // Bodies alone are counted, not the keys, which are partly made up here.
  for (const auto& [key, body] : rows) bytes += body.size();
  return bytes;
}

}  // namespace kest::test
