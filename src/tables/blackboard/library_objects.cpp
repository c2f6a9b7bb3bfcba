/*
 * Gives expressions their logic, comparison and integer functions as methods called by name. A
 * call is matched against the known names, then its parameters are checked, and MethodNotFound or
 * InvalidParameter tells the caller which step failed. Equality, ordering and addition go to
 * Operators, which settles how mixed types meet; its Exception result becomes InvalidParameter
 * here.
 */
#include "tables/blackboard/library_objects.h"

#include "engine/base/log.h"
#include "engine/text/format.h"
#include "engine/text/random.h"
#include "tables/blackboard/operators.h"

namespace kest {
namespace {

using Operators::CompareOp;
using Operators::OpResult;
using enum MethodResult;

constexpr std::pair<std::string_view, CompareOp> kComparisons[] = {{"Greater", CompareOp::Greater},
                                                                   {"GreaterOrEqual", CompareOp::GreaterOrEqual},
                                                                   {"Less", CompareOp::Less},
                                                                   {"LessOrEqual", CompareOp::LessOrEqual}};

// An exception fails the call whatever `expected` is, so NotEqual on values that cannot be
// compared is an error and not true.
MethodReturn Answer(OpResult result, bool expected = true) {
  if (result == OpResult::Exception) return InvalidParameter;
  return Const::Bool((result == OpResult::True) == expected);
}

// Nulls are settled here because AreEqual treats a null on either side as an exception. Null
// against 5 with `expected` false gives (true == false) == false, so true.
MethodReturn Equal(const BValue& a, const BValue& b, bool expected, std::string_view nodeName) {
  if (a->IsNull() || b->IsNull()) return Const::Bool((a->IsNull() == b->IsNull()) == expected);
  std::string ignored;
  return Answer(Operators::AreEqual(a, b, nodeName, ignored), expected);
}

MethodReturn Add(BValues parameters, int sign, std::string_view nodeName) {
  if (parameters.size() != 2) return InvalidParameter;
  BValue sum;
  std::string error;
  if (Operators::AddNumber(parameters[0], parameters[1], sign, sum, nodeName, error) != OpResult::Exception) return sum;
  LogError(error);
  return InvalidParameter;
}

struct IntFunction {
  std::string_view name;
  int parameterCount;
  int (*compute)(const List<int>& n);
};

// GetInts matches the list to parameterCount before compute runs, which keeps the indexing in
// range. Dec and Inc work in long long so that a step past the int range wraps: 2147483647 becomes
// -2147483648. Clamp tests the lower bound first, so with crossed bounds, as in Clamp(0, 5, 3),
// the result is 5.
constexpr IntFunction kIntFunctions[] = {
    {"Random", 2, [](const List<int>& n) { return Random::Range(n[0], n[1]); }},
    {"Dec", 1, [](const List<int>& n) { return static_cast<int>(n[0] - 1LL); }},
    {"Inc", 1, [](const List<int>& n) { return static_cast<int>(n[0] + 1LL); }},
    {"Max", 2, [](const List<int>& n) { return std::max(n[0], n[1]); }},
    {"Min", 2, [](const List<int>& n) { return std::min(n[0], n[1]); }},
    {"Clamp", 3, [](const List<int>& n) { return n[0] < n[1] ? n[1] : std::min(n[0], n[2]); }},
};

}  // namespace

// What cannot be read as a bool counts as false, so Not gives true for the text "abc".
bool BLogicObject::IsTrue(const BValue& value) {
  const Ref<BoolValue> truth = GetBool(value);
  return truth && truth->Value;
}

MethodReturn BLogicObject::CallMethod(Blackboard&, std::string_view method, BValues parameters) {
  const std::size_t count = parameters.size();
  if (method == "Not") {
    if (count < 1) return InvalidParameter;
    return Const::Bool(!IsTrue(parameters[0]));
  }
  if (method == "And" || method == "Or") {
    if (count < 2) return InvalidParameter;
    const bool first = IsTrue(parameters[0]);
    return Const::Bool(method == "And" ? first && IsTrue(parameters[1]) : first || IsTrue(parameters[1]));
  }
  if (method == "Equal" || method == "NotEqual") {
    if (count < 2) return InvalidParameter;
    return Equal(parameters[0], parameters[1], method == "Equal", Format("$Logic.Are{0}", method));
  }
  if (method == "IsNull" || method == "IsNotNull") {
    if (count != 1) return InvalidParameter;
    return Const::Bool(parameters[0]->IsNull() == (method == "IsNull"));
  }
  // A null is refused here, since Equal would only answer that it differs from zero.
  if (method == "IsZero" || method == "IsNotZero") {
    if (count != 1 || parameters[0]->IsNull()) return InvalidParameter;
    return Equal(parameters[0], Const::Zero(), method == "IsZero", Format("$Logic.{0}", method));
  }
  for (const auto& [name, op] : kComparisons) {
    if (method != name) continue;
    if (count < 2) return InvalidParameter;
    std::string ignored;
    return Answer(Operators::CompareNumber(parameters[0], parameters[1], op, Format("$Logic.{0}", method), ignored));
  }
  return MethodNotFound;
}

MethodReturn BMathObject::CallMethod(Blackboard&, std::string_view method, BValues parameters) {
  if (method == "Add") return Add(parameters, 1, "$Math.Add");
  if (method == "Subtract") return Add(parameters, -1, "$Math.Subtract");
  const auto function = std::ranges::find(kIntFunctions, method == "Rand" ? "Random" : method, &IntFunction::name);
  if (function == std::end(kIntFunctions)) return MethodNotFound;
  // An empty list can stand for failure because every table entry takes at least one number.
  const List<int> numbers = GetInts(parameters, function->parameterCount);
  if (numbers.empty()) return InvalidParameter;
  return MakeRef<IntValue>(function->compute(numbers));
}

}  // namespace kest
