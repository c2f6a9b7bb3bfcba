#include "packer/tables.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/zip.h"
#include "engine/json/reader.h"
#include "engine/json/writer.h"
#include "engine/text/strings.h"
#include "packer/cache.h"

namespace kest::packer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLanguages[] = {"English", "Korean", "Japanese", "ChineseTraditional", "ChineseSimplified"};
constexpr int kFirstStoryId = 20'000'000;
constexpr int kLastStoryId = 39'999'999;

std::string Unescape(std::string_view text, const Line& line) {
  std::string plain;
  for (std::size_t slash; (slash = text.find('\\')) != text.npos; text.remove_prefix(slash + 2)) {
    constexpr std::string_view kLetters = "nts\\";
    constexpr std::string_view kMeanings = "\n\t \\";
    const std::size_t kind = slash + 1 < text.size() ? kLetters.find(text[slash + 1]) : kLetters.npos;
    if (kind == kLetters.npos) line.Fail(R"(the escapes are \n, \t, \s and \\)");
    plain.append(text.substr(0, slash)).push_back(kMeanings[kind]);
  }
  return plain.append(text);
}

std::string Quoted(std::string_view text) {
  json::Writer writer;
  writer.WriteString(text);
  return std::move(writer).Text();
}

// Until there are translations, every language reads the English texts.
void AddInEveryLanguage(Assets& tables, std::string_view table, const std::vector<std::string>& rows) {
  const std::string json = fmt::format("[\n{}\n]\n", fmt::join(rows, ",\n"));
  for (const auto language : kLanguages) tables[fmt::format("{}_{}.json", table, language)] = json;
}

void AddStringTables(const fs::path& folder, Tables& tables) {
  std::map<int, std::string> places;
  std::vector<std::string> builtinRows;
  std::vector<std::string> storyRows;
  std::vector<std::string> otherRows;
  for (const auto& file : FilesBelow(folder, ".txt")) {
    const bool isBuiltin = file.filename().string().starts_with("builtin");
    for (const Line& line : ReadUnsplitLines(file)) {
      const std::string_view text = line.text;
      const std::size_t idEnd = std::min(text.find_first_of(" \t"), text.size());
      const std::optional<int> id = ParseInt(text.substr(0, idEnd));
      if (!id) line.Fail("expected an id, then the text");
      if (const auto [first, isNew] = places.try_emplace(*id, line.place); !isNew) {
        line.Fail(fmt::format("the id {} is already used at {}", *id, first->second));
      }
      const bool isStory = *id >= kFirstStoryId && *id <= kLastStoryId;
      auto& rows = isBuiltin ? builtinRows : isStory ? storyRows : otherRows;
      const std::string plain = Unescape(TrimStart(text.substr(idEnd), " \t"), line);
      rows.push_back(fmt::format(R"({{"Id":{},"Str":{}}})", *id, Quoted(plain)));
    }
  }
  AddInEveryLanguage(tables.builtin, "AppString", builtinRows);
  AddInEveryLanguage(tables.served, "StoryString", storyRows);
  AddInEveryLanguage(tables.served, "String", otherRows);
}

void CheckRows(const fs::path& file, const std::string& text) {
  try {
    json::Reader reader(text);
    reader.BeginArray();
    while (reader.NextElement()) reader.Skip();
    if (reader.Offset() != text.size()) reader.FailExpecting("the end of the file");
  } catch (const json::ParseError& error) {
    throw PackError(PlaceOf(file, text, error.Offset()), error.what());
  }
}

}  // namespace

Tables ReadTables(const fs::path& resources, Cache& cache) {
  Tables tables;
  for (const auto& file : FilesBelow(resources / "tables", ".json")) {
    const std::string text = ReadFile(file);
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
  for (const auto& [name, text] : tables) inner.Add(name, text, false);
  const std::string innerZip = inner.Finish();

  constexpr std::uint32_t kVersionCount = 999'999'999;
  const std::string info = fmt::format(R"({{"version":{}}})", Crc32(innerZip) % kVersionCount + 1);
  ZipWriter outer(password);
  outer.Add("_bundleInfo.json", info);
  outer.Add("tables.zip", innerZip);
  return {info, outer.Finish()};
}

}  // namespace kest::packer
