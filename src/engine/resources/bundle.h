#pragma once

#include <filesystem>

#include "engine/io/zip.h"
#include "engine/resources/resources.h"

namespace kest {

// A file of packed assets: a zip archive whose entries are named by asset path.
class Bundle : public ResourceSource {
 public:
  // Throws IoError. Safe on any thread.
  explicit Bundle(const std::filesystem::path& file) : archive_(ZipReader::FromFile(file)) {}

  bool Contains(std::string_view path) const override { return archive_.Contains(path); }
  // A damaged entry is logged, and reads as missing.
  std::optional<std::string> Read(std::string_view path) const override;
  std::vector<std::string> Paths() const override { return archive_.Names(); }

 private:
  ZipReader archive_;
};

}  // namespace kest
