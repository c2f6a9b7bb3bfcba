/*
 * Splits a text into plain pieces and `$` references, then works out their values with the help of
 * a blackboard. The tokenizer reads once from left to right and files tokens by depth: list 0 is
 * the text itself, and a reference used as an index or parameter goes one list deeper.
 * ResolveVariableRef must run before the results are asked for. It goes from the deepest list up,
 * so nested values are ready when an outer reference needs them.
 */
#include "tables/blackboard/expression_parser.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/blackboard/blackboard.h"

namespace kest {
namespace {

using TokenData = ExpressionParser::TokenData;

// Only quoted arguments are decoded, as a quote mark there would end the argument.
struct Entity {
  std::string_view name;
  char letter;
};

constexpr Entity kEntities[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};

// An entity counts only when something follows it.
const Entity* EntityAt(std::string_view text, int index) {
  for (const Entity& entity : kEntities) {
    if (text.substr(index).starts_with(entity.name) && index + entity.name.size() < text.size()) return &entity;
  }
  return nullptr;
}

bool IsValidSymbolChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || IsDigit(ch) || ch == '_';
}
bool IsIndirect(Token token) { return token == Token::IndirectIndex || token == Token::IndirectParam; }

// A state machine whose states are the kinds of token being read.
class Tokenizer {
 public:
  Tokenizer(std::string_view text, bool escapeString) : text(text), escapeString(escapeString) {}

  List<List<TokenData>> Parse() && {
    for (; index < std::ssize(text); ++index) Read(text[index]);
    // An index without its closing bracket and the text of an unclosed brace are left out. A name
    // that runs to the end of the text is saved here, as no later character ends it.
    const bool dropsRest = currentToken == Token::Index || currentToken == Token::IndirectIndex ||
                           (currentToken == Token::Text && skipTextToken);
    if (!dropsRest && startIndex < std::ssize(text)) Save(currentToken, text.size());
    return std::move(tokens);
  }

 private:
  void Read(char ch) {
    if (currentToken == Token::Text) return ReadText(ch);
    if (currentToken == Token::Name || currentToken == Token::Property) return ReadSymbol(ch);
    if (IsIndirect(currentToken)) return ReadAfterNesting(ch);
    ReadArgument(ch);
  }

  void ReadText(char ch) {
    // A letter before a word joiner is plain: so other players' words stay as they wrote them.
    if (text.substr(index + 1).starts_with(kWordJoiner)) {
      escaped = false;
      return;
    }
    if (ch == '\\' && escapeString) {
      // A second backslash cancels the first, so a `$` after two of them still starts a reference.
      // The backslashes stay in the token's text.
      if (!skipTextToken) escaped = !escaped;
      return;
    }
    if (std::exchange(escaped, false)) return;
    if (ch == '$') {
      if (!skipTextToken) Save(Token::Text, index);
      Begin(Token::Name, index + 1);
    } else if (ch == '{') {
      // Braces mark where a name ends: `{$a}b` is the variable a and then the letter b, while
      // `$ab` is one name.
      Save(Token::Text, index);
      skipTextToken = true;
      startIndex = index + 1;
    } else if (ch == '}' && skipTextToken) {
      EndGroup();
    }
  }

  // The name of a variable, property or method.
  void ReadSymbol(char ch) {
    if (IsValidSymbolChar(ch) || (ch == '}' && !skipTextToken)) return;
    // Only a property can become a method. After a plain variable name the bracket is ordinary
    // text.
    if (ch == '(' && currentToken == Token::Property) {
      Save(Token::Method, index);
      return BeginAfterSpaces(Token::Param, index + 1);
    }
    Save(currentToken, index);
    if (ch == '.') {
      Begin(Token::Property, index + 1);
    } else if (ch == '[') {
      BeginAfterSpaces(Token::Index, index + 1);
    } else if (ch == ',') {
      // Stepping back makes the comma the next character, which is where EndPart looks for it. In
      // `$a.M($b, 1)` this ends the nested b and starts the second parameter.
      --index;
      EndPart();
    } else if ((ch == ')' || ch == ']') && depth > 0) {
      Pop(index);
      EndPart();
    } else if (ch == '}') {
      EndGroup();
    } else {
      Begin(Token::Text, index);
    }
  }

