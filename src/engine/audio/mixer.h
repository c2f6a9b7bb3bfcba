#pragma once

#include <limits>
#include <span>

#include "engine/audio/audio_clip.h"

// Adds up what is playing, for the sound device. Safe from any thread.
namespace kest::Mixer {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;

struct Voice {
  Ref<AudioClip> clip;
  float gain = 1;
  bool loop = false;
  // Both in seconds.
  double position = 0;
  double remaining = std::numeric_limits<double>::infinity();
};

// False when there is none to be had; everything then plays on in silence.
bool OpenDevice();
void CloseDevice();
bool HasDevice();

// Each `key` has one voice at most.
void Start(const void* key, Voice voice);
// Keeps the position.
void Adjust(const void* key, float gain, bool loop, double remaining);
void Stop(const void* key);

// Fills `output` with the next samples, left and right taking turns.
void Mix(std::span<float> output);

}  // namespace kest::Mixer
