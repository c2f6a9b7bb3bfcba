#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <unordered_map>

#include "assets/bundles/asset_bundle_config.h"
#include "assets/bundles/bundle_meta.h"
#include "assets/downloader/progress_info.h"
#include "core/singleton_manager.h"
#include "core/system_result.h"
#include "engine/async/cancellation.h"
#include "engine/resources/resources.h"

namespace kest {

// Gets the bundles onto the device and mounts them, after which Resources serves their assets.
class KeAssetBundleManager : public KeSingletonManager<KeAssetBundleManager> {
 public:
  using DownloadProgressHandler = std::function<void(const FileDownloader::ProgressInfo&)>;
  using LoadProgressHandler = std::function<void(int loaded, int toLoad)>;

  // Start-up, in this order.
  void SetActiveVariants(List<std::string> variants) { activeVariants = std::move(variants); }
  Task<> LoadBuiltinNonUpdatableAsync();
  Task<KeSystemResult> DownloadAndLoadAssetBundlesAsync(CancellationToken cancellationToken,
                                                        DownloadProgressHandler downloadProgressHandler = {},
                                                        LoadProgressHandler loadProgressHandler = {});
  Task<> LoadMetaForOnDemandAsync();

  // By asset path with its extension. Null when no loaded bundle has it.
  template <class T>
  Ref<T> LoadAsset(std::string_view path) const {
    return Resources::Exists(path) ? Resources::Load<T>(path) : nullptr;
  }
  // Fetches the asset's bundle first, if that is an on-demand one. Null when cancelled.
  template <class T>
  Task<Ref<T>> LoadAssetAsync(std::string path, CancellationToken cancellationToken = {}) {
    co_return co_await PrepareAssetAsync(path, cancellationToken) ? LoadAsset<T>(path) : nullptr;
  }
  // The first half of LoadAssetAsync. False when the token or a soft restart cancelled it.
  Task<bool> PrepareAssetAsync(std::string path, CancellationToken cancellationToken);

  void UnloadAssetBundles();
  void OnUnloadGame() override { UnloadAssetBundles(); }

  // On-demand bundles are named after the first folder of their assets' paths.
  bool IsNeedOnDemandAssetBundle(std::string_view bundlePath) const;
  std::int64_t NeedDownLoadSize(std::string_view bundlePath) const;
  std::int64_t CalculateOnDemandDownloadSize(const List<std::string>& pathes) const;
  // Whether the bundles of all these assets are loaded in the end.
  Task<bool> EnsureOnDemandAssetBundleIsLoadedAsync(CancellationToken cancellationToken, List<std::string> paths,
                                                    DownloadProgressHandler downloadProgressHandler = {});

  // How much the start-up download would fetch, from the server's meta and without touching a file; 0 when the meta
  // cannot be had.
  Task<std::uintmax_t> BytesToDownloadAsync(CancellationToken cancellationToken);

  static bool IsFullBuiltinBuild();
  static std::filesystem::path GetBuiltinAssetPath(std::string_view pathToJoin = {});
  static std::filesystem::path GetLocalAssetPath(std::string_view pathToJoin = {});
  std::string GetAssetUrl(std::initializer_list<std::string_view> paths = {}) const;
  std::string GetOndemandAssetUrl() const;

  KeAssetBundleConfig Config;
  bool IsMainAssetBundlesLoaded = false;

  // From the entry meta.
  std::string AssetUrl;
  // Awaited before a download at start-up; false rejects it. Without one, the download starts unannounced.
  std::function<Task<bool>()> ShowDownloadNotice;
  // Fires when the first session's bundle step has ended, if the publishing SDK is used.
  Subject<> OnPublisherNoticeDue;
  // Fires when a file that the download fetched could not be written, as on a full disk.
  Subject<> OnNotSaved;

 protected:
  void Initialize() override;
  void OnDestroy() override;

 private:
  static constexpr auto kMainBundles = EAssetBundleLoadType::Updatable | EAssetBundleLoadType::BuiltinUpdatable;
  using BundlePtr = std::shared_ptr<const ResourceSource>;

  struct MetaPayload {
    KeSystemResult Result;
    KeAssetBundleMeta Meta;
    // As the server sent it.
    std::string Data;
  };

  // asset_bundle_manager.cpp
  Task<KeAssetBundleMeta> LoadMetaFromBuiltinAsync(EAssetBundleLoadType filterByLoadType);
  KeAssetBundleMeta LoadMetaFromLocal(EAssetBundleLoadType filterByLoadType, std::string_view metaFileName) const;
  bool LoadBuiltinAssetBundle(std::string_view abName);
  Task<KeSystemResult> LoadAssetBundlesFromFileAsync(CancellationToken cancellationToken,
                                                     LoadProgressHandler loadProgressHandler);
  static Task<BundlePtr> LoadFromFileAsync(std::filesystem::path path);
  void Register(const std::string& key, BundlePtr bundle);

  // bundle_download.cpp
  Task<KeSystemResult> LoadOrDownloadAssetBundlesAsync(CancellationToken cancellationToken,
                                                       DownloadProgressHandler downloadProgressHandler,
                                                       LoadProgressHandler loadProgressHandler);
  Task<KeSystemResult> UpdateBundlesAsync(CancellationToken cancellationToken, KeAssetBundleMeta remote,
                                          List<FileDownloader::FileEntry> files,
                                          DownloadProgressHandler downloadProgressHandler);
  Task<KeSystemResult> VerifyAndSaveMetaFileAfterDownload(CancellationToken cancellationToken,
                                                          KeAssetBundleMeta currentAbInfo);
  Task<MetaPayload> DownloadMetaFileAsync(CancellationToken cancellationToken, EAssetBundleLoadType filterByLoadType);
  Task<KeSystemResult> DownloadOndemandMetaFileAsync();
  static Task<KeSystemResult> DownloadAssetBundlesAsync(CancellationToken cancellationToken, std::string url,
                                                        List<FileDownloader::FileEntry> files,
                                                        DownloadProgressHandler downloadProgressHandler);
  static bool HasLocalCopy(const KeAssetBundleInfo& info);
  static List<FileDownloader::FileEntry> DecideDownloads(const KeAssetBundleMeta& remote,
                                                         const KeAssetBundleMeta& local,
                                                         const KeAssetBundleMeta& builtin, bool tidy);

  // on_demand_bundles.cpp
  const KeAssetBundleInfo* FindOnDemand(std::string_view bundleName) const;
  Task<> LoadOrDownloadOnDemandAssetBundleAsync(CancellationToken cancellationToken, std::string bundleName,
                                                DownloadProgressHandler downloadProgressHandler);

  List<std::string> activeVariants;
  List<KeAssetBundleInfo> onDemandAbInfo;
  std::set<std::string> onDemandInLoadingSet;
  // The mounts, by the file's lower-case name up to its first dot. An on-demand bundle that failed to load has none.
  std::unordered_map<std::string, std::optional<Disposable>> assetBundles;
  CancellationSource cts;
};

}  // namespace kest
