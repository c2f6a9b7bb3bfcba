#pragma once

#include <string>
#include <string_view>

#include "engine/base/list.h"

namespace kest {

// The base of readers of tab-separated tables. The first line is the header and is passed over.
class KeCSVParser {
 public:
  virtual ~KeCSVParser() = default;

  virtual void Load(std::string_view fileName) {}
  // Receives the fields of one data line. If it throws, that line is skipped.
  virtual void Parse(const List<std::string>& inputData) {}

  // `csvFile` is the text itself. Always true.
  bool LoadFile_CSV(std::string_view csvFile, std::string_view csvName);
  bool ParseData(const List<std::string>& inputData, int lineCount);

 protected:
  std::string m_strName;

 private:
  void DataProcessing(std::string_view inputLineData, int lineCount);
};

}  // namespace kest
