/*
 * Keeps named values in two maps and turns texts with references into values. An evaluation lets
 * ExpressionParser split the text, and the parser calls back into GetValue for each reference it
 * finds. GetValue picks the starting value from the arguments or variables, then follows the steps
 * after the name one by one. The typed getters ask for a conversion first and then unwrap the
 * result.
 */
#include "tables/blackboard/blackboard.h"

#include "engine/base/log.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/blackboard/expression_parser.h"

namespace kest {
namespace {

constexpr int kMaxParameters = 7;

// A particle's text could ask for a particle again, without end.
constexpr int kMaxNesting = 8;
// Shared by all blackboards, so a chain of evaluations that passes from one to another is still
// counted as one.
int nesting = 0;

struct NestingGuard {
  NestingGuard() { ++nesting; }
  ~NestingGuard() { --nesting; }
};

Ref<BVariable> NewVariable(std::string_view name, BValue value) {
  // A missing value becomes the null value, so readers of a variable can call it without a check.
  return Share(BVariable{std::string(name), value ? value : Const::Null()});
}

template <class Scalar>
auto Unboxed(const BValue& value) {
  const Ref<Scalar> scalar = value.As<Scalar>();
  return scalar ? std::optional(scalar->Value) : std::nullopt;
}

}  // namespace

Ref<BVariable> Blackboard::GetVar(std::string_view name) const {
  for (const Variables* variables : {&staticVars, &localVars}) {
    if (const auto found = variables->find(name); found != variables->end()) return found->second;
  }
  return NewVariable(name, Const::Null());
}

// Setting puts a new variable in the map instead of changing the old one. A reference taken
// earlier, or a copy of the blackboard, keeps the former value.
void Blackboard::SetStaticVar(const std::string& name, BValue value) { staticVars[name] = NewVariable(name, value); }

void Blackboard::SetVar(const std::string& name, BValue value) { localVars[name] = NewVariable(name, value); }

void Blackboard::UnsetVar(const std::string& name) {
  staticVars.erase(name);
  localVars.erase(name);
}

void Blackboard::Clear(bool onlyLocals) {
  localVars.clear();
  if (!onlyLocals) staticVars.clear();
}

void Blackboard::Evaluate(std::string_view expr, BValues args) { Evaluate(expr, true, BType::String, args); }

BValue Blackboard::GetValueFromExpr(std::string_view expr, BType type, BValues args) {
  return Evaluate(expr, false, type, args);
}

std::optional<std::string> Blackboard::GetStringFromExpr(std::string_view expr, BValues args) {
  // A text made of one reference keeps the type of its value, so `$n` holding a number gives
  // nothing here, while `$n kg` is joined into a string.
  return Unboxed<StringValue>(Evaluate(expr, true, BType::String, args));
}

std::optional<bool> Blackboard::GetBoolFromExpr(std::string_view expr, BValues args) {
  return Unboxed<BoolValue>(GetValueFromExpr(expr, BType::Bool, args));
}

std::optional<int> Blackboard::GetIntFromExpr(std::string_view expr, BValues args) {
  return Unboxed<IntValue>(GetValueFromExpr(expr, BType::Int, args));
}

std::optional<std::int64_t> Blackboard::GetLongFromExpr(std::string_view expr, BValues args) {
  return Unboxed<LongValue>(GetValueFromExpr(expr, BType::Long, args));
}

std::optional<float> Blackboard::GetFloatFromExpr(std::string_view expr, BValues args) {
  return Unboxed<FloatValue>(GetValueFromExpr(expr, BType::Float, args));
}

std::string Blackboard::Fill(std::string_view expr, BValues args) {
  return Evaluate(expr, true, BType::String, args)->ToString();
}

BValue Blackboard::Evaluate(std::string_view expr, bool escapedExpr, BType type, BValues args) {
  if (IsBlank(expr)) return Const::Null();
  const NestingGuard guard;
  // The guard has already counted this evaluation, so eight may be open at once and the ninth is
  // refused. Its destructor takes the count back on every way out.
  if (nesting > kMaxNesting) {
    LogError(Format("[Blackboard] Evaluations are nested too deeply: {0}", expr));
    return Const::Null();
  }
  ExpressionParser parser(expr, escapedExpr);
  parser.ResolveVariableRef(*this, args);
  return parser.GetResolvedValue(type);
}

BValue Blackboard::ValueOfName(std::string_view name, BValues args) const {
  const std::optional<std::uint32_t> position = ParseUInt32(name);
  const bool isArgument =
      position && *position < args.size() && name == ToString(*position) && !staticVars.contains(name);
  if (!isArgument) return GetVar(name)->Value;
  return args[*position] ? args[*position] : Const::Null();
}

BValue Blackboard::GetValue(std::string_view name, std::span<const TokenValue> tokens, BValues args) {
  BValue current = ValueOfName(name, args);
  // Steps need an object to start from; anything else becomes null here, skips the loop and is
  // logged below.
  if (!tokens.empty()) current = current.As<IBObject>();
  for (; current && !tokens.empty(); tokens = tokens.subspan(1)) {
    const auto& [type, value] = tokens.front();
    // An index and a property are the same lookup by text, so `$a[b]` and `$a.b` agree.
    if (type == Token::Index || type == Token::Property) {
      const Ref<IBObject> object = current.As<IBObject>();
      current = object ? object->GetProperty(value->ToString()) : nullptr;
    } else if (type == Token::Method) {
      const std::optional<BValue> result = Call(name, current, tokens);
      // Call has logged the failure already. The null value, unlike a null reference, keeps it
      // from being reported again below and by the parser.
      if (!result) return Const::Null();
      current = *result;
    }
  }
  if (!current) LogError(Format("[Blackboard] Invalid operation: Name={0}", name));
  return current;
}

// `tokens` start with the method. Nothing when the call fails.
std::optional<BValue> Blackboard::Call(std::string_view name, const BValue& target,
                                       std::span<const TokenValue> tokens) {
  const std::string method = tokens.front().value->ToString();
  List<BValue> parameters;
  for (const TokenValue& token : tokens.subspan(1)) {
    // Only the parameters right after the method are its own. The loop in GetValue later passes
    // over them without effect.
    if (token.type != Token::Param) break;
    parameters.push_back(token.value);
  }
  if (parameters.Count() > kMaxParameters) {
    LogError(
        Format("[Blackboard] Too many parameter: Name={0} VarType={1} Method={2}", name, target->ClassName(), method));
    return std::nullopt;
  }
  const auto [result, value] = target->CallMethod(*this, method, parameters);
  if (result == MethodResult::OK) return value;
  LogError(Format("[Blackboard] Method call failed: Name={0} VarType={1} Method={2} Result={3}", name,
                  value->ClassName(), method, result));
  return std::nullopt;
}

}  // namespace kest
