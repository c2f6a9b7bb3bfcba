#include "server/host/rewritten_file.h"

#include "engine/text/format.h"
#include "server/host/account_seal.h"
#include "server/host/database.h"
#include "server/host/file_form.h"

namespace kest::server {

void WriteRowsAnew(const std::filesystem::path& from, const std::filesystem::path& draft, const FileForm& form) {
  // A connection of its own reads the old file as it is, whatever its header lets be written or its text's encoding,
  // which a database attached to the draft would have to share; it writes nothing into it.
  Database old(from, Database::Access::ReadOnly);
  Database db(draft);
  db.Execute(std::string(form.schema));
  // The draft says that it keeps a seal where the file kept one, or said it did, which the draft's check then judges;
  // an older server's rows stay of the older version, for their opening to seal and stamp at once.
  const std::int64_t version = KeepsSeal(old) || IsOfSealedVersion(old) ? form.version : kUnsealedVersion;
  db.Transaction([&] {
    Stamp(db, form.application, version);
    for (const FormTable& table : TablesOf(form)) {
      std::string columns;
      std::string values;
      for (std::size_t at = 0; at < table.columns.size(); ++at) {
        columns += (at == 0 ? "" : ", ") + table.columns[at];
        values += Format("{0}?{1}", at == 0 ? "" : ", ", at + 1);
      }
      Database::Statement& rows = old.Prepared(Format("SELECT {0} FROM {1}", columns, table.name));
      Database::Statement& insert =
          db.Prepared(Format("INSERT INTO {0}({1}) VALUES({2})", table.name, columns, values));
      while (rows.Step()) {
        for (std::size_t at = 0; at < table.columns.size(); ++at) {
          BindColumn(insert, static_cast<int>(at) + 1, rows, static_cast<int>(at));
        }
        insert.Run();
      }
    }
  });
  db.TakeInLog();
}

}  // namespace kest::server
