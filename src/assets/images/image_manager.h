#pragma once

#include "assets/images/image_downloader.h"
#include "core/singleton_manager.h"
#include "engine/async/cancellation.h"

namespace kest {

// Pictures that are not in the bundles, such as banners, by URL.
class KeImageManager : public KeSingletonManager<KeImageManager> {
 public:
  // A URL that starts with a slash lies below the asset URL.
  // Null when the download fails, or the token is cancelled first.
  Task<Ref<Texture>> Download(std::string url, bool ignoreMemoryCache = false,
                              CancellationToken cancellationToken = {});

 protected:
  void Initialize() override { downloader = GetNode()->Add<ImageDownloader>(); }

 private:
  Handle<ImageDownloader> downloader;
};

}  // namespace kest
