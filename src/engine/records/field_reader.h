// Reading the wire's records field by field with their types known, which the generated readers do. A record's keys
// nearly always come in the order of its fields, so each field's key is tried once where it should come, and the
// value is read by code of its own type instead of by a dispatch on its kind. Whatever comes otherwise, a key out of
// order, twice or unknown, is left to the reading by kind. Only generated sources include this.
#pragma once

#include <type_traits>

#include "engine/base/block_pool.h"
#include "engine/base/kept_list.h"
#include "engine/json/reader.h"
#include "engine/records/field_table.h"

namespace kest::records {

inline constexpr std::size_t kFirstListCapacity = 4;

// Records up to this size share a block type of their size class, and only larger ones have a shared pointer of their
// own type: making that for each record cost the field tables half of their compiling.
inline constexpr std::size_t kLargestSharedBlock = 888;

// A block's place for a record follows the count and the record's destroyer. Places step by the pool's granule from
// the smallest, so that each block fills its size class.
inline constexpr std::size_t kSmallestPlace = BlockPool::kGranule - sizeof(void*);
constexpr std::size_t PlaceFor(std::size_t size) {
  const std::size_t steps = size <= kSmallestPlace ? 0 : (size - kSmallestPlace - 1) / BlockPool::kGranule + 1;
  return kSmallestPlace + steps * BlockPool::kGranule;
}

// A block from the pool with a place of that many bytes, whose object `construct` makes and `destroy` ends. There is
// one for each place up to the largest, compiled once.
template <std::size_t Place>
std::shared_ptr<void> MakeBlock(void (*construct)(void*), void (*destroy)(void*));

// One block holds the record and its count.
template <class T>
std::shared_ptr<void> MakeShared() {
  if constexpr (sizeof(T) > kLargestSharedBlock || alignof(T) > alignof(void*)) {
    return std::allocate_shared<T>(PoolAllocator<T>());
  } else {
    return MakeBlock<PlaceFor(sizeof(T))>([](void* place) { new (place) T(); },
                                          [](void* place) { std::destroy_at(static_cast<T*>(place)); });
  }
}

int ReadEnumValue(json::Reader& reader, const EnumInfo& info);
void ReadStringValue(json::Reader& reader, NullableString& text);
// Reads an object into a record that has its defaults.
void ReadInto(json::Reader& reader, const RecordInfo& info, void* record);

inline void ReadValue(json::Reader& reader, int& value) { value = reader.ReadInt(); }
inline void ReadValue(json::Reader& reader, std::int64_t& value) { value = reader.ReadLong(); }
inline void ReadValue(json::Reader& reader, float& value) { value = reader.ReadFloat(); }
inline void ReadValue(json::Reader& reader, double& value) { value = reader.ReadDouble(); }
inline void ReadValue(json::Reader& reader, bool& value) { value = reader.ReadBool(); }
inline void ReadValue(json::Reader& reader, Flag& value) { value.value = reader.ReadBool(); }

inline void ReadValue(json::Reader& reader, NullableString& text) {
  if (reader.TryNull()) {
    text = nullptr;
  } else {
    ReadStringValue(reader, text);
  }
}

template <class E>
  requires std::is_enum_v<E>
void ReadValue(json::Reader& reader, E& value) {
  value = static_cast<E>(ReadEnumValue(reader, DescribeEnum(E{})));
}

template <class T>
void ReadValue(json::Reader& reader, Ref<T>& record) {
  if (reader.TryNull()) {
    record = nullptr;
    return;
  }
  std::shared_ptr<void> shared = MakeShared<std::remove_const_t<T>>();
  ReadInto(reader, T::kInfo, shared.get());
  record = std::static_pointer_cast<T>(std::move(shared));
}

template <class T>
void ReadValue(json::Reader& reader, List<T>& list) {
  if (reader.TryNull()) {
    list = nullptr;
    return;
  }
  list.clear();
  for (reader.BeginArray(); reader.NextElement();) {
    // Most lists on the wire are short, so the first element makes room for a few at once.
    if (list.capacity() == 0) list.reserve(kFirstListCapacity);
    ReadValue(reader, list.emplace_back());
  }
}

struct KeptLists {
  template <class T, class Keeper>
  static List<T>& Items(KeptList<T, Keeper>& list) {
    return list.items_;
  }
};

template <class T, class Keeper>
void ReadValue(json::Reader& reader, KeptList<T, Keeper>& list) {
  ReadValue(reader, KeptLists::Items(list));
}

// One object, from its opening brace to its closing one.
class FieldReader {
 public:
  // The opening brace is read with the first key, or by `Finish` where there is no generated reader.
  FieldReader(json::Reader& reader, const RecordInfo& info) : reader_(reader), info_(info) {}

  // Reads the value of the next field, if its key comes next. A generated reader calls it for every field in order,
  // with the key as it travels after the member before it: a comma, the key in quotation marks and a colon. As a
  // literal, its bytes are known where it is compared, and the comma is passed with the key in one comparison.
  template <class T, std::size_t N>
  [[gnu::always_inline]] void Take(T& value, const char (&key)[N]) {
    const std::string_view afterComma(key, N - 1);
    if ((state_ == State::AfterValue && reader_.TryBytes(afterComma)) || TakeKey(afterComma.substr(1))) {
      ReadValue(reader_, value);
      state_ = State::AfterValue;
    }
  }
  // The same for the first field, whose key comes after the opening brace.
  template <class T, std::size_t N>
  [[gnu::always_inline]] void TakeFirst(T& value, const char (&key)[N]) {
    const std::string_view afterBrace(key, N - 1);
    if (reader_.TryOpenWith(afterBrace) || TakeFirstKey(afterBrace.substr(1))) {
      ReadValue(reader_, value);
      state_ = State::AfterValue;
    }
  }

  // Reads the members left, by their kinds. Nearly always the closing brace comes right after the last value.
  void Finish(void* record) {
    if (state_ != State::AfterValue || !reader_.TryCloseObject()) FinishSlowly(record);
  }

 private:
  enum class State {
    // Before the opening brace.
    Unopened,
    // A key comes next, or did when it was not the one tried.
    KeyNext,
    // A value was read, and neither the comma nor the closing brace after it.
    AfterValue,
    Ended,
  };

  // Tries the key, without its comma, where the short way did not find it.
  bool TakeKey(std::string_view key);
  // Reads the opening brace and tries the key after it, where the short way did not find them.
  bool TakeFirstKey(std::string_view key);
  void Open();
  void FinishSlowly(void* record);

  json::Reader& reader_;
  const RecordInfo& info_;
  State state_ = State::Unopened;
};

}  // namespace kest::records
