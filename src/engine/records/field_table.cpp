/*
 * Copies, compares and walks records whose C++ type is not known here, using the tables that
 * describe their fields. A table entry and a record's address make a Slot, which checks the kind
 * asked for before it touches the memory. Copy and Clone call each other to go down through nested
 * records and lists, as do SameSlots and Equal, and WalkSlot and WalkRecord. Tables are told apart
 * by address, so each record type needs exactly one RecordInfo, which must outlive its records.
 */
#include "engine/records/field_table.h"

#include <fmt/core.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace kest::records {
namespace {

void Copy(Slot from, Slot to) {
  // Null has to be written too, since the target may hold a default or an older value. Kinds that
  // cannot be null never get here, so SetNull does not throw.
  if (from.IsNull()) return to.SetNull();
  switch (from.Kind()) {
    case TypeKind::Int: to.Int() = from.Int(); return;
    case TypeKind::Long: to.Long() = from.Long(); return;
    case TypeKind::Float: to.Float() = from.Float(); return;
    case TypeKind::Double: to.Double() = from.Double(); return;
    case TypeKind::Bool: to.Bool() = from.Bool(); return;
    case TypeKind::String: to.String() = from.String(); return;
    case TypeKind::Enum: return to.SetEnumValue(from.EnumValue());
    case TypeKind::Record: return to.SetNested(Clone(from.Nested()));
    case TypeKind::List:
      // Most lists in an account hold numbers, which the server copies at every request.
      if (to.AssignPlainList(from)) return;
      // Leaves the list empty but not null, so an empty source stays distinct from a null one.
      to.Clear();
      // Each appended slot is filled at once, because the next Append may move the elements and
      // leave it dangling.
      for (std::size_t i = 0; i < from.Count(); ++i) Copy(from.At(i), to.Append());
      return;
  }
}

bool SameSlots(Slot one, Slot other) {
  switch (one.Kind()) {
    case TypeKind::Int: return one.Int() == other.Int();
    case TypeKind::Long: return one.Long() == other.Long();
    case TypeKind::Float:
      // By bits, a NaN equals its own copy, while 0.0 and -0.0 differ.
      return std::bit_cast<std::uint32_t>(one.Float()) == std::bit_cast<std::uint32_t>(other.Float());
    case TypeKind::Double:
      return std::bit_cast<std::uint64_t>(one.Double()) == std::bit_cast<std::uint64_t>(other.Double());
    case TypeKind::Bool: return one.Bool() == other.Bool();
    case TypeKind::String: return one.IsNull() == other.IsNull() && one.String() == other.String();
    case TypeKind::Enum: return one.EnumValue() == other.EnumValue();
    case TypeKind::Record: return Equal(one.Nested(), other.Nested());
    case TypeKind::List:
      if (one.IsNull() != other.IsNull() || one.Count() != other.Count()) return false;
      for (std::size_t i = 0; i < one.Count(); ++i) {
        if (!SameSlots(one.At(i), other.At(i))) return false;
      }
      return true;
  }
  return false;
}

void WalkRecord(const AnyRecord& record, const std::string& prefix, const Visitor& visit);

void WalkSlot(const std::string& path, const FieldInfo& field, Slot slot, const Visitor& visit) {
  visit(path, field, slot);
  // Nested is fetched after the visit, so a record the visitor put there is the one walked. The
  // temporary shares ownership, which keeps it alive until its walk ends.
  if (slot.Kind() == TypeKind::Record) WalkRecord(slot.Nested(), path + '.', visit);
  if (slot.Kind() != TypeKind::List) return;
  for (std::size_t i = 0; i < slot.Count(); ++i) WalkSlot(fmt::format("{}[{}]", path, i), field, slot.At(i), visit);
}

void WalkRecord(const AnyRecord& record, const std::string& prefix, const Visitor& visit) {
  if (!record) return;
  for (const FieldInfo& field : record.Info().fields) {
    WalkSlot(prefix + std::string(field.Key()), field, {field, record.Data()}, visit);
  }
}

}  // namespace

AnyRecord AnyRecord::New(const RecordInfo& info) {
  AnyRecord record;
  record.info_ = &info;
  record.shared_ = info.make();
  return record;
}

void AnyRecord::ThrowIsNull() { ThrowNull(typeid(AnyRecord)); }

