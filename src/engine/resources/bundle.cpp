#include "engine/resources/bundle.h"

#include <fmt/core.h>
#include <sys/stat.h>

#include <atomic>

#include "engine/base/log.h"
#include "engine/io/files.h"

namespace kest {
namespace {

// The file's identity, or nothing.
std::optional<std::string> IdentityOf(const std::filesystem::path& file) {
  struct stat status{};
  if (stat(file.c_str(), &status) != 0) return std::nullopt;
  return fmt::format("{}:{}:{}:{}.{}", status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
                     status.st_mtim.tv_nsec);
}

// A name that matches no other.
std::string Unnamed() {
  static std::atomic<int> count;
  return fmt::format("unnamed {}", ++count);
}

}  // namespace

// Looked at before and after the archive opens, so that a file replaced meanwhile gets no name that another has.
Bundle::Bundle(const std::filesystem::path& file)
    : name_(IdentityOf(file).value_or("")), archive_(ZipReader::FromFile(file)) {
  if (name_.empty() || IdentityOf(file) != name_) name_ = Unnamed();
}

std::optional<std::string> Bundle::Read(std::string_view path) const {
  if (!Contains(path)) return std::nullopt;
  try {
    return archive_.Read(path);
  } catch (const IoError& error) {
    LogError("Damaged asset " + std::string(path) + ": " + error.what());
    return std::nullopt;
  }
}

}  // namespace kest
