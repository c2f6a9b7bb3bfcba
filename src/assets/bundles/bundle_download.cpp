// KeAssetBundleManager: the download at start-up.
#include <cstdint>

#include "assets/bundles/asset_bundle_manager.h"
#include "assets/downloader/file_downloader.h"
#include "core/breadcrumb_manager.h"
#include "core/config/config.h"
#include "core/debug.h"
#include "core/define/preference_keys.h"
#include "core/game_lifecycle_manager.h"
#include "engine/async/stopwatch.h"
#include "engine/async/wait.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/io/preferences.h"
#include "engine/text/format.h"

namespace kest {
namespace {

using enum KeSystemResultCode;
using FileDownloader::DownloadErrorCode;
using FileDownloader::DownloadRequest;
using FileDownloader::FileEntry;

constexpr int kDefaultMaxTask = 20;
constexpr int kDefaultMaxRetrial = 1;

KeSystemResult Canceled() { return KeSystemResult::New(AssetBundle_Canceled); }

KeSystemResultCode ResultCodeOf(DownloadErrorCode code) {
  switch (code) {
    case DownloadErrorCode::CheckFileException: return AssetBundle_CheckFileException;
    case DownloadErrorCode::CheckFileCrcException: return AssetBundle_CheckFileCrcException;
    case DownloadErrorCode::DownloadFileException: return AssetBundle_DownloadFileException;
    // UpdateBundlesAsync singles this code out, to ask whether the server's files were replaced
    // meanwhile.
    case DownloadErrorCode::DownloadFileNetworkFailed: return AssetBundle_DownloadFileNetworkFailed;
    case DownloadErrorCode::DownloadFileHttpFailed: return AssetBundle_DownloadFileHttpFailed;
    case DownloadErrorCode::DownloadFileNotFound: return AssetBundle_DownloadFileNotFound;
    default: return AssetBundle_Exception;
  }
}

// Tells the handler of each new percentage, and once more when all is complete.
Task<> WatchProgress(Ref<DownloadRequest> req, KeAssetBundleManager::DownloadProgressHandler handler) {
  // The caller does not await this, so it takes the request and the handler by value and runs
  // beside the download until the request stops.
  req->SetOnCompleted([handler](const DownloadRequest& done) { handler(done.Progress); });
  std::set<float> seen;
  for (co_await NextFrame(); !req->IsStopped(); co_await NextFrame()) {
    // The set remembers all percentages already told: 10, 20, 10, 30 reach the handler as 10, 20,
    // 30.
    if (seen.insert(req->Progress.TotalPercent()).second) handler(req->Progress);
  }
}

// Compares size and CRC by bundle name, and looks one way: a bundle that only current lists is no
// change, and a fresh meta without entries gives false.
bool HasChanged(const KeAssetBundleMeta& fresh, const KeAssetBundleMeta& current) {
  return std::ranges::any_of(fresh.Entries, [&](const KeAssetBundleInfo& info) {
    const KeAssetBundleInfo* before = current.FindByBundleName(info.BundleName());
    return !before || before->size != info.size || before->crc != info.crc;
  });
}

// Held at the largest number, so that a meta with absurd sizes cannot wrap round to a little.
std::uintmax_t TotalSize(const List<FileEntry>& files) {
  std::uintmax_t total = 0;
  for (const FileEntry& file : files) {
    // A negative size counts as 0. The comparison is made against what is left, before adding:
    // with 10 left and a size of 20, the total is held and not wrapped.
    const auto size = static_cast<std::uintmax_t>(std::max<std::int64_t>(file.Size, 0));
    total = size > UINTMAX_MAX - total ? UINTMAX_MAX : total + size;
  }
  return total;
}

// A full disk costs the copy, not the start: the game plays with what it has, and hears what it could not keep.
void SaveLocally(std::string_view fileName, std::string_view text) {
  try {
    WriteFile(KeAssetBundleManager::GetLocalAssetPath(fileName), text);
  } catch (const IoError& error) {
    KeDebug::LogWarning(error.what());
    KeAssetBundleManager::Instance().OnNotSaved.OnNext();
  }
}

}  // namespace

Task<KeSystemResult> KeAssetBundleManager::DownloadAndLoadAssetBundlesAsync(
    CancellationToken cancellationToken, DownloadProgressHandler downloadProgressHandler,
    LoadProgressHandler loadProgressHandler) {
  const KeConfig& config = KeConfigManager::Current();
  // Without bundles no load will set the flag, so it starts out true; otherwise
  // LoadAssetBundlesFromFileAsync sets it at its end.
  IsMainAssetBundlesLoaded = !config.UseAssetBundle();
  KeSystemResult result = KeSystemResult::Success;
  if (IsFullBuiltinBuild()) {
    result = co_await LoadAssetBundlesFromFileAsync(cancellationToken, loadProgressHandler);
  } else if (config.UseAssetBundle()) {
    // Each round fetches the metas afresh, since the server's bundles changed during the last one.
    // Any other result, good or bad, ends the loop.
    do {
      result =
          co_await LoadOrDownloadAssetBundlesAsync(cancellationToken, downloadProgressHandler, loadProgressHandler);
    } while (result.ResultCode == AssetBundle_UploadedWhileDownloading);
  }
  if (config.UseGamePot() && KeGameLifecycleManager::SessionCount() == 1) OnPublisherNoticeDue.OnNext();
  co_return result;
}

Task<KeSystemResult> KeAssetBundleManager::LoadOrDownloadAssetBundlesAsync(
    CancellationToken cancellationToken, DownloadProgressHandler downloadProgressHandler,
    LoadProgressHandler loadProgressHandler) {
  const KeAssetBundleMeta builtin = co_await LoadMetaFromBuiltinAsync(EAssetBundleLoadType::BuiltinUpdatable);
  if (cancellationToken.IsCancelled()) co_return Canceled();
  const KeAssetBundleMeta local = LoadMetaFromLocal(kMainBundles, KeAssetBundleConfig::MetaFileName);
  // Without the server's meta the step ends here, even when everything needed is on the device.
  const MetaPayload remote = co_await DownloadMetaFileAsync(cancellationToken, kMainBundles);
  if (!remote.Result.IsSuccess()) co_return remote.Result;

  // With nothing to fetch, no notice is shown and the saved meta stays as it is.
  if (const List<FileEntry> files = DecideDownloads(remote.Meta, local, builtin, true); !files.empty()) {
    const KeSystemResult updated =
        co_await UpdateBundlesAsync(cancellationToken, remote.Meta, files, downloadProgressHandler);
    if (!updated.IsSuccess()) co_return updated;
  }
  // Reads the local meta from disk again, as UpdateBundlesAsync may just have saved a new one.
  const KeSystemResult loaded = co_await LoadAssetBundlesFromFileAsync(cancellationToken, loadProgressHandler);
  if (!loaded.IsSuccess()) co_return loaded;
  // By now the main bundles are mounted, yet a failure here becomes the result of the whole step.
  co_return co_await DownloadOndemandMetaFileAsync();
}

Task<std::uintmax_t> KeAssetBundleManager::BytesToDownloadAsync(CancellationToken cancellationToken) {
  if (IsFullBuiltinBuild() || !KeConfigManager::Current().UseAssetBundle()) co_return 0;
  const KeAssetBundleMeta builtin = co_await LoadMetaFromBuiltinAsync(EAssetBundleLoadType::BuiltinUpdatable);
  const KeAssetBundleMeta local = LoadMetaFromLocal(kMainBundles, KeAssetBundleConfig::MetaFileName);
  const MetaPayload remote = co_await DownloadMetaFileAsync(cancellationToken, kMainBundles);
  // The download itself fails on a meta that cannot be had, and says why.
  if (!remote.Result.IsSuccess()) co_return 0;
  co_return TotalSize(DecideDownloads(remote.Meta, local, builtin, false));
}

bool KeAssetBundleManager::HasLocalCopy(const KeAssetBundleInfo& info) {
  std::error_code missing;
  // On error file_size returns the largest number and sets the error code, which is why the code
  // is tested second. cmp_equal compares by value across signs, so a listed size of -1 does not
  // match that number. The content is not read: the right size with wrong bytes passes.
  return std::cmp_equal(std::filesystem::file_size(GetLocalAssetPath(info.filename), missing), info.size) && !missing;
}

// When tidying, also deletes the local files that the shipped copy has to stand in for.
List<FileEntry> KeAssetBundleManager::DecideDownloads(const KeAssetBundleMeta& remote, const KeAssetBundleMeta& local,
                                                      const KeAssetBundleMeta& builtin, bool tidy) {
  // The order of the reasons is the download order, for the multimap sorts by them and keeps equal
  // ones as inserted: a Damaged, b New, c Changed, d New are fetched as b, d, c, a.
  enum Reason { New, Changed, ShippedOutdated, Damaged };
  std::multimap<Reason, FileEntry> wanted;
  // When set, no copy counts as current, so every distinct remote file is wanted.
  const bool forceCrc = Preferences::GetInt(KeDefine::PrefKey_AssetDLForceCrc) > 0;
  for (const KeAssetBundleInfo& info : remote.Entries) {
    // A file listed twice is taken once, for the entry that the lookup returns.
    if (remote.FindByFilename(info.filename) != &info) continue;
    const KeAssetBundleInfo* downloaded = local.FindByBundleName(info.BundleName());
    const KeAssetBundleInfo* shipped = builtin.FindByBundleName(info.BundleName());
    const bool shippedServes = shipped && shipped->hash == info.hash && !forceCrc;
    const auto want = [&](Reason reason) { wanted.emplace(reason, FileEntry(info.filename, info.size, info.crc)); };

    if (downloaded && (forceCrc || downloaded->hash != info.hash)) {
      want(Changed);
    } else if (downloaded && HasLocalCopy(info)) {
      continue;
    } else if (std::error_code ignored; shippedServes) {
      // Suppose the local meta lists a file of 100 bytes, 60 are on disk, and the shipped hash
      // matches: nothing is fetched, but SourceOf would still prefer the short file, so it has to
      // go. Removing a file that is not there does nothing.
      if (tidy) std::filesystem::remove(GetLocalAssetPath(info.filename), ignored);
    } else {
      // Here neither copy will do. A listed file that is missing or of the wrong size counts as
      // Damaged.
      want(downloaded ? Damaged : shipped ? ShippedOutdated : New);
    }
  }

  List<FileEntry> files;
  for (const auto& [reason, file] : wanted) files.push_back(file);
  return files;
}

Task<KeSystemResult> KeAssetBundleManager::UpdateBundlesAsync(CancellationToken cancellationToken,
                                                              KeAssetBundleMeta remote, List<FileEntry> files,
                                                              DownloadProgressHandler downloadProgressHandler) {
  // Without room for them, the files would be fetched to no end, and the game could not start.
  RequireRoom(GetLocalAssetPath(), TotalSize(files));
  const bool accepted = !ShowDownloadNotice || co_await ShowDownloadNotice();
  // Cancellation is looked at before the answer, so that a notice closed by a cancel reports
  // Canceled and not DownloadRejected.
  if (cancellationToken.IsCancelled()) co_return Canceled();
  if (!accepted) co_return KeSystemResult::New(AssetBundle_DownloadRejected);

  const KeSystemResult result =
      co_await DownloadAssetBundlesAsync(cancellationToken, GetAssetUrl({remote.Path}), files, downloadProgressHandler);
  if (result.IsSuccess()) co_return co_await VerifyAndSaveMetaFileAfterDownload(cancellationToken, remote);
  if (result.ResultCode != AssetBundle_DownloadFileNetworkFailed) co_return result;

  // A file that differs from its entry may simply be newer than the meta we hold.
  const MetaPayload fresh = co_await DownloadMetaFileAsync(cancellationToken, kMainBundles);
  if (cancellationToken.IsCancelled()) co_return Canceled();
  // Changed entries send DownloadAndLoadAssetBundlesAsync round again with the new meta. If they
  // match, or the fetch brought no entries, the first failure stands.
  co_return HasChanged(fresh.Meta, remote) ? KeSystemResult::New(AssetBundle_UploadedWhileDownloading) : result;
}

Task<KeSystemResult> KeAssetBundleManager::VerifyAndSaveMetaFileAfterDownload(CancellationToken cancellationToken,
                                                                              KeAssetBundleMeta currentAbInfo) {
  // Asked for a second time, because an upload during the download would leave files that belong
  // to a meta no longer current.
  const MetaPayload fresh = co_await DownloadMetaFileAsync(cancellationToken, kMainBundles);
  if (!fresh.Result.IsSuccess()) co_return fresh.Result;
  if (HasChanged(fresh.Meta, currentAbInfo)) co_return KeSystemResult::New(AssetBundle_UploadedWhileDownloading);
  // Saved only now, and before the load: SourceOf uses a download only if this meta lists it.
  // Until then the old meta stays, and an interrupted update is decided anew at the next start.
  SaveLocally(KeAssetBundleConfig::MetaFileName, fresh.Data);
  KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::ABuildNoRemote, fresh.Meta.Path);
  co_return KeSystemResult::Success;
}

