/*
 * Stands between a story and its voices. PlayWithVoicesIfWanted runs the completion at once when
 * nothing has to be fetched, and otherwise opens the popup, where No completes without voices and
 * Yes downloads them first. IsDownLoading blocks both buttons while a download runs.
 */
#include "missions/story/sound_downloader.h"

#include "assets/bundles/asset_bundle_manager.h"
#include "core/config/config.h"
#include "core/debug.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "engine/widgets/slider.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextAskSize = 2003152;
constexpr int kTextPercent = 2003153;
constexpr int kTextFailed = 2003154;
constexpr double kBytesPerMegabyte = 1'000'000;

}  // namespace

KEST_REGISTER(KeUIStorySoundDownloader, KeUIWindow) {
  KEST_FIELDS(txDescText, ProgressBar, txProgress);
  KEST_HANDLERS(OnBtnYes, OnBtnNo);
}

// An empty path, meaning a story without voices, needs no download, and neither does a setup that
// uses no asset bundles.
bool KeUIStorySoundDownloader::IsNeeded(const std::string& soundPath) {
  return KeConfigManager::Current().UseAssetBundle() && !soundPath.empty() &&
         KeAssetBundleManager::Instance().IsNeedOnDemandAssetBundle(soundPath);
}

void KeUIStorySoundDownloader::PlayWithVoicesIfWanted(const std::string& soundPath, Completion onComplete) {
  if (!IsNeeded(soundPath)) return onComplete(true);
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIStorySoundDownloader>(kPath);
  if (popup) popup->Init(soundPath, std::move(onComplete));
}

void KeUIStorySoundDownloader::Init(std::string soundPath, Completion onComplete) {
  // Clears what an earlier use may have left, as a flag still set would make both buttons dead.
  IsDownLoading = false;
  SoundPath = std::move(soundPath);
  OnComplete = std::move(onComplete);
  ProgressBar->SetValueSilently(0);
  txProgress->SetText(GetString(kTextPercent, "0"));
  const auto size = KeAssetBundleManager::Instance().NeedDownLoadSize(SoundPath);
  // Decimal megabytes with two places: 12,345,678 bytes are shown as 12.35.
  txDescText->SetText(GetString(kTextAskSize, Format("{0:F2}", static_cast<double>(size) / kBytesPerMegabyte)));
}

void KeUIStorySoundDownloader::OnBtnNo() {
  if (IsDownLoading) return;
  // Copied before the close, so that the call below does not depend on the window's own member.
  // OnBtnNo and DownloadAsync both close first, and the story opens after the popup has gone.
  const auto onComplete = OnComplete;
  Close();
  if (onComplete) onComplete(false);
}

void KeUIStorySoundDownloader::OnBtnYes() {
  // A second Yes would start a second download.
  if (IsDownLoading) return;
  IsDownLoading = true;
  DownloadAsync();
}

Task<> KeUIStorySoundDownloader::DownloadAsync() {
  // Holds a handle instead of the bare pointer, since progress may still be reported after the
  // window has gone.
  const auto progress = [self = Handle<KeUIStorySoundDownloader>(this)](const FileDownloader::ProgressInfo& info) {
    if (!self || !self->IsAlive()) return;
    const float percent = info.TotalPercent();
    // The percentage runs to 100 and the bar to 1: 42.5 sets the bar to 0.425.
    self->ProgressBar->SetValueSilently(percent / 100);
    self->txProgress->SetText(GetString(kTextPercent, Format("{0:F1}", static_cast<double>(percent))));
  };
  const bool loaded =
      co_await KeAssetBundleManager::Instance().EnsureOnDemandAssetBundleIsLoadedAsync({}, {SoundPath}, progress);
  if (!IsAlive()) co_return;
  // Cleared before the failure exit, which leaves the popup open, so that Yes can try again and No
  // works.
  IsDownLoading = false;
  // A failed download is said as one, and the story is not played as if it had its voices.
  if (!loaded || IsNeeded(SoundPath)) {
    KeDebug::LogError("[KeUIStorySoundDownloader] The voices at " + SoundPath + " could not be fetched.");
    KeUIUtils::DrawLineMsg(GetString(kTextFailed));
    co_return;
  }
  const auto onComplete = OnComplete;
  Close();
  if (onComplete) onComplete(true);
}

}  // namespace kest
