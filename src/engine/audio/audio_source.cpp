/*
 * Keeps the playback position by the clock rather than asking the mixer, so it advances without a
 * device too. While playing, the position is `position_` plus the real time since `since_`, and
 * Settle folds that time in before a change that depends on it. The mixer's voice, keyed by this
 * source, is started, adjusted or stopped to match. Nothing signals the end of a clip: `state_`
 * stays Playing until a later call settles or stops it.
 */
#include "engine/audio/audio_source.h"

#include "engine/async/clock.h"
#include "engine/audio/mixer.h"
#include "engine/scene/bindings.h"

namespace kest {

KEST_REGISTER(AudioSource, Component) {
  KEST_FIELD_AS("sound", clip_);
  KEST_FIELD_AS("volume", volume_);
  KEST_FIELD_AS("mute", mute_);
  KEST_FIELD_AS("loop", loop_);
  KEST_OPTIONAL_FIELDS(playOnEnable);
  KEST_HANDLERS(Play, Stop);
}

void AudioSource::SetClip(Ref<AudioClip> clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  // Written so that NaN becomes 0 as well.
  volume_ = volume > 0 ? std::min(volume, 1.0f) : 0;
  Adjust();
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  Adjust();
}

void AudioSource::SetLoop(bool loop) {
  // Must come before the flag changes. A looping 3-second clip at 7 seconds in all settles to
  // position 1 and plays 2 more once looping is off; unsettled, it would count as ended.
  Settle();
  loop_ = loop;
  Adjust();
}

double AudioSource::Elapsed() const { return Clock::RealTime() - since_; }

bool AudioSource::IsPlaying() const {
  return state_ == State::Playing && Elapsed() < remaining_ && (loop_ || position_ + Elapsed() < clip_->Length());
}

float AudioSource::Time() const {
  if (state_ != State::Playing) return position_;
  return IsPlaying() ? std::fmod(position_ + Elapsed(), clip_->Length()) : 0;
}

// Brings the bookkeeping up to now.
void AudioSource::Settle() {
  if (state_ != State::Playing) return;
  if (!IsPlaying()) return Stop();
  position_ = Time();
  remaining_ -= Elapsed();
  // Last, because the steps above still measure from the old time.
  since_ = Clock::RealTime();
}

void AudioSource::SetTime(float seconds) {
  Settle();
  position_ = clip_ && seconds > 0 ? std::min(seconds, clip_->Length()) : 0;
  // Starts the voice anew, since Mixer::Adjust leaves its position alone.
  if (state_ == State::Playing) Resume();
}

void AudioSource::Play() {
  if (!clip_ || clip_->FrameCount() == 0 || !IsActiveAndEnabled()) return;
  if (state_ == State::Playing) Stop();
  Resume();
}

void AudioSource::Resume() {
  state_ = State::Playing;
  since_ = Clock::RealTime();
  // A muted source still gets a voice, with no gain, so that it moves on and is heard at the right
  // place once unmuted.
  Mixer::Start(this, {clip_, mute_ ? 0 : volume_, loop_, position_, remaining_});
}

void AudioSource::Adjust() {
  if (state_ == State::Playing) Mixer::Adjust(this, mute_ ? 0 : volume_, loop_, remaining_ - Elapsed());
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  position_ = 0;
  remaining_ = std::numeric_limits<double>::infinity();
  Mixer::Stop(this);
}

void AudioSource::Pause() {
  Settle();
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  Mixer::Stop(this);
}

void AudioSource::UnPause() {
  if (state_ == State::Paused) Resume();
}

void AudioSource::StopAfter(float seconds) {
  Settle();
  // On a stopped or paused source, the limit holds for the playback that starts next, unless Stop
  // resets it.
  remaining_ = seconds;
  Adjust();
}

void AudioSource::OnEnable() {
  if (playOnEnable) Play();
}

void AudioSource::OnPause(bool paused) {
  if (paused) {
    // Remembered so that a source the game had paused itself stays paused when the application
    // returns.
    pausedWithApplication_ = IsPlaying();
    Pause();
  } else if (std::exchange(pausedWithApplication_, false)) {
    UnPause();
  }
}

}  // namespace kest
