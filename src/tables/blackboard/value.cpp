/*
 * Implements the values that expressions work on: null, the scalars, host objects and
 * dictionaries. ConvertTo is the centre of it, since equality across types and the reading of
 * parameters both go through it. A failed conversion shows up either as an empty reference or as
 * the null value, so callers test the class of what they get. Scalars never change once made,
 * which lets the constants be shared and lets a conversion to the same type return the value
 * itself.
 */
#include "tables/blackboard/value.h"

#include "engine/base/log.h"
#include "engine/io/crypto.h"
#include "engine/text/format.h"
#include "engine/text/random.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// Depends on the order of BType: the scalar types must stay contiguous from Bool to String.
bool IsScalar(BType type) { return type >= BType::Bool && type <= BType::String; }

template <class Value, class T>
BValue Boxed(const std::optional<T>& value) {
  return value ? MakeRef<Value>(*value) : nullptr;
}

// Floats are cut toward zero and held within the range; wider integers wrap.
template <class Integer, class T>
Integer ToInteger(T value) {
  using Limits = std::numeric_limits<Integer>;
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(value)) return 0;
    // As a float, the int maximum rounds up to 2147483648, so the test must be >=. Whatever passes
    // both tests fits, and the cast below is defined.
    if (value >= static_cast<T>(Limits::max())) return Limits::max();
    if (value <= static_cast<T>(Limits::min())) return Limits::min();
  }
  return static_cast<Integer>(value);
}

template <class T>
BValue ConvertNumber(T value, BType type) {
  switch (type) {
    case BType::Bool: return Const::Bool(value != 0);
    case BType::Int: return MakeRef<IntValue>(ToInteger<int>(value));
    case BType::Long: return MakeRef<LongValue>(ToInteger<std::int64_t>(value));
    case BType::Float: return MakeRef<FloatValue>(static_cast<float>(value));
    case BType::String: return MakeRef<StringValue>(ToString(value));
    // For a type that is not scalar, a bool gives the null value and a number gives no value.
    default: return std::is_same_v<T, bool> ? Const::Null() : nullptr;
  }
}

// An unreadable text gives no value for Bool but the null value for the number types. When the
// integer parse fails, the float parse gets its turn, so "2.5" asked for as Int comes back as
// Float 2.5.
BValue ConvertText(std::string_view text, BType type) {
  if (type == BType::Bool) return BoolValue::Parse(text);
  if (!IsScalar(type)) return nullptr;
  BValue number;
  if (type == BType::Int) number = IntValue::Parse(text);
  if (type == BType::Long) number = LongValue::Parse(text);
  if (!number) number = FloatValue::Parse(text);
  return number ? number : Const::Null();
}

// Two numbers or bools meet in the first of these types that either has.
bool NumbersAreEqual(IBValue& a, const BValue& b) {
  const auto either = [&](BType type) { return a.GetTypeID() == type || b->GetTypeID() == type; };
  const auto equalAs = [&]<class Value>(BType type) {
    return a.ConvertTo(type).As<Value>()->Value == b->ConvertTo(type).As<Value>()->Value;
  };
  // Bool comes first, so true equals 2. Float comes before Long, so Int 16777217 equals Float
  // 16777216, the nearest float to it.
  if (either(BType::Bool)) return equalAs.operator()<BoolValue>(BType::Bool);
  if (either(BType::Float)) return equalAs.operator()<FloatValue>(BType::Float);
  return equalAs.operator()<LongValue>(BType::Long);
}

// Holds one instance for each set of template arguments, made on first use. It is never destroyed,
// so references to it stay valid even while other statics are torn down at exit.
template <class Value, auto... kArgs>
const BValue& Shared() {
  [[clang::no_destroy]] static const BValue value = MakeRef<Value>(kArgs...);
  return value;
}

}  // namespace

const BValue& Const::Null() { return Shared<NullValue>(); }
const BValue& Const::True() { return Shared<BoolValue, true>(); }
const BValue& Const::False() { return Shared<BoolValue, false>(); }
const BValue& Const::Zero() { return Shared<IntValue, 0>(); }

// Has its own static because a string literal cannot be a template argument of Shared.
const BValue& Const::EmptyString() {
  [[clang::no_destroy]] static const BValue value = MakeRef<StringValue>("");
  return value;
}

MethodReturn IBValue::CallMethod(Blackboard&, std::string_view method, BValues) {
  if (method != "GetType") return MethodResult::MethodNotFound;
  return MakeRef<StringValue>(EnumName(GetTypeID()));
}

// Scalars are named after their type id, not their class, so a TextValue is also reported as a
// StringValue.
std::string IBValue::ClassName() const {
  const BType type = GetTypeID();
  return "Torvik.Blackboard." + (IsScalar(type) ? EnumName(type) + "Value" : std::string(TypeName(typeid(*this))));
}

// Null becomes the zero of a scalar type: false, 0 or an empty text. The warning is the only trace
// of that, as the result looks like an ordinary value. For other types it stays null.
BValue NullValue::ConvertTo(BType type) {
  if (!IsScalar(type)) return shared_from_this();
  LogWarning("[Blackboard] Null type converted to " + EnumName(type));
  return type == BType::String ? Const::EmptyString() : ConvertNumber(0, type);
}