  // An index or a parameter.
  void ReadArgument(char ch) {
    const bool isIndex = currentToken == Token::Index;
    if (ch == '"') {
      quotedStr = !quotedStr;
      if (quotedStr) startIndex = index + 1;
      if (!quotedStr) lastQuotedToken = index;
    } else if (quotedStr) {
      if (ch == '&' && EntityAt(text, index)) hasEntity = true;
    } else if (ch == '$') {
      // The end is not known yet; Pop fills it in. The token is saved now to hold its place among
      // the steps, and in `$a[$b]` the name b then goes into list 1.
      Save(isIndex ? Token::IndirectIndex : Token::IndirectParam, -1);
      if (++depth == tokens.Count()) tokens.emplace_back();
      Begin(Token::Name, index + 1);
    } else if (ch == (isIndex ? ']' : ')')) {
      SaveArgument();
      EndPart();
    } else if (ch == ',' && !isIndex) {
      SaveArgument();
      BeginAfterSpaces(Token::Param, index + 1);
    }
  }

  // Reached when a nested reference ended in an index or a call of its own, as in `$a[$b[0]]`: the
  // inner bracket has returned to the outer index, and the outer bracket is read here.
  void ReadAfterNesting(char ch) {
    const bool closes = currentToken == Token::IndirectIndex ? ch == ']' : ch == ',' || ch == ')';
    if (closes && depth > 0) Pop(index + 1);
    if (!DetermineNextTokenAfterSymbolEnd()) Begin(Token::Text, closes ? index + 1 : index);
  }

  void EndPart() {
    if (!DetermineNextTokenAfterSymbolEnd()) Begin(Token::Text, index + 1);
  }

  // Whether the next character carries the reference on.
  bool DetermineNextTokenAfterSymbolEnd() {
    const char next = index + 1 < std::ssize(text) ? text[index + 1] : '\0';
    if (next == '.' || next == '[' || next == '(') {
      ++index;
      Begin(next == '.' ? Token::Property : next == '[' ? Token::Index : Token::Param, index + 1);
      return true;
    }
    if (next != ']' && next != ')' && next != ',') return false;
    // The closing character is left for the next read, but a comma is passed over at once, since
    // the next parameter starts behind it.
    if (depth > 0) Pop(index + 1);
    if (next == ',') BeginAfterSpaces(Token::Param, index + 2);
    return true;
  }

  void Begin(Token token, int start) {
    currentToken = token;
    startIndex = start;
  }

  void BeginAfterSpaces(Token token, int start) {
    Begin(token, std::min(text.find_first_not_of(' ', start), text.size()));
    // One short of the start, because the loop in Parse moves on by one before it reads again.
    index = startIndex - 1;
  }

  void EndGroup() {
    skipTextToken = false;
    Begin(Token::Text, index + 1);
  }

  void Pop(int end) {
    // Needs a depth above 0. The last token one list up is the opener, since nothing is saved
    // there while the nesting is open.
    TokenData& opener = tokens[--depth].back();
    opener.endIndex = end;
    Begin(opener.token, opener.startIndex);
  }

  void Save(Token token, int end, bool hasEntityChar = false) {
    // Empty pieces are dropped, so `M()` has no parameters. An index is kept even when empty, and
    // an indirect token must be kept because its end is still -1.
    if (startIndex < end || token == Token::Index || IsIndirect(token)) {
      tokens[depth].push_back({token, startIndex, end, hasEntityChar});
    }
  }

  void SaveArgument() {
    // A quoted argument ends at its closing quote, not at the bracket or comma after it. Both
    // marks are reset for the next argument.
    if (lastQuotedToken == 0) return Save(currentToken, index);
    Save(currentToken, std::exchange(lastQuotedToken, 0), std::exchange(hasEntity, false));
  }

  std::string_view text;
  bool escapeString;
  List<List<TokenData>> tokens = List<List<TokenData>>(1);
  Token currentToken = Token::Text;
  int depth = 0;
  int index = 0;
  int startIndex = 0;
  // Inside braces, where only references count.
  bool skipTextToken = false;
  bool quotedStr = false;
  // Where the quotes of this argument closed; 0 when it has none.
  int lastQuotedToken = 0;
  bool escaped = false;
  bool hasEntity = false;
};

}  // namespace

ExpressionParser::ExpressionParser(std::string_view text, bool escapeString)
    : Tokens(Tokenizer(text, escapeString).Parse()), m_text(text) {}

