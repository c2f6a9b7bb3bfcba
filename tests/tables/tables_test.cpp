/*
 * Loads small tables written in JSON and checks the lookups, story rules, texts and parsers around
 * them. LoadSampleTables puts the given JSON in place of the sample tables of the same name and
 * returns the shared tables, so a reference from an earlier call shows the rows of the latest one.
 * Tests that need a set apart from the shared one fill a KeTableSet through a reader function.
 * Story rules ask a plugged-in Player about progress, and the last tests feed text straight to the
 * string and CSV parsers.
 */
#include "engine/base/log.h"
#include "engine/text/strings.h"
#include "support/expected_errors.h"
#include "support/sample_tables.h"
#include "support/source_folder.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/content_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/catalogue/story_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/catalogue/story_progress.h"
#include "tables/client/text.h"
#include "tables/csv_parser.h"
#include "tables/json_helper.h"
#include "tables/shared_rows.h"
#include "tables/table_sources.h"

namespace kest {
namespace {

using test::LoadSampleTables;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

template <class Rows>
std::vector<int> Ids(const Rows& rows) {
  std::vector<int> ids;
  for (const auto& row : rows) ids.push_back(row->Id);
  return ids;
}

TEST(Tables, ARepeatedIdEndsTheIndexing) {
  test::ExpectError(", StarLv");
  // Indexing stops at the second row with Id 2: the index keeps rows 1 and 2, hence a count of 2,
  // and does not reach 3. All four rows stay in the list, and the load still counts as a success.
  auto& tables = LoadSampleTables({{"StarLv", R"([{"Id":1}, {"Exp":5,"Id":2}, {"Id":2}, {"Id":3}])"}});
  EXPECT_TRUE(tables.LoadSuccess);
  EXPECT_EQ(tables.StarLv().Count(), 2);
  EXPECT_EQ(tables.StarLv()[2]->Exp, 5);
  EXPECT_FALSE(tables.StarLv()[3]);
  EXPECT_THAT(Ids(tables.StarLv()), ElementsAre(1, 2, 2, 3));
  // Get finds row 3 where the index has none, so the two lookups can differ after a repeated id.
  EXPECT_EQ(tables.StarLv().Get(3)->Id, 3);
  EXPECT_FALSE(tables.StarLv().Get(-1));
}

TEST(Tables, ABadOrEmptyFileFailsTheLoadButNotTheOtherTables) {
  test::ExpectError(", Char");
  // No rows, no text, text cut off and a row that is null. The load fails for each one, yet the
  // tables count as loaded and the others can be used.
  for (const char* json : {"[]", "", R"([{"Id":1},)", "[null]"}) {
    auto& tables = LoadSampleTables({{"Char", json}});
    EXPECT_FALSE(tables.LoadSuccess) << json;
    EXPECT_TRUE(tables.IsLoaded());
    EXPECT_TRUE(tables.Character().ToList().empty());
    EXPECT_GT(tables.TimeRewardEvent().Count(), 0);
  }
  // Four loads failed with three errors logged, so a failed load need not log one; LoadSuccess is
  // what tells.
  EXPECT_EQ(test::ErrorCount(", Char"), 3);
  EXPECT_TRUE(LoadSampleTables().LoadSuccess);
}

TEST(Tables, RowsOutliveTheSessionAndTheNextLoad) {
  EXPECT_FALSE(KeTableManager::Instance().GameConstant());
  auto& tables = LoadSampleTables({{"StarLv", R"([{"Id":1,"Exp":7}])"}});
  // This handle keeps the row alive. Unloading leaves the row in the table, and the next load puts
  // new rows there while the old one keeps its Exp of 7.
  const auto row = tables.StarLv()[1];
  tables.OnUnloadGame();
  EXPECT_FALSE(tables.IsLoaded() || tables.IsBuiltinLoaded());
  EXPECT_TRUE(tables.StarLv()[1] == row);
  LoadSampleTables();
  EXPECT_FALSE(tables.StarLv()[1] == row);
  EXPECT_EQ(row->Exp, 7);
}

// A test process starts many games on the same tables, which it parses once: each set still gets rows of its own, and
// a text that changed, or failed, is parsed anew.
TEST(Tables, SetsThatShareParsesGetRowsOfTheirOwn) {
  Disposable sharing = ShareParsedTables();
  std::string starLv = R"([{"Id":1,"Exp":7}])";
  // Takes starLv by reference, so assigning to it below changes what the next load reads.
  const auto read = [&](const std::string& name) { return name == "StarLv" ? starLv : std::string("[]"); };
  const auto load = [&] {
    auto tables = std::make_unique<KeTableSet>();
    tables->LoadAll(GameLanguage::English, read);
    return tables;
  };
  const auto first = load();
  const auto second = load();
  EXPECT_FALSE(second->StarLv()[1] == first->StarLv()[1]);
  first->StarLv()[1]->Exp = 8;
  EXPECT_EQ(second->StarLv()[1]->Exp, 7);
  // A fresh set shows that the change to first did not reach the shared parse either.
  EXPECT_EQ(load()->StarLv()[1]->Exp, 7);

  test::ExpectError(", StarLv");
  starLv = R"([{"Id":1,"Exp":9}, {"Id":1}, {"Id":2}])";
  // Twice: a text whose indexing failed is not kept half done.
  for (int time = 0; time < 2; ++time) {
    const auto changed = load();
    EXPECT_EQ(changed->StarLv()[1]->Exp, 9);
    EXPECT_FALSE(changed->StarLv()[2]);
    EXPECT_THAT(Ids(changed->StarLv()), ElementsAre(1, 1, 2));
  }
  EXPECT_EQ(test::ErrorCount(", StarLv"), 2);
  EXPECT_EQ(second->StarLv()[1]->Exp, 7);
}

TEST(Tables, ASetOfItsOwnReadsTheFilesOfItsLanguage) {
  KeTableSet tables;
  std::set<std::string> names;
  EXPECT_TRUE(tables.LoadAll(GameLanguage::ChineseTraditional, [&](const std::string& name) {
    names.insert(name);
    return R"([{"Id":1,"Url_ko":"ko","Url_zh_t":"zh"}])";
  }));
  EXPECT_EQ(names.size(), 164);
  EXPECT_TRUE(names.contains("String_ChineseTraditional") && names.contains("StoryString_ChineseTraditional"));
  EXPECT_FALSE(tables.GameConstant());
  EXPECT_EQ(tables.ImageUrlLink().GetURL(1), "zh");
  // The row has no text for simplified Chinese, and Korean takes its place; a missing row gives an
  // empty url instead.
  EXPECT_EQ(tables.ImageUrlLink().GetURL(1, GameLanguage::ChineseSimplified), "ko");
  EXPECT_EQ(tables.ImageUrlLink().GetURL(2), "");
  EXPECT_EQ(tables.ItemMat().GetItemMatFunc(1), ItemMatFunc::Compose);
  EXPECT_EQ(tables.ItemMat().GetItemMatFunc(2), ItemMatFunc::None);
  EXPECT_EQ(tables.CharAwaken()[1]->StarAdd->GetData(EAwakenPerType::AtkPer), 0);
  EXPECT_FALSE(KeTableManager::Existing());
}

TEST(Tables, Dates) {
  EXPECT_TRUE(JsonHelper::GetDateTime("2020-01-02 03:04:05") == DateTime(2020, 1, 2, 3, 4, 5));
  EXPECT_TRUE(JsonHelper::GetDateTime("") == DateTime::MinValue());
  EXPECT_ANY_THROW(JsonHelper::GetDateTime("2020/01/02 03:04:05"));
}

TEST(Tables, ItemAndShopQueries) {
  auto& tables = LoadSampleTables({
      {"ItemMat", R"([{"Id":9,"Type":3}, {"Id":4,"Type":3}, {"Id":5,"Type":1}])"},
      {"ItemPieceCharExchange", R"([{"Id":1,"Grade":3,"ExchangeCntMin":1,"ExchangeCntMax":5},
                                    {"Id":2,"Grade":3,"ExchangeCntMin":6,"ExchangeCntMax":10}])"},
      {"ShopPackage", R"([{"Id":1,"TabOrder":3}, {"Id":2,"TabOrder":1}, {"Id":3,"TabOrder":2}])"},
      {"ShopRefreshCost", R"([{"Id":1,"ShopRefresh":1}, {"Id":2,"ShopRefresh":1}, {"Id":3,"ShopRefresh":2}])"},
  });
  // GetIdByType takes the first row of the type in file order, 9, while GetItemMatList sorts by id
  // and begins with 4. A type without rows gives -1.
  EXPECT_EQ(tables.ItemMat().GetIdByType(ItemMatType::SKILL_SCROLL), 9);
  EXPECT_EQ(tables.ItemMat().GetIdByType(ItemMatType::RAND_BOX), -1);
  EXPECT_THAT(Ids(tables.ItemMat().GetItemMatList(ItemMatType::SKILL_SCROLL)), ElementsAre(4, 9));
  // Both ends of a range belong to it: 5 is still row 1 and 6 is row 2. An expected id of 0 stands
  // for no row, as for the counts 0 and 11, which lie outside both ranges.
  for (const auto& [count, id] : {std::pair{0, 0}, {1, 1}, {5, 1}, {6, 2}, {11, 0}}) {
    const auto row = tables.ItemPieceCharExchange().Get(3, count);
    EXPECT_EQ(row ? row->Id : 0, id) << count;
  }
  EXPECT_THAT(Ids(tables.ShopPackage()), ElementsAre(2, 3, 1));
  EXPECT_EQ(tables.ShopPackage()[1]->TabOrder, 3);
  EXPECT_EQ(tables.ShopRefreshCost().GetData(8)->Id, 3);
  EXPECT_EQ(tables.ShopRefreshCost().GetNextCost(EShopRefreshType::GENERAL, 0)->Id, 1);
  // Past the last cost of a type its last row stays in force: 5 gives row 2, not row 3, which
  // belongs to another type.
  EXPECT_EQ(tables.ShopRefreshCost().GetNextCost(EShopRefreshType::GENERAL, 5)->Id, 2);
  EXPECT_FALSE(tables.ShopRefreshCost().GetNextCost(EShopRefreshType::VIP, 0));
}

TEST(Tables, ContentAndSkillQueries) {
  auto& tables = LoadSampleTables({
      {"Alba", R"([{"Id":1,"Location":2,"LocationLv":1}, {"Id":2,"Location":2,"LocationLv":2}])"},
      {"ContentsOpen", R"([{"Id":21,"Lv":6,"Stage":3}])"},
      {"SklActCharSubLv", R"([{"Id":1,"Lv":1}, {"Id":2,"Lv":2,"ReqAwakenLv":2}, {"Id":3,"Lv":5,"ReqAwakenLv":4}])"},
      {"AssetPathMap", R"([{"Id":1,"Src":"UI/A","Target":"UI/B"}, {"Id":2,"Src":"UI/","Target":"X/"}])"},
      {"String_English", R"([{"Id":2003579,"Str":"Easy"}])"},
  });
  EXPECT_EQ(tables.Alba().Get(2, 0)->Id, 1);
  EXPECT_EQ(tables.Alba().Get(2, 2)->Id, 2);
  EXPECT_FALSE(tables.Alba().Get(2, 3));
  EXPECT_EQ(tables.ContentsOpen().GetLevelByType(EContentsOpen::PVP), 6);
  EXPECT_EQ(tables.ContentsOpen().GetHuntIdByType(EContentsOpen::PVP), 3);
  EXPECT_EQ(tables.ContentsOpen().GetLevelByType(EContentsOpen::Guild), 0);
  EXPECT_EQ(tables.SklCharSubLv().GetMaxLevel(), 5);
  // The answer is the level of the row that asks for more than the given awakening: at 2 that is
  // the row with ReqAwakenLv 4 and level 5, and at 4 no row asks for more, so it is 0.
  EXPECT_EQ(tables.SklCharSubLv().GetCurrUpgradeMaxLevel(2), 5);
  EXPECT_EQ(tables.SklCharSubLv().GetCurrUpgradeMaxLevel(4), 0);
  // Both rows match the start of this path and the closer one, UI/A, is used; a match further in,
  // as in Fx/UI/A, does not count.
  EXPECT_EQ(tables.AssetPathMap().Map("UI/A/icon"), "UI/B/icon");
  EXPECT_EQ(tables.AssetPathMap().Map("Fx/UI/A"), std::nullopt);
  EXPECT_EQ(tables.EventDungeonStage().GetStageLv(1), "Easy");
  EXPECT_EQ(tables.EventDungeonStage().GetStageLv(0) + tables.EventDungeonStage().GetStageLv(9), "");
}

struct Player : KeStoryProgress {
  int Age() const override { return age; }
  int ClearHuntId() const override { return hunt; }
  // Clears the stories of group 7 up to the id in cleared: 10 covers episode 10 but not 11.
  bool IsClearStoryInfo(int groupId, int storyId) const override { return groupId == 7 && cleared >= storyId; }
  Job MainCharJob(int charId) const override { return job; }
  std::optional<Growth> SubChar(int charId) const override { return charId == 1001 ? growth : std::nullopt; }

