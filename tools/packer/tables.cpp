/*
 * Collects the JSON tables and the string tables, and wraps a set of tables into the archive for a
 * sync. ReadTables checks that each table file is well formed but passes its text on byte for
 * byte. MakeSyncBundle packs the tables into an inner zip, derives the version from that zip's
 * checksum, and puts both into an outer zip made with the password.
 */
#include "packer/tables.h"

#include <fmt/format.h>

#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/zip.h"
#include "engine/json/reader.h"
#include "packer/cache.h"
#include "tables/table_sources.h"

namespace kest::packer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLanguages[] = {"English", "Korean", "Japanese", "ChineseTraditional", "ChineseSimplified"};

// Until there are translations, every language reads the English texts.
void AddInEveryLanguage(Assets& tables, std::string_view table, const KeStringSources::Texts& texts) {
  const std::string json = KeStringSources::ToJson(texts);
  // Gives names such as "String_Korean.json".
  for (const auto language : kLanguages) tables[fmt::format("{}_{}.json", table, language)] = json;
}

void AddStringTables(const fs::path& folder, Tables& tables) {
  const KeStringSources strings = KeStringSources::ReadFolder(folder);
  AddInEveryLanguage(tables.builtin, "AppString", strings.AppString);
  AddInEveryLanguage(tables.served, "StoryString", strings.StoryString);
  AddInEveryLanguage(tables.served, "String", strings.String);
}

void CheckRows(const fs::path& file, const std::string& text) {
  try {
    json::Reader reader(text);
    // The top level must be an array. Its elements are only skipped over, so this checks syntax
    // and not the fields of a row.
    reader.BeginArray();
    while (reader.NextElement()) reader.Skip();
    if (reader.Offset() != text.size()) reader.FailExpecting("the end of the file");
  } catch (const json::ParseError& error) {
    // Turns the parser's byte offset into the file and line that a PackError starts with.
    throw PackError(PlaceOf(file, text, error.Offset()), error.what());
  }
}

}  // namespace

Tables ReadTables(const fs::path& resources, Cache& cache) {
  Tables tables;
  for (const auto& file : FilesBelow(resources / "tables", ".json")) {
    const std::string text = ReadFile(file);
    // The key holds the whole text, so an edited table counts as a new entry. The stored value is
    // only a marker; a malformed table leaves the callback by an exception.
    cache.Get("table " + text, [&] {
      CheckRows(file, text);
      return "well formed";
    });
    tables.served[file.filename()] = text;
  }
  AddStringTables(resources / "strings", tables);
  return tables;
}

SyncBundle MakeSyncBundle(const Assets& tables, const std::string& password) {
  ZipWriter inner;
  // Assets is a sorted map, so the entries go in by name whatever order they were read in. The
  // version depends on this, being a checksum of the archive's bytes.
  for (const auto& [name, text] : tables) inner.Add(name, text, false);
  const std::string innerZip = inner.Finish();

  constexpr std::uint32_t kVersionCount = 999'999'999;
  // The remainder plus one lies between 1 and 999,999,999, never 0: a checksum of 4,294,967,295
  // gives 294,967,300.
  const std::string info = fmt::format(R"({{"version":{}}})", Crc32(innerZip) % kVersionCount + 1);
  ZipWriter outer(password);
  outer.Add("_bundleInfo.json", info);
  outer.Add("tables.zip", innerZip);
  return {info, outer.Finish()};
}

}  // namespace kest::packer
