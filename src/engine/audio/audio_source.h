#pragma once

#include <limits>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace kest {

// Plays one clip at a time. Its position and its end follow the clock's real time, with or without a sound device.
// It stops when it is disabled, and waits while the application is paused.
//
// Fields: `sound`, an asset path; `volume`, `mute`, `loop`, `playOnEnable`.
class AudioSource : public Component {
  KEST_COMPONENT;

 public:
  const Ref<AudioClip>& GetClip() const { return clip_; }
  // Another clip stops the source.
  void SetClip(Ref<AudioClip> clip);
  float Volume() const { return volume_; }
  // From 0 to 1.
  void SetVolume(float volume);
  bool IsMuted() const { return mute_; }
  void SetMute(bool mute);
  bool Loops() const { return loop_; }
  void SetLoop(bool loop);

  // In seconds; 0 once it has stopped. Set on a stopped source, it is where the next Play begins.
  float Time() const;
  void SetTime(float seconds);
  // False while paused.
  bool IsPlaying() const;

  // Restarts a source that is playing, and resumes a paused one. Does nothing without a clip or while disabled.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Ends this playback early.
  void StopAfter(float seconds);

  bool playOnEnable = false;

 protected:
  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void OnPause(bool paused) override;

 private:
  enum class State { Stopped, Playing, Paused };

  double Elapsed() const;
  void Settle();
  void Resume();
  void Adjust();

  Ref<AudioClip> clip_;
  float volume_ = 1;
  bool mute_ = false;
  bool loop_ = false;

  State state_ = State::Stopped;
  // The position and the time left to play, as they were at the real time `since_`.
  double position_ = 0;
  double remaining_ = std::numeric_limits<double>::infinity();
  double since_ = 0;
  bool pausedWithApplication_ = false;
};

}  // namespace kest
