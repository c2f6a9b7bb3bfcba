#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/field_type.h"

// A component lists what templates may name, once, in its .cpp file:
//
//   KEST_REGISTER(KeUIMailMain, KeUIWindow) {
//     KEST_FIELDS(m_ScList, trEmpty);     // a template must bind the handles among these
//     KEST_OPTIONAL_FIELDS(m_imgAllTab);  // and may leave these empty
//     KEST_HANDLERS(OnBtnClose, OnBtnTab);
//   }
//
// A field is a value with a ParseField overload, a Handle, a struct listed with KEST_REGISTER_RECORD, or a List of
// any of those. A handler takes nothing, or one value: the template's constant, else what the widget reports.
#define KEST_REGISTER(Class, Base)                                               \
  template <>                                                                    \
  struct Bindings<Class> {                                                       \
    using Self = Class;                                                          \
    static void Describe(TypeInfo& type);                                        \
    static inline const bool kDone = TypeInfo::Register<Class, Base>(&Describe); \
  };                                                                             \
  void Bindings<Class>::Describe([[maybe_unused]] TypeInfo& type)
#define KEST_REGISTER_RECORD(Struct) KEST_REGISTER(Struct, void)

#define KEST_FIELDS(...) KEST_FOR_EACH(KEST_DETAIL_FIELD, __VA_ARGS__)
#define KEST_OPTIONAL_FIELDS(...) KEST_FOR_EACH(KEST_DETAIL_OPTIONAL_FIELD, __VA_ARGS__)
#define KEST_HANDLERS(...) KEST_FOR_EACH(KEST_DETAIL_HANDLER, __VA_ARGS__)
// An optional field that templates know by another name.
#define KEST_FIELD_AS(name, member) type.AddField<Self, &Self::member>(name, false)
// An optional field inside a member, such as `style_.radius`; and several of one member, under their own names.
#define KEST_FIELD_AT(name, path) type.AddFieldAt<Self>(name, [](Self& self) { return &self.path; })
#define KEST_FIELDS_OF(member, ...)                                  \
  {                                                                  \
    using Whole = decltype([](Self& self) { return &self.member; }); \
    KEST_FOR_EACH(KEST_DETAIL_FIELD_OF, __VA_ARGS__)                 \
  }

#define KEST_DETAIL_FIELD_OF(part) type.AddFieldAt<Self>(#part, [](Self& self) { return &Whole()(self)->part; });
#define KEST_DETAIL_FIELD(member) type.AddField<Self, &Self::member>(#member, true);
#define KEST_DETAIL_OPTIONAL_FIELD(member) KEST_FIELD_AS(#member, member);
#define KEST_DETAIL_HANDLER(method) type.AddHandler<Self, &Self::method>(#method);

// Applies a macro to each of up to 64 arguments.
#define KEST_FOR_EACH(macro, ...) KEST_DETAIL_SCAN3(KEST_DETAIL_EACH(macro, __VA_ARGS__))
#define KEST_DETAIL_EACH(macro, first, ...) \
  macro(first) __VA_OPT__(KEST_DETAIL_AGAIN KEST_DETAIL_PARENS(macro, __VA_ARGS__))
#define KEST_DETAIL_AGAIN() KEST_DETAIL_EACH
#define KEST_DETAIL_PARENS ()
#define KEST_DETAIL_SCAN3(...) KEST_DETAIL_SCAN2(KEST_DETAIL_SCAN2(KEST_DETAIL_SCAN2(KEST_DETAIL_SCAN2(__VA_ARGS__))))
#define KEST_DETAIL_SCAN2(...) KEST_DETAIL_SCAN1(KEST_DETAIL_SCAN1(KEST_DETAIL_SCAN1(KEST_DETAIL_SCAN1(__VA_ARGS__))))
#define KEST_DETAIL_SCAN1(...) KEST_DETAIL_SCAN0(KEST_DETAIL_SCAN0(KEST_DETAIL_SCAN0(__VA_ARGS__)))
#define KEST_DETAIL_SCAN0(...) __VA_ARGS__