  // Use takes ownership, so the reference is taken before the move; the tests set fields through
  // it and the next query sees them.
  static Player& PlugIn() {
    auto owned = std::make_unique<Player>();
    Player& player = *owned;
    Use(std::move(owned));
    return player;
  }

  int age = 1;
  int hunt = 0;
  int cleared = 0;
  Job job = Job::Placeholder;
  std::optional<Growth> growth;
};

TEST(Tables, EpisodesOpenInOrderAsTheirCharacterGrows) {
  auto& tables = LoadSampleTables({
      {"StoryCharGrp", R"([{"Id":7,"Char":1001,"DaughterAge":3}])"},
      {"StoryMode", R"([{"Id":10,"Group":7,"ReqChar":2},
                        {"Id":11,"Group":7,"ReqCharAwaken":2,"ReqCharStar":3,"ReqHunt":500}])"},
  });
  Player& player = Player::PlugIn();
  const auto group = tables.StoryCharGrp()[7];
  const auto second = tables.StoryMode()[11];
  // Without growth the character is not open, although episode 10 already counts as new. The
  // group's DaughterAge of 3 plays no part for character 1001: the group opens further down with
  // the age still 1.
  EXPECT_FALSE(group->IsCharOpen());
  EXPECT_TRUE(group->HasNewStory());
  EXPECT_FALSE(second->IsEnoughReqStory());

