// KeAssetBundleManager: the bundles that are fetched only when a feature needs them.
#include "assets/bundles/asset_bundle_manager.h"
#include "engine/async/wait.h"
#include "engine/io/files.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

std::string BundleNameOf(std::string_view assetPath) { return ToLower(assetPath.substr(0, assetPath.find('/'))); }

}  // namespace

Task<> KeAssetBundleManager::LoadMetaForOnDemandAsync() {
  constexpr auto kFilter = EAssetBundleLoadType::UpdatableOnDemand;
  if (IsFullBuiltinBuild()) {
    onDemandAbInfo = (co_await LoadMetaFromBuiltinAsync(kFilter)).Entries;
  } else {
    onDemandAbInfo = LoadMetaFromLocal(kFilter, KeAssetBundleConfig::MetaFileOndemandName).Entries;
  }
}

const KeAssetBundleInfo* KeAssetBundleManager::FindOnDemand(std::string_view bundleName) const {
  const auto found = std::ranges::find_if(
      onDemandAbInfo, [&](const KeAssetBundleInfo& info) { return EqualsIgnoreCase(info.BundleName(), bundleName); });
  return found == onDemandAbInfo.end() ? nullptr : &*found;
}

bool KeAssetBundleManager::IsNeedOnDemandAssetBundle(std::string_view bundlePath) const {
  const KeAssetBundleInfo* info = FindOnDemand(bundlePath);
  return info && !IsFullBuiltinBuild() && !HasLocalCopy(*info);
}

std::int64_t KeAssetBundleManager::NeedDownLoadSize(std::string_view bundlePath) const {
  return IsNeedOnDemandAssetBundle(bundlePath) ? FindOnDemand(bundlePath)->size : 0;
}

std::int64_t KeAssetBundleManager::CalculateOnDemandDownloadSize(const List<std::string>& pathes) const {
  std::int64_t size = 0;
  for (const std::string& path : pathes) {
    const std::string name = BundleNameOf(path);
    if (!assetBundles.contains(name) && !onDemandInLoadingSet.contains(name)) size += NeedDownLoadSize(name);
  }
  return size;
}

Task<bool> KeAssetBundleManager::EnsureOnDemandAssetBundleIsLoadedAsync(
    CancellationToken cancellationToken, List<std::string> paths, DownloadProgressHandler downloadProgressHandler) {
  for (const std::string& path : paths) {
    const std::string name = BundleNameOf(path);
    if (assetBundles.contains(name)) continue;
    if (!onDemandInLoadingSet.insert(name).second) {
      while (onDemandInLoadingSet.contains(name) && !cancellationToken.IsCancelled()) co_await NextFrame();
      continue;
    }
    const Task<> load = LoadOrDownloadOnDemandAssetBundleAsync(cancellationToken, name, downloadProgressHandler);
    // Also when it fails, or the other callers would wait for ever.
    load.WhenDone([self = Existing(), name] {
      if (self) self->onDemandInLoadingSet.erase(name);
    });
    co_await load;
  }
  co_return std::ranges::all_of(paths, [&](const std::string& path) {
    const auto registered = assetBundles.find(BundleNameOf(path));
    return registered != assetBundles.end() && registered->second;
  });
}

Task<> KeAssetBundleManager::LoadOrDownloadOnDemandAssetBundleAsync(CancellationToken cancellationToken,
                                                                    std::string bundleName,
                                                                    DownloadProgressHandler downloadProgressHandler) {
  if (!FindOnDemand(bundleName)) co_return;
  const KeAssetBundleInfo info = *FindOnDemand(bundleName);
  const CancellationToken token = CancellationToken::Linked(cancellationToken, cts.Token());
  if (IsNeedOnDemandAssetBundle(bundleName)) {
    const KeSystemResult result = co_await DownloadAssetBundlesAsync(
        token, GetOndemandAssetUrl(), {{info.filename, info.size, info.crc}}, downloadProgressHandler);
    if (!result.IsSuccess()) co_return;
  }

  const std::filesystem::path local = GetLocalAssetPath(info.filename);
  const BundlePtr bundle = co_await LoadFromFileAsync(FileExists(local) ? local : GetBuiltinAssetPath(info.filename));
  if (!token.IsCancelled()) Register(bundleName, bundle);
}

}  // namespace kest
