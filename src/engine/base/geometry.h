/*
 * Plain value types for 2D points, boxes, colours and placements, with the arithmetic between
 * them. Affine builds on Vec2: directions go through its two axes alone, points also get its
 * origin added, and products and inverses are made from those two steps.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kest {

inline constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180;

// x points right and y up.
struct Vec2 {
  float x = 0;
  float y = 0;

  bool operator==(const Vec2&) const = default;
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator+(Vec2 other) const { return {x + other.x, y + other.y}; }
  constexpr Vec2 operator-(Vec2 other) const { return {x - other.x, y - other.y}; }
  constexpr Vec2 operator*(Vec2 other) const { return {x * other.x, y * other.y}; }
  constexpr Vec2 operator*(float factor) const { return {x * factor, y * factor}; }
  constexpr Vec2 operator/(float divisor) const { return {x / divisor, y / divisor}; }
  constexpr Vec2& operator+=(Vec2 other) { return *this = *this + other; }
  constexpr Vec2& operator-=(Vec2 other) { return *this = *this - other; }
  // Every axis other than 0 is y.
  constexpr float& operator[](int axis) { return axis == 0 ? x : y; }
  constexpr float operator[](int axis) const { return axis == 0 ? x : y; }
  float Length() const { return std::hypot(x, y); }
};

struct Rect {
  Vec2 min;
  Vec2 max;

  bool operator==(const Rect&) const = default;
  constexpr Vec2 Size() const { return max - min; }
  constexpr Vec2 Center() const { return (min + max) / 2; }
  constexpr float Width() const { return max.x - min.x; }
  constexpr float Height() const { return max.y - min.y; }
  constexpr bool IsEmpty() const { return max.x <= min.x || max.y <= min.y; }
  // The low edges are inside and the high edges outside, so boxes that share an edge never both
  // hold a point on it.
  constexpr bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  // A default Rect already holds the point (0, 0), so bounds of a set of points have to start from
  // one of them.
  constexpr Rect Including(Vec2 p) const {
    return {{std::min(min.x, p.x), std::min(min.y, p.y)}, {std::max(max.x, p.x), std::max(max.y, p.y)}};
  }
  // Boxes that do not meet give a max below the min, which IsEmpty reports: 0 to 1 and 2 to 3
  // along x give min 2 and max 1.
  constexpr Rect Intersection(const Rect& other) const {
    return {{std::max(min.x, other.min.x), std::max(min.y, other.min.y)},
            {std::min(max.x, other.max.x), std::min(max.y, other.max.y)}};
  }
};

// Channels from 0 to 1, not premultiplied.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  bool operator==(const Color&) const = default;
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

// A 2D placement: where the two axes and the origin end up.
struct Affine {
  Vec2 xAxis{1, 0};
  Vec2 yAxis{0, 1};
  Vec2 origin;

  // Scales, turns counter-clockwise by `degrees`, then moves.
  static Affine From(Vec2 position, float degrees, Vec2 scale) {
    // Skips the trigonometry and keeps the off-axis parts exactly zero.
    if (degrees == 0) return {{scale.x, 0}, {0, scale.y}, position};
    const float cos = std::cos(degrees * kRadiansPerDegree);
    const float sin = std::sin(degrees * kRadiansPerDegree);
    return {Vec2{cos, sin} * scale.x, Vec2{-sin, cos} * scale.y, position};
  }

  bool operator==(const Affine&) const = default;
  constexpr Vec2 Direction(Vec2 v) const { return xAxis * v.x + yAxis * v.y; }
  constexpr Vec2 operator*(Vec2 point) const { return Direction(point) + origin; }
  // The result applies `inner` first and this placement second, so a parent's placement stands on
  // the left of its child's.
  constexpr Affine operator*(const Affine& inner) const {
    return {Direction(inner.xAxis), Direction(inner.yAxis), *this * inner.origin};
  }
  // The signed factor by which areas grow; negative when the placement mirrors.
  constexpr float Determinant() const { return xAxis.x * yAxis.y - xAxis.y * yAxis.x; }
  // A flattened placement has no inverse; everything then maps to the origin.
  constexpr Affine Inverse() const {
    const float determinant = Determinant();
    if (determinant == 0) return {{}, {}, {}};
    Affine inverse{Vec2{yAxis.y, -xAxis.y} / determinant, Vec2{-yAxis.x, xAxis.x} / determinant, {}};
    // Chosen so that the old origin maps back to zero; the axes must be set by then, since
    // Direction reads them. With a scale of 2 and origin (10, 0), the inverse has a scale of 0.5
    // and origin (-5, 0), and (14, 0) goes back to (2, 0).
    inverse.origin = -inverse.Direction(origin);
    return inverse;
  }
};

constexpr float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// These extrapolate when t leaves [0, 1].
constexpr float Lerp(float from, float to, float t) { return from + (to - from) * t; }
constexpr Vec2 Lerp(Vec2 from, Vec2 to, float t) { return from + (to - from) * t; }
// Colour and alpha are mixed separately, so a fade from kClear to kWhite passes through
// half-transparent grey. To keep the hue, start from the same colour with an alpha of 0.
constexpr Color Lerp(const Color& from, const Color& to, float t) {
  return {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)};
}

}  // namespace kest