  player.cleared = 10;
  player.hunt = 500;
  EXPECT_FALSE(group->HasNewStory());
  // Awakening is compared first and stars count only at a tie with ReqCharAwaken 2: 1 fails even
  // with 9 stars, 2 needs 3 stars, and 3 is enough with none.
  for (const auto& [awaken, star, isOpen] : {std::tuple{1, 9, false}, {2, 2, false}, {2, 3, true}, {3, 0, true}}) {
    player.growth = Player::Growth{awaken, star};
    EXPECT_EQ(second->IsOpenStory(), isOpen) << awaken << " " << star;
  }
  EXPECT_TRUE(group->IsCharOpen() && group->HasNewStory());
  player.hunt = 499;
  EXPECT_FALSE(second->IsOpenStory());
}

TEST(Tables, TheDaughtersStoriesNeedHerAgeAndJob) {
  auto& tables = LoadSampleTables({{"StoryCharGrp", R"([{"Id":1,"Char":2,"DaughterAge":2}, {"Id":2}])"},
                                   {"StoryMode", R"([{"Id":1,"ReqDaughterAge":2,"ReqChar":2}])"}});
  Player& player = Player::PlugIn();
  EXPECT_TRUE(tables.StoryCharGrp()[2]->IsCharOpen());
  using enum KeStoryProgress::Job;
  // Age and job must both fit: at age 2 a Placeholder job still keeps group and story closed.
  for (const auto& [age, job, isOpen] : {std::tuple{1, Open, false}, {2, Placeholder, false}, {2, Open, true}}) {
    player.age = age;
    player.job = job;
    EXPECT_EQ(tables.StoryCharGrp()[1]->IsCharOpen(), isOpen);
    EXPECT_EQ(tables.StoryMode()[1]->IsOpenStory(), isOpen);
  }
}

