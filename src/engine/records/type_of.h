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
template <class T, class Keeper>
inline constexpr bool kIsPlain<KeptList<T, Keeper>> = kIsPlain<T>;

// Whatever list type a field holds, its items.
template <class T>
List<T>& ItemsOf(List<T>& list) {
  return list;
}
template <class T, class Keeper>
List<T>& ItemsOf(KeptList<T, Keeper>& list) {
  return KeptLists::Items(list);
}

template <class Held>
Held& HeldAt(void* list) {
  return *static_cast<Held*>(list);
}
template <class Held>
const Held& HeldAt(const void* list) {
  return *static_cast<const Held*>(list);
}

template <class Held, class T>
void AssignList(void* list, const void* from) {
  ItemsOf(HeldAt<Held>(list)) = HeldAt<Held>(from);
}

template <class Held, class T>
inline constexpr TypeInfo kListTypeOf{
    .kind = TypeKind::List,
    .list = {
        .element = &kTypeOf<T>,
        .isNull = [](const void* list) { return HeldAt<Held>(list).IsNull(); },
        .size = [](const void* list) { return HeldAt<Held>(list).size(); },
        .at = [](void* list, std::size_t index) -> void* { return &ItemsOf(HeldAt<Held>(list))[index]; },
        .append = [](void* list) -> void* {
          // Most lists on the wire are short, so the first element makes room for a few at once.
          List<T>& elements = ItemsOf(HeldAt<Held>(list));
          if (elements.capacity() == 0) elements.reserve(kFirstListCapacity);
          return &elements.emplace_back();
        },
        .reset = [](void* list, bool toNull) { ItemsOf(HeldAt<Held>(list)) = toNull ? List<T>(nullptr) : List<T>(); },
        .assign = kIsPlain<T> ? &AssignList<Held, T> : nullptr,
    }};

template <class T>
inline constexpr TypeInfo kTypeOf<List<T>> = kListTypeOf<List<T>, T>;
template <class T, class Keeper>
inline constexpr TypeInfo kTypeOf<KeptList<T, Keeper>> = kListTypeOf<KeptList<T, Keeper>, T>;

}  // namespace kest::records
