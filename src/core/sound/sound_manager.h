#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/options/option_data.h"
#include "core/singleton_manager.h"
#include "engine/async/cancellation.h"
#include "engine/base/ref.h"

namespace kest {

struct AudioClip;
class AudioSource;
class Camera;

enum class ESoundSource { None, Stamp, Roulette_Wheel };
KEST_ENUM(ESoundSource, None, Stamp, Roulette_Wheel);

// Plays music, interface sounds and voices, on one source each. The title scene supplies it. Every operation is static
// and does nothing without the manager, a source or a clip: `KeSoundManager::PlayUI("Sound/UI/Stamp")`.
class KeSoundManager : public KeSingletonManager<KeSoundManager> {
 public:
  static constexpr bool kFromScene = true;
  static constexpr float kFullLength = -1;
  static void Instance() = delete;

  static Handle<AudioSource> GetAudioSrc(ESoundType type);
  static Task<Ref<AudioClip>> GetAudioClipAsync(std::string name);

  // The music that is playing goes on. With a fade, other music resumes where it was left unless `bReset`.
  static Task<> PlayBgmAsync(std::string stAudioClip, bool bReset = false, bool bFade = true);
  // Gives the clip even when it yields to a voice that is playing; `bAllowDup` cuts that one off instead.
  static Task<Ref<AudioClip>> PlayTalkAsync(std::string clipPath, bool bAllowDup = false,
                                            float fPlayLength = kFullLength);
  // These cut off the last interface sound.
  static Task<> PlayUI(std::string clipPath);
  static void PlayUI(Handle<AudioSource> source, Ref<AudioClip> clip);
  static void PlayUISound(ESoundSource source);
  // The source's clip, in place of any other voice.
  static void PlayVoice(Handle<AudioSource> source, float fPlayLength = kFullLength);
  // On the source itself, so that effects overlap, at a share of the effects' volume.
  static void PlayFx(Handle<AudioSource> source, float volume = 1);
  // Silent while the battle view that `go` belongs to is hidden.
  static void PlayBattleFx(Handle<Node> go, const List<Handle<AudioSource>>& arrSource, float volume = 1);
  // The camera of the battle view that shows a node layer. The windows' layer, which owns those views, sets it; before
  // that, no battle effect sounds.
  static void SetBattleCameraOfLayer(std::function<Handle<Camera>(int layer)> cameraOfLayer);
  static void PlaySound(Handle<AudioSource> source, Ref<AudioClip> clip, bool bMute, float fVolume, bool bLoop,
                        float fPlayLength = kFullLength);

  static void StopBGM();
  static void StopTalk() { StopSound(GetAudioSrc(ESoundType::TALK)); }
  static void StopENV() { StopSound(GetAudioSrc(ESoundType::ENV)); }
  static void StopSound(Handle<AudioSource> source);
  static void PauseSound(Handle<AudioSource> source);
  static void PauseTalk() { PauseSound(GetAudioSrc(ESoundType::TALK)); }
  static void ResumeTalk();

  static void SetMute(ESoundType type, bool bMute);
  static void SetVolume(ESoundType type, float fVolume);
  static bool GetMute(ESoundType type);
  static float GetVolume(ESoundType type);

  void OnUnloadGame() override;

 protected:
  void Initialize() override;

 private:
  static void PlayOn(ESoundType type, Ref<AudioClip> clip, float fPlayLength = kFullLength);
  void SwitchBGM(Ref<AudioClip> clip, float fVolume);
  Routine CoFadeBGM(Ref<AudioClip> clip, float fVolume, bool bReset);
  void SetPlaybackTime();

  Handle<AudioSource> m_AudioSrcBGM;
  Handle<AudioSource> m_AudioSrcENV;
  Handle<AudioSource> m_AudioSrcTalk;
  // Where each piece of music was left, by name.
  std::map<std::string, float> m_DicSoundBackTime;
  RoutineHandle m_CoFadeBGM;
  CancellationSource cts;
};

}  // namespace kest
