/*
 * Plays the trailer in a portrait or a landscape frame and closes when its time is up or the
 * player skips. Init leaves settings that OnSetupView uses up before it starts Play, which then
 * watches bSkip and the clock. Play mutes the game's sounds, but the close subscription gives them
 * back, so that does not hang on the routine reaching its end.
 */
#include "title/new_account/intro_movie.h"

#include "core/config/entry_meta.h"
#include "core/options/option_manager.h"
#include "core/sound/sound_manager.h"
#include "data/data_manager.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/display.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "engine/video/video_player.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

constexpr double kTotalSeconds = 87;
constexpr double kStepSeconds = 0.1;
constexpr float kLeastAspect = 0.56f;

// False does not simply unmute: each type returns to the player's own setting, so one she had
// muted stays muted.
void SoundAllMute(bool bOff) {
  for (const ESoundType type : EnumValues<ESoundType>()) {
    KeSoundManager::SetMute(type, bOff || KeOptionManager::Instance().GetData().GetSound(type).Mute);
  }
}

// One that starts with a slash lies on the asset server, whose address the tables cannot know.
std::string TrailerUrl() {
  const std::string url = KeTableManager::Instance().GameConstant()->IntroTralierMovieURL;
  return url.starts_with('/') ? KeDataManager::Instance().EntryMeta->GetAssetUrl() + url : url;
}

}  // namespace

KEST_REGISTER(KeUIIntroMovie, KeUIWindow) {
  KEST_FIELDS(VideoPlayerObj, TrVideoPortrait, TrVideoLandscape, TrCharImg, TrTalkBubble, btnFull, btnMini);
  KEST_HANDLERS(OnBtnFullScreen, OnBtnMiniScreen, OnBtnSkip, OnEventCharMoveEnd);
}

void KeUIIntroMovie::Init(EIntroOrientation startMode, bool modeControlable) {
  eStartMode = startMode;
  bModeControlable = modeControlable;
}

void KeUIIntroMovie::OnStart() {
  OnCloseAsObservable().Subscribe(this, [] { SoundAllMute(false); });
}

void KeUIIntroMovie::OnSetupView() {
  TrCharImg->SetActive(true);
  TrTalkBubble->SetActive(false);
  // The height is the canvas width times its width-to-height ratio, held to at least 0.56. A
  // canvas of 1080 by 1920 gives 1080 * 0.5625 = 607.5; one of 1080 by 2400 has 0.45, so it gets
  // 1080 * 0.56 = 604.8.
  TrVideoPortrait->SetSizeDelta({0, kCanvasSize.x * std::max(kCanvasSize.x / kCanvasSize.y, kLeastAspect)});
  VideoPlayerObj->SetUrl(TrailerUrl());
  btnFull->SetActive(bModeControlable);
  btnMini->SetActive(bModeControlable);
  eStartMode == EIntroOrientation::Landscape ? OnBtnFullScreen() : OnBtnMiniScreen();
  // Must follow the lines that read the settings, as it puts the defaults back for the next
  // opening.
  Init(EIntroOrientation::Portrait, true);
  StartRoutine(Play());
}

// Both frames share one player. Only its texture changes hands, so a switch in mid-movie does not
// start it over.
void KeUIIntroMovie::ShowFrame(Handle<Node> shown, Handle<Node> hidden) const {
  hidden->SetActive(false);
  hidden->Find("Video")->Get<RawImage>()->SetTexture(nullptr);
  shown->SetActive(true);
  shown->Find("Video")->Get<RawImage>()->SetTexture(VideoPlayerObj->TargetTexture());
}

Routine KeUIIntroMovie::Play() {
  // A skip left from an earlier showing would end the loop at once.
  bSkip = false;
  SoundAllMute(true);
  // Taken from the clock and not from the video, so a trailer that stalls or fails to load still
  // lets the player go on.
  const double end = Clock::Time() + kTotalSeconds;
  co_await Delay(kStepSeconds);
  VideoPlayerObj->Play();
  while (!bSkip && Clock::Time() < end) co_await Delay(kStepSeconds);
  VideoPlayerObj->Stop();
  Close();
}

}  // namespace kest
