/*
 * Stores battle records as files in one folder and reads them back. Naming, trimming and
 * ReadLastBattle rely on ListFiles giving the files in name order, so that the last one is the
 * newest.
 */
#include "battle/battle_history.h"

#include <cstdlib>

#include "core/debug.h"
#include "engine/io/files.h"
#include "engine/records/codec.h"
#include "engine/text/date_time.h"
#include "engine/text/format.h"

namespace kest {

namespace {

constexpr std::string_view kExtension = ".json";

// Names sort as the records were written, even when the clock has not moved on since the newest.
std::string NextName(const std::vector<std::filesystem::path>& kept) {
  const std::string stamp = DateTime::UtcNow().ToString("yyyyMMdd_HHmmss_fff");
  int sequence = 0;
  if (!kept.empty()) {
    const std::string newest = kept.back().stem().string();
    // Within the same millisecond the number goes on from the newest file: 000004 is followed by
    // 000005. The zeros keep 10 sorted after 9.
    if (newest.starts_with(stamp + "_")) sequence = std::atoi(newest.c_str() + stamp.size() + 1) + 1;
  }
  return Format("{0}_{1:D6}{2}", stamp, sequence, kExtension);
}

}  // namespace

namespace KeBattleHistoryWriter {

std::filesystem::path Folder() { return DataFolder() / FolderName; }

void Write(const BattleStartProto& record) {
  WriteFile(Folder() / NextName(ListFiles(Folder())), records::Encode(record));
  const std::vector<std::filesystem::path> kept = ListFiles(Folder());
  std::error_code ignored;
  // Adding on the left avoids an unsigned underflow when there are few files. With 12 files and a
  // limit of 10, the first two go; one that cannot be deleted is tried again at the next write.
  for (std::size_t i = 0; i + MaxLogFiles < kept.size(); ++i) std::filesystem::remove(kept[i], ignored);
}

}  // namespace KeBattleHistoryWriter

namespace KeBattleHistoryReader {

// The result is never null: a failure is logged and gives an empty record.
Ref<BattleStartProto> Read(const std::filesystem::path& path) {
  const std::filesystem::path file = path.is_absolute() ? path : KeBattleHistoryWriter::Folder() / path;
  try {
    if (Ref<BattleStartProto> record = records::Decode<BattleStartProto>(ReadTextFile(file))) return record;
    KeDebug::LogError(Format("{0} holds no battle", file.string()));
  } catch (const std::exception& error) {
    KeDebug::LogError(Format("{0} cannot be read as a battle: {1}", file.string(), error.what()));
  }
  return MakeRef<BattleStartProto>();
}

Ref<BattleStartProto> ReadLastBattle() {
  const std::vector<std::filesystem::path> kept = ListFiles(KeBattleHistoryWriter::Folder());
  return kept.empty() ? MakeRef<BattleStartProto>() : Read(kept.back());
}

}  // namespace KeBattleHistoryReader
}  // namespace kest
