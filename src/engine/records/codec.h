// Records to and from JSON. Decoding throws json::ParseError on bad input, and gives null where the JSON says so.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/reader.h"
#include "engine/records/record.h"

namespace kest::json {
class Writer;
}

namespace kest::records {

AnyRecord Read(json::Reader& reader, const RecordInfo& info);
AnyRecord Decode(std::string_view text, const RecordInfo& info);
// An array of records, such as a table file. Null, for the array or an element, is an error.
std::vector<AnyRecord> DecodeList(std::string_view text, const RecordInfo& info);
// The keys that no field knows, which decoding on this thread has passed over so far, all told: in a table, a misspelt
// or damaged key would otherwise read as its field's default without a word.
std::uint64_t PassedOverKeys();

void Write(json::Writer& writer, const AnyRecord& record);
std::string Encode(const AnyRecord& record);
std::string Encode(const RecordInfo& info, const void* record);

// A record's encoding, and, as an object, those of its fields that are encoded otherwise in `before`, a record of the
// same kind; all of them when `before` is null.
struct EncodedChange {
  std::string whole;
  std::string changed;
};
EncodedChange EncodeChange(const AnyRecord& record, const AnyRecord& before);
// Only these fields of the record, by their index, as an object.
std::string EncodeFields(const AnyRecord& record, std::span<const std::size_t> fields);

template <Record T>
Ref<T> Decode(std::string_view text) {
  return Decode(text, T::kInfo).template As<T>();
}

template <Record T>
List<Ref<T>> DecodeList(std::string_view text) {
  List<Ref<T>> records;
  for (const AnyRecord& record : DecodeList(text, T::kInfo)) records.push_back(record.As<T>());
  return records;
}

template <Record T>
std::string Encode(const T& record) {
  return Encode(T::kInfo, &record);
}

}  // namespace kest::records
