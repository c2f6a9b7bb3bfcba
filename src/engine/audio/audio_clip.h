#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"

namespace kest {

// A sound in memory.
struct AudioClip {
  static constexpr std::string_view kExtension = ".wav";

  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  // The channels take turns.
  std::vector<std::int16_t> samples;
  // The length of a clip read without its samples, as nothing could play them.
  std::size_t unheardFrames = 0;

  // For Resources::Load; the path has no extension. Null when there is no such file. Without a sound device the
  // samples are left in the file.
  static Ref<AudioClip> Load(std::string_view assetPath);
  // Reads 16-bit mono or stereo WAV. Throws std::runtime_error for anything else.
  static Ref<AudioClip> FromFileBytes(std::string name, std::string_view bytes, bool withSamples = true);

  std::size_t FrameCount() const { return samples.empty() ? unheardFrames : samples.size() / channels; }
  // In seconds.
  float Length() const { return static_cast<float>(FrameCount()) / sampleRate; }
};
void ParseField(std::string_view text, Ref<AudioClip>& value);

}  // namespace kest
