/*
 * Turns the downloader's callback into an awaitable result: the callback fills a shared answer,
 * which the coroutine looks at once a frame until it is there or the token is cancelled.
 */
#include "assets/images/image_manager.h"

#include "assets/bundles/asset_bundle_manager.h"
#include "core/singleton_making.h"
#include "engine/async/wait.h"

namespace kest {

KEST_SINGLETON(KeImageManager);

Task<Ref<Texture>> KeImageManager::Download(std::string url, bool ignoreMemoryCache,
                                            CancellationToken cancellationToken) {
  if (url.starts_with('/')) url = KeAssetBundleManager::Instance().AssetUrl + url;
  // A null texture is an answer too; the optional tells it from no answer yet.
  const auto answer = MakeRef<std::optional<Ref<Texture>>>();
  const Disposable handler =
      downloader->Download(url, [answer](Ref<Texture> texture) { answer->emplace(texture); }, ignoreMemoryCache);
  handler.Also(cancellationToken.Register([handler] { handler.Dispose(); }));
  while (!answer->has_value() && !cancellationToken.IsCancelled()) co_await NextFrame();
  handler.Dispose();
  co_return answer->value_or(nullptr);
}

}  // namespace kest
