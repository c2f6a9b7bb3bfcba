// The typed ends of the field tables. Only generated sources include this.
#pragma once

#include "engine/records/field_reader.h"
#include "engine/records/field_table.h"

namespace kest::records {

template <class E>
inline constexpr TypeInfo kTypeOf{.kind = TypeKind::Enum,
                                  .enumeration = []() -> const EnumInfo& { return DescribeEnum(E{}); }};

template <>
inline constexpr TypeInfo kTypeOf<int>{TypeKind::Int};
template <>
inline constexpr TypeInfo kTypeOf<std::int64_t>{TypeKind::Long};
template <>
inline constexpr TypeInfo kTypeOf<float>{TypeKind::Float};
template <>
inline constexpr TypeInfo kTypeOf<double>{TypeKind::Double};
template <>
inline constexpr TypeInfo kTypeOf<bool>{TypeKind::Bool};
template <>
inline constexpr TypeInfo kTypeOf<Flag>{TypeKind::Bool};
template <>
inline constexpr TypeInfo kTypeOf<NullableString>{TypeKind::String};
// Read and written as any string; only the text layer tells it apart.
template <>
inline constexpr TypeInfo kTypeOf<PlayerString>{TypeKind::String};

template <class T>
inline constexpr TypeInfo kTypeOf<Ref<T>>{
    .kind = TypeKind::Record,
    .record = {
        .info = &T::kInfo,
        .get = [](const void* ref) { return AnyRecord(*static_cast<const Ref<T>*>(ref)); },
        .set = [](void* ref, AnyRecord&& record) { *static_cast<Ref<T>*>(ref) = std::move(record).As<T>(); },
    }};

// Whether copying a value copies all that it holds, as it does unless a record lies inside.
template <class T>
inline constexpr bool kIsPlain = true;
template <class T>
inline constexpr bool kIsPlain<Ref<T>> = false;
template <class T>
inline constexpr bool kIsPlain<List<T>> = kIsPlain<T>;

template <class T>
void AssignList(void* list, const void* from) {
  *static_cast<List<T>*>(list) = *static_cast<const List<T>*>(from);
}

template <class T>
inline constexpr TypeInfo kTypeOf<List<T>>{
    .kind = TypeKind::List,
    .list = {
        .element = &kTypeOf<T>,
        .isNull = [](const void* list) { return static_cast<const List<T>*>(list)->IsNull(); },
        .size = [](const void* list) { return static_cast<const List<T>*>(list)->size(); },
        .at = [](void* list, std::size_t index) -> void* { return &(*static_cast<List<T>*>(list))[index]; },
        .append = [](void* list) -> void* {
          // Most lists on the wire are short, so the first element makes room for a few at once.
          auto& elements = *static_cast<List<T>*>(list);
          if (elements.capacity() == 0) elements.reserve(kFirstListCapacity);
          return &elements.emplace_back();
        },
        .reset = [](void* list, bool toNull) { *static_cast<List<T>*>(list) = toNull ? List<T>(nullptr) : List<T>(); },
        .assign = kIsPlain<T> ? &AssignList<T> : nullptr,
    }};

}  // namespace kest::records