Task<KeSystemResult> KeAssetBundleManager::DownloadOndemandMetaFileAsync() {
  // Gets an empty token, so the caller's cancellation does not reach this fetch.
  const MetaPayload payload = co_await DownloadMetaFileAsync({}, EAssetBundleLoadType::UpdatableOnDemand);
  if (payload.Result.IsSuccess()) SaveLocally(KeAssetBundleConfig::MetaFileOndemandName, payload.Data);
  co_return payload.Result;
}

Task<KeAssetBundleManager::MetaPayload> KeAssetBundleManager::DownloadMetaFileAsync(
    CancellationToken cancellationToken, EAssetBundleLoadType filterByLoadType) {
  const bool isOndemand = filterByLoadType == EAssetBundleLoadType::UpdatableOnDemand;
  const std::string url =
      GetAssetUrl({isOndemand ? KeAssetBundleConfig::MetaFileOndemandName : KeAssetBundleConfig::MetaFileName});
  HttpResponse response;
  try {
    response = co_await SendHttp({.url = url}, cancellationToken);
    // A cancel that SendHttp did not throw for ends in the same catch, before the response is
    // judged.
    cancellationToken.ThrowIfCancelled();
  } catch (const Cancelled&) {
    co_return {Canceled()};
  }
  if (response.IsError()) {
    const auto code = response.IsNetworkError() ? AssetBundle_NetworkFailed : AssetBundle_HttpFailed;
    co_return {KeSystemResult::New(url, code).SetLog(response.Error())};
  }

  const auto meta = ProcessMetaData(response.body, filterByLoadType, activeVariants);
  if (meta) co_return {KeSystemResult::Success, *meta, std::move(response.body)};
  co_return {KeSystemResult::New(url, isOndemand ? AssetBundle_InvalidOndemandMetaFile : AssetBundle_InvalidMetaFile)};
}

