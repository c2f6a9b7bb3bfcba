/*
 * Tests how expression texts are cut into tokens, how values convert and compare, and how a
 * Blackboard evaluates the references in a text. Shown and TokensOf turn results into strings, so
 * that most cases are tables of an input and its expected text. The Expressions fixture puts a bag
 * and the Logic and Math objects on a board, and its tests evaluate through Fill, the typed
 * getters or Operators.
 */
#include "tables/blackboard/blackboard.h"

#include <gmock/gmock.h>

#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "support/expected_errors.h"
#include "tables/blackboard/expression_parser.h"
#include "tables/blackboard/library_objects.h"
#include "tables/blackboard/operators.h"

namespace kest {
namespace {

using Operators::OpResult;

BValue Int(int value) { return MakeRef<IntValue>(value); }
BValue Real(float value) { return MakeRef<FloatValue>(value); }
BValue Str(const char* text) { return MakeRef<StringValue>(text); }

// Tells two kinds of nothing apart: a null pointer shows as "none", while a NullValue object shows
// as its type with an empty text, "Null ".
std::string Shown(const BValue& value) {
  return value ? Format("{0} {1}", value->GetTypeID(), value->ToString()) : "none";
}

// As "Kind:text" items, with the depths divided by bars.
std::string TokensOf(std::string_view text) {
  const ExpressionParser parser(text, true);
  List<std::string> depths;
  for (const auto& tokens : parser.Tokens) {
    List<std::string> items;
    for (const auto& token : tokens) {
      // An indirect token's content is an expression of its own, listed at the next depth, so only
      // its kind is shown here. "$A[$B[$C]]!" thus gives three depths, with A, B and C in turn.
      const bool isIndirect = token.token == Token::IndirectIndex || token.token == Token::IndirectParam;
      items.push_back(Format("{0}:{1}", token.token, isIndirect ? "" : parser.TextOf(token)));
    }
    depths.push_back(Join(items, " "));
  }
  return Join(depths, " | ");
}

TEST(ExpressionParser, CutsTokens) {
  // Some results are easy to break. A reference right behind another stays text, as $B does in
  // "$A$B". Braces drop the words beside their reference, so "{x $A y}" leaves only A. An unclosed
  // index is dropped, but an unclosed parameter is kept. A comma after a name makes the following
  // words a parameter, as in "$A, welcome".
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"Hi $Char.Name!$Gold", "Text:Hi  Name:Char Property:Name Text:! Name:Gold"},
      {"$A$B", "Name:A Text:$B"},
      {"\\$Gold\\\\$A", "Text:\\$Gold\\\\ Name:A"},
      {"{x $A y}}{z", "Name:A Text:}"},
      {"$A.M(1, \"x,y\", $B.C)", "Name:A Method:M Param:1 Param:x,y IndirectParam: | Name:B Property:C"},
      {"$A.M( \"&gt;&x;&amp;\" )", "Name:A Method:M Param:>&x;&"},
      {"$A.M().B[ 2 ][]", "Name:A Method:M Property:B Index:2  Index:"},
      {"$A[$B[$C]]!", "Name:A IndirectIndex: Text:! | Name:B IndirectIndex: | Name:C"},
      {"$A[x]]", "Name:A Index:x Index:x]"},
      {"$A(", "Name:A Text:("},
      {"$A[x", "Name:A"},
      {"$A.M(x", "Name:A Method:M Param:x"},
      {"$A, welcome", "Name:A Param:welcome"},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(TokensOf(text), tokens) << text;
}

TEST(ExpressionValues, Convert) {
  // The result need not have the type asked for: "1,010.5" as Int stays a Float, and "abc" as Long
  // becomes a Null. Narrowing differs by source: the long 2^32 + 1 keeps its low 32 bits and gives
  // 1, while the float 1e20 stops at 2147483647 and NaN gives 0.
  const std::tuple<BValue, BType, const char*> cases[] = {
      {Str(" 10"), BType::Int, "Int 10"},
      {Str("1,010.5"), BType::Int, "Float 1010.5"},
      {Str("abc"), BType::Long, "Null "},
      {Str(" TRUE "), BType::Bool, "Bool True"},
      {Str("2"), BType::Bool, "Bool True"},
      {Str("yes"), BType::Bool, "none"},
      {MakeRef<LongValue>((1LL << 32) + 1), BType::Int, "Int 1"},
      {Real(-2.7f), BType::Long, "Long -2"},
      {Real(1e20f), BType::Int, "Int 2147483647"},
      {Real(NAN), BType::Int, "Int 0"},
      {Int(1), BType::Reference, "none"},
      {Const::True(), BType::Reference, "Null "},
      {Const::Null(), BType::Float, "Float 0"},
  };
  for (const auto& [value, type, expected] : cases) EXPECT_EQ(Shown(value->ConvertTo(type)), expected) << Shown(value);
}

TEST(ExpressionValues, CompareAcrossTypes) {
  // The order of a pair matters, as Equals is not symmetric: Int 0 equals Null, but Null does not
  // equal Int 0. The long 2^32 + 1 differs from 1 here, although converting it to Int gives 1.
  const std::tuple<BValue, BValue, bool> cases[] = {
      {Const::True(), Str("True"), true},
      {Const::True(), Str("true"), false},
      {Int(2), Const::True(), true},
      {Int(7), Str("07"), false},
      {Real(0.5f), Str("0.5"), true},
      {Int(1), Real(1.5f), false},
      {Int(1), MakeRef<LongValue>((1LL << 32) + 1), false},
      {Int(0), Const::Null(), true},
      {Const::Null(), Int(0), false},
      {Int(0), MakeRef<BDictionaryObject>(), false},
  };
  for (const auto& [a, b, equal] : cases) EXPECT_EQ(a->Equals(b), equal) << Shown(a) << ", " << Shown(b);
}

// GoogleTest builds a new fixture for each test, so one that changes gold does not disturb the
// next, which starts from 10 again.
class Expressions : public testing::Test {
 protected:
  Expressions() {
    bag->SetProperty("gold", Int(10));
    bag->SetProperty("key", Str("gold"));
    board.SetStaticVar("Bag", bag);
    board.SetStaticVar("Logic", MakeRef<BLogicObject>());
    board.SetStaticVar("Math", MakeRef<BMathObject>());
  }

