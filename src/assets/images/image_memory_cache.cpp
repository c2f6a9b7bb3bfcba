/*
 * Keeps recently used textures by queuing a key for each use and dropping an image when the last
 * copy of its key leaves the front. A running pixel sum follows each change, so the budget check
 * needs no pass over the images.
 */
#include "assets/images/image_memory_cache.h"

#include "engine/async/clock.h"
#include "engine/render/texture.h"

namespace kest {

Ref<Texture> ImageMemoryCache::Get(std::int64_t key) {
  const auto found = images.find(key);
  if (found == images.end()) return nullptr;
  const CacheInfo info = found->second;
  if (Clock::UtcSeconds() >= info.updatedAt + expireTimeInMinutes * 60.0) {
    Remove(key);
    return nullptr;
  }
  // This also restarts the expiry time.
  Renew(key, info.texture);
  return info.texture;
}

void ImageMemoryCache::Renew(std::int64_t key, Ref<Texture> texture) {
  const auto pixelCount = static_cast<std::int64_t>(texture->Size().x * texture->Size().y);
  // A new key starts with a count of 0; for a known one only the difference counts, so 300
  // replaced by 500 adds 200.
  currentSumOfPixels += pixelCount - images[key].pixelCount;
  images[key] = {std::move(texture), pixelCount, Clock::UtcSeconds()};
  imageKeyBuffer.push_back(key);

  const auto isOverBudget = [this] { return pixelCapacity != 0 && currentSumOfPixels > pixelCapacity; };
  while (imageKeyBuffer.size() > 1 && (imageKeyBuffer.size() > keyRingBufferSize || isOverBudget())) RemoveTail();
}

void ImageMemoryCache::Remove(std::int64_t key) {
  std::erase(imageKeyBuffer, key);
  if (const auto removed = images.extract(key)) currentSumOfPixels -= removed.mapped().pixelCount;
}

void ImageMemoryCache::RemoveTail() {
  const std::int64_t key = imageKeyBuffer.front();
  imageKeyBuffer.pop_front();
  // With A, B, A queued, dropping the first A keeps its image.
  if (std::ranges::find(imageKeyBuffer, key) == imageKeyBuffer.end()) Remove(key);
}

}  // namespace kest
