// The field tables that the generator writes, and the means to walk a record without knowing its type.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/record.h"

namespace kest::records {

enum class TypeKind { Int, Long, Float, Double, Bool, String, Enum, Record, List };

// The type of a field or list element. Only the part that belongs to its kind is filled.
struct TypeInfo {
  struct ListAccess {
    const TypeInfo* element;
    bool (*isNull)(const void* list);
    std::size_t (*size)(const void* list);
    void* (*at)(void* list, std::size_t index);
    void* (*append)(void* list);
    void (*reset)(void* list, bool toNull);
    // Copies the whole list at once; null for a list with records in it, whose copy must clone them.
    void (*assign)(void* list, const void* from) = nullptr;
  };
  struct RecordAccess {
    const RecordInfo* info;
    AnyRecord (*get)(const void* ref);
    void (*set)(void* ref, AnyRecord&& record);
  };

  TypeKind kind;
  const EnumInfo& (*enumeration)();
  RecordAccess record;
  ListAccess list;
};

struct FieldInfo {
  // The key as it travels: in quotation marks, with its colon.
  std::string_view encodedKey;
  const TypeInfo* type;
  std::size_t offset;
  // Whether the field holds text ids.
  bool isText = false;
  // The table whose ids it holds, if any.
  std::string_view references;

  std::string_view Key() const { return encodedKey.substr(1, encodedKey.size() - 3); }
};

class FieldReader;

enum class Role { Record, Request, Response, Push, Row };

// The wire's rules are strict. Tables hold enumerations as numbers, and forgive what exporting tools get wrong.
enum class Dialect { Wire, Table };

struct RecordInfo {
  std::string_view name;
  Role role;
  Dialect dialect;
  std::span<const FieldInfo> fields;
  // What answers a request; null for everything else.
  const RecordInfo* response;
  std::shared_ptr<void> (*make)();
  // Reads the fields that come in their order, knowing their types; null where every field is read by its kind.
  void (*read)(FieldReader& fields, void* record) = nullptr;
  // A request that only asks to see something: what it records as it looks may wait for a change that can be written.
  bool isRead = false;

  // Null when no field has that key.
  const FieldInfo* Find(std::string_view key) const;
};

// A field or list element of a live record. Using it as another kind than it is throws std::logic_error.
class Slot {
 public:
  Slot(const TypeInfo& type, void* data) : type_(&type), data_(data) {}
  Slot(const FieldInfo& field, void* record) : Slot(*field.type, static_cast<std::byte*>(record) + field.offset) {}

  const TypeInfo& Type() const { return *type_; }
  TypeKind Kind() const { return type_->kind; }

  int& Int() const { return As<int>(TypeKind::Int); }
  std::int64_t& Long() const { return As<std::int64_t>(TypeKind::Long); }
  float& Float() const { return As<float>(TypeKind::Float); }
  double& Double() const { return As<double>(TypeKind::Double); }
  bool& Bool() const { return As<bool>(TypeKind::Bool); }
  NullableString& String() const { return As<NullableString>(TypeKind::String); }
  int EnumValue() const;
  void SetEnumValue(int value) const;
  AnyRecord Nested() const { return type_->record.get(Checked(TypeKind::Record)); }
  void SetNested(AnyRecord record) const { type_->record.set(Checked(TypeKind::Record), std::move(record)); }

  std::size_t Count() const { return type_->list.size(Checked(TypeKind::List)); }
  Slot At(std::size_t index) const;
  // Adds a zero, an empty string or a null record.
  Slot Append() const;
  void Clear() const { type_->list.reset(Checked(TypeKind::List), false); }
  // Copies a list of the same type that holds no records, in one step; false, and nothing done, for anything else.
  bool AssignPlainList(Slot from) const;

  // Strings, records and lists can be null.
  bool IsNull() const;
  void SetNull() const;

 private:
  void* Checked(TypeKind kind) const {
    if (kind != Kind()) ThrowWrongKind();
    return data_;
  }
  template <class T>
  T& As(TypeKind kind) const {
    return *static_cast<T*>(Checked(kind));
  }
  [[noreturn]] static void ThrowWrongKind();

  const TypeInfo* type_;
  void* data_;
};

// Visits every field and list element, each before what it contains, so the visitor may change the slot it is given.
// Paths read "item_list[2].count"; an element comes with the field of its list.
using Visitor = std::function<void(const std::string& path, const FieldInfo& field, Slot slot)>;
void Walk(const AnyRecord& record, const Visitor& visit);

// Whether the two hold the same, field by field; reals by their bits, so that a copy equals its original.
bool Equal(const AnyRecord& one, const AnyRecord& other);
// The fields, by their index, in which two records of one kind differ, as Equal tells; those `skipped`, in increasing
// order, are not compared.
std::vector<std::size_t> DifferingFields(const AnyRecord& one, const AnyRecord& other,
                                         std::span<const std::size_t> skipped = {});
// Copies these fields of `from` into `to`, of the same kind, sharing nothing with `from`.
void CopyFields(const AnyRecord& from, const AnyRecord& to, std::span<const std::size_t> fields);

// Everything that the schemas of one area define.
class Catalog {
 public:
  void Add(const RecordInfo& info);
  void Add(const EnumInfo& info) { enums_.push_back(&info); }

  // Null for an unknown name.
  const RecordInfo* Find(std::string_view name) const;
  const std::vector<const RecordInfo*>& Records() const { return records_; }
  const std::vector<const EnumInfo*>& Enums() const { return enums_; }

 private:
  std::vector<const RecordInfo*> records_;
  std::vector<const EnumInfo*> enums_;
  std::map<std::string_view, const RecordInfo*> byName_;
};

}  // namespace kest::records
