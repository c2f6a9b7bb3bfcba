/*
 * Turns records into JSON and back by walking the field table that describes each kind. Decoding
 * lets a generated reader, where there is one, take the keys that come in order; the slower path
 * then reads what is left by each field's kind. The record's dialect decides how loosely values
 * are read and how enums are written. Encoding can also note where each value lies in the text,
 * which is how two records are compared field by field.
 */
#include "engine/records/codec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/json/writer.h"
#include "engine/records/field_reader.h"
#include "engine/records/field_table.h"

namespace kest::records {
namespace {

thread_local std::uint64_t passedOver = 0;

// The whole text must be the number: "12" gives 12, while "12a", "+5", an empty text and a value
// too large for an int give nothing.
std::optional<int> DecimalValue(std::string_view text) {
  int value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc{} && stop == end ? std::optional(value) : std::nullopt;
}

// Spreadsheets export whole numbers as 3.0 or 1E+10.
template <class Integer>
Integer ReadRealAsInteger(json::Reader& reader) {
  // A copy from before the number, so that a failure is reported where the number starts.
  const json::Reader start = reader;
  const double value = reader.ReadDouble();
  // The lowest value negated is a power of two, which a double holds exactly; the highest 64-bit
  // value would be rounded up. Hence the upper bound is exclusive. A fraction within range is cut
  // off: 3.7 gives 3.
  const double limit = -static_cast<double>(std::numeric_limits<Integer>::min());
  if (value < -limit || value >= limit) start.FailExpecting("an integer within range");
  return static_cast<Integer>(value);
}

// Reads what only a table may hold, and says whether it did.
bool TryReadLoosely(json::Reader& reader, Slot slot) {
  // Strings and lists can be null themselves, so ReadSlot handles their nulls. For the other kinds
  // a null counts as read and leaves the slot with what it held.
  if (slot.Kind() == TypeKind::String || slot.Kind() == TypeKind::List) return false;
  if (reader.TryNull()) return true;
  if (slot.Kind() != TypeKind::Int && slot.Kind() != TypeKind::Long) return false;
  // Plain integers go to the exact reading, since a double would lose digits of a long beyond
  // 2^53.
  if (reader.PeekInteger()) return false;
  if (slot.Kind() == TypeKind::Int) {
    slot.Int() = ReadRealAsInteger<int>(reader);
  } else {
    slot.Long() = ReadRealAsInteger<std::int64_t>(reader);
  }
  return true;
}

void ReadSlot(json::Reader& reader, Slot slot, Dialect dialect) {
  if (dialect == Dialect::Table && TryReadLoosely(reader, slot)) return;
  switch (slot.Kind()) {
    case TypeKind::Int: slot.Int() = reader.ReadInt(); return;
    case TypeKind::Long: slot.Long() = reader.ReadLong(); return;
    case TypeKind::Float: slot.Float() = reader.ReadFloat(); return;
    case TypeKind::Double: slot.Double() = reader.ReadDouble(); return;
    case TypeKind::Bool: slot.Bool() = reader.ReadBool(); return;
    case TypeKind::String: return reader.TryNull() ? slot.SetNull() : ReadStringValue(reader, slot.String());
    case TypeKind::Enum: return slot.SetEnumValue(ReadEnumValue(reader, slot.Type().enumeration()));
    case TypeKind::Record: return slot.SetNested(Read(reader, *slot.Type().record.info));
    case TypeKind::List:
      if (reader.TryNull()) return slot.SetNull();
      // What the list held, such as a default or the value of an earlier duplicate key, goes
      // before elements are appended.
      slot.Clear();
      for (reader.BeginArray(); reader.NextElement();) ReadSlot(reader, slot.Append(), dialect);
      return;
  }
}

AnyRecord ReadObject(json::Reader& reader, const RecordInfo& info) {
  AnyRecord record = AnyRecord::New(info);
  ReadInto(reader, info, record.Data());
  return record;
}

void WriteSlot(json::Writer& writer, Slot slot, Dialect dialect) {
  if (slot.IsNull()) return writer.WriteNull();
  switch (slot.Kind()) {
    case TypeKind::Int: return writer.WriteInt(slot.Int());
    case TypeKind::Long: return writer.WriteInt(slot.Long());
    case TypeKind::Float: return writer.WriteFloat(slot.Float());
    case TypeKind::Double: return writer.WriteDouble(slot.Double());
    case TypeKind::Bool: return writer.WriteBool(slot.Bool());
    case TypeKind::String: return writer.WriteString(slot.String());
    case TypeKind::Enum:
      // ReadEnumValue takes numbers as well as names, so either form can be read back.
      if (dialect == Dialect::Table) return writer.WriteInt(slot.EnumValue());
      return writer.WriteString(slot.Type().enumeration().NameOf(slot.EnumValue()));
    case TypeKind::Record: return Write(writer, slot.Nested());
    case TypeKind::List:
      writer.BeginArray();
      for (std::size_t i = 0; i < slot.Count(); ++i) WriteSlot(writer, slot.At(i), dialect);
      return writer.EndArray();
  }
}

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// `values`, when given, learns where each field's value begins and ends in the text.
void WriteObject(json::Writer& writer, const RecordInfo& info, const void* record, Ranges* values = nullptr) {
  writer.BeginObject();
  for (const FieldInfo& field : info.fields) {
    writer.WriteEncodedKey(field.encodedKey);
    // Taken after the key, so the range covers the value alone. Offsets stay good when the text
    // grows and moves, as views would not.
    const std::size_t start = writer.Text().size();
    WriteSlot(writer, {field, const_cast<void*>(record)}, info.dialect);
    if (values) values->emplace_back(start, writer.Text().size());
  }
  writer.EndObject();
}

}  // namespace

int ReadEnumValue(json::Reader& reader, const EnumInfo& info) {
  // Nearly all come as a member's plain name right after the key.
  const json::Reader start = reader;
  if (ShortBytes name; reader.TryShortPlainString(name)) {
    if (const std::optional<int> value = info.ValueOf(name)) return *value;
    // An unknown name is read again from its start below, where it may still prove to be a number
    // in quotation marks.
    reader = start;
  } else if (std::string_view name; reader.TryPlainString(name)) {
    if (const std::optional<int> value = info.ValueOf(name)) return *value;
    reader = start;
  }
  const json::Kind kind = reader.Peek();
  // A number is taken as it is, without a check that a member has that value.
  if (kind == json::Kind::Number) return reader.ReadInt();
  if (kind != json::Kind::String) throw json::ParseError("Can't parse JSON to Enum format.", reader.Offset());

  std::string scratch;
  const std::string_view name = reader.ReadString(scratch);
  if (const std::optional<int> value = info.ValueOf(name)) return *value;
  if (const std::optional<int> value = DecimalValue(name)) return *value;
  start.FailExpecting("a member of " + std::string(info.TypeName()));
}

void ReadStringValue(json::Reader& reader, NullableString& text) {
  std::string scratch;
  text = reader.ReadString(scratch);
}

void ReadInto(json::Reader& reader, const RecordInfo& info, void* record) {
  FieldReader fields(reader, info);
  if (info.read) info.read(fields, record);
  fields.Finish(record);
}

bool FieldReader::TakeKey(std::string_view key) {
  // The comma is passed only once. With fields a, b and c and the text {"a":1,"c":3}, trying b
  // passes the comma and fails, and the state stays at KeyNext, so c is then tried at the same
  // place.
  if (state_ == State::AfterValue) state_ = reader_.NextMember() ? State::KeyNext : State::Ended;
  return state_ == State::KeyNext && reader_.TryBytes(key);
}

void FieldReader::Open() {
  reader_.BeginObject();
  state_ = reader_.NextMember() ? State::KeyNext : State::Ended;
}

bool FieldReader::TakeFirstKey(std::string_view key) {
  Open();
  return state_ == State::KeyNext && reader_.TryBytes(key);
}

void FieldReader::FinishSlowly(void* record) {
  if (state_ == State::Unopened) Open();
  if (state_ == State::AfterValue) state_ = reader_.NextMember() ? State::KeyNext : State::Ended;
  if (state_ == State::Ended) return;
  // Keys nearly always come in the order of the fields, so one comparison finds them. A generated reader has tried
  // every field by then.
  const FieldInfo* const end = info_.fields.data() + info_.fields.size();
  const FieldInfo* expected = info_.read ? end : info_.fields.data();
  for (bool pending = true; pending; pending = reader_.NextMember()) {
    const bool isExpected = expected != end && reader_.TryBytes(expected->encodedKey);
    // A key that is not the expected one is looked up among all fields, so order does not matter,
    // and a key that comes twice is read into its field again.
    const FieldInfo* const field = isExpected ? expected : info_.Find(reader_.ReadRawKey());
    if (!field) {
      ++passedOver;
      reader_.Skip();
      continue;
    }
    ReadSlot(reader_, {*field, record}, info_.dialect);
    // The guess goes on from the field just found, so one key out of place does not spoil those
    // after it. After the last field it equals `end`, which must not be dereferenced.
    expected = field + 1;
  }
}

AnyRecord Read(json::Reader& reader, const RecordInfo& info) {
  return reader.TryNull() ? AnyRecord() : ReadObject(reader, info);
}

AnyRecord Decode(std::string_view text, const RecordInfo& info) {
  json::Reader reader(text);
  return Read(reader, info);
}

std::vector<AnyRecord> DecodeList(std::string_view text, const RecordInfo& info) {
  json::Reader reader(text);
  std::vector<AnyRecord> records;
  for (reader.BeginArray(); reader.NextElement();) records.push_back(ReadObject(reader, info));
  return records;
}

std::uint64_t PassedOverKeys() { return passedOver; }

void Write(json::Writer& writer, const AnyRecord& record) {
  if (!record) return writer.WriteNull();
  WriteObject(writer, record.Info(), record.Data());
}

std::string Encode(const AnyRecord& record) { return record ? Encode(record.Info(), record.Data()) : "null"; }

// The pointer carries no type, so `info` must be the one that describes the object behind it.
std::string Encode(const RecordInfo& info, const void* record) {
  json::Writer writer;
  WriteObject(writer, info, record);
  return std::move(writer).Text();
}

EncodedChange EncodeChange(const AnyRecord& record, const AnyRecord& before) {
  Ranges values;
  json::Writer writer;
  WriteObject(writer, record.Info(), record.Data(), &values);
  EncodedChange change{std::move(writer).Text(), "{"};
  std::string old;
  Ranges oldValues;
  if (before) {
    // One shared description means both encodings list the same fields in the same order, so the
    // ranges can be paired by index.
    if (&before.Info() != &record.Info()) throw std::logic_error("a change compared with another kind of record");
    json::Writer oldWriter;
    WriteObject(oldWriter, before.Info(), before.Data(), &oldValues);
    old = std::move(oldWriter).Text();
  }
  const auto valueOf = [](std::string_view text, std::pair<std::size_t, std::size_t> range) {
    return text.substr(range.first, range.second - range.first);
  };
  // Texts are compared, not values. Where b went from 3 to 2 and a stayed 1, `changed` becomes
  // {"b":2}; with no difference it is {}. The encoded key brings its own quotation marks and
  // colon, and a comma is due once there is more than the opening brace.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view value = valueOf(change.whole, values[i]);
    if (before && value == valueOf(old, oldValues[i])) continue;
    if (change.changed.size() > 1) change.changed += ',';
    change.changed += record.Info().fields[i].encodedKey;
    change.changed += value;
  }
  change.changed += '}';
  return change;
}

// Members come out in the order of the indexes given, each of which must be below the number of
// fields.
std::string EncodeFields(const AnyRecord& record, std::span<const std::size_t> fields) {
  json::Writer writer;
  writer.BeginObject();
  for (const std::size_t index : fields) {
    const FieldInfo& field = record.Info().fields[index];
    writer.WriteEncodedKey(field.encodedKey);
    WriteSlot(writer, {field, record.Data()}, record.Info().dialect);
  }
  writer.EndObject();
  return std::move(writer).Text();
}

}  // namespace kest::records
