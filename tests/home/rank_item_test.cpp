/*
 * Loads four small rank bands, builds one reward row from its template, and checks which medal
 * node is active and which label carries the rank as the row is given one rank after another.
 */
#include "home/rank/rank_item.h"

#include <gmock/gmock.h>

#include "engine/render/text.h"
#include "support/sample_tables.h"
#include "support/ui_test.h"

namespace kest {
namespace {

class RankRewardRow : public test::UiTest {};

TEST_F(RankRewardRow, ShowsTheMedalAndTheBandOfARank) {
  test::LoadSampleTables({{"PvpRank", R"([{"Id": 1, "RankStart": 1, "RankEnd": 1, "RwdRank": 0},
                                          {"Id": 2, "RankStart": 2, "RankEnd": 3, "RwdRank": 0},
                                          {"Id": 3, "RankStart": 4, "RankEnd": 4, "RwdRank": 0},
                                          {"Id": 4, "RankStart": 5, "RankEnd": 10, "RwdRank": 0}])"}});
  const auto row = Build<KeUISRankRwdItem>(R"(<Use template="Rank/Rank_Rwd_Cell"/>)");
  const auto lit = [&] {
    for (const char* medal : {"First", "Second", "Third", "Single", "Range"}) {
      if (row->GetNode()->Find(std::string("Stack/") + medal)->IsActive()) return std::string(medal);
    }
    return std::string();
  };
  // A hidden label reads as empty, whatever text it still holds.
  const auto text = [&](const char* field) {
    const auto label = row->GetNode()->Find(std::string("Stack/") + field);
    return label->IsActive() ? label->Get<Text>()->PlainText() : "";
  };

  struct Case {
    int rank;
    const char* medal;
    const char* alone;
    const char* range;
  };
  // Rank 3 lies in the band 2 to 3, yet lights "Third", not "Second"; rank 4 is a band of its own,
  // so it shows one number.
  const Case cases[] = {
      {1, "First", "1", ""}, {3, "Third", "", "2~3"}, {4, "Single", "4", ""}, {7, "Range", "", "5~10"}};
  for (const Case& each : cases) {
    // The row is reused, so a medal left lit from an earlier case would be found first by lit().
    row->SetRank(each.rank);
    EXPECT_EQ(lit(), each.medal) << each.rank;
    EXPECT_EQ(text("m_txRankAlone"), each.alone) << each.rank;
    EXPECT_EQ(text("m_txRankRange"), each.range) << each.rank;
  }
  // Outside every band the row stays as it was.
  row->SetRank(11);
  // Still lit from rank 7, the last case.
  EXPECT_EQ(lit(), "Range");
}

}  // namespace
}  // namespace kest
