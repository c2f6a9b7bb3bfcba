#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kest::packer {

// Packed bytes by asset path.
using Assets = std::map<std::string, std::string>;

// A mistake in the resources. The message starts with the file and, where there is one, the line.
class PackError : public std::runtime_error {
 public:
  PackError(std::string_view place, std::string_view problem);
};

// The files below a folder, in a fixed order. Hidden files and editors' backups are left out.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& folder, std::string_view extension = {});
// "Icons/coin" for the file Icons/coin.svg of that folder.
std::string NameBelow(const std::filesystem::path& folder, const std::filesystem::path& file);
// "file:line" of a byte of that file's text.
std::string PlaceOf(const std::filesystem::path& file, std::string_view text, std::size_t offset);

// A line of one of the text lists: plain words and key=value options, in any order.
struct Line {
  std::string place;
  std::string text;
  std::vector<std::string> words;
  std::map<std::string, std::string, std::less<>> options;

  [[noreturn]] void Fail(std::string_view problem) const;
  // Fails on any other option. Colour swaps (#old=#new) count as the option "#".
  void AllowOptions(std::initializer_list<std::string_view> keys) const;
  std::optional<std::string> Option(std::string_view key) const;
  float Number(std::string_view key, float fallback) const;
  float ParseNumber(std::string_view number) const;
  // Between `fewest` and `most` numbers with commas between them.
  std::vector<float> ParseNumbers(std::string_view list, std::size_t fewest, std::size_t most) const;
};

// Blank lines and those starting with '#' are skipped. Double quotes keep spaces inside a word.
std::vector<Line> ReadLines(const std::filesystem::path& file);

}  // namespace kest::packer