template <class T, BType kType>
BValue ScalarValue<T, kType>::Parse(std::string_view text) {
  if constexpr (kType == BType::Bool) {
    // Words are tried before numbers; any integer other than 0 then reads as true, so "2" is true.
    if (const auto word = ParseBool(text)) return Const::Bool(*word);
    const auto number = ParseInt(text);
    return number ? Const::Bool(*number != 0) : nullptr;
  } else if constexpr (kType == BType::Int) {
    return Boxed<IntValue>(ParseInt(text));
  } else if constexpr (kType == BType::Long) {
    return Boxed<LongValue>(ParseInt64(text));
  } else if constexpr (kType == BType::Float) {
    // These are matched by the text that ToString writes for them, so such floats survive a trip
    // through text.
    for (const float special : {NAN, INFINITY, -INFINITY}) {
      if (text == kest::ToString(special)) return MakeRef<FloatValue>(special);
    }
    // Commas are dropped as digit grouping wherever they stand: "1,234.5" reads as 1234.5, and
    // "1,5" as 15.
    return Boxed<FloatValue>(ParseFloat(Replace(text, ",", "")));
  } else {
    return MakeRef<StringValue>(std::string(text));
  }
}

template <class T, BType kType>
bool ScalarValue<T, kType>::Equals(const BValue& other) {
  const BType otherType = other->GetTypeID();
  // Null takes this path too and converts to zero, so Int 0 equals null, although null does not
  // equal Int 0.
  if (!IsScalar(otherType)) {
    const Ref<ScalarValue> converted = other->ConvertTo(kType).template As<ScalarValue>();
    return converted && converted->Value == Value;
  }
  // With a text on either side the written forms are compared, so the text "1.0" does not equal
  // Int 1.
  if (kType == BType::String || otherType == BType::String) return ToString() == other->ToString();
  return NumbersAreEqual(*this, other);
}

template <class T, BType kType>
std::string ScalarValue<T, kType>::ToString() const {
  return kest::ToString(Value);
}

template <class T, BType kType>
BValue ScalarValue<T, kType>::ConvertTo(BType type) {
  // Returns the same object, so a TextValue converted to String is still a TextValue.
  // shared_from_this needs a value that already has a shared owner.
  if (type == kType) return shared_from_this();
  if constexpr (kType == BType::String) {
    return ConvertText(Value, type);
  } else {
    return ConvertNumber(Value, type);
  }
}

// The template members are defined only in this file, so a new scalar type needs a line here as
// well as its extern declaration in the header.
template class ScalarValue<bool, BType::Bool>;
template class ScalarValue<int, BType::Int>;
template class ScalarValue<std::int64_t, BType::Long>;
template class ScalarValue<float, BType::Float>;
template class ScalarValue<std::string, BType::String>;

// The id follows from the class name, so overriding ClassName changes it. The shift keeps it from
// being negative and the set bit puts it at 256 or above, clear of the built-in types: a hash of 6
// gives 3 | 256 = 259.
BType BObjectBase::GetTypeID() const {
  constexpr std::uint32_t kBeyondBuiltinTypes = 0x100;
  return static_cast<BType>(Xxh32(ClassName()) >> 1 | kBeyondBuiltinTypes);
}

// Asking for a String gives the null value too, not the text of ToString.
BValue BObjectBase::ConvertTo(BType type) { return type == BType::Reference ? shared_from_this() : Const::Null(); }

std::string BObjectBase::ClassName() const { return std::string(TypeName(typeid(*this))); }

List<int> BObjectBase::GetInts(BValues parameters, int count) {
  if (std::ssize(parameters) != count) return {};
  List<int> numbers;
  for (const BValue& parameter : parameters) {
    // Float 2.9 is cut to 2, but the text "2.5" converts to a float, fails the cast and empties
    // the whole result.
    const auto number = parameter->ConvertTo(BType::Int).As<IntValue>();
    if (!number) return {};
    numbers.push_back(number->Value);
  }
  return numbers;
}

List<std::string> BDictionaryObject::Keys() const {
  List<std::string> keys;
  for (const auto& [key, value] : values) keys.push_back(key);
  return keys;
}

BValue BDictionaryObject::ConvertTo(BType type) {
  return type == BType::Dictionary ? shared_from_this() : BObjectBase::ConvertTo(type);
}

MethodReturn BDictionaryObject::CallMethod(Blackboard& blackboard, std::string_view method, BValues parameters) {
  if (method == "RandomSelect") {
    if (values.empty()) return Const::Null();
    return MakeRef<StringValue>(Keys()[Random::Range(0, static_cast<int>(values.size()))]);
  }
  // Names are checked before the parameter count, so that other methods, such as "GetType", reach
  // the base class whatever they are given.
  if (method != "ContainsKey" && method != "Remove" && method != "Find") {
    return IBValue::CallMethod(blackboard, method, parameters);
  }
  if (parameters.size() != 1) return MethodResult::InvalidParameter;
  if (method == "Find") return Find(parameters[0]);
  // Keys are texts, so Int 1 and the text "1" name the same entry.
  const std::string key = parameters[0]->ToString();
  return Const::Bool(method == "Remove" ? values.erase(key) > 0 : values.contains(key));
}

// An entry named like the value is dropped first.
BValue BDictionaryObject::Find(const BValue& value) {
  values.erase(value->ToString());
  // Keys run in sorted order, so the first match has the lowest key. The entry's own Equals
  // decides what matches.
  for (const auto& [key, entry] : values) {
    if (entry->Equals(value)) return MakeRef<StringValue>(key);
  }
  return Const::Null();
}

BValue BDictionaryObject::GetProperty(std::string_view property) {
  // Comes before the lookup, so an entry stored under "Count" is counted but cannot be read here.
  if (property == "Count") return MakeRef<IntValue>(static_cast<int>(values.size()));
  const auto found = values.find(property);
  return found == values.end() ? Const::Null() : found->second;
}

BValue BDictionaryObject::SetProperty(std::string_view property, BValue value) {
  // Keeps empty references and null values out of the map, which Find relies on when it calls
  // Equals on each entry.
  if (value && !value->IsNull()) {
    values[std::string(property)] = value;
  } else {
    values.erase(std::string(property));
  }
  return value;
}

}  // namespace kest
