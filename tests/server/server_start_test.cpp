#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/io/files.h"
#include "support/expected_errors.h"
#include "support/server_test.h"
#include "support/source_folder.h"

namespace kest::server {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// The text with its first `from` made `to`, as one damaged byte or a slip in the table's making would leave it.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("nothing to replace");
  return text.replace(at, from.size(), to);
}

using ServerStart = test::ServerTest;

// A table that the game cannot use stops the start, with one line that names the table and why, before any file is
// made, rather than letting every login that meets it fail: a row it cannot read, a key that no column knows, an id
// given twice, a row that names one that its table lacks, no rows at all.
TEST_F(ServerStart, ATableTheGameCannotUseStopsItNamingTheTable) {
  const std::string equips = ReadTextFile(test::SourceFolder() / "resources/tables/ItemEqu.json");
  struct Case {
    const char* name;
    std::string text;
    const char* told;
  };
  const Case cases[] = {
      {"a key misspelt", Replaced(equips, R"("Id": 102,)", R"("Ie": 102,)"), "the table ItemEqu cannot be used"},
      {"an id given twice", Replaced(equips, R"("Id": 102,)", R"("Id": 101,)"), "the table ItemEqu cannot be used"},
      {"a type that no row of types has", Replaced(equips, R"("Type": 1,)", R"("Type": 99,)"),
       "the table ItemEqu cannot be used: its row 101 names row 99 of ItemEquType"},
      {"an id that another table names, changed", Replaced(equips, R"("Id": 109,)", R"("Id": 189,)"),
       "the table ItemPieceEqu cannot be used: its row 1 names row 109 of ItemEqu"},
      {"cut short", equips.substr(0, equips.size() / 2), "the table ItemEqu cannot be used"},
      {"no rows", "[]", "the table ItemEqu cannot be used: it has no rows"},
  };
  // The table's reader says what it met as well.
  test::AllowError(", ItemEqu");
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    replacedTables["ItemEqu"] = each.text;
    try {
      Start(true);
      ADD_FAILURE() << "the server started";
    } catch (const IoError& error) {
      EXPECT_THAT(error.what(), StartsWith(each.told));
      EXPECT_THAT(error.what(), testing::Not(HasSubstr("\n")));
    }
    EXPECT_FALSE(FileExists(folder / "accounts"));
  }
}

}  // namespace
}  // namespace kest::server
