/*
 * Cuts a text into lines in a single pass, counts them from 0, and hands the tab-separated fields
 * of the lines after the first to Parse.
 */
#include "tables/csv_parser.h"

#include <exception>

#include "engine/text/strings.h"

namespace kest {

std::optional<std::string_view> KeCSVParser::LineReader::ReadLine() {
  if (rest_.empty()) return std::nullopt;
  // Without a further line end find_first_of gives npos, so substr takes the whole rest. "a\n\nb"
  // gives "a", "" and "b", while a line end at the very end adds no empty line.
  const std::string_view line = rest_.substr(0, rest_.find_first_of("\r\n"));
  rest_.remove_prefix(line.size());
  if (rest_.starts_with('\r')) rest_.remove_prefix(1);
  if (rest_.starts_with('\n')) rest_.remove_prefix(1);
  return line;
}

bool KeCSVParser::LoadFile_CSV(std::string_view csvFile, std::string_view csvName) {
  m_strName = csvName;
  m_StringReader.emplace(csvFile);
  int lineCount = 0;
  while (const std::optional<std::string_view> line = m_StringReader->ReadLine()) DataProcessing(*line, lineCount++);
  m_StringReader.reset();
  return true;
}

bool KeCSVParser::ParseData(const List<std::string>& inputData, int lineCount) {
  if (lineCount > 0) Parse(inputData);
  return true;
}

void KeCSVParser::DataProcessing(std::string_view inputLineData, int lineCount) {
  try {
    ParseData(Split(inputLineData, '\t'), lineCount);
  } catch (const std::exception&) {
    // One bad line does not spoil the table.
  }
}

}  // namespace kest
