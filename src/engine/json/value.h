#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/json/reader.h"

namespace kest::json {

class Value;
class Writer;
struct Member;

using Array = std::vector<Value>;
using Object = std::vector<Member>;

// Any JSON value; an object keeps its members in order. Asking for what is not there gives null, nothing or the
// fallback, so lookups chain: `Parse(text)["server"]["port"].AsInt(80)`.
class Value {
 public:
  Value();
  Value(std::nullptr_t);
  Value(bool value);
  Value(std::int64_t value);
  template <std::integral Integer>
  Value(Integer value) : Value(static_cast<std::int64_t>(value)) {}
  Value(double value);
  Value(const char* text);
  Value(std::string_view text);
  Value(std::string text);
  Value(Array items);
  Value(Object members);
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(Value other) noexcept;
  ~Value();

  bool operator==(const Value& other) const;

  Kind GetKind() const;
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsBool() const { return GetKind() == Kind::Bool; }
  bool IsNumber() const { return GetKind() == Kind::Number; }
  // A number that was given without fraction and exponent.
  bool IsInteger() const;
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsArray() const { return GetKind() == Kind::Array; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  bool AsBool(bool fallback = false) const;
  // A fraction is cut off; a number that does not fit gives the fallback.
  int AsInt(int fallback = 0) const;
  std::int64_t AsLong(std::int64_t fallback = 0) const;
  double AsDouble(double fallback = 0) const;
  float AsFloat(float fallback = 0) const { return static_cast<float>(AsDouble(fallback)); }
  std::string AsString(std::string_view fallback = {}) const;
  const Array& Items() const;
  const Object& Members() const;

  // Null when the key is absent. Of a key given twice, the last value counts.
  const Value* Find(std::string_view key) const;
  const Value& operator[](std::string_view key) const;
  const Value& operator[](std::size_t index) const;

  // These first turn a value of another kind into an empty object or array.
  void Set(std::string_view key, Value value);
  void Append(Value value);

  void Write(Writer& writer) const;
  std::string ToJson() const;

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object> data_;
};

struct Member {
  std::string key;
  Value value;

  bool operator==(const Member&) const = default;
};

// These throw ParseError.
Value ReadValue(Reader& reader);
Value Parse(std::string_view text);

}  // namespace kest::json
