#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/render/bitmap.h"

namespace kest {

// Reads a video file that is in memory. One thread at a time may use it.
class VideoDecoder {
 public:
  // Throws std::runtime_error when the bytes are no MP4 or WebM video.
  explicit VideoDecoder(std::shared_ptr<const std::string> bytes);
  ~VideoDecoder();

  // Null when the file has no sound.
  static Ref<AudioClip> DecodeSound(std::shared_ptr<const std::string> bytes);

  double Length() const;
  Vec2 Size() const;
  // The picture for that time; nothing when it is still the one given last.
  std::optional<Bitmap> PictureAt(double seconds);
  // When the picture after the one given last is due; nothing at the end.
  std::optional<double> UpcomingTime() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kest
