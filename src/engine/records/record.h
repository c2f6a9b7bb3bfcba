// What every generated header needs. docs/records.md describes the schemas.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/base/enum.h"
#include "engine/base/list.h"
#include "engine/base/nullable_string.h"
#include "engine/base/ref.h"

namespace kest::records {

struct RecordInfo;

// The element of a list of bools. The field tables need its address, which a vector of bools cannot give.
struct Flag {
  Flag(bool isSet = false) : value(isSet) {}
  operator bool() const { return value; }

  bool value;
};

// A struct made from a schema.
template <class T>
concept Record = requires {
  { T::kInfo } -> std::same_as<const RecordInfo&>;
};

template <class T>
concept Request = Record<T> && requires { typename T::Response; };

// A shared record of any type, or null.
class AnyRecord {
 public:
  AnyRecord() = default;
  template <Record T>
  AnyRecord(const Ref<T>& record) : info_(&T::kInfo), shared_(record.Shared()) {}
  // A record shared only to read, as the field tables walk it to write, compare or copy it; what changes a record
  // through them changes one of its own.
  template <Record T>
  AnyRecord(const Ref<const T>& record) : info_(&T::kInfo), shared_(std::const_pointer_cast<T>(record.Shared())) {}

  // A record with its defaults.
  static AnyRecord New(const RecordInfo& info);

  explicit operator bool() const { return shared_ != nullptr; }
  // These two throw NullError on a null record.
  const RecordInfo& Info() const {
    if (!shared_) ThrowIsNull();
    return *info_;
  }
  void* Data() const {
    if (!shared_) ThrowIsNull();
    return shared_.get();
  }

  // Null when the record is no T.
  template <class T>
  Ref<T> As() const& {
    return AnyRecord(*this).As<T>();
  }
  template <class T>
  Ref<T> As() && {
    if (info_ != &T::kInfo) return nullptr;
    return std::static_pointer_cast<T>(std::move(shared_));
  }

 private:
  [[noreturn]] static void ThrowIsNull();

  const RecordInfo* info_ = nullptr;
  std::shared_ptr<void> shared_;
};

// Does what MakeRef does, with far less for the compiler to instantiate.
template <class T>
Ref<T> New() {
  return AnyRecord::New(T::kInfo).template As<T>();
}

// A copy that shares nothing with the original. Null gives null.
AnyRecord Clone(const AnyRecord& record);

// Of a record shared only to read, a copy of its own to change.
template <Record T>
Ref<std::remove_const_t<T>> Clone(const Ref<T>& record) {
  return Clone(AnyRecord(record)).template As<std::remove_const_t<T>>();
}

}  // namespace kest::records
