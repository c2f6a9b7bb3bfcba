/*
 * Finds bundle files in the shipped and the downloaded folder, opens them and mounts them with
 * Resources. The metas name the files, SourceOf picks the folder, TryOpen reads, and Register
 * records the mount under the key from RegistryKey, replacing an older one. The start-up load
 * opens files on workers and checks on them once a frame. UnloadAssetBundles drops the mounts and
 * renews cts, so a load takes its token before its first wait and can tell afterwards that its
 * session is over.
 */
#include "assets/bundles/asset_bundle_manager.h"

#include "assets/downloader/file_downloader.h"
#include "core/breadcrumb_manager.h"
#include "core/config/config.h"
#include "core/debug.h"
#include "core/singleton_making.h"
#include "engine/async/wait.h"
#include "engine/async/worker.h"
#include "engine/io/files.h"
#include "engine/resources/bundle.h"
#include "engine/resources/content.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"

namespace kest {

KEST_SINGLETON(KeAssetBundleManager);
namespace {

namespace fs = std::filesystem;
using enum KeSystemResultCode;

constexpr std::string_view kTableBundle = "table.ab";

struct AssetBundleOp {
  std::string Name;
  Task<std::shared_ptr<const ResourceSource>> Request;
};

std::string RegistryKey(std::string_view filename) { return ToLower(filename.substr(0, filename.find('.'))); }

fs::path InBundleFolder(const fs::path& root, std::string_view pathToJoin) {
  const fs::path folder = root / KeAssetBundleConfig::BuiltinFolder;
  // Joining a blank name would add a trailing separator, and LoadFromFileAsync compares this
  // folder with a parent_path, which has none.
  return IsBlank(pathToJoin) ? folder : folder / pathToJoin;
}

std::shared_ptr<const ResourceSource> TryOpen(const fs::path& path) {
  try {
    return std::make_shared<Bundle>(path);
  } catch (const IoError&) {
    return nullptr;
  }
}

void LogLoadFailure(std::string_view name) { KeDebug::LogError(Format("Load assetBundle fail : {0}", name)); }

// A downloaded copy goes before the shipped one.
fs::path SourceOf(const std::string& name, const KeAssetBundleMeta& builtin, const KeAssetBundleMeta& local) {
  // The file alone is not enough: the local meta must list it too. A name that neither meta can
  // supply throws, which ends LoadAssetBundlesFromFileAsync with an exception and not with a
  // result code.
  const fs::path downloaded = KeAssetBundleManager::GetLocalAssetPath(name);
  if (local.FindByFilename(name) && FileExists(downloaded)) return downloaded;
  if (!builtin.FindByFilename(name)) throw std::runtime_error(name + " is neither shipped nor downloaded");
  return KeAssetBundleManager::GetBuiltinAssetPath(name);
}

// The table bundle comes first even when no meta lists it. Shipped {a.ab, table.ab} and local
// {a.ab, b.ab} give table.ab, a.ab, b.ab.
List<std::string> MainBundleNames(const KeAssetBundleMeta& builtin, const KeAssetBundleMeta& local) {
  List<std::string> names{std::string(kTableBundle)};
  for (const KeAssetBundleMeta* meta : {&builtin, &local}) {
    for (const KeAssetBundleInfo& info : meta->Entries) {
      if (!names.Contains(info.filename)) names.push_back(info.filename);
    }
  }
  return names;
}

}  // namespace

void KeAssetBundleManager::Initialize() {
  FileDownloader::Initialize(MakeRef<FileDownloader::Crc32FileAlgorithm>());
  FileDownloader::PrintSystemInformation();
}

void KeAssetBundleManager::OnDestroy() {
  UnloadAssetBundles();
  // A second instance that is destroyed while another one is registered must leave the downloader
  // running for that one.
  if (!Existing() || &*Existing() == this) FileDownloader::Shutdown();
  KeSingletonManager::OnDestroy();
}

bool KeAssetBundleManager::IsFullBuiltinBuild() {
  return KeConfigManager::Current().AssetBundleSrc() == AssetBundleSource::StreamingAssets;
}

fs::path KeAssetBundleManager::GetBuiltinAssetPath(std::string_view pathToJoin) {
  return InBundleFolder(Content::StreamingFolder(), pathToJoin);
}

fs::path KeAssetBundleManager::GetLocalAssetPath(std::string_view pathToJoin) {
  return InBundleFolder(DataFolder(), pathToJoin);
}

std::string KeAssetBundleManager::GetAssetUrl(std::initializer_list<std::string_view> paths) const {
  // With version 7 and the paths "x" and "Meta.json", this gives AssetUrl followed by
  // "/Android/A7/x/Meta.json".
  std::string url = Format("{0}/{1}/A{2}", AssetUrl, KeAssetBundleConfig::GetCurrentPlatformDirectory(),
                           KeConfigManager::Current().AssetBundleVersion);
  for (const std::string_view path : paths) url.append("/").append(path);
  return url;
}

std::string KeAssetBundleManager::GetOndemandAssetUrl() const {
  return Format("{0}/{1}/{2}", AssetUrl, KeAssetBundleConfig::GetCurrentPlatformDirectory(),
                KeAssetBundleConfig::BuiltinFolderOndemand);
}

Task<KeAssetBundleMeta> KeAssetBundleManager::LoadMetaFromBuiltinAsync(EAssetBundleLoadType filterByLoadType) {
  const fs::path path = GetBuiltinAssetPath(IsFullBuiltinBuild() ? KeAssetBundleConfig::MetaFileName
                                                                 : KeAssetBundleConfig::BuiltinMetaFileName);
  const std::string text = co_await RunOnWorker([path] { return ReadFile(path); });
  const auto meta = ProcessMetaData(text, filterByLoadType, activeVariants);
  if (meta) KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::ABuildNoBuiltin, meta->Path);
  co_return meta.value_or(KeAssetBundleMeta());
}

