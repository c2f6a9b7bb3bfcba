/*
 * Parses the line-based text lists of the resources and ties each mistake to its place. ReadLines
 * trims and numbers the lines, and SplitIntoWords sorts their parts into plain words and key=value
 * options. A Line carries its own "file:line", so that its accessors can throw a PackError through
 * Fail without being told where they are.
 */
#include "packer/source_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/io/files.h"
#include "engine/text/strings.h"

namespace kest::packer {
namespace {

namespace fs = std::filesystem;

void AddWord(Line& line, std::string word) {
  // Several blanks in a row produce empty words.
  if (word.empty()) return;
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos) {
    line.words.push_back(std::move(word));
  } else {
    // Only the first '=' separates, so a value may contain more of them. When a key is repeated,
    // the last value wins.
    line.options[word.substr(0, equals)] = word.substr(equals + 1);
  }
}

void SplitIntoWords(Line& line) {
  std::string word;
  bool quoted = false;
  for (const char c : line.text) {
    if (c == '"') {
      // Quotes are dropped and may open in the middle of a word: name="Two words" becomes the
      // option `name` with the value Two words.
      quoted = !quoted;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      AddWord(line, std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  // The last word has no blank after it to end it.
  AddWord(line, word);
}

}  // namespace

PackError::PackError(std::string_view place, std::string_view problem)
    : std::runtime_error(std::string(place) + ": " + std::string(problem)) {}

std::vector<fs::path> FilesBelow(const fs::path& folder, std::string_view extension) {
  std::vector<fs::path> files = ListFilesRecursively(folder);
  std::erase_if(files, [&](const fs::path& file) {
    const std::string name = file.filename();
    // Every name ends with the empty default extension, so without one no file is left out for its
    // type.
    return name.starts_with('.') || name.ends_with('~') || !name.ends_with(extension);
  });
  return files;
}

std::string NameBelow(const fs::path& folder, const fs::path& file) {
  // Only the last extension goes: "a.b.svg" becomes "a.b".
  return file.lexically_relative(folder).replace_extension();
}

std::string PlaceOf(const fs::path& file, std::string_view text, std::size_t offset) {
  // The line number is one more than the line breaks before the offset. An offset at the very end
  // of the text is allowed.
  text = text.substr(0, offset);
  return file.string() + ":" + std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
}

void Line::Fail(std::string_view problem) const { throw PackError(place, problem); }

void Line::AllowOptions(std::initializer_list<std::string_view> keys) const {
  for (const auto& [key, value] : options) {
    const std::string_view kind = key.starts_with('#') ? "#" : std::string_view(key);
    if (std::find(keys.begin(), keys.end(), kind) == keys.end()) Fail("unknown option '" + key + "'");
  }
}

std::optional<std::string> Line::Option(std::string_view key) const {
  const auto found = options.find(key);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

// The fallback is for a missing option only; one that is present but malformed fails.
float Line::Number(std::string_view key, float fallback) const {
  const auto value = Option(key);
  return value ? ParseNumber(*value) : fallback;
}

float Line::ParseNumber(std::string_view number) const {
  const std::optional<float> value = ParseFloat(number);
  // Infinity and NaN are refused here, so callers can compare and divide without looking for them.
  if (!value || !std::isfinite(*value)) Fail("'" + std::string(number) + "' is no number");
  return *value;
}

std::vector<float> Line::ParseNumbers(std::string_view list, std::size_t fewest, std::size_t most) const {
  std::vector<float> numbers;
  for (const auto& number : Split(list, ',')) numbers.push_back(ParseNumber(number));
  if (numbers.size() < fewest || numbers.size() > most) Fail("wrong count of numbers in '" + std::string(list) + "'");
  return numbers;
}

std::vector<Line> ReadLines(const fs::path& file) {
  const std::string text = ReadTextFile(file);
  std::vector<Line> lines;
  int number = 0;
  for (const auto& raw : Split(text, '\n')) {
    // Counted before the skip below, so that the numbers match the file with its blank lines and
    // comments.
    ++number;
    const std::string trimmed = Trim(raw, " \t\r");
    if (trimmed.empty() || trimmed.front() == '#') continue;
    Line& line = lines.emplace_back(Line{file.string() + ":" + std::to_string(number), trimmed});
    SplitIntoWords(line);
    // Guarantees that a returned line has a first word, which Sounds reads without checking.
    if (line.words.empty()) line.Fail("a line cannot hold only options");
  }
  return lines;
}

}  // namespace kest::packer
