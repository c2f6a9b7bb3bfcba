#include "engine/resources/bundle.h"

#include "engine/base/log.h"
#include "engine/io/files.h"

namespace kest {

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