KeAssetBundleMeta KeAssetBundleManager::LoadMetaFromLocal(EAssetBundleLoadType filterByLoadType,
                                                          std::string_view metaFileName) const {
  const std::string text = TryReadFile(GetLocalAssetPath(metaFileName)).value_or("");
  const auto meta = ProcessMetaData(text, filterByLoadType, activeVariants);
  if (meta) KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::ABuildNoLocal, meta->Path);
  return meta.value_or(KeAssetBundleMeta());
}

Task<> KeAssetBundleManager::LoadBuiltinNonUpdatableAsync() {
  if (!KeConfigManager::Current().UseAssetBundle()) co_return;
  const KeAssetBundleMeta meta = co_await LoadMetaFromBuiltinAsync(EAssetBundleLoadType::BuiltinNonUpdatable);
  for (const KeAssetBundleInfo& info : meta.Entries) LoadBuiltinAssetBundle(info.filename);
}

bool KeAssetBundleManager::LoadBuiltinAssetBundle(std::string_view abName) {
  const fs::path path = GetBuiltinAssetPath(ToLower(abName));
  const BundlePtr bundle = TryOpen(path);
  // On failure nothing is registered, so a mount already held under the key stays.
  bundle ? Register(RegistryKey(abName), bundle) : LogLoadFailure(path.string());
  return bundle != nullptr;
}

