#pragma once

#include <deque>
#include <functional>
#include <map>

#include "assets/images/image_memory_cache.h"
#include "assets/images/image_storage.h"
#include "engine/scene/component.h"

namespace kest {

// Turns a URL into a texture, by way of the memory cache, the disk and the network.
class ImageDownloader : public Component {
 public:
  // Given null when there is no picture to be had.
  using Callback = std::function<void(Ref<Texture>)>;

  static std::int64_t CalcHash(std::string_view url);

  // What is in memory is delivered inside the call. Disposing the result drops the callback, not the download.
  Disposable Download(const std::string& url, Callback callback, bool ignoreMemoryCache = false);
  void DeleteCache(std::int64_t key);

  ImageMemoryCache memoryCache;
  ImageStorage storage;

 protected:
  void OnCreate() override { storage.ScanLocalStorage(); }

 private:
  struct DownloadHandler {
    std::string Url;
    // Empty once disposed.
    Callback Action;
  };

  void DownloadWithUrl(Ref<DownloadHandler> handler);
  void ProcessPendingDownloads();
  Task<> RunDownload(std::string url);
  Task<Ref<Texture>> Fetch(std::string url, Ref<CachedImage> stored);
  Task<Ref<Texture>> DownloadForCache(Ref<CachedImage> stored, std::int64_t key);

  std::deque<Ref<DownloadHandler>> pendingDownloads;
  // Those who wait for each running download.
  std::map<std::int64_t, List<Ref<DownloadHandler>>> downloadHandlers;
};

}  // namespace kest
