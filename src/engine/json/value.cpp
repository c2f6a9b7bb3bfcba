/*
 * Builds a tree of values from a Reader, answers lookups on it and writes it out through a Writer.
 * ReadValue picks a branch by the kind that comes next and calls itself through the array and
 * object readers, so the Reader's nesting limit bounds this recursion too. The getters check the
 * stored kind before they touch the data, and share one constant empty value, array or object for
 * whatever is absent, so a failed lookup still yields a usable reference.
 */
#include "engine/json/value.h"

#include <cmath>

#include "engine/json/writer.h"

namespace kest::json {
namespace {

template <class T>
const T& Nothing() {
  // Not destroyed at exit, so references handed out earlier stay valid while other statics are
  // torn down.
  [[clang::no_destroy]] static const T nothing;
  return nothing;
}

Array ReadArray(Reader& reader) {
  Array items;
  for (reader.BeginArray(); reader.NextElement();) items.push_back(ReadValue(reader));
  return items;
}

Object ReadObject(Reader& reader) {
  Object members;
  // A braced list is evaluated from left to right, so the key is read before its value; the
  // arguments of an ordinary call have no such order.
  for (reader.BeginObject(); reader.NextMember();) members.push_back({reader.ReadKey(), ReadValue(reader)});
  return members;
}

}  // namespace

// The variant's first alternative is nullptr_t, so a value without an initializer is null.
Value::Value() = default;
Value::Value(std::nullptr_t) {}
Value::Value(bool value) : data_(value) {}
Value::Value(std::int64_t value) : data_(value) {}
Value::Value(double value) : data_(value) {}
// Without this overload a literal would become a bool, a conversion the language prefers to
// building a string_view. The pointer must not be null.
Value::Value(const char* text) : data_(std::string(text)) {}
Value::Value(std::string_view text) : data_(std::string(text)) {}
Value::Value(std::string text) : data_(std::move(text)) {}
Value::Value(Array items) : data_(std::move(items)) {}
Value::Value(Object members) : data_(std::move(members)) {}
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value::~Value() = default;

// By value, so that a value may be assigned a part of itself.
Value& Value::operator=(Value other) noexcept {
  data_ = std::move(other.data_);
  return *this;
}

// The stored alternative counts as well: the integer 1 differs from the real 1.0, and objects with
// the same members in another order differ.
bool Value::operator==(const Value& other) const { return data_ == other.data_; }

Kind Value::GetKind() const {
  using enum Kind;
  // Indexed by the variant's alternative, so the order must match that of data_. Integers and
  // reals are separate alternatives of one kind.
  constexpr Kind kKinds[] = {Null, Bool, Number, Number, String, Array, Object};
  return kKinds[data_.index()];
}

bool Value::IsInteger() const { return std::holds_alternative<std::int64_t>(data_); }

bool Value::AsBool(bool fallback) const { return IsBool() ? std::get<bool>(data_) : fallback; }

int Value::AsInt(int fallback) const {
  const std::int64_t value = AsLong(fallback);
  // AsLong may return more than an int holds: 3000000000 gives the fallback rather than a wrapped
  // number.
  return std::in_range<int>(value) ? static_cast<int>(value) : fallback;
}

std::int64_t Value::AsLong(std::int64_t fallback) const {
  if (IsInteger()) return std::get<std::int64_t>(data_);
  const auto* real = std::get_if<double>(&data_);
  // The bound keeps the cast defined, and a NaN fails the comparison, so both end in the fallback.
  return real && std::abs(*real) < 0x1p63 ? static_cast<std::int64_t>(*real) : fallback;
}

double Value::AsDouble(double fallback) const {
  if (IsInteger()) return static_cast<double>(AsLong());
  return IsNumber() ? std::get<double>(data_) : fallback;
}

std::string Value::AsString(std::string_view fallback) const {
  return IsString() ? std::get<std::string>(data_) : std::string(fallback);
}

const Array& Value::Items() const { return IsArray() ? std::get<Array>(data_) : Nothing<Array>(); }

const Object& Value::Members() const { return IsObject() ? std::get<Object>(data_) : Nothing<Object>(); }

const Value* Value::Find(std::string_view key) const {
  const Object& members = Members();
  // Searching from the back makes the last of several equal keys win.
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    if (member->key == key) return &member->value;
  }
  return nullptr;
}

const Value& Value::operator[](std::string_view key) const {
  const Value* found = Find(key);
  return found ? *found : Nothing<Value>();
}

const Value& Value::operator[](std::size_t index) const {
  return index < Items().size() ? Items()[index] : Nothing<Value>();
}

void Value::Set(std::string_view key, Value value) {
  // Find sees no members in a value that is no object, so such a value goes on to be replaced
  // below.
  if (const Value* existing = Find(key)) {
    *const_cast<Value*>(existing) = std::move(value);
    return;
  }
  if (!IsObject()) data_ = Object{};
  std::get<Object>(data_).push_back({std::string(key), std::move(value)});
}

void Value::Append(Value value) {
  if (!IsArray()) data_ = Array{};
  std::get<Array>(data_).push_back(std::move(value));
}

void Value::Write(Writer& writer) const {
  switch (GetKind()) {
    case Kind::Null: return writer.WriteNull();
    case Kind::Bool: return writer.WriteBool(AsBool());
    case Kind::Number: return IsInteger() ? writer.WriteInt(AsLong()) : writer.WriteDouble(AsDouble());
    case Kind::String: return writer.WriteString(std::get<std::string>(data_));
    case Kind::Array:
      writer.BeginArray();
      for (const Value& item : Items()) item.Write(writer);
      return writer.EndArray();
    case Kind::Object:
      writer.BeginObject();
      for (const auto& [key, value] : Members()) {
        writer.WriteKey(key);
        value.Write(writer);
      }
      return writer.EndObject();
  }
}

std::string Value::ToJson() const {
  Writer writer;
  Write(writer);
  return std::move(writer).Text();
}

Value ReadValue(Reader& reader) {
  switch (reader.Peek()) {
    case Kind::Null: reader.Skip(); return {};
    case Kind::Bool: return reader.ReadBool();
    // An integer is kept apart from a real so that large ones keep all their digits: a double is
    // exact only up to 2^53.
    case Kind::Number: return reader.PeekInteger() ? Value(reader.ReadLong()) : Value(reader.ReadDouble());
    case Kind::String: return reader.ReadString();
    case Kind::Array: return ReadArray(reader);
    case Kind::Object: return ReadObject(reader);
  }
}

Value Parse(std::string_view text) {
  Reader reader(text);
  return ReadValue(reader);
}

}  // namespace kest::json
