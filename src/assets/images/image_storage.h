#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/list.h"
#include "engine/base/ref.h"

namespace kest {

// A stored picture. Its file is named "<key>_<etag><extension>"; the time of "<that name>.ts" is its last use.
struct CachedImage {
  std::filesystem::file_time_type GetSortKey() const;

  std::string key;
  std::string etag;
  std::filesystem::path file;
  // The requests that are using it, which keep it from the clean-up.
  int refCount = 0;
};

// The downloaded pictures on disk, kept below a size by deleting those used longest ago.
class ImageStorage {
 public:
  static std::filesystem::path GetStoragePath();

  void ScanLocalStorage();
  Ref<CachedImage> GetCachedImage(std::string_view key) const;
  // `extension` is ".png" or ".jpg". A picture that cannot be written is not kept.
  void WriteImage(const std::string& key, std::string_view extension, std::string_view data, const std::string& etag);
  static void RenewCache(const CachedImage& image);
  void RemoveImage(std::string_view key);

  std::int64_t cacheSize = 5'000'000;
  float gcUntilCacheUsageRatio = 0.7f;

 private:
  void TrashOut();

  List<Ref<CachedImage>> cachedImages;
  std::int64_t storageOccupiedSize = 0;
};

}  // namespace kest
