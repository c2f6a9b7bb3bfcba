// Battle records kept on the device, for the battle test bed to play again.
#pragma once

#include <filesystem>
#include <string_view>

#include "protocol/core/battle.h"

namespace kest {

namespace KeBattleHistoryWriter {

inline constexpr std::string_view FolderName = "Logs_BattleJson";
inline constexpr int MaxLogFiles = 30;

// In the data folder.
std::filesystem::path Folder();
// As the newest, letting the oldest go beyond MaxLogFiles.
void Write(const BattleStartProto& record);

}  // namespace KeBattleHistoryWriter

namespace KeBattleHistoryReader {

// A relative path is taken from the writer's folder. A file that cannot be read logs an error and gives an empty
// record, which ends at once.
Ref<BattleStartProto> Read(const std::filesystem::path& path);
// The newest that the writer kept; an empty record when there is none.
Ref<BattleStartProto> ReadLastBattle();

}  // namespace KeBattleHistoryReader
}  // namespace kest
