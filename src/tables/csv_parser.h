#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/list.h"

namespace kest {

// The base of readers of tab-separated tables: it cuts the text into lines and each line into fields, passes over the
// header line and hands every other line to Parse. Nothing of the game reads such a table; the game's tables are JSON.
class KeCSVParser {
 public:
  virtual ~KeCSVParser() = default;

  virtual void Load(std::string_view fileName) {}
  // Receives the fields of one data line. If it throws, that line is skipped.
  virtual void Parse(const List<std::string>& inputData) {}

  // `csvFile` is the text itself, not a path. Always true: a line that Parse refuses is left out quietly.
  bool LoadFile_CSV(std::string_view csvFile, std::string_view csvName);
  // Parse for every line but the header, line 0.
  bool ParseData(const List<std::string>& inputData, int lineCount);

 protected:
  // For a reader that keeps its header; the base leaves it empty.
  List<std::string> m_strHeader;
  std::string m_strName;

 private:
  // Gives the lines of a text one by one; a line ends at "\n", "\r" or "\r\n", which are not part of it.
  class LineReader {
   public:
    explicit LineReader(std::string_view text) : rest_(text) {}
    std::optional<std::string_view> ReadLine();

   private:
    std::string_view rest_;
  };

  void DataProcessing(std::string_view inputLineData, int lineCount);

  // Only while LoadFile_CSV runs.
  std::optional<LineReader> m_StringReader;
};

}  // namespace kest
