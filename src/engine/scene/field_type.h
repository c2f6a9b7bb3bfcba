#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/base/enum.h"
#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/scene/object.h"

namespace kest {

// A type can be a field's value once it has such an overload, which throws std::invalid_argument on a bad text.
void ParseField(std::string_view text, bool& value);
void ParseField(std::string_view text, int& value);
void ParseField(std::string_view text, std::int64_t& value);
void ParseField(std::string_view text, float& value);
void ParseField(std::string_view text, double& value);
void ParseField(std::string_view text, std::string& value);
// "x y", or one number for both.
void ParseField(std::string_view text, Vec2& value);
// "#rrggbb" or "#rrggbbaa", or a name given to SetColorNames.
void ParseField(std::string_view text, Color& value);
// Lets the theme name colours. The function returns false for a name it does not know.
void SetColorNames(std::function<bool(std::string_view name, Color& value)> lookUp);

int ParseEnumField(std::string_view text, const EnumInfo& info);
template <NamedEnum E>
void ParseField(std::string_view text, E& value) {
  value = static_cast<E>(ParseEnumField(text, DescribeEnum(value)));
}

// The empty text gives nothing.
template <class T>
void ParseField(std::string_view text, std::optional<T>& value) {
  text.empty() ? value.reset() : ParseField(text, value.emplace());
}

struct Insets;

// A value that its text alone decides: parsed once, it may be copied wherever the same text is written again. Not so
// for assets and records, which are looked up or made anew for each field.
template <class T>
inline constexpr bool kParsedAlone = std::is_arithmetic_v<T> || std::is_enum_v<T>;
template <>
inline constexpr bool kParsedAlone<std::string> = true;
template <>
inline constexpr bool kParsedAlone<Vec2> = true;
template <>
inline constexpr bool kParsedAlone<Color> = true;
template <>
inline constexpr bool kParsedAlone<Insets> = true;
template <class T>
inline constexpr bool kParsedAlone<std::optional<T>> = kParsedAlone<T>;

// Gives the copy of an object that lies inside a cloned subtree, and any other object itself.
using Remap = std::function<ObjectId(ObjectId)>;

// How to fill and copy a field whose C++ type the caller does not know.
struct FieldType {
  enum class Kind { Value, Reference, List, Record };

  Kind kind;
  // Of the value or the record; for a reference, of a pointer to what it refers to.
  const std::type_info* type;
  // A value that holds handles mends them in a member `void RemapHandles(const Remap&)`.
  void (*copy)(const void* from, void* to, const Remap& remap);

  // Value
  void (*parse)(std::string_view text, void* field) = nullptr;
  // Of a value parsed alone: a new one with nothing in it yet. Null otherwise.
  std::shared_ptr<void> (*make)() = nullptr;
  // Reference. `bind` is false when the object is of another class.
  bool (*bind)(void* field, Object& object) = nullptr;
  ObjectId (*target)(const void* field) = nullptr;
  // List. `at` grows the list as needed.
  const FieldType* element = nullptr;
  int (*count)(const void* field) = nullptr;
  void* (*at)(void* field, int index) = nullptr;
};

// Copies the registered fields of a record or component.
void CopyFields(const std::type_info& type, const void* from, void* to, const Remap& remap);

template <class T>
struct FieldTraits {
  static constexpr bool kIsValue = requires(T value) { ParseField(std::string_view(), value); };

  static void Copy(const void* from, void* to, const Remap& remap) {
    T& value = *static_cast<T*>(to) = *static_cast<const T*>(from);
    if constexpr (!kIsValue) CopyFields(typeid(T), from, to, remap);
    if constexpr (requires { value.RemapHandles(remap); }) value.RemapHandles(remap);
  }
  static void Parse(std::string_view text, void* field) {
    if constexpr (kIsValue) ParseField(text, *static_cast<T*>(field));
  }
  static constexpr std::shared_ptr<void> (*MakeFunction())() {
    if constexpr (kIsValue && kParsedAlone<T>) return [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    return nullptr;
  }
  static constexpr FieldType kType{.kind = kIsValue ? FieldType::Kind::Value : FieldType::Kind::Record,
                                   .type = &typeid(T),
                                   .copy = &Copy,
                                   .parse = kIsValue ? &Parse : nullptr,
                                   .make = MakeFunction()};
};

template <class T>
struct FieldTraits<Handle<T>> {
  static ObjectId Target(const void* field) { return static_cast<const Handle<T>*>(field)->Id(); }
  static void Copy(const void* from, void* to, const Remap& remap) {
    Object* copy = remap(Target(from)).Find();
    *static_cast<Handle<T>*>(to) = Handle<T>(copy ? dynamic_cast<T*>(copy) : nullptr);
  }
  static bool Bind(void* field, Object& object) {
    T* bound = dynamic_cast<T*>(&object);
    if (!bound) return false;
    *static_cast<Handle<T>*>(field) = Handle<T>(bound);
    return true;
  }
  static constexpr FieldType kType{
      .kind = FieldType::Kind::Reference, .type = &typeid(T*), .copy = &Copy, .bind = &Bind, .target = &Target};
};

template <class T>
struct FieldTraits<List<T>> {
  static int Count(const void* field) { return static_cast<const List<T>*>(field)->Count(); }
  static void* At(void* field, int index) {
    auto& list = *static_cast<List<T>*>(field);
    if (index >= list.Count()) list.resize(index + 1);
    return &list[index];
  }
  static void Copy(const void* from, void* to, const Remap& remap) {
    const auto& source = *static_cast<const List<T>*>(from);
    static_cast<List<T>*>(to)->resize(source.size());
    for (int i = 0; i < source.Count(); ++i) FieldTraits<T>::Copy(&source[i], At(to, i), remap);
  }
  static constexpr FieldType kType{.kind = FieldType::Kind::List,
                                   .type = &typeid(T),
                                   .copy = &Copy,
                                   .element = &FieldTraits<T>::kType,
                                   .count = &Count,
                                   .at = &At};
};

}  // namespace kest
