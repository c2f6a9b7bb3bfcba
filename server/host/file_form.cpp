#include "server/host/file_form.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "engine/text/format.h"
#include "server/host/database.h"

namespace kest::server {
namespace {

// One table or index as the schema's own table holds it: its text as written, less the `IF NOT EXISTS` that SQLite
// leaves out. The indexes that SQLite makes for a key or a `UNIQUE` have no text, and say by their names what they are.
struct SchemaObject {
  std::string type;
  std::string table;
  std::string sql;
  bool operator==(const SchemaObject&) const = default;
};
using Objects = std::map<std::string, SchemaObject, std::less<>>;

constexpr std::string_view kObjects = "SELECT name, type, tbl_name, sql FROM sqlite_master";

// What the form's schema makes, in an empty database of its own, with its tables' columns.
struct Made {
  Objects objects;
  std::vector<FormTable> tables;
};

std::string TextAt(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, sqlite3_column_bytes(statement, column)) : std::string();
}

// Rows of a statement run on a connection of the form's own.
template <typename Each>
void EachRow(sqlite3* db, const std::string& sql, const Each& each) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    throw std::logic_error(Format("the store's own schema does not read: {0}", sqlite3_errmsg(db)));
  }
  while (sqlite3_step(statement) == SQLITE_ROW) each(statement);
  sqlite3_finalize(statement);
}

Made MakeForm(std::string_view schema) {
  sqlite3* raw = nullptr;
  sqlite3_open(":memory:", &raw);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  if (sqlite3_exec(db.get(), std::string(schema).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::logic_error(Format("the store's own schema does not run: {0}", sqlite3_errmsg(db.get())));
  }
  Made made;
  EachRow(db.get(), std::string(kObjects),
          [&](sqlite3_stmt* row) { made.objects[TextAt(row, 0)] = {TextAt(row, 1), TextAt(row, 2), TextAt(row, 3)}; });
  for (const auto& [name, object] : made.objects) {
    if (object.type != "table") continue;
    FormTable& table = made.tables.emplace_back(FormTable{name, {}});
    EachRow(db.get(), Format("SELECT name FROM pragma_table_info('{0}')", name),
            [&](sqlite3_stmt* row) { table.columns.push_back(TextAt(row, 0)); });
  }
  return made;
}

// Made once for each form, which the accounts' threads and the book's share.
const Made& MadeOf(const FileForm& form) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Made>, std::less<>> made;
  const std::lock_guard lock(mutex);
  auto found = made.find(form.schema);
  if (found == made.end()) {
    found = made.emplace(std::string(form.schema), std::make_unique<Made>(MakeForm(form.schema))).first;
  }
  return *found->second;
}

Objects ObjectsIn(Database& db) {
  Objects objects;
  Database::Statement& rows = db.Prepared(kObjects);
  while (rows.Step()) {
    objects[std::string(rows.Text(0))] = {std::string(rows.Text(1)), std::string(rows.Text(2)),
                                          std::string(rows.Text(3))};
  }
  return objects;
}

std::string TextOf(Database& db, std::string_view pragma) {
  Database::Statement& value = db.Prepared(Format("PRAGMA {0}", pragma));
  std::string text = value.Step() ? std::string(value.Text(0)) : std::string();
  value.Run();
  return text;
}

// The first version that a server stamped its files with. Every one since has the schema that the form gives, which is
// compared all the same.
constexpr std::int64_t kFirstVersion = 1;

// A header stamped as the form, or as one of its older versions, whose seal or lack of one its opening judges, or not
// at all, as the first server wrote its files until their first change. A newer one never comes this far.
std::string HeaderDifference(Database& db, const FileForm& form) {
  const std::int64_t application = db.Pragma("application_id");
  const std::int64_t version = db.Pragma("user_version");
  const bool isStamped = application == form.application && version >= kFirstVersion && version <= form.version;
  if (!isStamped && (application != 0 || version != 0)) {
    return Format("its header says application {0} of version {1}", application, version);
  }
  if (const std::string encoding = TextOf(db, "encoding"); encoding != "UTF-8") {
    return Format("its text is kept as {0}", encoding);
  }
  if (db.IsWriteRefused()) return "its header lets it be read and not written";
  return {};
}

}  // namespace

std::string DifferenceOf(Database& db, const FileForm& form) {
  std::vector<std::string> differences;
  if (std::string header = HeaderDifference(db, form); !header.empty()) differences.push_back(std::move(header));
  const Objects& ours = MadeOf(form).objects;
  const Objects its = ObjectsIn(db);
  for (const auto& [name, object] : ours) {
    const auto found = its.find(name);
    if (found == its.end()) {
      differences.push_back(Format("it lacks the {0} {1}", object.type, name));
    } else if (found->second != object) {
      differences.push_back(Format("its {0} {1} is not as written: {2}", object.type, name, found->second.sql));
    }
  }
  for (const auto& [name, object] : its) {
    if (!ours.contains(name)) differences.push_back(Format("it has a {0} {1} of its own", object.type, name));
  }
  std::string text;
  for (const std::string& difference : differences) text += (text.empty() ? "" : "; ") + difference;
  return text;
}

const std::vector<FormTable>& TablesOf(const FileForm& form) { return MadeOf(form).tables; }

}  // namespace kest::server
