/*
 * Turns WAV bytes into a shared clip, by walking the file's chunks for the format and then the
 * data. Whether samples are kept is decided once, at loading, by whether a sound device is open.
 * Without one, the clip keeps just its length in frames, which is enough for playback to be timed.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/mixer.h"
#include "engine/resources/definition.h"

namespace kest {
namespace {

constexpr std::size_t kFileHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kFormatSize = 16;
constexpr int kPlainSamples = 1;

template <class T>
T ReadAt(std::string_view bytes, std::size_t offset) {
  // Copied, as the offset may not be aligned for T. The caller makes sure that the bytes are
  // there, and the machine must be little-endian like the file.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Empty when there is none. One that the file cuts short gives what is there.
std::string_view FindChunk(std::string_view bytes, std::string_view id) {
  for (std::size_t at = kFileHeaderSize; at + kChunkHeaderSize <= bytes.size();) {
    const std::size_t size = ReadAt<std::uint32_t>(bytes, at + id.size());
    if (bytes.substr(at).starts_with(id)) return bytes.substr(at + kChunkHeaderSize, size);
    // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14. Even an empty
    // chunk moves on by 8, so the loop ends.
    at += kChunkHeaderSize + size + size % 2;
  }
  return {};
}

}  // namespace

Ref<AudioClip> AudioClip::Load(std::string_view assetPath) {
  const std::optional<std::string> bytes = Resources::Read(std::string(assetPath).append(kExtension));
  return bytes ? FromFileBytes(std::string(Resources::NameOf(assetPath)), *bytes, Mixer::HasDevice()) : nullptr;
}

Ref<AudioClip> AudioClip::FromFileBytes(std::string name, std::string_view bytes, bool withSamples) {
  const std::string_view format = FindChunk(bytes, "fmt ");
  // Files too short for any chunk also end here, and the size test covers the reads below, the
  // last of which ends at byte 16.
  if (!bytes.starts_with("RIFF") || format.size() < kFormatSize) throw std::runtime_error("not a WAV file");
  AudioClip clip{std::move(name), ReadAt<std::int32_t>(format, 4), ReadAt<std::uint16_t>(format, 2)};
  const bool is16Bit = ReadAt<std::uint16_t>(format, 0) == kPlainSamples && ReadAt<std::uint16_t>(format, 14) == 16;
  if (!is16Bit || clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0)
    throw std::runtime_error("only 16-bit mono or stereo sound can be played");

  const std::string_view data = FindChunk(bytes, "data");
  if (!withSamples) {
    // For example, 1000 bytes of stereo are 500 samples, or 250 frames.
    clip.unheardFrames = data.size() / sizeof(std::int16_t) / clip.channels;
    return Share(std::move(clip));
  }
  clip.samples.resize(data.size() / sizeof(std::int16_t));
  if (!clip.samples.empty()) std::memcpy(clip.samples.data(), data.data(), clip.samples.size() * sizeof(std::int16_t));
  return Share(std::move(clip));
}

void ParseField(std::string_view text, Ref<AudioClip>& value) { value = ParseDefinitionField<AudioClip>(text); }

}  // namespace kest
