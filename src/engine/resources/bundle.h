#pragma once

#include <filesystem>

#include "engine/io/zip.h"
#include "engine/resources/named_content.h"

namespace kest {

// A file of packed assets: a zip archive whose entries are named by asset path.
class Bundle : public NamedResourceSource {
 public:
  // Throws IoError. Safe on any thread.
  explicit Bundle(const std::filesystem::path& file);

  bool Contains(std::string_view path) const override { return archive_.Contains(path); }
  // A damaged entry is logged, and reads as missing.
  std::optional<std::string> Read(std::string_view path) const override;
  std::vector<std::string> Paths() const override { return archive_.Names(); }
  // The file itself as it was opened: the game replaces a bundle with a new file and never writes in one.
  std::string ContentName() const override { return name_; }

 private:
  std::string name_;
  ZipReader archive_;
};

}  // namespace kest
