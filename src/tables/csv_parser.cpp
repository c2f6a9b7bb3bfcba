#include "tables/csv_parser.h"

#include "engine/text/strings.h"

namespace kest {

bool KeCSVParser::LoadFile_CSV(std::string_view csvFile, std::string_view csvName) {
  m_strName = csvName;
  for (int lineCount = 0; !csvFile.empty(); ++lineCount) {
    const std::string_view line = csvFile.substr(0, csvFile.find_first_of("\r\n"));
    DataProcessing(line, lineCount);
    csvFile.remove_prefix(line.size());
    if (csvFile.starts_with('\r')) csvFile.remove_prefix(1);
    if (csvFile.starts_with('\n')) csvFile.remove_prefix(1);
  }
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
