#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/base/geometry.h"
#include "engine/render/bitmap.h"

namespace kest::packer {

// Replacement colours, by the lower-case text ("#aabbcc") of the colour they replace.
using Palette = std::map<std::string, std::string>;

// An SVG file.
struct Drawing {
  std::string text;
  Vec2 size;
  // The packer's own attributes on the root element, as written.
  std::string border;
  std::string scale;

  // Throws PackError for what the reader would silently leave out.
  static Drawing Read(const std::filesystem::path& file);

  Bitmap Rasterise(int width, int height, const Palette& palette) const;
};

}  // namespace kest::packer
