/*
 * Plays sounds through static calls that look the manager up with Existing(). Named clips load
 * asynchronously and then go to one of three sources: BGM for music, ENV for interface sounds,
 * TALK for voices. Effects stay on the caller's source and borrow the mute and volume of ENV. Each
 * of these paths ends in PlaySound, which sets a source up and starts it. Music alone fades, and
 * remembers where each piece was left.
 */
#include "core/sound/sound_manager.h"

#include "assets/asset_manager.h"
#include "core/define/define.h"
#include "core/options/option_manager.h"
#include "core/sound/sound_components.h"
#include "engine/async/wait.h"
#include "engine/audio/audio_source.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"

namespace kest {
namespace {

// Taken off once a frame, so the length of a fade follows the frame rate: from volume 1 it lasts
// 57 frames, 0.95 seconds at 60 frames a second.
constexpr float kFadeStepPerFrame = 0.0175f;
// Music goes on from slightly before the point where it was left: 12.5 seconds is remembered as
// 12.49.
constexpr float kResumeOverlapSeconds = 0.01f;

std::function<Handle<Camera>(int)>& BattleCameraOfLayer() {
  // Built on first use and never destroyed, so code that runs during program exit can still reach
  // it.
  [[clang::no_destroy]] static std::function<Handle<Camera>(int)> cameraOfLayer;
  return cameraOfLayer;
}

}  // namespace

KEST_REGISTER(KeSoundManager, Component) {}

void KeSoundManager::Initialize() {
  m_AudioSrcBGM = GetNode()->Add<AudioSource>();
  m_AudioSrcENV = GetNode()->Add<AudioSource>();
  m_AudioSrcTalk = GetNode()->Add<AudioSource>();
  Clickable::OnAnyClick().Subscribe(this, &ButtonSound::Play);
}

void KeSoundManager::OnUnloadGame() {
  // A load takes its token from cts when it starts, so renewing parts the loads of the ended
  // session from those of the next.
  cts.Renew();
  // This ends the fade only; the music itself is stopped by StopBGM.
  m_CoFadeBGM.Stop();
}

Handle<AudioSource> KeSoundManager::GetAudioSrc(ESoundType type) {
  const Handle<KeSoundManager> self = Existing();
  if (!self) return nullptr;
  switch (type) {
    case ESoundType::BGM: return self->m_AudioSrcBGM;
    case ESoundType::ENV: return self->m_AudioSrcENV;
    case ESoundType::TALK: return self->m_AudioSrcTalk;
  }
  return nullptr;
}

Task<Ref<AudioClip>> KeSoundManager::GetAudioClipAsync(std::string name) {
  if (name.empty() || !Existing()) co_return nullptr;
  co_return co_await KeAssetManager::Instance().LoadAssetAsync<AudioClip>(std::move(name), Existing()->cts.Token());
}

Task<> KeSoundManager::PlayBgmAsync(std::string stAudioClip, bool bReset, bool bFade) {
  const Ref<AudioClip> clip = co_await GetAudioClipAsync(stAudioClip);
  const Handle<AudioSource> source = GetAudioSrc(ESoundType::BGM);
  // The manager may have gone during the load. The source is then null, so this check is also what
  // makes the use of Existing() below valid.
  if (!clip || !source) co_return;

  KeSoundManager& self = *Existing();
  // Taken from the options because the source may be in the middle of a fade and hold a lowered
  // volume.
  const float volume = KeOptionManager::Instance().GetData().GetSound(ESoundType::BGM).Volume;
  // A fade left running would later switch to its own clip, over whatever is chosen here.
  self.m_CoFadeBGM.Stop();
  // When the stopped fade was leaving this very clip, setting the volume brings it back to full.
  if (source->IsPlaying() && source->GetClip() == clip) co_return source->SetVolume(volume);

  if (stAudioClip == KeDefine::RESOURCE_NONE) source->Stop();
  if (bFade) {
    self.m_CoFadeBGM = self.StartRoutine(self.CoFadeBGM(clip, volume, bReset));
  } else {
    self.SwitchBGM(clip, volume);
  }
}

Routine KeSoundManager::CoFadeBGM(Ref<AudioClip> clip, float fVolume, bool bReset) {
  // Only the old music fades; the new clip starts at its full volume. From 0.5 the steps are
  // 0.4825, 0.465 and so on, 28 in all. The cap at 1 keeps a higher volume from lengthening the
  // fade.
  for (float volume = std::min(fVolume, 1.0f) - kFadeStepPerFrame; volume >= 0; volume -= kFadeStepPerFrame) {
    m_AudioSrcBGM->SetVolume(volume);
    co_await NextFrame();
  }
  SwitchBGM(clip, fVolume);
  // This must follow SwitchBGM, which puts the new clip on the source. Music with no remembered
  // position gets 0 from the map and so starts at its beginning.
  if (!bReset) m_AudioSrcBGM->SetTime(m_DicSoundBackTime[clip->name]);
}

void KeSoundManager::SwitchBGM(Ref<AudioClip> clip, float fVolume) {
  // The position has to be read while the old clip is still playing, since PlaySound stops and
  // replaces it.
  SetPlaybackTime();
  PlaySound(m_AudioSrcBGM, std::move(clip), m_AudioSrcBGM->IsMuted(), fVolume, true);
}

void KeSoundManager::SetPlaybackTime() {
  // Music that is not playing keeps its earlier entry, as the source no longer tells where it was
  // left.
  if (!m_AudioSrcBGM->IsPlaying()) return;
  m_DicSoundBackTime[m_AudioSrcBGM->GetClip()->name] = m_AudioSrcBGM->Time() - kResumeOverlapSeconds;
}

void KeSoundManager::StopBGM() {
  const Handle<KeSoundManager> self = Existing();
  if (!self) return;
  // The fade goes first, or it would start its clip after the stop. The position comes next, while
  // the source is still playing.
  self->m_CoFadeBGM.Stop();
  self->SetPlaybackTime();
  StopSound(self->m_AudioSrcBGM);
}

Task<Ref<AudioClip>> KeSoundManager::PlayTalkAsync(std::string clipPath, bool bAllowDup, float fPlayLength) {
  const Ref<AudioClip> clip = co_await GetAudioClipAsync(std::move(clipPath));
  const Handle<AudioSource> source = GetAudioSrc(ESoundType::TALK);
  if (!source) co_return nullptr;
  if (bAllowDup || !source->IsPlaying()) PlayOn(ESoundType::TALK, clip, fPlayLength);
  co_return clip;
}

Task<> KeSoundManager::PlayUI(std::string clipPath) {
  PlayOn(ESoundType::ENV, co_await GetAudioClipAsync(std::move(clipPath)));
}

void KeSoundManager::PlayUI(Handle<AudioSource> source, Ref<AudioClip> clip) {
  // The given source only has to exist: the clip sounds on the shared ENV source.
  if (source) PlayOn(ESoundType::ENV, std::move(clip));
}

// The value's name is also the clip's name, so Stamp loads Sound/UI/Stamp and a new value needs a
// clip to match.
void KeSoundManager::PlayUISound(ESoundSource source) { PlayUI("Sound/UI/" + EnumName(source)); }

void KeSoundManager::PlayVoice(Handle<AudioSource> source, float fPlayLength) {
  if (source) PlayOn(ESoundType::TALK, source->GetClip(), fPlayLength);
}

void KeSoundManager::PlayFx(Handle<AudioSource> source, float volume) {
  if (!source || !Existing()) return;
  // An ENV volume of 0.8 with a share of 0.5 gives 0.4. Both settings are read at the start, so a
  // later change to ENV does not reach an effect already playing.
  PlaySound(source, source->GetClip(), GetMute(ESoundType::ENV), GetVolume(ESoundType::ENV) * volume, false);
}

void KeSoundManager::PlayBattleFx(Handle<Node> go, const List<Handle<AudioSource>>& arrSource, float volume) {
  const auto& cameraOfLayer = BattleCameraOfLayer();
  // Without a camera the sources are left as they are, whereas an inactive camera stops those
  // still sounding.
  const Handle<Camera> camera = cameraOfLayer && go ? cameraOfLayer(go->Layer()) : nullptr;
  if (!camera) return;
  for (const Handle<AudioSource> source : arrSource) camera->IsActive() ? PlayFx(source, volume) : StopSound(source);
}

void KeSoundManager::SetBattleCameraOfLayer(std::function<Handle<Camera>(int layer)> cameraOfLayer) {
  BattleCameraOfLayer() = std::move(cameraOfLayer);
}

void KeSoundManager::PlayOn(ESoundType type, Ref<AudioClip> clip, float fPlayLength) {
  // Mute and volume are read from the source and set on it again, so the source itself carries the
  // settings from one clip to the next.
  PlaySound(GetAudioSrc(type), std::move(clip), GetMute(type), GetVolume(type), false, fPlayLength);
}

void KeSoundManager::PlaySound(Handle<AudioSource> source, Ref<AudioClip> clip, bool bMute, float fVolume, bool bLoop,
                               float fPlayLength) {
  // Checked before Stop, so a clip that is missing does not cut off the one playing.
  if (!source || !clip) return;
  source->Stop();
  source->SetClip(std::move(clip));
  source->SetMute(bMute);
  source->SetVolume(fVolume);
  source->SetLoop(bLoop);
  source->Play();
  if (fPlayLength != kFullLength) source->StopAfter(fPlayLength);
}

void KeSoundManager::StopSound(Handle<AudioSource> source) {
  if (source) source->Stop();
}

void KeSoundManager::PauseSound(Handle<AudioSource> source) {
  if (source) source->Pause();
}

void KeSoundManager::ResumeTalk() {
  if (const Handle<AudioSource> source = GetAudioSrc(ESoundType::TALK)) source->UnPause();
}

void KeSoundManager::SetMute(ESoundType type, bool bMute) {
  if (const Handle<AudioSource> source = GetAudioSrc(type)) source->SetMute(bMute);
}

void KeSoundManager::SetVolume(ESoundType type, float fVolume) {
  if (const Handle<AudioSource> source = GetAudioSrc(type)) source->SetVolume(fVolume);
}

bool KeSoundManager::GetMute(ESoundType type) {
  const Handle<AudioSource> source = GetAudioSrc(type);
  return source && source->IsMuted();
}

float KeSoundManager::GetVolume(ESoundType type) {
  const Handle<AudioSource> source = GetAudioSrc(type);
  // Without a source this gives the default volume of the options, not 0.
  return source ? source->Volume() : KeSoundData().Volume;
}

}  // namespace kest
