/*
 * Looks up slow results on disk under a hash of KEST_PACKER_SOURCES_HASH and the recipe, and runs
 * the maker only when no filled file is there.
 */
#include "packer/cache.h"

#include <fmt/format.h>
#include <xxhash.h>

#include "engine/io/files.h"

namespace kest::packer {

namespace fs = std::filesystem;

std::string ContentHash(std::string_view bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  return fmt::format("{:016x}{:016x}", hash.high64, hash.low64);
}

fs::path Cache::DefaultFolder() { return CacheFolder(); }

std::string Cache::Get(std::string_view recipe, const std::function<std::string()>& make) {
  const std::string key = ContentHash(KEST_PACKER_SOURCES_HASH + std::string(recipe));
  const fs::path file = folder_ / key.substr(0, 2) / key;
  // An empty file counts as a miss, so an empty result is made again on the next request.
  if (std::error_code missing; fs::file_size(file, missing) > 0 && !missing) return ReadFile(file);

  ++misses_;
  std::string made = make();
  try {
    WriteFile(file, made);
  } catch (const IoError&) {
    // A cache that cannot be written only costs time.
  }
  return made;
}

}  // namespace kest::packer
