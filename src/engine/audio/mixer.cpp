/*
 * Mixes the playing voices into the stereo stream that SDL pulls through FeedDevice on its own
 * thread. Start, Adjust and Stop change the map of voices under the same mutex that Mix holds, so
 * a change falls between two buffers and never within one. A voice that has run out stays in the
 * map, adding nothing, until its key is stopped or started again.
 */
#include "engine/audio/mixer.h"

#include <SDL.h>

#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/io/session_bus.h"

namespace kest::Mixer {
namespace {

constexpr int kBufferFrames = 1024;
constexpr float kFullScale = 32768;

[[clang::no_destroy]] std::mutex mutex;
[[clang::no_destroy]] std::map<const void*, Voice> voices;
std::atomic<SDL_AudioDeviceID> device = 0;

void AddVoice(Voice& voice, std::span<float> output) {
  const AudioClip& clip = *voice.clip;
  // A clip read without its samples plays as silence.
  const std::size_t frames = clip.samples.size() / clip.channels;
  // Clip frames per output frame: a clip at 22050 Hz steps by 0.5, so `at` falls between frames
  // and the sample is interpolated.
  const double step = static_cast<double>(clip.sampleRate) / kSampleRate;
  double at = voice.position * clip.sampleRate;
  for (std::size_t i = 0; i + kChannels <= output.size() && voice.remaining > 0; i += kChannels) {
    if (at >= frames) {
      // An empty clip must leave here even when looping, as fmod by 0 gives NaN.
      if (!voice.loop || frames == 0) break;
      at = std::fmod(at, frames);
    }
    const auto frame = static_cast<std::size_t>(at);
    // The last frame of a loop blends into the first, which avoids a jump: of 100 frames, 99.25
    // takes a quarter of frame 0. Without looping it blends with itself.
    const std::size_t next = frame + 1 < frames ? frame + 1 : voice.loop ? 0 : frame;
    for (int channel = 0; channel < kChannels; ++channel) {
      // Mono gives channel 0 to both sides.
      const int source = channel % clip.channels;
      const float sample =
          Lerp(clip.samples[frame * clip.channels + source], clip.samples[next * clip.channels + source], at - frame);
      output[i + channel] += sample * voice.gain / kFullScale;
    }
    at += step;
    voice.remaining -= 1.0 / kSampleRate;
  }
  voice.position = at / clip.sampleRate;
}

void FeedDevice(void*, Uint8* stream, int bytes) { Mix({reinterpret_cast<float*>(stream), bytes / sizeof(float)}); }

}  // namespace

bool OpenDevice() {
  if (HasDevice()) return true;
  const SDL_AudioSpec wanted{.freq = kSampleRate,
                             .format = AUDIO_F32SYS,
                             .channels = kChannels,
                             .samples = kBufferFrames,
                             .callback = FeedDevice};
  bool isStarted = false;
  {
    // A machine without sound makes the sound drivers complain at length.
    const LibraryOutputToLog quiet;
    UseOnlyARunningSessionBus();
    isStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // With no changes allowed, SDL converts for the device itself, so Mix can count on this
    // format.
    if (isStarted) device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  }
  if (!HasDevice()) {
    LogInfo(std::string("Playing without sound: ") + SDL_GetError());
    // Left on, the sound drivers would look for a device on a thread of their own every second for as long as the
    // game runs, a thousand small allocations a second, which spread into the heap's trimmed pages.
    if (isStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens a device paused; the callback begins to ask for sound here.
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseDevice() {
  if (!HasDevice()) return;
  // Closing waits for a callback in progress, which needs the mutex, so the mutex must not be held
  // here.
  SDL_CloseAudioDevice(device.exchange(0));
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool HasDevice() { return device != 0; }

void Start(const void* key, Voice voice) {
  const std::lock_guard lock(mutex);
  voices[key] = std::move(voice);
}

void Adjust(const void* key, float gain, bool loop, double remaining) {
  const std::lock_guard lock(mutex);
  const auto found = voices.find(key);
  if (found == voices.end()) return;
  found->second.gain = gain;
  found->second.loop = loop;
  found->second.remaining = remaining;
}

void Stop(const void* key) {
  const std::lock_guard lock(mutex);
  voices.erase(key);
}

void Mix(std::span<float> output) {
  std::ranges::fill(output, 0.0f);
  const std::lock_guard lock(mutex);
  for (auto& [key, voice] : voices) AddVoice(voice, output);
  // Clamped only after the whole sum: 0.8, 0.7 and -0.9 give 0.6, whereas clamping after each
  // voice would give 0.1.
  for (float& sample : output) sample = std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace kest::Mixer
