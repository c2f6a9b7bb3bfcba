/*
 * Reads the options from JSON into memory and writes them back. A load that finds nothing usable
 * falls through to the defaults, which are saved at once.
 */
#include "core/options/option_manager.h"

#include "core/debug.h"
#include "core/singleton_making.h"
#include "engine/io/files.h"
#include "engine/json/reader.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {

KEST_SINGLETON(KeOptionManager);
namespace {

std::optional<KeOptionData> ReadOptions() {
  const std::optional<std::string> text = TryReadFile(DataFolder() / KeOptionManager::FileName);
  if (!text) return std::nullopt;
  try {
    // A byte order mark in front of the text is not part of the JSON, so it comes off before
    // parsing.
    return KeOptionData::FromJson(WithoutByteOrderMark(*text));
  } catch (const json::ParseError& error) {
    KeDebug::LogWarning(Format("{0} is damaged: {1}", KeOptionManager::FileName, error.what()));
    return std::nullopt;
  }
}

}  // namespace

void KeOptionManager::LoadOption() {
  const std::optional<KeOptionData> stored = ReadOptions();
  // A negative Version counts as nothing stored, while 0 is accepted.
  if (!stored || stored->Version < 0) return DefaultOption();
  options = *stored;
}

void KeOptionManager::SaveOption() const {
  try {
    WriteFile(DataFolder() / FileName, options.ToJson());
  } catch (const IoError& error) {
    KeDebug::LogError(error.what());
  }
}

void KeOptionManager::DefaultOption() {
  options = {};
  SaveOption();
}

}  // namespace kest
