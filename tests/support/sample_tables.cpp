/*
 * Fills the shared table manager from the source tree's resources, with a test's own JSON taking
 * the place of chosen tables.
 */
#include "support/sample_tables.h"

#include "support/source_folder.h"
#include "tables/table_sources.h"

namespace kest::test {

KeTableManager& LoadSampleTables(const std::map<std::string, std::string>& replaced) {
  const KeTableReader sources = TableSourceReader(SourceFolder() / "resources");
  // Both loads below read through this, so a replacement wins in either; its key must match the
  // requested name exactly.
  const KeTableReader read = [&](const std::string& name) {
    return replaced.contains(name) ? replaced.at(name) : sources(name);
  };
  KeTableManager& tables = KeTableManager::Instance();
  tables.LoadBuiltinTable(GameLanguage::English, read);
  tables.LoadTable(GameLanguage::English, read);
  return tables;
}

}  // namespace kest::test
