#include "server/host/rewritten_file.h"

#include "engine/text/format.h"
#include "server/host/database.h"
#include "server/host/file_form.h"

namespace kest::server {

void WriteRowsAnew(const std::filesystem::path& from, const std::filesystem::path& draft, const FileForm& form) {
  Database db(draft);
  // Letting the old file go writes nothing into it.
  db.LeaveAsItIs();
  db.Execute(std::string(form.schema));
  db.Prepared("ATTACH DATABASE ?1 AS old").Bind(1, from.string()).Run();
  Stamp(db, form.application, form.version);
  for (const FormTable& table : TablesOf(form)) {
    std::string columns;
    for (const std::string& column : table.columns) columns += (columns.empty() ? "" : ", ") + column;
    db.Execute(Format("INSERT INTO main.{0}({1}) SELECT {1} FROM old.{0}", table.name, columns));
  }
  db.Execute("DETACH DATABASE old");
  db.Seal();
}

}  // namespace kest::server