std::string ExpressionParser::TextOf(const TokenData& token) const {
  std::string text;
  for (int i = token.startIndex; i < token.endIndex;) {
    // An entity gives one letter and is skipped whole, so a quoted `a &lt; b` becomes `a < b`.
    const Entity* entity = token.hasEntityChar ? EntityAt(m_text, i) : nullptr;
    text += entity ? entity->letter : m_text[i];
    i += entity ? entity->name.size() : 1;
  }
  return text;
}

void ExpressionParser::ResolveVariableRef(Blackboard& blackboard, BValues args) {
  Values = List<List<BValue>>(Tokens.size());
  for (int depth = Tokens.Count() - 1; depth >= 0; --depth) {
    // Counts over the whole list, not per reference: in `$a[$x] $b[$y]` the values of x and y lie
    // side by side in list 1, and b must take the second.
    int indirectCount = 0;
    for (int i = 0; i < Tokens[depth].Count(); ++i) {
      const TokenData& token = Tokens[depth][i];
      if (token.token == Token::Text) Values[depth].push_back(MakeRef<TextValue>(TextOf(token)));
      if (token.token != Token::Name) continue;

      const std::string name = TextOf(token);
      const BValue value = blackboard.GetValue(name, GetVariableDependentTokens(depth, i, indirectCount), args);
      if (!value) LogWarning(Format("[Blackboard] Expr is invalid: {0} [{1}]", name, m_text));
      // A failed reference still gets an entry, or the nested values after it would move to the
      // wrong place.
      Values[depth].push_back(value ? value : Const::Null());
    }
  }
}

// Takes the steps after the name at `index`, and leaves `index` on the last of them.
List<TokenValue> ExpressionParser::GetVariableDependentTokens(int depth, int& index, int& indirectCount) const {
  List<TokenValue> steps;
  for (; Tokens[depth].HasIndex(index + 1); ++index) {
    const TokenData& next = Tokens[depth][index + 1];
    if (next.token == Token::Text || next.token == Token::Name) break;
    if (IsIndirect(next.token)) {
      const Token type = next.token == Token::IndirectIndex ? Token::Index : Token::Param;
      steps.push_back({type, NestedValue(depth + 1, indirectCount++)});
    } else {
      // Literal steps are passed on as strings, while nested ones above keep the type of their
      // value.
      steps.push_back({next.token, MakeRef<StringValue>(TextOf(next))});
    }
  }
  return steps;
}

// A `$` without a name opens a nesting that yields nothing.
BValue ExpressionParser::NestedValue(int depth, int position) const {
  return Values.HasIndex(depth) && Values[depth].HasIndex(position) ? Values[depth][position] : Const::Null();
}

BValue ExpressionParser::GetResolvedValue(BType type) const {
  const List<BValue>& values = Values[0];
  if (type == BType::String) {
    // A single piece is returned as it is, with its own type; only several are joined into a
    // string.
    if (values.Count() == 1) return values[0];
    std::string joined;
    for (const BValue& value : values) joined += value->ToString();
    return MakeRef<StringValue>(joined);
  }
  // Relies on the scalar types standing together in BType, from Bool to Float.
  const bool isScalar = type >= BType::Bool && type <= BType::Float;
  // A text such as `{}` is not blank yet has no values, so a scalar becomes a converted zero.
  if (values.empty()) return isScalar ? Const::Zero()->ConvertTo(type) : Const::Null();
  // Types other than String use the first piece alone: `$a $b` read as a number is just a.
  if (isScalar || type == BType::Reference) return values[0]->ConvertTo(type);
  return values[0].As<IBObject>();
}

std::optional<ExpressionParser::VariableTokens> ExpressionParser::GetResolvedVariableTokens() const {
  std::optional<VariableTokens> variable;
  int indirectCount = 0;
  for (const TokenData& token : Tokens[0]) {
    const bool isIndex = token.token == Token::Index || token.token == Token::IndirectIndex;
    // Before the name an index ends the search, and after it anything but an index does. So
    // `$a[0].b` gives a with the one property 0, and the optional is filled before the lines below
    // reach into it.
    if (isIndex != variable.has_value()) break;
    if (token.token == Token::Name) variable = {TextOf(token)};
    if (token.token == Token::Index) variable->properties.push_back(TextOf(token));
    if (token.token == Token::IndirectIndex)
      variable->properties.push_back(NestedValue(1, indirectCount++)->ToString());
  }
  return variable;
}

}  // namespace kest
