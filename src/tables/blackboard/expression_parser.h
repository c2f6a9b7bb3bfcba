#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tables/blackboard/value.h"

namespace kest {

// An indirect index or parameter is one that a nested reference supplies.
enum class Token { Text, Name, Index, IndirectIndex, Property, Method, Param, IndirectParam };
KEST_ENUM(Token, Text, Name, Index, IndirectIndex, Property, Method, Param, IndirectParam);

// One step of a reference, or a parameter of the method before it.
struct TokenValue {
  Token type;
  BValue value;
};

// Cuts one expression into tokens and resolves them. Any text parses; malformed input only gives other tokens.
class ExpressionParser {
 public:
  struct TokenData {
    Token token;
    int startIndex;
    int endIndex;
    bool hasEntityChar = false;
  };

  // A variable and the bracketed steps after it.
  struct VariableTokens {
    std::string name;
    List<std::string> properties;
  };

  // With `escapeString`, a backslash makes the `$`, `{` or `}` after it plain text, and stays in the text itself.
  ExpressionParser(std::string_view text, bool escapeString);

  std::string TextOf(const TokenData& token) const;

  // Fills Values, innermost references first. `args` are `$0`, `$1`...
  void ResolveVariableRef(Blackboard& blackboard, BValues args = {});
  // As a string, several values are joined and a single one is left as it is. Other types convert the first value.
  BValue GetResolvedValue(BType type) const;
  std::optional<VariableTokens> GetResolvedVariableTokens() const;

  // Both by nesting depth. There is a value for each piece of text and each reference.
  List<List<TokenData>> Tokens;
  List<List<BValue>> Values;

 private:
  List<TokenValue> GetVariableDependentTokens(int depth, int& index, int& indirectCount) const;
  BValue NestedValue(int depth, int position) const;

  std::string m_text;
};

}  // namespace kest
