#include "engine/render/svg_stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/saturating.h"

namespace kest::svg {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kMostArcSteps = 128;

Vec2 Normal(Vec2 direction) { return {-direction.y, direction.x}; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Points round `centre` from the direction `from`, turning by `sweep` radians, without the first. Those between the
// ends lie out from the circle by half a chord's sagitta, so that the chords stray as far to either side of it.
void AddArc(std::vector<Vec2>& points, Vec2 centre, Vec2 from, float sweep, float radius, float stepAngle) {
  // No more than a whole turn takes at the finest step given; a sweep of NaN, from points too far apart to subtract,
  // makes one.
  int steps = CeilWithin(std::abs(sweep) / stepAngle, 1, kMostArcSteps);
  // One chord has no point to move out, so it must keep within half the straying; two would stray further at the
  // ends.
  if (steps == 2 || (steps == 1 && std::abs(sweep) > stepAngle * std::numbers::sqrt2_v<float> / 2)) steps = 3;
  const float step = steps == 1 ? sweep : sweep / (steps - 2 + 2 * kEndStep);
  const float out = radius * (1 + (1 - std::cos(step / 2)) / 2);
  const float start = std::atan2(from.y, from.x);
  for (int i = 1; i < steps; ++i) {
    const float angle = start + step * (kEndStep + static_cast<float>(i - 1));
    points.push_back(centre + Vec2{std::cos(angle), std::sin(angle)} * out);
  }
  points.push_back(centre + Vec2{std::cos(start + sweep), std::sin(start + sweep)} * radius);
}

}  // namespace

std::vector<Polyline> Dashed(const Polyline& line, const Stroke& stroke,
                             const std::function<void(std::size_t)>& count) {
  Polyline whole = line;
  if (line.closed) whole.Add(line.points.front(), line.IsSmooth(0));
  const std::vector<Vec2>& points = whole.points;
  float pattern = 0;
  for (const float dash : stroke.dashes) pattern += dash;
  // Where in the pattern the line starts.
  std::size_t dash = 0;
  float left = stroke.dashes[0];
  float offset = std::fmod(stroke.dashOffset, pattern);
  if (offset < 0) offset += pattern;
  while (offset > 0) {
    if (offset < left) {
      left -= offset;
      break;
    }
    offset -= left;
    dash = (dash + 1) % stroke.dashes.size();
    left = stroke.dashes[dash];
  }
  std::vector<Polyline> dashes;
  bool isOn = dash % 2 == 0;
  if (isOn) dashes.push_back({{points[0]}});
  for (std::size_t i = 1; i < points.size(); ++i) {
    Vec2 from = points[i - 1];
    float length = (points[i] - from).Length();
    while (length > left) {
      from = Lerp(from, points[i], left / length);
      length -= left;
      if (isOn) dashes.back().points.push_back(from);
      isOn = !isOn;
      if (isOn) dashes.push_back({{from}});
      dash = (dash + 1) % stroke.dashes.size();
      left = stroke.dashes[dash];
      count(1);
    }
    left -= length;
    if (isOn) dashes.back().Add(points[i], whole.IsSmooth(i));
  }
  std::erase_if(dashes, [](const Polyline& piece) { return piece.points.size() < 2; });
  return dashes;
}

void Stroker::Add(const Polyline& line) const {
  Polyline distinct;
  for (std::size_t i = 0; i < line.points.size(); ++i) {
    if (distinct.points.empty() || line.points[i] != distinct.points.back()) {
      distinct.Add(line.points[i], line.IsSmooth(i));
    }
  }
  std::vector<Vec2>& points = distinct.points;
  if (line.closed && points.size() > 1 && points.back() == points.front()) points.pop_back();
  if (points.size() == 1) return Spot(points[0]);
  const std::size_t count = points.size();
  const std::size_t pieces = line.closed ? count : count - 1;
  for (std::size_t i = 0; i < pieces; ++i) Piece(points[i], points[(i + 1) % count]);
  for (std::size_t i = line.closed ? 0 : 1; i < (line.closed ? count : count - 1); ++i) {
    Join(points[(i + count - 1) % count], points[i], points[(i + 1) % count], distinct.IsSmooth(i));
  }
  if (!line.closed) {
    Cap(points[0], points[1]);
    Cap(points[count - 1], points[count - 2]);
  }
}

void Stroker::Emit(std::vector<Vec2> polygon) const {
  float area = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) area += Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  if (area < 0) std::ranges::reverse(polygon);
  emit(polygon);
}

void Stroker::Piece(Vec2 from, Vec2 to) const {
  const Vec2 side = Normal((to - from) / (to - from).Length()) * radius;
  Emit({from + side, to + side, to - side, from - side});
}

void Stroker::Join(Vec2 before, Vec2 at, Vec2 after, bool isSmooth) const {
  const Vec2 in = (at - before) / (at - before).Length();
  const Vec2 out = (after - at) / (after - at).Length();
  const float turn = Cross(in, out);
  // The outer side, where the pieces' edges part.
  const float outer = turn > 0 ? -1.0f : 1.0f;
  const Vec2 a = Normal(in) * radius * outer;
  const Vec2 b = Normal(out) * radius * outer;
  const float cosine = Dot(in, out);
  if (std::abs(turn) < 1e-6f && cosine > 0) return;
  switch (isSmooth ? Stroke::Join::kRound : stroke.join) {
    case Stroke::Join::kRound: {
      std::vector<Vec2> wedge{at, at + a};
      AddArc(wedge, at, a, std::atan2(Cross(a, b), Dot(a, b)), radius, stepAngle);
      return Emit(std::move(wedge));
    }
    case Stroke::Join::kMiter: {
      // The miter's length over the stroke's width.
      const float ratio = 1 / std::sqrt(std::max(1e-12f, (1 + cosine) / 2));
      if (ratio <= stroke.miterLimit) {
        const Vec2 middle = (a + b) / (a + b).Length();
        return Emit({at, at + a, at + middle * (radius * ratio), at + b});
      }
      break;
    }
    case Stroke::Join::kBevel: break;
  }
  Emit({at, at + a, at + b});
}

// The end at `end`, the line running from it towards `inward`.
void Stroker::Cap(Vec2 end, Vec2 inward) const {
  const Vec2 back = (end - inward) / (end - inward).Length();
  const Vec2 side = Normal(back) * radius;
  switch (stroke.cap) {
    case Stroke::Cap::kButt: return;
    case Stroke::Cap::kSquare:
      return Emit({end + side, end + side + back * radius, end - side + back * radius, end - side});
    case Stroke::Cap::kRound: {
      std::vector<Vec2> half{end + side};
      AddArc(half, end, side, Cross(side, back) > 0 ? kPi : -kPi, radius, stepAngle);
      return Emit(std::move(half));
    }
  }
}

// A subpath of no length draws a dot under a round or square cap.
void Stroker::Spot(Vec2 at) const {
  switch (stroke.cap) {
    case Stroke::Cap::kButt: return;
    case Stroke::Cap::kSquare:
      return Emit({at + Vec2{-radius, -radius}, at + Vec2{radius, -radius}, at + Vec2{radius, radius},
                   at + Vec2{-radius, radius}});
    case Stroke::Cap::kRound: {
      std::vector<Vec2> circle{at + Vec2{radius, 0}};
      AddArc(circle, at, {1, 0}, 2 * kPi, radius, stepAngle);
      return Emit(std::move(circle));
    }
  }
}

}  // namespace kest::svg
