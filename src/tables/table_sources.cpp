/*
 * Supplies tables from the source folder: texts come from lines of an id and a text, other tables
 * from JSON files. ReadFolder passes each text file to Add, which sorts its lines into three maps,
 * and ToJson writes a map as rows when its table is asked for. The texts are read once, when the
 * reader is made, so later edits to them need a new reader, while other tables are read from disk
 * at each call.
 */
#include "tables/table_sources.h"

#include <array>

#include "engine/io/files.h"
#include "engine/json/writer.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "tables/text_ids.h"

namespace kest {
namespace {

[[noreturn]] void Fail(std::string_view place, std::string_view problem) {
  throw std::runtime_error(Format("{0}: {1}", place, problem));
}

// \_ is a space that no line breaks at, which holds a few words together.
std::string Unescape(std::string_view text, std::string_view place) {
  // A letter and its meaning share an index: s is at 2, so \s gives kMeanings[2], a space.
  constexpr std::string_view kLetters = "nts\\_";
  constexpr std::array<std::string_view, kLetters.size()> kMeanings = {"\n", "\t", " ", "\\", "\u00a0"};
  std::string plain;
  // Each turn steps past the slash and its letter, so an escaped backslash followed by n stays a
  // backslash and an n. A slash at the very end has no letter and fails.
  for (std::size_t slash; (slash = text.find('\\')) != text.npos; text.remove_prefix(slash + 2)) {
    const std::size_t kind = slash + 1 < text.size() ? kLetters.find(text[slash + 1]) : kLetters.npos;
    if (kind == kLetters.npos) Fail(place, R"(the escapes are \n, \t, \s, \_ and \\)");
    plain.append(text.substr(0, slash)).append(kMeanings[kind]);
  }
  return plain.append(text);
}

}  // namespace

KeStringSources KeStringSources::ReadFolder(const std::filesystem::path& folder) {
  KeStringSources sources;
  for (const auto& file : ListFilesRecursively(folder)) {
    if (file.extension() == ".txt" && !file.filename().string().starts_with('.')) sources.Add(file, ReadTextFile(file));
  }
  return sources;
}

void KeStringSources::Add(const std::filesystem::path& file, std::string_view content) {
  const bool isBuiltin = file.filename().string().starts_with("builtin");
  int number = 0;
  for (const std::string& rawLine : Split(content, '\n')) {
    ++number;
    const std::string line = Trim(rawLine, " \t\r");
    if (line.empty() || line.starts_with('#')) continue;

    const std::string place = Format("{0}:{1}", file.string(), number);
    // A line with only an id has no blank, so min turns npos into the line's length and the text
    // is empty.
    const std::size_t idEnd = std::min(line.find_first_of(" \t"), line.size());
    const std::optional<int> id = ParseInt(line.substr(0, idEnd));
    if (!id) Fail(place, "expected an id, then the text");
    // m_placeOfId spans the three maps, so an id from a builtin file cannot be used again for
    // another table's text.
    if (const auto [first, isNew] = m_placeOfId.emplace(*id, place); !isNew) {
      Fail(place, Format("the id {0} is already used at {1}", *id, first->second));
    }
    Texts& texts = isBuiltin ? AppString : IsStoryTextId(*id) ? StoryString : String;
    // Trimming comes before unescaping, so a text can begin or end with a space written as \s.
    texts[*id] = Unescape(TrimStart(line.substr(idEnd), " \t"), place);
  }
}

std::string KeStringSources::ToJson(const Texts& texts) {
  json::Writer writer;
  writer.BeginArray();
  for (const auto& [id, text] : texts) {
    writer.BeginObject();
    writer.WriteKey("Id");
    writer.WriteInt(id);
    writer.WriteKey("Str");
    writer.WriteString(text);
    writer.EndObject();
  }
  writer.EndArray();
  return std::move(writer).Text();
}

KeTableReader TableSourceReader(const std::filesystem::path& resources) {
  return [resources, strings = KeStringSources::ReadFolder(resources / "strings")](const std::string& tableName) {
    if (tableName.starts_with("AppString_")) return KeStringSources::ToJson(strings.AppString);
    if (tableName.starts_with("String_")) return KeStringSources::ToJson(strings.String);
    if (tableName.starts_with("StoryString_")) return KeStringSources::ToJson(strings.StoryString);
    return ReadTextFile(resources / "tables" / (tableName + ".json"));
  };
}

}  // namespace kest