TEST(TableTexts, EachIdIsAskedOfItsTable) {
  test::ExpectError("Can't found stringId=5 in AppString");
  EXPECT_TRUE(GetRawString(5).IsNull());

  // AppString wins over String even with an empty text, so 1 is "built in" and 2 stays empty.
  // Other ids from 20,000,000 to 39,999,999 go to StoryString and the rest to String.
  LoadSampleTables({
      {"AppString_English", R"([{"Id":1,"Str":"built in"}, {"Id":2,"Str":""}])"},
      {"String_English", R"([{"Id":1,"Str":"server"}, {"Id":2,"Str":"server"}, {"Id":2000166,"Str":"moved"},
                             {"Id":19999999,"Str":"below"}, {"Id":40000000,"Str":"above"}])"},
      {"StoryString_English", R"([{"Id":20000000,"Str":"first"}, {"Id":39999999,"Str":"last"}])"},
  });
  const std::map<int, std::string> expected = {
      {1, "built in"}, {2, ""}, {19999999, "below"}, {20000000, "first"}, {39999999, "last"}, {40000000, "above"}};
  for (const auto& [id, text] : expected) EXPECT_EQ(GetString(id), text);

  test::ExpectError("[KeTableString/GetString] String not found. id: 5");
  test::ExpectError("[KeTableStoryString/GetString] String not found. id: 20000005");
  EXPECT_EQ(GetString(5) + GetString(20000005), "");

  std::vector<std::string> lines;
  // Added only now, so that the two errors above are not among the lines.
  const LogListener listener([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ(GetString(3000006), "moved");
  EXPECT_THAT(lines, ElementsAre("StringID 3000006 is changed to 2000166"));
}

TEST(TableTexts, NamesAndArguments) {
  LoadSampleTables();
  EXPECT_EQ(GetString("Lv.$0 of $1", 12, "Pip"), "Lv.12 of Pip");
  EXPECT_EQ(GetStatusName(13), "Attack");
  EXPECT_EQ(GetStatusDesc(13, 15), "Attack +15");
  EXPECT_EQ(GetCharName(1012), "Selka");
  EXPECT_EQ(GetCharName(-1) + GetStatusName(-1), "");
}

TEST(TableTexts, WordFiltersIgnoreCaseAndEmptyRows) {
  auto& tables = LoadSampleTables({{"BanWord", R"([{"Id":1,"Str":""}, {"Id":2,"Str":"ÄRGH"}, {"Id":3,"Str":"bah"},
      {"Id":4,"Str":"bah"}, {"Id":5,"Str":"drat"}, {"Id":6,"Str":"pah"}])"}});
  // The answer is the first match in table order and in the table's spelling, so ÄRGH comes before
  // bah, which stands earlier in the text. The empty row must be skipped, as an empty word is
  // found in every text.
  EXPECT_EQ(tables.GetCheckBanWord("Bah, ärgh"), "ÄRGH");
  EXPECT_EQ(tables.GetCheckBanWord("hello admin"), std::nullopt);
  EXPECT_EQ(tables.GetCheckBanName("TheAdmin"), "admin");
  EXPECT_THAT(tables.GetExistChatFilter(" pah DRAT bah ärgh "), ElementsAre("ÄRGH", "bah", "drat"));
}

TEST(TableTexts, StringFiles) {
  KeStringSources sources;
  sources.Add("strings/mail.txt", "# note\n\n1 Two\\nlines, #1 \\\\n\r\n2\n20000000  \\sstory\\_time \n");
  // The file decides here: builtin_title.txt fills AppString, while mail.txt is split by id
  // between String and StoryString.
  sources.Add("strings/builtin_title.txt", "3 Start");
  using Texts = KeStringSources::Texts;
  EXPECT_EQ(sources.String, (Texts{{1, "Two\nlines, #1 \\n"}, {2, ""}}));
  EXPECT_EQ(sources.StoryString, (Texts{{20000000, " story\u00a0time"}}));
  EXPECT_EQ(sources.AppString, (Texts{{3, "Start"}}));
  EXPECT_THAT([&] { sources.Add("a.txt", "\n1 Again"); },
              ThrowsMessage<std::runtime_error>(HasSubstr("a.txt:2: the id 1 is already used at strings/mail.txt:3")));
  for (const char* line : {"no id", "8 unknown \\q", "9 cut off \\"}) {
    EXPECT_THAT([&] { sources.Add("b.txt", line); }, ThrowsMessage<std::runtime_error>(HasSubstr("b.txt:1")));
  }
}

// A placeholder that the texts' language cannot read empties the whole text, as "$0s" once did to a countdown.
TEST(TableTexts, EveryTextWithArgumentsShowsThem) {
  LoadSampleTables();
  const auto sources = KeStringSources::ReadFolder(test::SourceFolder() / "resources" / "strings");
  const std::array<FormatArg, 10> args{"7", "7", "7", "7", "7", "7", "7", "7", "7", "7"};
  for (const auto* texts : {&sources.AppString, &sources.String}) {
    for (const auto& [id, text] : *texts) {
      if (!Contains(text, "$0")) continue;
      EXPECT_THAT(GetStringWith(text, args), HasSubstr("7")) << id << " " << text;
    }
  }
}

// Keeps every data line it is handed, and refuses those that begin with "bad".
struct CsvLines : KeCSVParser {
  void Parse(const List<std::string>& fields) override {
    // Thrown before the line is kept. The loader drops this one line, goes on with the next and
    // still returns true.
    if (fields[0] == "bad") throw std::runtime_error("bad");
    lines.push_back(fields);
  }
  std::vector<List<std::string>> lines;
};

TEST(TableCsv, CutsLinesAtEachLineEndAndFieldsAtEachTab) {
  for (const std::string_view end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    CsvLines reader;
    // The empty string at the end only closes the last line and adds none; the one in the middle
    // is a line of its own with a single empty field.
    const std::string text = Join(std::vector<std::string>{"id\tname", "a\tb\t\tc", "", "bad", "last", ""}, end);
    EXPECT_TRUE(reader.LoadFile_CSV(text, "Test"));
    EXPECT_THAT(reader.lines, ElementsAre(ElementsAre("a", "b", "", "c"), ElementsAre(""), ElementsAre("last")));
  }
  CsvLines mixed;
  mixed.LoadFile_CSV("id\r\na\n\rb\rc", "Test");
  EXPECT_THAT(mixed.lines, ElementsAre(ElementsAre("a"), ElementsAre(""), ElementsAre("b"), ElementsAre("c")))
      << "a line feed then a carriage return are two ends";
}

TEST(TableCsv, LineZeroIsTheHeaderAndOnlyLinesAboveItAreParsed) {
  CsvLines header;
  EXPECT_TRUE(header.LoadFile_CSV("a\tb\r\n", "Test"));
  EXPECT_TRUE(header.LoadFile_CSV("", "Test"));
  EXPECT_THAT(header.lines, ElementsAre());
  CsvLines emptyHeader;
  emptyHeader.LoadFile_CSV("\nbad\nx\r\n", "Test");
  EXPECT_THAT(emptyHeader.lines, ElementsAre(ElementsAre("x"))) << "an empty first line is the header still";
  CsvLines reader;
  // ParseData returns true for skipped lines as well, so only reader.lines tells that -1 and 0
  // were not parsed.
  for (const int line : {-1, 0, 1, 2}) EXPECT_TRUE(reader.ParseData({std::to_string(line)}, line));
  EXPECT_THAT(reader.lines, ElementsAre(ElementsAre("1"), ElementsAre("2")));
}

}  // namespace
}  // namespace kest
