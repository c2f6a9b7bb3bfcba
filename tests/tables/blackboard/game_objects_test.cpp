/*
 * Tests the objects that game texts can name, such as Daughter, Char and Config, mostly by filling
 * texts through GetString. The player, the configuration and the table manager with its blackboard
 * are shared by the whole process, so each test first sets up what it relies on. The last test
 * evaluates nothing: it parses the sample texts and looks for references that would swallow the
 * words or marks after them.
 */
#include "tables/client/blackboard/game_objects.h"

#include <gmock/gmock.h>

#include "core/config/config.h"
#include "engine/text/strings.h"
#include "protocol/core/enums.h"
#include "support/expected_errors.h"
#include "support/sample_tables.h"
#include "support/source_folder.h"
#include "tables/blackboard/blackboard.h"
#include "tables/blackboard/expression_parser.h"
#include "tables/client/text.h"
#include "tables/table_sources.h"

namespace kest {
namespace {

class RichPlayer : public KeExpressionPlayer {
  std::optional<std::string> DaughterName() const override { return "Pip"; }
  // 2^32 has only zeros in its low 32 bits, so "$Gold.Has(2147483647)" is true only if the total
  // is compared in 64 bits.
  std::int64_t GoldTotal() const override { return 1LL << 32; }
  std::optional<std::int64_t> MaterialCount(int id) const override { return id == 5 ? std::optional(3) : std::nullopt; }
  List<int> SubCharIds() const override { return {1000, 1001}; }
  int NormalPartySize() const override { return 1; }
  List<int> RunningAlbaIds() const override { return {4}; }
  bool IsEquipped(EquipSlotType slot) const override { return slot == EquipSlotType::HELMET; }
};

TEST(ExpressionGameObjects, AnswerForThePlayerAndTheBuild) {
  // The player is the process's: the tests after this one find the default.
  struct Undo {
    // Being a destructor, this also runs when the test is left early.
    ~Undo() { KeExpressionPlayer::Use(std::make_unique<KeExpressionPlayer>()); }
  } const undo;
  KeExpressionPlayer::Use(std::make_unique<KeExpressionPlayer>());
  EXPECT_EQ(GetString("$Father.Name and $Daughter.Name"), "Father and Daughter");

  KeExpressionPlayer::Use(std::make_unique<RichPlayer>());
  KeConfigManager::Current().StoreVersion = "1.2";
  KeConfigManager::Current().Revision = "30";
  // An equipment slot may be given by name or by number, here HELMET or 2. Revision compares as a
  // number, since 30 equals 030, whereas two literals written so would differ.
  const std::pair<const char*, const char*> cases[] = {
      {"$Daughter.Name", "Pip"},
      {"$Daughter.IsEquipped(HELMET)", "True"},
      {"$Daughter.IsEquipped(2)", "True"},
      {"$Daughter.IsAvailableEquip(HELMET)", "False"},
      {"$Gold.Has(2147483647)", "True"},
      {"$Material.Has(5, 3)", "True"},
      {"$Material.Has(5, 4)", "False"},
      {"$CharPiece.Has(5, 0)", "False"},
      {"$Char.Has(1001)", "True"},
      {"$Char.Cnt(2)", "True"},
      {"$Char.Cnt(3)", "False"},
      {"$Char.Party()", "False"},
      {"$Char.DoAlba(1, 4)", "True"},
      {"$Char.DoAlba(5, 2147483647)", "False"},
      {"$Char.DoAlba(5, 3)", ""},
      {"$Char.AblaLv(1)", "False"},
      {"$Char.IsAvailable(Alba)", "True"},
      {"$Config.Version", "1.2.30"},
      {"$Logic.Greater($Config.MajorMinor, 1.1)", "True"},
      {"$Logic.Equal($Config.Revision, 030)", "True"},
  };
  for (const auto& [expr, text] : cases) EXPECT_EQ(GetString(expr), text) << expr;
}

TEST(ExpressionGameObjects, ParticlesFollowTheLastLetter) {
  // Korean puts 이 after a final consonant and 가 after a vowel. 별 ends in a consonant, and the
  // marks behind it are passed over; 나 ends in a vowel. The two rows supply the particles
  // themselves.
  test::LoadSampleTables({{"String_English", R"([{"Id": 2001668, "Str": "이"}, {"Id": 2001669, "Str": "가"}])"}});
  EXPECT_EQ(
      GetString("$String.ToSubject($0) $String.ToSubject($1) $String.ToSubject(Ann) $String.Is($1)", "별!?", "나"),
      "별!?이 나가 Ann이 나");
}

TEST(ExpressionGameObjects, ATextThatCallsForItselfEnds) {
  // The raw string needs a delimiter of its own, because the text contains a bracket followed by a
  // quote, which would end a plain one. The row's text calls for itself, and "aa" shows that at
  // least two rounds ran before the limit.
  test::LoadSampleTables({{"String_English", R"json([{"Id": 2001674, "Str": "$String.Of(a)"}])json"}});
  test::ExpectError("nested too deeply");
  EXPECT_THAT(GetString(2001674), testing::StartsWith("aa"));
}

TEST(ExpressionGameObjects, OnlyTheTextItselfMayCallMethod) {
  struct Counter : BObjectBase {
    MethodReturn CallMethod(Blackboard&, std::string_view, BValues) override { return MakeRef<IntValue>(++calls); }
    int calls = 0;
  };
  const auto counter = MakeRef<Counter>();
  KeTableManager::Instance().Blackboard().SetStaticVar("Method", counter);

  test::ExpectError("Invalid operation: Name=Method");
  // The argument "$Father.Name" is still evaluated, but the method call inside an argument is
  // refused. The counter returns its new count, so the 1 shows that only the call written in the
  // text itself ran.
  EXPECT_EQ(GetString("<$0|$1|$Method.GoHome()>", "$Method.GoHome()", "$Father.Name"), "<|Father|1>");
  EXPECT_EQ(counter->calls, 1);
}

// "Hi $0, welcome" and "You got $0." lose text; see docs/expressions.md.
TEST(ExpressionGameObjects, NoSampleTextLosesWordsToAReference) {
  const auto sources = KeStringSources::ReadFolder(test::SourceFolder() / "resources/strings");
  for (const auto* texts : {&sources.AppString, &sources.String, &sources.StoryString}) {
    for (const auto& [id, text] : *texts) {
      const ExpressionParser parser(text, true);
      Token previous = Token::Text;
      // Only the outermost depth is walked, since deeper tokens lie inside brackets and cannot
      // take words from the sentence.
      for (const auto& token : parser.Tokens[0]) {
        const bool isSymbol = token.token == Token::Name || token.token == Token::Property;
        const bool isArgument = token.token == Token::Name && IsDigit(text[token.startIndex]);
        const char next = isSymbol ? text[token.endIndex] : ' ';
        // After a name, a full stop followed by a letter is an ordinary property, as in $Bag.gold.
        // After an argument such as $0 it is reported whatever follows. The cast is needed because
        // isalpha is undefined for negative values, which bytes of UTF-8 can be where char is
        // signed.
        const bool losesFullStop =
            next == '.' && (isArgument || !std::isalpha(static_cast<unsigned char>(text[token.endIndex + 1])));
        // A parameter that follows neither a method nor another parameter comes from a comma in
        // the sentence.
        const bool strayParameter = token.token == Token::Param && previous != Token::Method &&
                                    previous != Token::Param && previous != Token::IndirectParam;
        EXPECT_FALSE(losesFullStop || strayParameter || next == ',' || next == '$')
            << "needs braces: " << id << " " << text;
        previous = token.token;
      }
    }
  }
}

}  // namespace
}  // namespace kest