  Ref<BDictionaryObject> bag = MakeRef<BDictionaryObject>();
  Blackboard board;
};

TEST_F(Expressions, Evaluate) {
  // The null $2 and the absent $4 both paste nothing, and so does $00, which is not read as $0.
  // Types steer the operators: 07 equals the Int 7 in $0 but not the literal 7, and 2.5 is greater
  // than the literal 2 but not than the result of Inc(1). Adding 1 to the result of Max wraps at
  // 32 bits, though Add(3, 4) gives a Long. With crossed bounds, Clamp(5, 10, 0) gives its lower
  // bound, 10.
  const BValue args[] = {Int(7), Str("gold"), nullptr, Real(2.5f)};
  const std::pair<const char*, const char*> cases[] = {
      {"Lv.$0 ($Bag[$1])", "Lv.7 (10)"},
      {"{$0}, {$2}{$Missing}{$00}{$4}.", "7, ."},
      {"$Bag[$Bag[key]]", "10"},
      {"$Bag.gold.GetType()", "Int"},
      {"$Bag.Count", "2"},
      {"$Bag.Find(10)", "gold"},
      {"$Bag.ContainsKey(\"key\")", "True"},
      {"$Bag[$]", ""},
      {"$Logic.Equal(07, $0)", "True"},
      {"$Logic.Equal(07, 7)", "False"},
      {"$Logic.Equal($2, $Missing)", "True"},
      {"$Logic.NotEqual($2, 0)", "True"},
      {"$Logic.Not($2)", "True"},
      {"$Logic.Or(maybe, 1)", "True"},
      {"$Logic.And($Logic.Greater(10, 9), $Logic.IsNotZero($0))", "True"},
      {"$Logic.And(1, maybe)", "False"},
      {"$Logic.Less(2.4, 2.5)", "True"},
      {"$Logic.Greater($3, $Math.Inc(1))", "False"},
      {"$Logic.Greater($3, 2)", "True"},
      {"$Logic.LessOrEqual($0, 7)", "True"},
      {"$Logic.GreaterOrEqual($0, 8)", "False"},
      {"$Logic.IsNull($2)", "True"},
      {"$Math.Add($Math.Max(1, 2147483647), 1)", "-2147483648"},
      {"$Math.Add(3, 4).GetType()", "Long"},
      {"$Math.Subtract($3, 3)", "-0.5"},
      {"$Math.Add($0, 1.5)", "8"},
      {"$Math.Clamp(5, 10, 0)", "10"},
      {"$Math.Rand(5, 2)", "5"},
  };
  for (const auto& [expr, text] : cases) EXPECT_EQ(board.Fill(expr, args), text) << expr;

  // The typed getters do not simply read the filled text: the Int in $0 is refused as a string,
  // and "$0 apples" gives 7 despite the word after it.
  EXPECT_EQ(board.GetStringFromExpr("$0", args), std::nullopt);
  EXPECT_EQ(board.GetIntFromExpr("$0 apples", args), 7);
  EXPECT_EQ(board.GetBoolFromExpr("true"), true);
  EXPECT_EQ(board.GetBoolFromExpr(" "), std::nullopt);
  EXPECT_EQ(board.GetBoolFromExpr("$Bag"), std::nullopt);
}

TEST_F(Expressions, FailuresAreLoggedAndPasteNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"$Missing.X", "[Blackboard] Invalid operation: Name=Missing"},
      {"$Logic.equal(1, 1)", "Name=Logic VarType=Torvik.Blackboard.NullValue Method=equal Result=MethodNotFound"},
      {"$Logic.IsZero($Missing)", "Method=IsZero Result=InvalidParameter"},
      {"$Logic.Equal(text, $Bag)", "Method=Equal Result=InvalidParameter"},
      {"$Logic.Greater(abc, 1)", "Method=Greater Result=InvalidParameter"},
      {"$Math.Inc(abc)", "Method=Inc Result=InvalidParameter"},
      {"$Logic.Or(1,2,3,4,5,6,7,8)",
       "Too many parameter: Name=Logic VarType=Torvik.Blackboard.API.BLogicObject Method=Or"},
  };
  for (const auto& [expr, error] : cases) {
    // The error must be announced before Fill logs it. The angle brackets show that the text
    // around a failed reference is kept.
    test::ExpectError(error);
    EXPECT_EQ(board.Fill(Format("<{0}>", expr)), "<>") << expr;
  }
}

