// What expressions read, pass and return.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"

namespace kest {

class Blackboard;
class IBValue;

// An empty one is "no value", which differs from the null value, Const::Null().
using BValue = Ref<IBValue>;
using BValues = std::span<const BValue>;

// Objects have ids of their own beyond these.
enum class BType : int { Null, Bool, Int, Long, Float, String, Reference, Dictionary, Complex };
KEST_ENUM(BType, Null, Bool, Int, Long, Float, String, Reference, Dictionary, Complex);

enum class MethodResult { OK, MethodNotFound, InvalidParameter };
KEST_ENUM(MethodResult, OK, MethodNotFound, InvalidParameter);

namespace Const {
const BValue& Null();
const BValue& True();
const BValue& False();
const BValue& EmptyString();
const BValue& Zero();
inline const BValue& Bool(bool value) { return value ? True() : False(); }
}  // namespace Const

// How a method call went. A method returns either its value or its failure.
struct MethodReturn {
  MethodReturn(MethodResult failure) : result(failure), value(Const::Null()) {}
  template <class Value>
  MethodReturn(Ref<Value> value) : value(std::move(value)) {}

  MethodResult result = MethodResult::OK;
  BValue value;
};

class IBValue : public std::enable_shared_from_this<IBValue> {
 public:
  virtual ~IBValue() = default;

  virtual BType GetTypeID() const = 0;
  // Not symmetric: the receiver's rules decide.
  virtual bool Equals(const BValue& other) = 0;
  virtual std::string ToString() const = 0;
  // What cannot be converted gives the null value or no value, and a text with a fraction gives a float whichever
  // number type is asked for: check the result's class.
  virtual BValue ConvertTo(BType type) = 0;
  // Knows "GetType".
  virtual MethodReturn CallMethod(Blackboard& blackboard, std::string_view method, BValues parameters);
  // As the log names it.
  virtual std::string ClassName() const;

  bool IsNull() const { return GetTypeID() == BType::Null; }
};

class NullValue : public IBValue {
 public:
  BType GetTypeID() const override { return BType::Null; }
  bool Equals(const BValue& other) override { return other->IsNull(); }
  std::string ToString() const override { return {}; }
  BValue ConvertTo(BType type) override;
};

template <class T, BType kType>
class ScalarValue : public IBValue {
 public:
  explicit ScalarValue(T value) : Value(std::move(value)) {}
  // No value when the text does not read as one.
  static BValue Parse(std::string_view text);

  BType GetTypeID() const override { return kType; }
  bool Equals(const BValue& other) override;
  std::string ToString() const override;
  BValue ConvertTo(BType type) override;

  const T Value;
};

extern template class ScalarValue<bool, BType::Bool>;
extern template class ScalarValue<int, BType::Int>;
extern template class ScalarValue<std::int64_t, BType::Long>;
extern template class ScalarValue<float, BType::Float>;
extern template class ScalarValue<std::string, BType::String>;

using BoolValue = ScalarValue<bool, BType::Bool>;
using IntValue = ScalarValue<int, BType::Int>;
using LongValue = ScalarValue<std::int64_t, BType::Long>;
using FloatValue = ScalarValue<float, BType::Float>;
using StringValue = ScalarValue<std::string, BType::String>;

// A piece of an expression's plain text.
class TextValue : public StringValue {
 public:
  using StringValue::StringValue;
};

// A value with properties.
class IBObject : public IBValue {
 public:
  virtual BValue GetProperty(std::string_view property) = 0;
  virtual BValue SetProperty(std::string_view property, BValue value) = 0;
};

// Makes a host class an expression value: override GetProperty, CallMethod or both.
class BObjectBase : public IBObject {
 public:
  BType GetTypeID() const override;
  bool Equals(const BValue& other) override { return other.Get() == this; }
  std::string ToString() const override { return ClassName(); }
  BValue ConvertTo(BType type) override;
  MethodReturn CallMethod(Blackboard&, std::string_view, BValues) override { return MethodResult::MethodNotFound; }
  std::string ClassName() const override;
  BValue GetProperty(std::string_view) override { return Const::Null(); }
  BValue SetProperty(std::string_view, BValue) override { return Const::Null(); }

 protected:
  // Empty when the parameter does not convert.
  static Ref<BoolValue> GetBool(const BValue& value) { return value->ConvertTo(BType::Bool).As<BoolValue>(); }
  // Empty unless there are exactly `count` parameters and all convert.
  static List<int> GetInts(BValues parameters, int count);
};

class BDictionaryObject : public BObjectBase {
 public:
  List<std::string> Keys() const;

  BType GetTypeID() const override { return BType::Dictionary; }
  BValue ConvertTo(BType type) override;
  MethodReturn CallMethod(Blackboard& blackboard, std::string_view method, BValues parameters) override;
  std::string ClassName() const override { return IBValue::ClassName(); }
  // "Count" is always the number of entries.
  BValue GetProperty(std::string_view property) override;
  // The null value removes the entry.
  BValue SetProperty(std::string_view property, BValue value) override;

 private:
  BValue Find(const BValue& value);

  std::map<std::string, BValue, std::less<>> values;
};

struct BVariable {
  Ref<IBObject> AsObject() const { return Value.As<IBObject>(); }

  std::string Name;
  BValue Value;
};

}  // namespace kest