Task<KeSystemResult> KeAssetBundleManager::LoadAssetBundlesFromFileAsync(CancellationToken cancellationToken,
                                                                         LoadProgressHandler loadProgressHandler) {
  // Taken before the first wait: after a soft restart, cts.Token() would belong to the new session
  // and not show that this load is stale.
  const CancellationToken session = cts.Token();
  const KeAssetBundleMeta builtin =
      co_await LoadMetaFromBuiltinAsync(IsFullBuiltinBuild() ? kMainBundles : EAssetBundleLoadType::BuiltinUpdatable);
  if (cancellationToken.IsCancelled()) co_return KeSystemResult::New(AssetBundle_Canceled);
  const KeAssetBundleMeta local = LoadMetaFromLocal(kMainBundles, KeAssetBundleConfig::MetaFileName);

  std::list<AssetBundleOp> pending;
  for (const std::string& name : MainBundleNames(builtin, local)) {
    // A repeat call opens just what is not registered yet, except the table bundle, which is
    // opened again so that a newly downloaded one replaces the old mount.
    if (name != kTableBundle && assetBundles.contains(RegistryKey(name))) continue;
    pending.push_back({name, LoadFromFileAsync(SourceOf(name, builtin, local))});
  }

  const int toLoad = static_cast<int>(pending.size());
  for (int loaded = 0; !pending.empty();) {
    co_await NextFrame();
    if (cancellationToken.IsCancelled()) co_return KeSystemResult::New(AssetBundle_Canceled);
    // UnloadAssetBundles has already emptied the map, so registering what is still pending would
    // mount old bundles into the new session.
    if (session.IsCancelled()) {
      for (const AssetBundleOp& op : pending) KeDebug::LogError("Load assetBundle canceled : " + op.Name);
      co_return KeSystemResult::New(AssetBundle_Canceled);
    }
    // Failures are looked for before this frame's finished bundles are registered, so a null one
    // is not mounted. Bundles from earlier frames stay mounted, and a later call skips them.
    for (const AssetBundleOp& op : pending) {
      if (!op.Request.IsDone() || op.Request.Get()) continue;
      LogLoadFailure(op.Name);
      co_return KeSystemResult::New(AssetBundle_LoadFailed);
    }
    pending.remove_if([&](const AssetBundleOp& op) {
      if (!op.Request.IsDone()) return false;
      Register(RegistryKey(op.Name), op.Request.Get());
      // With three bundles, two of them done in the same frame, the handler hears (1, 3), (2, 3)
      // and a frame or more later (3, 3).
      if (loadProgressHandler) loadProgressHandler(++loaded, toLoad);
      return true;
    });
  }
  if (cancellationToken.IsCancelled()) co_return KeSystemResult::New(AssetBundle_Canceled);
  IsMainAssetBundlesLoaded = true;
  co_return KeSystemResult::Success;
}

// Deletes only from the download folder; a shipped file is left alone. With the copy gone,
// HasLocalCopy fails at the next start and DecideDownloads fetches the bundle or falls back on the
// shipped one.
Task<KeAssetBundleManager::BundlePtr> KeAssetBundleManager::LoadFromFileAsync(fs::path path) {
  const BundlePtr bundle = co_await RunOnWorker([path] { return TryOpen(path); });
  // A damaged download of the right size would otherwise pass for current at every start.
  if (std::error_code ignored; !bundle && path.parent_path() == GetLocalAssetPath()) fs::remove(path, ignored);
  co_return bundle;
}

void KeAssetBundleManager::Register(const std::string& key, BundlePtr bundle) {
  // The old mount is disposed before the new one is made, so that the two do not overlap. A null
  // bundle leaves the key without a mount, and contains() still finds it.
  std::optional<Disposable>& mount = assetBundles[key];
  if (mount) mount->Dispose();
  mount = bundle ? std::optional(Resources::Mount(std::move(bundle))) : std::nullopt;
}

Task<bool> KeAssetBundleManager::PrepareAssetAsync(std::string path, CancellationToken cancellationToken) {
  const CancellationToken session = cts.Token();
  // The outcome of the fetch is not passed on: true means just that nothing was cancelled, and
  // LoadAsset gives null if the bundle is not there.
  if (!cancellationToken.IsCancelled()) co_await EnsureOnDemandAssetBundleIsLoadedAsync(cancellationToken, {path});
  co_return !cancellationToken.IsCancelled() && !session.IsCancelled();
}

void KeAssetBundleManager::UnloadAssetBundles() {
  for (const auto& [key, mount] : std::exchange(assetBundles, {})) {
    if (mount) mount->Dispose();
  }
  cts.Renew();
}

}  // namespace kest
