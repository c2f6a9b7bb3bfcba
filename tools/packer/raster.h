#pragma once

#include <string>
#include <string_view>

#include "engine/base/geometry.h"
#include "engine/render/bitmap.h"

namespace kest::packer {

Bitmap BlankBitmap(int width, int height);
Bitmap Resized(const Bitmap& source, int width, int height);
// Blends `layer` over `canvas`, its top left corner at (x, y); what falls outside is cut off.
void DrawOver(Bitmap& canvas, const Bitmap& layer, int x, int y);
void FlipSideways(Bitmap& bitmap);

struct Recolouring {
  float hueDegrees = 0;
  float saturation = 1;
  Color tint;
};
void Recolour(Bitmap& bitmap, const Recolouring& how);

// The emoji, centred in a square. Empty when the font has no single picture for that text.
Bitmap DrawEmoji(std::string_view emoji);
// One line of white text on nothing.
Bitmap DrawCaption(std::string_view text, int pixelSize);

std::string EncodePng(const Bitmap& bitmap);

}  // namespace kest::packer
