#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "engine/base/ref.h"

namespace kest {

class Texture;

// The textures of the last uses, within a budget of pixels and an expiry time.
class ImageMemoryCache {
 public:
  // Counts as a use. Null when the key is unknown or has expired.
  Ref<Texture> Get(std::int64_t key);
  void Renew(std::int64_t key, Ref<Texture> texture);
  void Remove(std::int64_t key);

  // 0 for no budget. The newest image stays even when it alone exceeds it.
  std::int64_t pixelCapacity = 4096 * 2048;
  std::size_t keyRingBufferSize = 64;
  int expireTimeInMinutes = 30;

 private:
  struct CacheInfo {
    Ref<Texture> texture;
    std::int64_t pixelCount = 0;
    double updatedAt = 0;
  };

  void RemoveTail();

  // A key for each use, the oldest first. An image stays while its key is here.
  std::deque<std::int64_t> imageKeyBuffer;
  std::unordered_map<std::int64_t, CacheInfo> images;
  std::int64_t currentSumOfPixels = 0;
};

}  // namespace kest
