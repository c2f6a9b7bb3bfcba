/*
 * Compares and adds values whose types may differ. The functions convert one side or both first,
 * then refuse the pair if a null remains, and only then read the numbers. Functions that are given
 * expression text resolve it through ExpressionParser beforehand. AddVarNumber also writes its
 * result back to the variable or entry it read, and changes nothing when it fails.
 */
#include "tables/blackboard/operators.h"

#include "engine/text/format.h"
#include "tables/blackboard/blackboard.h"
#include "tables/blackboard/expression_parser.h"

namespace kest::Operators {
namespace {

OpResult ResultOf(bool holds) { return holds ? OpResult::True : OpResult::False; }

OpResult Fail(std::string& exceptionMessage, std::string message) {
  exceptionMessage = std::move(message);
  return OpResult::Exception;
}

// What does not convert becomes the null value, which makes the pair incompatible.
void Convert(BValue& value, BType type) {
  // ConvertTo may give no value at all, and the null checks that follow would dereference it.
  value = value->ConvertTo(type);
  if (!value) value = Const::Null();
}

void ConvertBothToLong(BValue& v1, BValue& v2) {
  Convert(v1, BType::Long);
  Convert(v2, BType::Long);
}

std::string Describe(const BValue& value) { return Format("{0}({1:D})", value->ToString(), value->GetTypeID()); }

bool AreIncompatible(const BValue& v1, const BValue& v2, std::string_view nodeName, std::string& exceptionMessage) {
  if (!v1->IsNull() && !v2->IsNull()) return false;
  exceptionMessage = Format("Both values are not compatible. (@{0}): {1}, {2}", nodeName, Describe(v1), Describe(v2));
  return true;
}

// Needs a value that IsNumberType accepts. A text with a fraction would convert to a float, and
// the cast to LongValue would leave nothing to read.
std::int64_t AsInteger(const BValue& number) { return number->ConvertTo(BType::Long).As<LongValue>()->Value; }

double AsDouble(const BValue& number) {
  const Ref<FloatValue> real = number.As<FloatValue>();
  return real ? real->Value : static_cast<double>(AsInteger(number));
}

BValue Sum(const BValue& v1, const BValue& v2, int sign) {
  if (const auto real = v1.As<FloatValue>())
    return MakeRef<FloatValue>(real->Value + static_cast<float>(AsDouble(v2)) * sign);
  // Unsigned arithmetic makes overflow wrap instead of being undefined; a sign of -1 becomes 2^64
  // - 1, which multiplies as a negation. Converting back can wrap again: Int 2147483647 plus 1 is
  // -2147483648. A float v2 loses its fraction here, so Int 1 plus the text "2.5" gives 3.
  const std::uint64_t sum = AsInteger(v1) + static_cast<std::uint64_t>(AsInteger(v2)) * sign;
  return MakeRef<LongValue>(static_cast<std::int64_t>(sum))->ConvertTo(v1->GetTypeID());
}

// No value when the expression yields nothing at all.
BValue Operand(Blackboard& blackboard, std::string_view expr) {
  ExpressionParser parser(expr, false);
  parser.ResolveVariableRef(blackboard);
  // A lone reference keeps its own type here, so a variable holding an Int is compared as an Int
  // and not as text.
  return parser.Values[0].empty() ? nullptr : parser.GetResolvedValue(BType::String);
}

}  // namespace

bool IsNumberType(const BValue& value) {
  const BType type = value->GetTypeID();
  return type == BType::Int || type == BType::Long || type == BType::Float;
}

OpResult AreEqual(BValue v1, BValue v2, std::string_view nodeName, std::string& exceptionMessage) {
  // A null stays unconverted, since a scalar type would turn it into 0 or an empty text and hide
  // it from the check below.
  if (!v1->IsNull() && !v2->IsNull()) {
    // Unless v1 is a text, v2 takes v1's type, so the order matters: Int 1 equals Float 1.5, which
    // is cut to 1, but Float 1.5 does not equal Int 1.
    v1->GetTypeID() == BType::String ? Convert(v1, v2->GetTypeID()) : Convert(v2, v1->GetTypeID());
  }
  if (AreIncompatible(v1, v2, nodeName, exceptionMessage)) return OpResult::Exception;
  return ResultOf(v1->Equals(v2));
}

OpResult AreEqual(Blackboard& blackboard, std::string_view value1, std::string_view value2, std::string_view nodeName,
                  std::string& exceptionMessage) {
  const BValue v1 = Operand(blackboard, value1);
  if (!v1) return Fail(exceptionMessage, Format("Empty Value1 parameter. (@{0}): {1}", nodeName, value1));
  const BValue v2 = Operand(blackboard, value2);
  if (!v2) return Fail(exceptionMessage, Format("Empty Value2 parameter. (@{0}): {1}", nodeName, value2));
  return AreEqual(v1, v2, nodeName, exceptionMessage);
}

OpResult CompareNumber(BValue v1, BValue v2, CompareOp op, std::string_view nodeName, std::string& exceptionMessage) {
  // Floats 2.9 and 2.1 both become 2 and compare as equal, while the text "2.5" against Int 2
  // becomes a float and is greater. A null operand counts as 0, unlike in AreEqual.
  if (IsNumberType(v1) == IsNumberType(v2)) {
    ConvertBothToLong(v1, v2);
  } else {
    IsNumberType(v1) ? Convert(v2, v1->GetTypeID()) : Convert(v1, v2->GetTypeID());
  }
  if (AreIncompatible(v1, v2, nodeName, exceptionMessage)) return OpResult::Exception;
  if (!IsNumberType(v1) || !IsNumberType(v2)) return OpResult::False;

  const bool hasFloat = v1->GetTypeID() == BType::Float || v2->GetTypeID() == BType::Float;
  // The ordering is partial because of NaN, which is unordered and makes all four comparisons
  // false.
  const std::partial_ordering order = hasFloat ? AsDouble(v1) <=> AsDouble(v2) : AsInteger(v1) <=> AsInteger(v2);
  switch (op) {
    case CompareOp::Greater: return ResultOf(order > 0);
    case CompareOp::GreaterOrEqual: return ResultOf(order >= 0);
    case CompareOp::Less: return ResultOf(order < 0);
    case CompareOp::LessOrEqual: return ResultOf(order <= 0);
  }
  return OpResult::False;
}

OpResult AddNumber(BValue v1, BValue v2, int sign, BValue& addedValue, std::string_view nodeName,
                   std::string& exceptionMessage) {
  if (IsNumberType(v1)) {
    Convert(v2, v1->GetTypeID());
  } else if (IsNumberType(v2)) {
    Convert(v1, v2->GetTypeID());
  } else {
    ConvertBothToLong(v1, v2);
  }
  // Set before the checks, so that after a failure the caller holds the null value and not an
  // older sum.
  addedValue = Const::Null();
  if (AreIncompatible(v1, v2, nodeName, exceptionMessage)) return OpResult::Exception;
  if (!IsNumberType(v1) || !IsNumberType(v2)) return OpResult::False;
  addedValue = Sum(v1, v2, sign);
  return OpResult::True;
}

OpResult AddVarNumber(Blackboard& blackboard, std::string_view name, const BValue& value, int sign,
                      std::string_view nodeName, std::string& exceptionMessage) {
  ExpressionParser parser(name, false);
  parser.ResolveVariableRef(blackboard);
  const auto target = parser.GetResolvedVariableTokens();
  if (!target) return Fail(exceptionMessage, Format("Requires a variable expr (@{0}): VarName={1}", nodeName, ""));

  const Ref<BVariable> variable = blackboard.GetVar(target->name);
  const Ref<IBObject> object = variable->AsObject();
  const bool isEntry = !target->properties.empty();
  BValue current = variable->Value;
  // A variable that is no object leaves `current` empty. A missing dictionary entry reads as the
  // null value, so it is refused below and does not start from 0.
  if (isEntry) current = object ? object->GetProperty(target->properties.back()) : nullptr;
  if (!current || !IsNumberType(current)) {
    return Fail(exceptionMessage,
                Format("Variable expr must be numeric type (@{0}): VarName={1}", nodeName, target->name));
  }

  const BValue operand = value->ConvertTo(current->GetTypeID());
  // The variable must keep its type. For an Int variable, Float 2.5 is cut to 2 and accepted, but
  // the text "2.5" converts to a float and is refused.
  if (!operand || operand->GetTypeID() != current->GetTypeID()) {
    return Fail(exceptionMessage, Format("Cannot cast operand2 to operand1 type (@{0}): Name={1} Value={2}", nodeName,
                                         name, value->ToString()));
  }
  const BValue sum = Sum(current, operand, sign);
  if (isEntry) {
    // `object` is set here: without it `current` would have been empty and the call would have
    // failed above.
    object->SetProperty(target->properties.back(), sum);
  } else {
    variable->Value = sum;
  }
  return OpResult::True;
}

}  // namespace kest::Operators
