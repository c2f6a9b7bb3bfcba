#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/bitmap.h"

namespace kest::packer {

struct Movie {
  static constexpr int kFramesPerSecond = 24;

  int width = 0;
  int height = 0;
  int frameCount = 0;
  std::function<Bitmap(int frame)> drawFrame;
  // Mono at kSampleRate; may be empty.
  std::vector<float> sound;
};

// The bytes of an MP4 file. Throws std::runtime_error.
std::string EncodeMovie(const Movie& movie);

}  // namespace kest::packer
