#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tables/blackboard/value.h"

namespace kest {

struct TokenValue;

// Holds variables, and evaluates texts that refer to them; see docs/expressions.md. Failures are logged, never thrown.
// An evaluation may start another: each has its own parser and arguments. A copy shares the variables it starts with.
class Blackboard {
 public:
  // A static variable hides a local one. An unknown name gives an unstored variable holding the null value.
  Ref<BVariable> GetVar(std::string_view name) const;
  void SetStaticVar(const std::string& name, BValue value);
  void SetVar(const std::string& name, BValue value);
  void UnsetVar(const std::string& name);
  void Clear(bool onlyLocals);

  // `args` are `$0`, `$1`... The typed forms give nothing for a blank expression or a result of another type.
  void Evaluate(std::string_view expr, BValues args = {});
  BValue GetValueFromExpr(std::string_view expr, BType type, BValues args = {});
  std::optional<std::string> GetStringFromExpr(std::string_view expr, BValues args = {});
  std::optional<bool> GetBoolFromExpr(std::string_view expr, BValues args = {});
  std::optional<int> GetIntFromExpr(std::string_view expr, BValues args = {});
  std::optional<std::int64_t> GetLongFromExpr(std::string_view expr, BValues args = {});
  std::optional<float> GetFloatFromExpr(std::string_view expr, BValues args = {});
  // As GetStringFromExpr, but a result of any type gives its text.
  std::string Fill(std::string_view expr, BValues args = {});

  // One reference: a variable and its steps. No value when a step leads nowhere.
  BValue GetValue(std::string_view name, std::span<const TokenValue> tokens, BValues args = {});

 private:
  using Variables = std::map<std::string, Ref<BVariable>, std::less<>>;

  BValue Evaluate(std::string_view expr, bool escapedExpr, BType type, BValues args);
  BValue ValueOfName(std::string_view name, BValues args) const;
  std::optional<BValue> Call(std::string_view name, const BValue& target, std::span<const TokenValue> tokens);

  Variables staticVars;
  Variables localVars;
};

}  // namespace kest
