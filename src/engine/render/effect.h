#pragma once

#include "engine/base/enum.h"
#include "engine/base/geometry.h"

namespace kest {

enum class Blend { Normal, Additive };
KEST_ENUM(Blend, Normal, Additive);

enum class Tone { None, Grayscale, Sepia, Negative, Pixelate, Mono, Cutoff };
KEST_ENUM(Tone, None, Grayscale, Sepia, Negative, Pixelate, Mono, Cutoff);

// `Set` makes a silhouette.
enum class Recolor { None, Set, Add, Subtract };
KEST_ENUM(Recolor, None, Set, Add, Subtract);

enum class Blur { None, Fast, Detail };
KEST_ENUM(Blur, None, Fast, Detail);

// What the shader does to a graphic's colours. Only blurring and pixelating cost an extra draw call.
struct Effect {
  Tone tone = Tone::None;
  float toneLevel = 1;
  Recolor recolor = Recolor::None;
  // Its alpha is the strength of the recolouring.
  Color color;
  Blur blur = Blur::None;
  // In texture pixels.
  float blurRadius = 0;

  bool operator==(const Effect&) const = default;
};

}  // namespace kest