Task<KeSystemResult> KeAssetBundleManager::DownloadAssetBundlesAsync(CancellationToken cancellationToken,
                                                                     std::string url, List<FileEntry> files,
                                                                     DownloadProgressHandler downloadProgressHandler) {
  const Stopwatch stopwatch;
  const auto configure = [&](Ref<DownloadRequest> req) {
    req->SetCancellationToken(cancellationToken)
        .SetDebug(FileDownloader::LogLevel::Info)
        .SetConcurrentRunningTaskCount(Preferences::GetInt(KeDefine::PrefKey_AssetDLMaxTask, kDefaultMaxTask))
        .SetMaxRetryCount(Preferences::GetInt(KeDefine::PrefKey_AssetDLMaxRetrial, kDefaultMaxRetrial))
        .UseThreadPool(Preferences::GetInt(KeDefine::PrefKey_AssetDLUseThreadPool, 1) > 0);
    if (downloadProgressHandler) WatchProgress(req, downloadProgressHandler);
  };
  const Ref<DownloadRequest> req =
      co_await FileDownloader::StartAsync(FileDownloader::Url::New({url}), GetLocalAssetPath(), files, configure);

  if (req->ErrorCode == DownloadErrorCode::None) {
    // After a cancel, the lack of an error does not mean that all files came; taking it for
    // success would let UpdateBundlesAsync go on to save the meta.
    co_return cancellationToken.IsCancelled() ? Canceled() : KeSystemResult::Success;
  }
  KeDebug::LogError(Format("Download.End ({0}ms)\n{1}", stopwatch.ElapsedMilliseconds(), req->ErrorCode), "DL");
  co_return KeSystemResult::WithMessage(ResultCodeOf(req->ErrorCode), ToString(req->ErrorCode));
}

}  // namespace kest
