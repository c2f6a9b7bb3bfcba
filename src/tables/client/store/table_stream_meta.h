// The index of the stored tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kest {

struct KeMetaFileInfo {
  // Of the file as it is stored.
  std::uint32_t Crc = 0;
  std::int64_t Size = 0;
  bool Encrypt = false;
  std::string DLC;
};

struct KeMetaTableJson {
  using Files = std::map<std::string, KeMetaFileInfo, std::less<>>;

  static constexpr std::string_view kFileName = "Meta.Table.json";

  // The server's version of the tables; 0 when unknown.
  int Version = 0;
  int BuiltNum = 0;
  std::string BuiltAt;
  Files JsonInfos;
  Files DLCInfos;
};

namespace KeTableStreamMetaMaker {
// Lists the folder's JSON files. Throws IoError.
KeMetaTableJson Create(int version, bool useEncrypt, const std::filesystem::path& jsonFolder);
}  // namespace KeTableStreamMetaMaker

namespace KeTableStreamMetaParser {
std::string Serialize(const KeMetaTableJson& meta);
// The empty text gives an empty index; a damaged one throws.
KeMetaTableJson Deserialize(std::string_view jsonText);
}  // namespace KeTableStreamMetaParser

// Why the files in the folder are not the server's current tables; nothing when they are.
std::optional<std::string> ValidateJsonFiles(const KeMetaTableJson& meta, int serverVersion,
                                             const std::filesystem::path& jsonFolder);

}  // namespace kest
