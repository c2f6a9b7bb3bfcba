#include "tables/table_sources.h"

#include "engine/io/files.h"
#include "engine/json/writer.h"
#include "engine/text/strings.h"
#include "tables/text.h"

namespace kest {
namespace {

std::string Unescape(std::string_view text) {
  List<std::string> parts = Split(text, "\\\\");
  for (std::string& part : parts) part = Replace(part, "\\n", "\n");
  return Join(parts, "\\");
}

}  // namespace

KeStringSources KeStringSources::ReadFolder(const std::filesystem::path& folder) {
  KeStringSources sources;
  for (const auto& file : ListFiles(folder)) {
    if (file.extension() == ".txt") sources.Add(file, ReadTextFile(file));
  }
  return sources;
}

void KeStringSources::Add(const std::filesystem::path& file, std::string_view content) {
  const bool isBuiltin = file.filename().string().starts_with("builtin");
  int number = 0;
  for (const std::string& rawLine : Split(content, '\n')) {
    ++number;
    const std::string line = TrimEnd(rawLine, "\r");
    if (IsBlank(line) || line.starts_with('#')) continue;

    const std::string place = Format("{0}:{1}", file.string(), number);
    const std::size_t blank = line.find(' ');
    const std::optional<int> id = ParseInt(line.substr(0, blank));
    if (!id) throw std::runtime_error(place + ": expected an id, a blank and the text");
    if (const auto [first, isNew] = m_placeOfId.emplace(*id, place); !isNew) {
      throw std::runtime_error(Format("{0}: text {1} is already at {2}", place, *id, first->second));
    }
    Texts& texts = isBuiltin ? AppString : IsStoryTextId(*id) ? StoryString : String;
    texts[*id] = blank == std::string::npos ? "" : Unescape(line.substr(blank + 1));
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
