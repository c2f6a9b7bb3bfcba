/*
 * Holds the GLSL text of one vertex stage and one fragment stage, the latter cut down by macros to
 * what a batch uses. The vertex stage hands its inputs on. The fragment stage works in a fixed
 * order: coverage of a shape, glyph or picture, then effects, the square clip, the round clip, and
 * last the multiplication by alpha. Neither text has a #version line or defines UNITS, SHAPES,
 * EXTRAS and FILTER, so all of these must be put in front before compiling. FILTER samples
 * pages[0], so it needs UNITS of at least 1; with EXTRAS at 0 a clip radius has no effect.
 */
#pragma once

namespace kest::shaders {

// The fragment source's ladder of TRY lines ends at unit 7, so a larger count needs more of them.
// Its steps also fix which UNITS compile: 0, 1, 2, 4 or 8. With 3, for example, the line for units
// 2 and 3 would name pages[3], outside the array. A unit that no line matches leaves the texel
// white.
inline constexpr int kTextureUnits = 8;

// Positions are divided by half the canvas, so the origin is its centre: with halfCanvas (960,
// 540), the point (480, -270) lands at (0.5, -0.5). The flat outputs are not interpolated but come
// from one vertex of each triangle, so a primitive's vertices must agree on them. In aModes the
// kind carries the additive flag: 6 is kind 2 (6 & 3) and, being over 3, writes alpha 0.
inline constexpr char kVertex[] = R"(
uniform vec2 halfCanvas;
layout(location = 0) in vec4 aPlace;  // world position, texture coordinates
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aRecolor;
layout(location = 3) in vec4 aModes;  // texture unit, kind (+ 4 when additive), tone, recolouring
layout(location = 4) in vec4 aShape;  // shapes: half size, radius, stroke; glyphs: range, page side, -, stroke;
                                      // filtered pictures: the bounds of their texture coordinates
layout(location = 5) in vec4 aLevels;  // softness or blur taps, tone level, blur radius, clip radius
layout(location = 6) in vec4 aClip;
layout(location = 7) in vec4 aRoundClip;
out vec4 place, color;
flat out vec4 recolor, shape, levels, clip, roundClip;
flat out ivec4 modes;

void main() {
  place = aPlace;
  color = aColor;
  recolor = aRecolor;
  modes = ivec4(aModes);
  shape = aShape;
  levels = aLevels;
  clip = aClip;
  roundClip = aRoundClip;
  gl_Position = vec4(aPlace.xy / halfCanvas, 0.0, 1.0);
}
)";

// Compiled for what a batch uses: UNITS textures, and SHAPES, EXTRAS (effects, round masks) and FILTER as 0 or 1.
inline constexpr char kFragment[] = R"(
in vec4 place, color;
flat in vec4 recolor, shape, levels, clip, roundClip;
flat in ivec4 modes;
out vec4 result;

#if UNITS > 0
uniform sampler2D pages[UNITS];
#endif

#if FILTER
vec4 Sample(vec2 uv) {
  vec4 bounds = shape;
  vec2 texel = 1.0 / vec2(textureSize(pages[0], 0));
  if (modes.z == 4) {
    vec2 block = texel * (1.0 + 15.0 * levels.y);
    uv = bounds.xy + (floor((uv - bounds.xy) / block) + 0.5) * block;
  }
  int taps = int(levels.x);
  vec2 stride = texel * levels.z / max(levels.x, 1.0);
  vec4 sum = vec4(0.0);
  for (int y = -taps; y <= taps; ++y) {
    for (int x = -taps; x <= taps; ++x) {
      sum += textureLod(pages[0], clamp(uv + vec2(x, y) * stride, bounds.xy, bounds.zw), 0.0);
    }
  }
  return sum / float((2 * taps + 1) * (2 * taps + 1));
}
#else
#define TRY(unit) if (modes.x == unit) texel = texture(pages[unit], uv);
vec4 Sample(vec2 uv) {
  vec4 texel = vec4(1.0);
#if UNITS > 0
  TRY(0)
#endif
#if UNITS > 1
  TRY(1)
#endif
#if UNITS > 2
  TRY(2) TRY(3)
#endif
#if UNITS > 4
  TRY(4) TRY(5) TRY(6) TRY(7)
#endif
  return texel;
}
#endif

float BoxDistance(vec2 point, vec2 halfSize, float radius) {
  vec2 corner = abs(point) - halfSize + radius;
  return length(max(corner, 0.0)) + min(max(corner.x, corner.y), 0.0) - radius;
}

float Coverage(float depth, float edgeWidth) { return clamp(depth / edgeWidth + 0.5, 0.0, 1.0); }

vec4 ApplyEffect(vec4 c) {
  float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
  if (modes.z == 1) c.rgb = mix(c.rgb, vec3(grey), levels.y);
  if (modes.z == 2) c.rgb = mix(c.rgb, grey * vec3(1.07, 0.74, 0.43), levels.y);
  if (modes.z == 3) c.rgb = mix(c.rgb, 1.0 - c.rgb, levels.y);
  if (modes.z >= 5) c.a = color.a * step(1.001 - levels.y, c.a / max(color.a, 0.001));
  if (modes.z == 5) c.rgb = color.rgb;
  if (modes.w == 1) c.rgb = mix(c.rgb, recolor.rgb, recolor.a);
  if (modes.w == 2) c.rgb += recolor.rgb * recolor.a;
  if (modes.w == 3) c.rgb -= recolor.rgb * recolor.a;
  return clamp(c, 0.0, 1.0);
}

void main() {
  vec4 alongX = dFdx(place);
  vec2 uvAlongY = dFdy(place.zw);
  float uvPerPixel = max(sqrt(0.5 * (dot(alongX.zw, alongX.zw) + dot(uvAlongY, uvAlongY))), 1e-7);
  int kind = modes.y & 3;

  vec4 c = color;
  if (SHAPES > 0 && kind == 2) {
    float depth = -BoxDistance(place.zw, shape.xy, shape.z);
    float coverage = Coverage(depth, max(uvPerPixel, levels.x));
    if (levels.x > 0.0) coverage = smoothstep(0.0, 1.0, coverage);
    if (shape.w > 0.0) coverage *= Coverage(shape.w - depth, uvPerPixel);
    c.a *= coverage;
  } else if (UNITS > 0) {
    vec4 texel = Sample(place.zw);
    if (kind == 1) {
      // The edge may not reach past the end of the field, or tiny text would show its quads.
      float edgeWidth = min(max(uvPerPixel * shape.y, levels.x), shape.x - 2.0 * shape.w);
      c.a *= Coverage((texel.r - 0.5) * shape.x + shape.w, edgeWidth);
    } else {
      c *= vec4(texel.rgb / max(texel.a, 0.001), texel.a);
    }
  }
  if (EXTRAS > 0 && modes.z + modes.w > 0) c = ApplyEffect(c);

  vec2 inside = step(clip.xy, place.xy) * step(place.xy, clip.zw);
  c.a *= inside.x * inside.y;
  if (EXTRAS > 0 && levels.w > 0.0) {
    vec2 halfSize = 0.5 * (roundClip.zw - roundClip.xy);
    c.a *= Coverage(-BoxDistance(place.xy - roundClip.xy - halfSize, halfSize, levels.w), abs(alongX.x));
  }
  // Premultiplied, so light that covers nothing is added.
  result = vec4(c.rgb * c.a, modes.y > 3 ? 0.0 : c.a);
}
)";

}  // namespace kest::shaders
