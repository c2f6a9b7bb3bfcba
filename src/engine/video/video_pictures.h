#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/render/bitmap.h"

namespace kest {

class VideoDecoder;

// Decodes a video's pictures on a thread of its own, a few ahead of the one last asked for, so that drawing seldom
// waits for the decoder. A picture that is due and not ready yet is decoded at once: it is the same either way.
class VideoPictures {
 public:
  explicit VideoPictures(std::shared_ptr<VideoDecoder> decoder);
  VideoPictures(const VideoPictures&) = delete;
  VideoPictures& operator=(const VideoPictures&) = delete;

  double Length() const { return length_; }
  // As VideoDecoder::PictureAt.
  std::optional<Bitmap> PictureAt(double seconds);

 private:
  struct Picture {
    double time;
    Bitmap bitmap;
  };

  void DecodeAhead(const std::stop_token& stop);

  std::shared_ptr<VideoDecoder> decoder_;
  double length_;
  std::mutex mutex_;
  std::condition_variable_any wanted_;
  // The pictures after the one given last, in order; guarded by the mutex, as the decoder is.
  std::deque<Picture> ahead_;
  std::optional<double> lastAsked_;
  // Last, so that it is stopped and joined before the rest goes.
  std::jthread worker_;
};

}  // namespace kest
