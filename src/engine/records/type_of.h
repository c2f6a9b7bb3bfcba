// The typed ends of the field tables. Only generated sources include this.
#pragma once

#include "engine/base/block_pool.h"
#include "engine/records/field_reader.h"
#include "engine/records/field_table.h"

namespace kest::records {

// Records up to this size share a block type of their size class, and only larger ones have a shared pointer of their
// own type: making that for each record cost the field tables half of their compiling.
inline constexpr std::size_t kLargestSharedBlock = 1000;

// A block of at least `size` bytes, from the pool, whose object `construct` makes and `destroy` ends.
std::shared_ptr<void> MakeBlock(std::size_t size, void (*construct)(void*), void (*destroy)(void*));

// One block holds the record and its count.
template <class T>
std::shared_ptr<void> MakeShared() {
  if constexpr (sizeof(T) > kLargestSharedBlock || alignof(T) > alignof(void*)) {
    return std::allocate_shared<T>(PoolAllocator<T>());
  } else {
    return MakeBlock(
        sizeof(T), [](void* place) { new (place) T(); }, [](void* place) { std::destroy_at(static_cast<T*>(place)); });
  }
}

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
    }};

}  // namespace kest::records
