#include "assets/images/image_downloader.h"

#include "engine/async/worker.h"
#include "engine/io/browser.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/render/texture.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr std::size_t kMaxDownloadLimit = 1;
constexpr std::size_t kLargestBody = 16 << 20;
constexpr float kLargestSide = 4096;
constexpr int kNotModified = 304;
constexpr int kNotFound = 404;

bool IsPng(std::string_view bytes) { return bytes.starts_with("\x89PNG"); }
bool IsJpeg(std::string_view bytes) { return bytes.starts_with("\xff\xd8"); }

// Nothing for anything but a whole PNG or JPEG of a sensible size.
std::optional<Bitmap> Decode(std::string_view bytes) {
  if (!IsPng(bytes) && !IsJpeg(bytes)) return std::nullopt;
  const std::optional<Vec2> size = PictureSize(bytes);
  if (!size || std::max(size->x, size->y) > kLargestSide) return std::nullopt;
  try {
    return DecodePicture(bytes);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// The picture with the bytes it came from: they are all it keeps once it has reached the GPU.
struct Decoded {
  std::optional<Bitmap> bitmap;
  std::string bytes;
};

Decoded DecodeOnThisWorker(std::string bytes) {
  std::optional<Bitmap> bitmap = Decode(bytes);
  ReleaseDecodingState();
  return {std::move(bitmap), std::move(bytes)};
}

Ref<Texture> TextureOf(std::string name, Decoded decoded) {
  if (!decoded.bitmap) return nullptr;
  return MakeRef<Texture>(std::move(name), std::move(*decoded.bitmap), std::move(decoded.bytes));
}

// A banner takes milliseconds to decode: on a worker, the window that waits for it goes on drawing its frames.
Task<Ref<Texture>> DecodeOnWorker(std::string name, std::shared_ptr<const std::string> bytes) {
  co_return TextureOf(std::move(name), co_await RunOnWorker([bytes] { return DecodeOnThisWorker(*bytes); }).Taken());
}

Task<Ref<Texture>> ReadOnWorker(std::filesystem::path file) {
  co_return TextureOf(file.string(), co_await RunOnWorker([file] {
                                       return DecodeOnThisWorker(TryReadFile(file).value_or(""));
                                     }).Taken());
}

// The URL's own when the disk cache would find it again; else the one that suits the content.
std::string_view ExtensionFor(std::string_view url, std::string_view bytes) {
  for (const std::string_view extension : {".png", ".jpg"}) {
    if (ToLower(url).ends_with(extension)) return extension;
  }
  return IsPng(bytes) ? ".png" : ".jpg";
}

std::string EtagOf(const HttpResponse& response) {
  const std::string header = response.Header("etag").value_or("");
  const std::size_t first = header.find('"');
  const std::size_t last = header.rfind('"');
  return first == last ? "" : header.substr(first + 1, last - first - 1);
}

}  // namespace

std::int64_t ImageDownloader::CalcHash(std::string_view url) { return url.empty() ? 0 : Xxh32(url); }

Disposable ImageDownloader::Download(const std::string& url, Callback callback, bool ignoreMemoryCache) {
  const Ref<Texture> remembered = ignoreMemoryCache ? nullptr : memoryCache.Get(CalcHash(url));
  if (remembered || !IsWebUrl(url)) {
    if (callback) callback(remembered);
    return {};
  }
  const auto handler = Share(DownloadHandler{url, std::move(callback)});
  DownloadWithUrl(handler);
  return Disposable([handler] { handler->Action = nullptr; });
}

void ImageDownloader::DeleteCache(std::int64_t key) {
  memoryCache.Remove(key);
  storage.RemoveImage(std::to_string(key));
}

void ImageDownloader::DownloadWithUrl(Ref<DownloadHandler> handler) {
  const std::int64_t key = CalcHash(handler->Url);
  const bool isRunning = downloadHandlers.contains(key);
  if (!isRunning && downloadHandlers.size() >= kMaxDownloadLimit) return pendingDownloads.push_back(handler);
  downloadHandlers[key].push_back(handler);
  if (!isRunning) RunDownload(handler->Url);
}

void ImageDownloader::ProcessPendingDownloads() {
  while (!pendingDownloads.empty() && downloadHandlers.size() < kMaxDownloadLimit) {
    const Ref<DownloadHandler> handler = pendingDownloads.front();
    pendingDownloads.pop_front();
    if (handler->Action) DownloadWithUrl(handler);
  }
}

Task<> ImageDownloader::RunDownload(std::string url) {
  const std::int64_t key = CalcHash(url);
  const Ref<CachedImage> stored = storage.GetCachedImage(std::to_string(key));
  if (stored) ++stored->refCount;
  const Ref<Texture> texture = co_await Fetch(url, stored);
  if (stored) --stored->refCount;
  if (texture) memoryCache.Renew(key, texture);

  // The queue moves on first, so that a callback that asks for more goes to its end.
  const auto handlers = downloadHandlers.extract(key);
  ProcessPendingDownloads();
  for (const auto& handler : handlers.mapped()) {
    if (const Callback action = std::exchange(handler->Action, nullptr)) {
      RunGuarded("an image's callback", [&] { action(texture); });
    }
  }
}

Task<Ref<Texture>> ImageDownloader::Fetch(std::string url, Ref<CachedImage> stored) {
  const std::int64_t key = CalcHash(url);
  HttpRequest request{.url = url, .maxBodySize = kLargestBody};
  if (stored && !stored->etag.empty()) request.headers.emplace_back("If-None-Match", '"' + stored->etag + '"');
  HttpResponse response = co_await SendHttp(std::move(request)).Taken();

  if (response.IsHttpError() && response.status == kNotFound) {
    DeleteCache(key);
    co_return nullptr;
  }
  if (response.IsError() || response.status == kNotModified)
    co_return stored ? co_await DownloadForCache(stored, key) : nullptr;

  const auto body = std::make_shared<const std::string>(std::move(response.body));
  const Ref<Texture> texture = co_await DecodeOnWorker(url, body);
  if (texture) storage.WriteImage(std::to_string(key), ExtensionFor(url, *body), *body, EtagOf(response));
  co_return texture;
}

Task<Ref<Texture>> ImageDownloader::DownloadForCache(Ref<CachedImage> stored, std::int64_t key) {
  const Ref<Texture> texture = co_await ReadOnWorker(stored->file);
  // A copy that cannot be shown must go, or its tag would keep the server from sending a good one.
  texture ? ImageStorage::RenewCache(*stored) : DeleteCache(key);
  co_return texture;
}

}  // namespace kest
