#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/svg_reader.h"

// Strokes as filled outlines, in the shape's own units.
namespace kest::svg {

// The first and last step of a curve or arc, as a share of the others: with its ends in place, their chords then
// stray no further than the rest.
inline constexpr float kEndStep = 0.853f;

struct Polyline {
  std::vector<Vec2> points;
  bool closed = false;
  // Which points lie within a curve, where its chords meet: a curve's outline has no corners there, so they are
  // joined round whatever the stroke's join. Those past its end are not.
  std::vector<bool> smooth;

  bool IsSmooth(std::size_t point) const { return point < smooth.size() && smooth[point]; }
  void Add(Vec2 point, bool isSmooth) {
    if (isSmooth) {
      smooth.resize(points.size(), false);
      smooth.push_back(true);
    }
    points.push_back(point);
  }
};

// The dashes of `line`; `count` hears of each as it is made, and may throw to stop them at a bound.
std::vector<Polyline> Dashed(const Polyline& line, const Stroke& stroke, const std::function<void(std::size_t)>& count);

// A quad to each piece of a line, and its joins and caps, each handed to `emit` as a closed polygon. All turn the same
// way, so that where they overlap they still cover once.
struct Stroker {
  const Stroke& stroke;
  float radius;
  // The turn between two points of a round join or cap.
  float stepAngle;
  std::function<void(const std::vector<Vec2>&)> emit;

  void Add(const Polyline& line) const;

 private:
  void Emit(std::vector<Vec2> polygon) const;
  void Piece(Vec2 from, Vec2 to) const;
  void Join(Vec2 before, Vec2 at, Vec2 after, bool isSmooth) const;
  // The end at `end`, the line running from it towards `inward`.
  void Cap(Vec2 end, Vec2 inward) const;
  // A subpath of no length draws a dot under a round or square cap.
  void Spot(Vec2 at) const;
};

}  // namespace kest::svg