namespace kest {

// Below, an `owner` is the address of a record, or the Component* of a component.

struct FieldInfo {
  std::string_view name;
  const FieldType* type;
  void* (*locate)(void* owner);
  bool required;
};

struct HandlerInfo {
  std::string_view name;
  // The argument comes as text, and is ignored by a handler that takes none.
  void (*invoke)(Component& target, std::string_view argument);
  // Throws when the text does not suit the handler's parameter. Null when it has none.
  void (*checkArgument)(std::string_view argument);
};

// A registered component class or record, with what it inherits.
class TypeInfo {
 public:
  // Null when it is not registered.
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(const std::type_info& type);
  static const TypeInfo* Of(const Component& component) { return Find(typeid(component)); }

  std::string_view Name() const { return name_; }
  // Null when the base class is not registered.
  const TypeInfo* BaseType() const { return baseType_; }
  // Null for a record or an abstract class.
  std::unique_ptr<Component> Create() const { return create_ ? create_() : nullptr; }
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  const HandlerInfo* FindHandler(std::string_view name) const;

  // For the macros above.

  template <class T, class Base>
  static bool Register(void (*describe)(TypeInfo&)) {
    static_assert(Admitted<T>());
    TypeInfo& info = Add(typeid(T), typeid(Base), describe);
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>) {
      static_assert(std::is_base_of_v<Base, T>);
      info.create_ = [] { return std::unique_ptr<Component>(new T); };
    }
    return true;
  }
  template <class T, auto kMember>
  void AddField(std::string_view name, bool required) {
    using Field = std::remove_reference_t<decltype(std::declval<T&>().*kMember)>;
    AddField({name, &FieldTraits<Field>::kType, &Locate<T, kMember>, required});
  }
  template <class T, class Reach>
  void AddFieldAt(std::string_view name, Reach) {
    using Field = std::remove_pointer_t<std::invoke_result_t<Reach, T&>>;
    const auto locate = [](void* owner) -> void* { return Reach()(*static_cast<T*>(static_cast<Component*>(owner))); };
    AddField({name, &FieldTraits<Field>::kType, locate, false});
  }
  template <class T, auto kMethod>
  void AddHandler(std::string_view name) {
    using Parameter = decltype(ParameterOf(kMethod));
    if constexpr (std::is_void_v<Parameter>) {
      AddHandler({name, [](Component& target, std::string_view) { (static_cast<T&>(target).*kMethod)(); }});
    } else {
      AddHandler({name,
                  [](Component& target, std::string_view text) {
                    (static_cast<T&>(target).*kMethod)(Parsed<Parameter>(text));
                  },
                  [](std::string_view text) { Parsed<Parameter>(text); }});
    }
  }

 private:
  template <class R, class C, class... P>
  static auto ParameterOf(R (C::*)(P...)) -> decltype((void(), ..., std::decay_t<P>()));
  template <class R, class C, class... P>
  static auto ParameterOf(R (C::*)(P...) const) -> decltype((void(), ..., std::decay_t<P>()));

  template <class T>
  static T Parsed(std::string_view text) {
    T value{};
    ParseField(text, value);
    return value;
  }
  template <class T, auto kMember>
  static void* Locate(void* owner) {
    using Erased = std::conditional_t<std::is_base_of_v<Component, T>, Component, T>;
    return &(static_cast<T*>(static_cast<Erased*>(owner))->*kMember);
  }

  static TypeInfo& Add(const std::type_info& type, const std::type_info& base, void (*describe)(TypeInfo&));
  void AddField(const FieldInfo& field);
  void AddHandler(const HandlerInfo& handler);
  const TypeInfo* Completed();

  const std::type_info* type_ = nullptr;
  const std::type_info* base_ = nullptr;
  std::string_view name_;
  // Found when the type is described, as its inherited fields are.
  const TypeInfo* baseType_ = nullptr;
  void (*describe_)(TypeInfo&) = nullptr;
  std::unique_ptr<Component> (*create_)() = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<HandlerInfo> handlers_;
};

// Calls a handler by name, logging what it throws. False when the component has none of that name.
bool InvokeHandler(Component& target, std::string_view name, std::string_view argument = {});

}  // namespace kest
