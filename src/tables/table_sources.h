// The tables as they are written: rows in resources/tables, texts in resources/strings.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "tables/json_table.h"

namespace kest {

// The English texts, by the table they go into. docs/content.md describes the files.
class KeStringSources {
 public:
  using Texts = std::map<int, std::string>;

  // Both throw, naming file and line, on a malformed line or an id that is already taken.
  static KeStringSources ReadFolder(const std::filesystem::path& folder);
  void Add(const std::filesystem::path& file, std::string_view content);

  // The file of a string table.
  static std::string ToJson(const Texts& texts);

  Texts AppString;
  Texts String;
  Texts StoryString;

 private:
  std::map<int, std::string> m_placeOfId;
};

// Reads any table, the built-in one too, from a folder laid out like resources/. Every language gets the English texts.
KeTableReader TableSourceReader(const std::filesystem::path& resources);

}  // namespace kest