// Nested calls Fill on the board whose own Fill is still running. Its single parameter x becomes
// the inner $0, and the inner $1 is missing, which gives "(x/)". The outer $0 and $1 must still be
// a and b afterwards.
TEST_F(Expressions, AnEvaluationMayStartAnother) {
  struct Nested : BObjectBase {
    MethodReturn CallMethod(Blackboard& blackboard, std::string_view, BValues parameters) override {
      return MakeRef<StringValue>(blackboard.Fill("({$0}/{$1})", parameters));
    }
  };
  board.SetStaticVar("Nested", MakeRef<Nested>());
  const BValue args[] = {Str("a"), Str("b")};
  EXPECT_EQ(board.Fill("$0 $Nested.Run(x) $0 $1", args), "a (x/) a b");
}

TEST_F(Expressions, OperatorsWorkOnExpressionTexts) {
  std::string error;
  board.SetVar("Score", Int(10));
  // The fourth argument is a factor: 10 + 5 * -1 leaves Score at 5, and gold becomes 10 + 2 = 12.
  // The comparison with "5 12" then checks both.
  EXPECT_EQ(Operators::AddVarNumber(board, "$Score", Int(5), -1, "n", error), OpResult::True);
  EXPECT_EQ(Operators::AddVarNumber(board, "$Bag[$Bag.key]", Str("2"), 1, "n", error), OpResult::True);
  EXPECT_EQ(Operators::AreEqual(board, "$Score $Bag.gold", "5 12", "n", error), OpResult::True);

  // A fraction cannot be added to an Int variable. Score keeps its 5, as the last message of this
  // test shows.
  EXPECT_EQ(Operators::AddVarNumber(board, "$Score", Str("1.5"), 1, "n", error), OpResult::Exception);
  EXPECT_EQ(error, "Cannot cast operand2 to operand1 type (@n): Name=$Score Value=1.5");
  EXPECT_EQ(Operators::AddVarNumber(board, "$Missing", Int(1), 1, "n", error), OpResult::Exception);
  EXPECT_EQ(Operators::AreEqual(board, "$Score", "$Missing", "n", error), OpResult::Exception);
  EXPECT_EQ(error, "Both values are not compatible. (@n): 5(2), (0)");
}

}  // namespace
}  // namespace kest