AnyRecord Clone(const AnyRecord& record) {
  if (!record) return {};
  AnyRecord copy = AnyRecord::New(record.Info());
  // A record referred to from two fields becomes two separate copies.
  for (const FieldInfo& field : record.Info().fields) Copy({field, record.Data()}, {field, copy.Data()});
  return copy;
}

bool Equal(const AnyRecord& one, const AnyRecord& other) {
  if (!one || !other) return !one == !other;
  if (&one.Info() != &other.Info()) return false;
  if (one.Data() == other.Data()) return true;
  return std::ranges::all_of(
      one.Info().fields, [&](const FieldInfo& field) { return SameSlots({field, one.Data()}, {field, other.Data()}); });
}

std::vector<std::size_t> DifferingFields(const AnyRecord& one, const AnyRecord& other,
                                         std::span<const std::size_t> skipped) {
  if (&one.Info() != &other.Info()) throw std::logic_error("fields compared with another kind of record");
  std::vector<std::size_t> fields;
  const std::span<const FieldInfo> all = one.Info().fields;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Only the front of `skipped` is tested: with four fields and {1, 3}, fields 0 and 2 are
    // compared. Given {3, 1}, field 1 would be compared, as 3 is still in front when it comes up.
    if (!skipped.empty() && skipped.front() == i) {
      skipped = skipped.subspan(1);
      continue;
    }
    if (!SameSlots({all[i], one.Data()}, {all[i], other.Data()})) fields.push_back(i);
  }
  return fields;
}

void CopyFields(const AnyRecord& from, const AnyRecord& to, std::span<const std::size_t> fields) {
  if (&from.Info() != &to.Info()) throw std::logic_error("fields copied into another kind of record");
  for (const std::size_t i : fields) {
    // The index is not checked, so it must be below the number of fields, as those from
    // DifferingFields are.
    const FieldInfo& field = from.Info().fields[i];
    Copy({field, from.Data()}, {field, to.Data()});
  }
}

const FieldInfo* RecordInfo::Find(std::string_view key) const {
  for (const FieldInfo& field : fields) {
    // Key drops the quotation marks and the colon, so "id": is found as id.
    if (field.Key() == key) return &field;
  }
  return nullptr;
}

// Every enumeration rests on int, but may not be accessed as one.
int Slot::EnumValue() const {
  int value;
  std::memcpy(&value, Checked(TypeKind::Enum), sizeof value);
  return value;
}

void Slot::SetEnumValue(int value) const { std::memcpy(Checked(TypeKind::Enum), &value, sizeof value); }

Slot Slot::At(std::size_t index) const {
  void* const element = type_->list.at(Checked(TypeKind::List), index);
  return {*type_->list.element, element};
}

bool Slot::AssignPlainList(Slot from) const {
  // Once these tests pass, both slots are lists of one type, so their data can be used without
  // Checked.
  if (Kind() != TypeKind::List || from.type_ != type_ || !type_->list.assign) return false;
  type_->list.assign(data_, from.data_);
  return true;
}

Slot Slot::Append() const {
  void* const element = type_->list.append(Checked(TypeKind::List));
  return {*type_->list.element, element};
}

bool Slot::IsNull() const {
  switch (Kind()) {
    case TypeKind::String: return String().IsNull();
    case TypeKind::Record: return !Nested();
    case TypeKind::List: return type_->list.isNull(data_);
    default: return false;
  }
}

void Slot::SetNull() const {
  switch (Kind()) {
    case TypeKind::String: String() = nullptr; return;
    // An empty AnyRecord matches no type, so its As gives the null reference that is stored.
    case TypeKind::Record: return SetNested({});
    case TypeKind::List: return type_->list.reset(data_, true);
    default: ThrowWrongKind();
  }
}

void Slot::ThrowWrongKind() { throw std::logic_error("a record's field was used as another kind than it is"); }

void Walk(const AnyRecord& record, const Visitor& visit) { WalkRecord(record, "", visit); }

void Catalog::Add(const RecordInfo& info) {
  records_.push_back(&info);
  // The key is a view of the info's name, which must outlive the catalog. For a repeated name the
  // first info stays the one found, though Records lists both.
  byName_.emplace(info.name, &info);
}

const RecordInfo* Catalog::Find(std::string_view name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

}  // namespace kest::records
