/*
 * Builds the index of a folder of table files, turns it into JSON text and back, and checks a
 * folder against it. Create takes the CRC and size of the files as they lie on the device, so it
 * has to run after they are stored. Serialize and Deserialize share their key names and must
 * change together. ValidateJsonFiles then compares the index's version with the server's and
 * recomputes each CRC.
 */
#include "tables/client/store/table_stream_meta.h"

#include "core/debug.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// With its bytes reversed, as in the bundle metas.
std::uint32_t FileCrc(const fs::path& path) { return ReverseBytes(Crc32OfFile(path)); }

[[noreturn]] void ThrowDamaged(std::string_view key) { throw IoError(Format("the table index has no valid {0}", key)); }

// The index writes every number and flag as a string.
template <class T>
T Field(const json::Value& object, std::string_view key, std::optional<T> (*parse)(std::string_view)) {
  // A value that does not parse condemns the whole index instead of passing as zero, which could
  // be taken for a real version or CRC.
  const std::optional<T> value = parse(object[key].AsString());
  if (!value) ThrowDamaged(key);
  return *value;
}

json::Value SerializeFileInfo(const KeMetaTableJson::Files& files) {
  json::Object members;
  // The map is sorted by name, so equal file lists are written in the same order.
  for (const auto& [name, info] : files) {
    members.push_back({name, json::Object{{"Encrypt", ToString(info.Encrypt)},
                                          {"Crc", ToString(info.Crc)},
                                          {"Size", ToString(info.Size)},
                                          {"DLC", info.DLC}}});
  }
  return members;
}

KeMetaTableJson::Files DeserializeFileInfo(const json::Value& root, std::string_view key) {
  // A section without files must still be there as an empty object.
  if (!root[key].IsObject()) ThrowDamaged(key);
  KeMetaTableJson::Files files;
  for (const auto& [name, info] : root[key].Members()) {
    files[name] = {.Crc = Field(info, "Crc", ParseUInt32),
                   .Size = Field(info, "Size", ParseInt64),
                   .Encrypt = Field(info, "Encrypt", ParseBool),
                   .DLC = info["DLC"].AsString()};
  }
  return files;
}

}  // namespace

KeMetaTableJson KeTableStreamMetaMaker::Create(int version, bool useEncrypt, const fs::path& jsonFolder) {
  KeMetaTableJson meta{.Version = version, .BuiltAt = DateTime::Now().ToString("yyyy/MM/dd HH:mm:ss")};
  for (const fs::path& file : ListFiles(jsonFolder)) {
    const std::string name = file.filename();
    // The test looks anywhere in the name: "a.json" is listed, "a.json.meta" and "a.zip" are not.
    if (Contains(name, ".meta") || !Contains(name, ".json")) continue;
    // The Encrypt flag is the caller's word; the file's contents are not examined for it.
    meta.JsonInfos[name] = {
        .Crc = FileCrc(file), .Size = static_cast<std::int64_t>(fs::file_size(file)), .Encrypt = useEncrypt};
  }
  return meta;
}

// JsonInfos goes under the key "AssetBundles", and Deserialize looks for it there.
std::string KeTableStreamMetaParser::Serialize(const KeMetaTableJson& meta) {
  const json::Value root = json::Object{{"MetaVersion", ToString(meta.Version)},
                                        {"BuiltNum", ToString(meta.BuiltNum)},
                                        {"BuiltAt", meta.BuiltAt},
                                        {"AssetBundles", SerializeFileInfo(meta.JsonInfos)},
                                        {"DLCs", SerializeFileInfo(meta.DLCInfos)}};
  return root.ToJson();
}

KeMetaTableJson KeTableStreamMetaParser::Deserialize(std::string_view jsonText) {
  if (jsonText.empty()) {
    KeDebug::LogWarning("json text is null");
    // This index has version 0, which ValidateJsonFiles refuses, so a store without an index never
    // counts as current.
    return {};
  }
  const json::Value root = json::Parse(jsonText);
  return {.Version = Field(root, "MetaVersion", ParseInt),
          .BuiltNum = Field(root, "BuiltNum", ParseInt),
          .BuiltAt = root["BuiltAt"].AsString(),
          .JsonInfos = DeserializeFileInfo(root, "AssetBundles"),
          .DLCInfos = DeserializeFileInfo(root, "DLCs")};
}

std::optional<std::string> ValidateJsonFiles(const KeMetaTableJson& meta, int serverVersion,
                                             const fs::path& jsonFolder) {
  // Zero is refused on its own because two unknown versions would otherwise be equal. Meta 41
  // against server 42 fails here as well, before a file is read.
  if (meta.Version == 0 || meta.Version != serverVersion) {
    return Format("failure that metaInfo vesion is invalid - meta:{0} - server:{1}", meta.Version, serverVersion);
  }
  try {
    // The index decides what is checked: a file in the folder that it does not list is passed
    // over. The first mismatch ends the check.
    for (const auto& [name, info] : meta.JsonInfos) {
      // An index lists the one it replaced.
      if (name == KeMetaTableJson::kFileName) continue;
      // FileCrc also made the value in the index, so both have the same byte order; a CRC of
      // 0x12345678 appears as 0x78563412 in both.
      const std::uint32_t crc = FileCrc(jsonFolder / name);
      if (crc != info.Crc) return Format("failure : {0} fileCrc={1}, metaCrc={2}", name, crc, info.Crc);
    }
  } catch (const IoError& error) {
    // A file that cannot be read counts as a failed check, so the caller gets a reason and no
    // exception.
    return Format("failure : {0}", error.what());
  }
  return std::nullopt;
}

}  // namespace kest
