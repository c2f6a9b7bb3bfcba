#pragma once

#include <string>
#include <string_view>

#include "tables/blackboard/value.h"

// How two values of different types meet. `nodeName` names the caller in `exceptionMessage`, which is set only with
// OpResult::Exception.
namespace kest::Operators {

// For arithmetic, True means success.
enum class OpResult { True, False, Exception };
enum class CompareOp { Greater, GreaterOrEqual, Less, LessOrEqual };

bool IsNumberType(const BValue& value);

// A text is read as the other side's type.
OpResult AreEqual(BValue v1, BValue v2, std::string_view nodeName, std::string& exceptionMessage);
// Evaluates both expressions first.
OpResult AreEqual(Blackboard& blackboard, std::string_view value1, std::string_view value2, std::string_view nodeName,
                  std::string& exceptionMessage);

// Two numbers compare as integers, their fractions cut off; a fraction counts only when a text meets it or supplies it.
OpResult CompareNumber(BValue v1, BValue v2, CompareOp op, std::string_view nodeName, std::string& exceptionMessage);

// v1 + sign * v2 in v1's type; integers wrap.
OpResult AddNumber(BValue v1, BValue v2, int sign, BValue& addedValue, std::string_view nodeName,
                   std::string& exceptionMessage);
// Adds in place to "$Variable" or "$Variable[entry]".
OpResult AddVarNumber(Blackboard& blackboard, std::string_view name, const BValue& value, int sign,
                      std::string_view nodeName, std::string& exceptionMessage);

}  // namespace kest::Operators
