#pragma once

#include <map>
#include <string>

#include "tables/client/table_manager.h"

namespace kest::test {

// Loads the sample tables and English texts from resources/ into the manager. `replaced` gives other JSON for some of
// them by file name: `LoadSampleTables({{"BanWord", R"([{"Id": 1, "Str": "x"}])"}})`.
KeTableManager& LoadSampleTables(const std::map<std::string, std::string>& replaced = {});

}  // namespace kest::test
