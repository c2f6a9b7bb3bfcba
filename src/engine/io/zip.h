#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

// Reads a zip archive, from any thread. What fails throws IoError.
class ZipReader {
 public:
  static constexpr std::size_t kDefaultMaxSize = 256 << 20;

  static ZipReader FromMemory(std::string bytes, std::string password = {});
  static ZipReader FromFile(const std::filesystem::path& path, std::string password = {});

  // The files, in the archive's order. Check a name with IsSafeRelativePath before writing to it.
  const std::vector<std::string>& Names() const;
  bool Contains(std::string_view name) const;
  // What the directory says the file unpacks to, which Read does not trust; 0 for a name it does not list.
  std::uint64_t DeclaredSize(std::string_view name) const;
  // Fails on a wrong password or checksum, and rather than unpack more than `maxSize` bytes.
  std::string Read(std::string_view name, std::size_t maxSize = kDefaultMaxSize) const;

 private:
  struct Archive;
  explicit ZipReader(std::shared_ptr<Archive> archive);

  std::shared_ptr<Archive> archive_;
};

// Builds a zip archive. The same entries always give the same bytes, with a password too.
class ZipWriter {
 public:
  explicit ZipWriter(std::string password = {}) : password_(std::move(password)) {}

  // Pass `compress` false for what is compressed already.
  void Add(std::string_view name, std::string_view bytes, bool compress = true);
  std::string Finish() const;

 private:
  std::string password_;
  std::string entries_;
  std::string directory_;
  std::size_t count_ = 0;
};

}  // namespace kest
