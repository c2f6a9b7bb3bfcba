/*
 * Runs a share panel that moves between an information view and a choice of networks. The share
 * button hides the controls and asks for a screenshot; a saved picture opens the network choice,
 * and a failed one leads back to the start. Both network buttons raise onSharing, and Complete
 * lowers it and tells the owner, so one share is reported once.
 */
#include "home/share/share_panel.h"

#include "core/config/config.h"
#include "data/characters/char_data.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/share/screen_capture.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/text.h"
#include "title/platform/nerion_manager.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

constexpr int kTextLineMessage = 2002623;

bool UsesPlatform() { return KeConfigManager::Current().UseNerion(); }

}  // namespace

KEST_REGISTER(KeUISShare, Component) {
  KEST_FIELDS(goInfo, goSNS, goLogo, goBack, imgReward, txtRewardCount, txtEventName, txtDesc);
  KEST_HANDLERS(OnClickShare, OnClickFacebookShare, OnClickLineShare, OnClickBack);
}

void KeUISShare::SetShareUI(Ref<KeCharData> character) {
  charData = std::move(character);
  goInfo->SetActive(true);
  goSNS->SetActive(false);
  goLogo->SetActive(false);
  goBack->SetActive(false);
  // A missing character still gets the offer; a running tutorial or a character whose SnsReward is
  // set hides it.
  const bool offersReward = !KeTutorialManager::Instance().IsPlaying() && !(charData && charData->SnsReward);
  for (const char* part : {"Event", "Description", "Content/BG", "Content/Reward"}) {
    SetActiveIfAny(goInfo->Find(part), offersReward);
  }
}

void KeUISShare::SetRewardInfo(int rewardElementId) {
  const auto row = Tables().RewardElement()[rewardElementId];
  // An unknown id leaves the image and count as they were.
  if (!row) return;
  KeUIUtils::SetTableItemImage(row->Type, row->Par, imgReward);
  txtRewardCount->SetText("x" + std::to_string(row->ValMin));
}

void KeUISShare::SetEventInfo(const std::string& text) { txtEventName->SetText(text); }
void KeUISShare::SetDescription(const std::string& text) { txtDesc->SetText(text); }

void KeUISShare::SetActions(std::function<void()> prepare, std::function<void()> complete,
                            std::function<void()> cancel) {
  actSharePrepare = std::move(prepare);
  actShareComplete = std::move(complete);
  actShareCancel = std::move(cancel);
}

// The logo goes into the picture; the controls do not.
void KeUISShare::OnClickShare() {
  if (actSharePrepare) actSharePrepare();
  goInfo->SetActive(false);
  goSNS->SetActive(false);
  goBack->SetActive(false);
  goLogo->SetActive(true);
  // The handler can run inside this call when permission is refused, so the views must be switched
  // before it. Switching them afterwards would undo what OnCaptured restored.
  ScreenCapture::Shared()->CaptureFullScreen(
      Guarded([this](std::string path, std::shared_ptr<const Bitmap> picture) { OnCaptured(path, picture); }));
}

void KeUISShare::OnCaptured(std::string path, std::shared_ptr<const Bitmap> picture) {
  // A failed capture ends like the back button, including the call to the owner's cancel action.
  if (path.empty() || !picture) return OnClickBack();
  saveFilePath = std::move(path);
  goInfo->SetActive(false);
  goSNS->SetActive(true);
  goLogo->SetActive(true);
  goBack->SetActive(true);
}

void KeUISShare::OnClickBack() {
  SetShareUI(charData);
  if (actShareCancel) actShareCancel();
}

void KeUISShare::OnClickFacebookShare() {
  if (onSharing) return;
  onSharing = true;
  // Without the platform no result will arrive, so the share counts as done at once.
  if (!UsesPlatform()) return Complete();
  auto& platform = KeNerionManager::Instance();
  // Registered before the share starts, so that its result finds the callback in place.
  platform.SetOnFacebookShare(Guarded([this] { Complete(); }));
  platform.FacebookImageShare(saveFilePath);
}

// The platform says nothing of a Line share; coming back to the game completes it.
void KeUISShare::OnClickLineShare() {
  if (onSharing) return;
  onSharing = true;
  if (!UsesPlatform()) return Complete();
  KeNerionManager::Instance().LineShare(
      GetString(kTextLineMessage, Tables().GameConstant()->GoogleCharSnsMessageLink_tw));
}

// This also runs for a Facebook share: whichever comes first, the return or the platform's
// callback, completes it, and Complete ignores the other.
void KeUISShare::OnPause(bool paused) {
  if (!paused) Complete();
}

void KeUISShare::Complete() {
  if (!onSharing) return;
  // Lowered before the callback, so a call back into Complete from there does nothing.
  onSharing = false;
  if (actShareComplete) actShareComplete();
}

// A share left pending from an earlier use would otherwise make both network buttons return early.
void KeUISShare::OnEnable() { onSharing = false; }

}  // namespace kest
