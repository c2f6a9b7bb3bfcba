#include "engine/render/svg_raster.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <numbers>
#include <optional>

#include "engine/base/saturating.h"
#include "engine/render/svg_stroke.h"
#include "engine/render/svg_values.h"

namespace kest::svg {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// How far, in pixels, a straightened curve may stray from the true one.
constexpr float kTolerance = 0.03f;
// Points are placed on a grid of this many steps a pixel, which a whole pixel's move keeps exactly.
constexpr double kGrid = 1024;
constexpr int kMostCurveSteps = 256;
constexpr int kGradientSteps = 256;
// An edge less tall than this covers nothing a level of a pixel could show; kept, its slope could pass any number. Far
// below what a float would hold, so that dropping a sliver a side cut off changes nothing a pixel's move would show.
constexpr double kThinnest = 0x1p-64;
// Reckoned across no farther than this from its nearer end, a row's cut finds an edge within a few millionths of a
// pixel; past it, an edge between two far points would land wherever its sums round, which no pixel's move keeps.
constexpr double kFarthestCut = 0x1p32;
// Pieces of edges gathered into the strips of rows, in all: some ten times what the game's heaviest picture takes.
constexpr std::size_t kMostPieces = std::size_t{1} << 21;

using Rgba = std::array<float, 4>;

// A point in pixels.
struct Point {
  double x = 0;
  double y = 0;
};

// A straight edge of an outline in pixels, top to bottom; `direction` is 1 where it ran down, -1 where up.
struct Edge {
  double x0;
  double y0;
  double x1;
  double y1;
  int direction;
  // Across for each step down.
  double slope = 0;
  // Where a side of the picture cut the outline's edge, rather than the edge's own ends.
  bool isCutAbove = false;
  bool isCutBelow = false;
};

struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool IsEmpty() const { return right <= left || bottom <= top; }
  double Area() const { return IsEmpty() ? 0 : double(right - left) * (bottom - top); }
};

// In doubles too, for a t that a float would not hold.
template <std::floating_point F>
F Spread(F t, Gradient::Spread spread) {
  switch (spread) {
    case Gradient::Spread::kPad: return std::clamp<F>(t, 0, 1);
    case Gradient::Spread::kRepeat: return t - std::floor(t);
    case Gradient::Spread::kReflect: {
      const F folded = std::abs(t - 2 * std::floor(t / 2));
      return folded > 1 ? 2 - folded : folded;
    }
  }
  return 0;
}

// Colours by pixel: one colour, or a gradient sampled from a table.
struct Shader {
  bool isGradient = false;
  Rgba color{};
  std::array<Rgba, kGradientSteps> table{};
  // From a pixel, less `pixelOrigin`, to the gradient's own units: what a whole pixel's move leaves the same.
  Affine fromPixel;
  Point pixelOrigin;
  Gradient::Kind kind = Gradient::Kind::kLinear;
  Gradient::Spread spread = Gradient::Spread::kPad;
  // Linear: t is the distance along, over the length squared, from `origin`.
  // Radial: the circle of radius t r round the point t of the way from the focus, `origin`, to the centre passes
  // through the point; `along` is from the focus to the centre and `a` its length squared less r squared.
  Vec2 origin;
  Vec2 along;
  float a = 0;

  Rgba At(Vec2 point) const {
    const Vec2 d = point - origin;
    float t = 0;
    if (kind == Gradient::Kind::kLinear) {
      t = d.x * along.x + d.y * along.y;
    } else {
      const float b = d.x * along.x + d.y * along.y;
      const float c = d.x * d.x + d.y * d.y;
      t = (b - std::sqrt(std::max(0.0f, b * b - a * c))) / a;
    }
    return Colour(Spread(t, spread));
  }

  // Of a t spread to within 0 and 1; a NaN is the first stop's.
  Rgba Colour(float spread) const {
    return table[FloorWithin(spread * (kGradientSteps - 1) + 0.5f, 0, kGradientSteps - 1)];
  }
};

// One fill or stroke, ready to cover. Where outlines overlap, or a stroke's pieces, each pixel is covered once.
struct Layer {
  std::vector<Edge> edges;
  Box box;
  bool evenOdd = false;
  Shader shader;
  float opacity = 1;
};

// A group's layers, from `first` up to `end` of the planner's, drawn on a clear canvas of `box` and then laid on what
// is under it.
struct GroupPlan {
  std::size_t first = 0;
  std::size_t end = 0;
  // The fills and strokes its shapes paint, seen or not: what it is drawn as does not hang on what the picture's
  // sides cut away.
  std::size_t firstPaint = 0;
  Box box;
  float opacity = 1;
};

// From a shape's own units to pixels: the view's move is kept apart, so that moving the view by whole pixels moves the
// points by exactly as much.
struct Placement {
  Affine scaled;
  Point shift;

  Point operator*(Vec2 point) const {
    const auto snapped = [](double value) { return std::round(value * kGrid) / kGrid; };
    const double x = double(scaled.xAxis.x) * point.x + double(scaled.yAxis.x) * point.y + scaled.origin.x;
    const double y = double(scaled.xAxis.y) * point.x + double(scaled.yAxis.y) * point.y + scaled.origin.y;
    return {snapped(x) + shift.x, snapped(y) + shift.y};
  }
};

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Rgba Premultiplied(const Color& color, float opacity) {
  const float alpha = Clamp01(color.a * opacity);
  return {color.r * alpha, color.g * alpha, color.b * alpha, alpha};
}

// A placement in doubles, where a gradient's units meet the pixels: their scales may lie far apart, and neither their
// product nor its inverse may pass any number on the way.
struct Exact {
  double xx = 1, xy = 0, yx = 0, yy = 1, ox = 0, oy = 0;

  static Exact Of(const Affine& a) { return {a.xAxis.x, a.xAxis.y, a.yAxis.x, a.yAxis.y, a.origin.x, a.origin.y}; }
  Exact operator*(const Exact& in) const {
    return {xx * in.xx + yx * in.xy, xy * in.xx + yy * in.xy,      xx * in.yx + yx * in.yy,
            xy * in.yx + yy * in.yy, xx * in.ox + yx * in.oy + ox, xy * in.ox + yy * in.oy + oy};
  }
  std::array<double, 2> operator()(double x, double y) const { return {xx * x + yx * y + ox, xy * x + yy * y + oy}; }
  bool IsFinite() const {
    return std::isfinite(xx) && std::isfinite(xy) && std::isfinite(yx) && std::isfinite(yy) && std::isfinite(ox) &&
           std::isfinite(oy);
  }
  // None for a flattened one, which has none.
  std::optional<Exact> Inverse() const {
    const double determinant = xx * yy - xy * yx;
    if (determinant == 0 || !std::isfinite(determinant)) return std::nullopt;
    Exact inverse{yy / determinant, -xy / determinant, -yx / determinant, xx / determinant};
    inverse.ox = -(inverse.xx * ox + inverse.yx * oy);
    inverse.oy = -(inverse.xy * ox + inverse.yy * oy);
    if (!inverse.IsFinite()) return std::nullopt;
    return inverse;
  }
  Affine ToAffine() const {
    const auto f = [](double value) { return static_cast<float>(value); };
    return {{f(xx), f(xy)}, {f(yx), f(yy)}, {f(ox), f(oy)}};
  }
};

// What covering a pixel costs against a pixel of an opaque colour, as measured in bench/.
double CostOf(const Layer& layer) {
  constexpr double kTranslucent = 2;
  constexpr double kLinear = 4;
  constexpr double kRadial = 6;
  if (layer.shader.isGradient) return layer.shader.kind == Gradient::Kind::kRadial ? kRadial : kLinear;
  return layer.opacity < 1 || layer.shader.color[3] < 1 ? kTranslucent : 1;
}

// A group's canvas is cleared, then laid over what is under it as a translucent colour is.
constexpr double kGroupCost = 3;

class Planner {
 public:
  Planner(const Picture& picture, int width, int height) : picture_(picture), width_(width), height_(height) {
    const Vec2 box = picture.viewBox.Size();
    Vec2 scale{width / box.x, height / box.y};
    Vec2 shift;
    if (picture.keepsAspect) {
      const float uniform = picture.slices ? std::max(scale.x, scale.y) : std::min(scale.x, scale.y);
      scale = {uniform, uniform};
      shift = (Vec2(width, height) - box * uniform) * picture.align;
    }
    scale_ = scale;
    const auto snapped = [](double value) { return std::round(value * kGrid) / kGrid; };
    shift_ = {snapped(double(shift.x) - double(picture.viewBox.min.x) * scale.x),
              snapped(double(shift.y) - double(picture.viewBox.min.y) * scale.y)};
    // Floats multiplied in doubles cannot overflow, so a finite scale and shift snap to finite numbers.
    if (!(scale.x > 0 && scale.y > 0) || !IsFinite(scale) || !IsFinite(shift)) {
      Over("fits its view box to its size beyond any number");
    }
  }

  void Plan() {
    // A fill and a stroke to a shape at most: layers, each with its gradient's table, are not moved as they come.
    layers_.reserve(2 * picture_.shapes.size());
    std::size_t nextGroup = 0;
    std::vector<std::size_t> open;
    const auto closeUpTo = [&](std::size_t shape) {
      while (!open.empty() && picture_.groups[open.back()].end <= shape) {
        Close();
        open.pop_back();
      }
    };
    for (std::size_t at = 0; at < picture_.shapes.size(); ++at) {
      closeUpTo(at);
      for (; nextGroup < picture_.groups.size() && picture_.groups[nextGroup].first <= at; ++nextGroup) {
        const Group& group = picture_.groups[nextGroup];
        if (group.end <= at) continue;
        openPlans_.push_back(plans_.size());
        plans_.push_back({.first = layers_.size(), .firstPaint = paints_, .opacity = group.opacity});
        open.push_back(nextGroup);
      }
      Add(picture_.shapes[at]);
    }
    closeUpTo(picture_.shapes.size());
    for (const Layer& layer : layers_) Spend(layer.box.Area() * CostOf(layer));
    for (const GroupPlan& plan : plans_) Spend(plan.box.Area() * kGroupCost);
  }

  const Work& Done() const { return work_; }
  std::vector<Layer>& Layers() { return layers_; }
  const std::vector<GroupPlan>& Groups() const { return plans_; }

 private:
  [[noreturn]] static void Over(const std::string& what) { throw SvgError("an SVG that " + what, 0); }

  void Spend(double area) {
    work_.area += area;
    if (work_.area > kMostArea) Over(fmt::format("paints more than {:.0f} pixels' worth", kMostArea));
  }

  // A group of one fill or stroke is that layer at the group's opacity; one of which nothing is seen is left out.
  // Either holds no group still planned, which is then the last.
  void Close() {
    GroupPlan& plan = plans_[openPlans_.back()];
    openPlans_.pop_back();
    plan.end = layers_.size();
    const bool isOne = paints_ - plan.firstPaint <= 1;
    if (isOne || plan.end == plan.first) {
      if (isOne && plan.end > plan.first) layers_.back().opacity *= plan.opacity;
      plans_.pop_back();
      return;
    }
    plan.box = layers_[plan.first].box;
    for (std::size_t at = plan.first + 1; at < plan.end; ++at) {
      const Box& box = layers_[at].box;
      plan.box = {std::min(plan.box.left, box.left), std::min(plan.box.top, box.top),
                  std::max(plan.box.right, box.right), std::max(plan.box.bottom, box.bottom)};
    }
  }

  void Count(std::size_t points) {
    work_.points += points;
    if (work_.points > kMostPoints) Over(fmt::format("has more than {} points once straightened", kMostPoints));
  }

  void Add(const Shape& shape) {
    const Placement toPixel{Affine{{scale_.x, 0}, {0, scale_.y}, {}} * shape.transform, shift_};
    // The largest stretch of the placement, which sets how finely to straighten curves.
    const float stretch = std::max({toPixel.scaled.xAxis.Length(), toPixel.scaled.yAxis.Length(), 1e-6f});
    const std::vector<Polyline> lines = Straighten(shape.path, kTolerance / stretch);
    const Rect bounds = BoundsOf(lines);
    if (shape.fill.kind != Paint::Kind::kNone && shape.fillOpacity > 0) {
      ++paints_;
      Layer layer{.evenOdd = shape.evenOdd, .opacity = shape.fillOpacity};
      for (const Polyline& line : lines) AddOutline(layer, line.points, toPixel);
      Finish(std::move(layer), shape.fill, toPixel, bounds);
    }
    const Stroke& stroke = shape.line;
    if (shape.stroke.kind != Paint::Kind::kNone && shape.strokeOpacity > 0 && stroke.width > 0) {
      ++paints_;
      Layer layer{.opacity = shape.strokeOpacity};
      // Joins and caps as round as curves, in the shape's own units.
      const float radius = stroke.width / 2;
      const float pixels = std::max(radius * stretch, kTolerance);
      // Arcs straddle their circle, as curves do.
      const float stepAngle = 2 * std::acos(std::max(0.0f, 1 - 2 * kTolerance / pixels));
      const Stroker stroker{stroke, radius, std::max(stepAngle, kPi / 64),
                            [&](const std::vector<Vec2>& polygon) { AddOutline(layer, polygon, toPixel); }};
      for (const Polyline& line : lines) {
        if (stroke.dashes.empty()) {
          stroker.Add(line);
        } else {
          for (const Polyline& dash : Dashed(line, stroke, [&](std::size_t points) { Count(points); })) {
            stroker.Add(dash);
          }
        }
      }
      Finish(std::move(layer), shape.stroke, toPixel, bounds);
    }
  }

  // Each subpath as straight lines, within `tolerance` in the shape's own units.
  std::vector<Polyline> Straighten(const Path& path, float tolerance) {
    std::vector<Polyline> lines;
    std::size_t at = 0;
    Vec2 current;
    const auto add = [&](Vec2 point, bool isSmooth = false) {
      if (lines.empty()) lines.push_back({{current}});
      lines.back().Add(point, isSmooth);
      current = point;
    };
    for (const Path::Verb verb : path.verbs) {
      switch (verb) {
        case Path::Verb::kMove:
          current = path.points[at++];
          lines.push_back({{current}});
          Count(1);
          break;
        case Path::Verb::kLine:
          add(path.points[at++]);
          Count(1);
          break;
        case Path::Verb::kCubic: {
          const Vec2 p0 = current;
          const Vec2 p1 = path.points[at];
          const Vec2 p2 = path.points[at + 1];
          const Vec2 p3 = path.points[at + 2];
          at += 3;
          // Chords fall inside a curve by at most 3/4 of the largest second difference over the square of their
          // number; their corners are then moved out by half that, so that they stray as far to either side.
          const float bend = std::max((p0 - p1 * 2 + p2).Length(), (p1 - p2 * 2 + p3).Length());
          int steps = CeilWithin(std::sqrt(0.75f * bend / (2 * tolerance)), 1, kMostCurveSteps);
          // One chord has no corner to move, and two would stray further at the ends.
          if (steps == 2 || (steps == 1 && 0.75f * bend > tolerance)) steps = 3;
          Count(steps);
          const float step = steps == 1 ? 1 : 1 / (steps - 2 + 2 * kEndStep);
          const Vec2 first = p0 - p1 * 2 + p2;
          const Vec2 second = p1 - p2 * 2 + p3;
          for (int i = 1; i < steps; ++i) {
            const float t = step * (kEndStep + static_cast<float>(i - 1));
            const float u = 1 - t;
            const Vec2 at = p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
            const Vec2 along = (p1 - p0) * (u * u) + (p2 - p1) * (2 * u * t) + (p3 - p2) * (t * t);
            // Half the sagitta of a chord of one step, out from the curve's centre.
            const Vec2 curving = (first * u + second * t) * 6;
            const float length = along.Length();
            const Vec2 across = length > 0 ? curving - along * (Dot(curving, along) / (length * length)) : Vec2{};
            add(at - across * (step * step / 16), true);
          }
          add(p3);
          break;
        }
        case Path::Verb::kClose:
          if (!lines.empty()) {
            lines.back().closed = true;
            current = lines.back().points.front();
            // What follows a close starts at the same point.
            lines.push_back({{current}});
          }
          break;
      }
    }
    std::erase_if(lines, [](const Polyline& line) { return line.points.size() < 2 && !line.closed; });
    return lines;
  }

  static Rect BoundsOf(const std::vector<Polyline>& lines) {
    Rect bounds{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (const Polyline& line : lines) {
      for (const Vec2 point : line.points) bounds = bounds.Including(point);
    }
    return bounds;
  }

  // A closed outline in the shape's units, as edges in pixels.
  void AddOutline(Layer& layer, const std::vector<Vec2>& points, const Placement& toPixel) {
    if (points.size() < 2) return;
    Count(points.size());
    Point last = Placed(toPixel * points.back());
    for (const Vec2 point : points) {
      const Point next = Placed(toPixel * point);
      AddEdge(layer, last, next);
      last = next;
    }
  }

  static Point Placed(Point point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) Over("places a point beyond any number");
    return point;
  }

  struct Crossing {
    double x;
    // How far across from the end it was reckoned from.
    double across;
  };

  // Where the line from `a` to `b` crosses the row `y`, reckoned from the nearer end: from a far one, its x alone would
  // round the cut by more than a level of a pixel shows, and differently once the view moves.
  static Crossing XOn(Point a, Point b, double y) {
    const Point& near = std::abs(y - a.y) < std::abs(b.y - y) ? a : b;
    const double across = (b.x - a.x) * (y - near.y) / (b.y - a.y);
    return {near.x + across, across};
  }

  // Cut to the picture's rows, and to its columns with what lies beyond them standing on its edge, which covers the
  // pixels inside as the whole edge would: far points cost nothing, and keep their precision.
  void AddEdge(Layer& layer, Point from, Point to) {
    if (from.y == to.y) return;
    const int direction = to.y > from.y ? 1 : -1;
    if (direction < 0) std::swap(from, to);
    const double height = double(height_);
    if (to.y <= 0 || from.y >= height) return;
    double farthest = 0;
    const auto cut = [&](double y) {
      const auto [x, across] = XOn(from, to, y);
      farthest = std::max(farthest, std::abs(across));
      return x;
    };
    double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    if (y0 < 0) x0 = cut(y0 = 0);
    if (y1 > height) x1 = cut(y1 = height);
    // Rounded by a few parts in 2^53 of how far it went, a cut that far may lie anywhere within `doubt` of the edge:
    // only an edge kept beyond one side by more than that stands on it wherever it lies.
    const double doubt = farthest * 0x1p-50;
    const bool isBeyond = std::min(x0, x1) > width_ + doubt || std::max(x0, x1) < -doubt;
    if (farthest > kFarthestCut && !isBeyond) {
      Over(fmt::format("has an edge reaching its picture from more than {:.0f} pixels across", kFarthestCut));
    }
    // Split where the edge crosses a side, so that each piece lies within the columns or beyond one side.
    std::array<double, 4> cuts{y0, y1, y0, y0};
    std::size_t count = 2;
    for (const double side : {0.0, double(width_)}) {
      if ((x0 - side) * (x1 - side) < 0) cuts[count++] = y0 + (y1 - y0) * (side - x0) / (x1 - x0);
    }
    std::sort(cuts.begin(), cuts.begin() + count);
    const auto xOn = [&](double y) { return std::clamp(XOn({x0, y0}, {x1, y1}, y).x, 0.0, double(width_)); };
    for (std::size_t i = 0; i + 1 < count; ++i) {
      const double top = cuts[i];
      const double bottom = cuts[i + 1];
      if (bottom <= top) continue;
      Edge edge{xOn(top), top, xOn(bottom), bottom, direction};
      edge.isCutAbove = i > 0;
      edge.isCutBelow = i + 2 < count;
      // A piece beyond a side stands on it from end to end, though a cut reckoned near a far point may fall short.
      const double middle = XOn({x0, y0}, {x1, y1}, (top + bottom) / 2).x;
      if (middle <= 0 || middle >= width_) edge.x0 = edge.x1 = std::clamp(middle, 0.0, double(width_));
      // Across no more than the picture's width for each step down of at least kThinnest, the slope stays a number.
      if (!(edge.y1 - edge.y0 >= kThinnest)) continue;
      edge.slope = (edge.x1 - edge.x0) / (edge.y1 - edge.y0);
      layer.edges.push_back(edge);
      work_.edgeLength += (edge.y1 - edge.y0) + std::abs(edge.x1 - edge.x0) + 1;
      if (work_.edgeLength > kMostEdgeLength) {
        Over(fmt::format("has edges crossing more than {:.0f} pixels", kMostEdgeLength));
      }
    }
  }

  void Finish(Layer layer, const Paint& paint, const Placement& toPixel, const Rect& bounds) {
    if (layer.edges.empty()) return;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const Edge& edge : layer.edges) {
      left = std::min({left, edge.x0, edge.x1});
      right = std::max({right, edge.x0, edge.x1});
      top = std::min(top, edge.y0);
      bottom = std::max(bottom, edge.y1);
    }
    layer.box = {FloorWithin(left, 0, width_), FloorWithin(top, 0, height_),
                 std::min(width_, CeilWithin(right, 0, width_) + 1), CeilWithin(bottom, 0, height_)};
    if (layer.box.IsEmpty()) return;
    if (!Shade(layer.shader, paint, toPixel, bounds, layer.box)) return;
    layers_.push_back(std::move(layer));
  }

  // Returns false for a paint that shows nothing.
  bool Shade(Shader& shader, const Paint& paint, const Placement& toPixel, const Rect& bounds, const Box& box) const {
    if (paint.kind == Paint::Kind::kColor) {
      shader.color = Premultiplied(paint.color, 1);
      return true;
    }
    const Gradient& gradient = picture_.gradients[paint.gradient];
    if (gradient.stops.empty()) return false;
    Vec2 start = gradient.start;
    Vec2 end = gradient.end;
    float radius = gradient.radius;
    Affine toUser = gradient.transform;
    if (!gradient.inUserSpace) {
      // A box with no width or height has no units to measure a gradient in.
      const Vec2 size = bounds.Size();
      if (!(size.x > 0 && size.y > 0)) return false;
      const Affine box{{size.x, 0}, {0, size.y}, bounds.min};
      if (gradient.kind == Gradient::Kind::kLinear) {
        toUser = box * toUser;
      } else {
        // A radial one stays a circle, its radius a share of the box's diagonal over the square root of two, as the
        // art was drawn: not an ellipse stretched with the box. Its transform still moves and turns it in the box's
        // units.
        start = box * start;
        end = box * end;
        radius *= size.Length() / std::numbers::sqrt2_v<float>;
        toUser = box * toUser * box.Inverse();
      }
    }
    // In doubles, the gradient's units from a pixel less `pixelOrigin`; a far gradient origin comes into them only as
    // one finite offset.
    Exact toPixelFromGradient = Exact::Of(toPixel.scaled) * Exact::Of(toUser);
    toPixelFromGradient.ox = toPixelFromGradient.oy = 0;
    std::optional<Exact> fromPixel = toPixelFromGradient.Inverse();
    shader.pixelOrigin = PixelOrigin(box);
    if (fromPixel && IsFinite(toUser.origin)) {
      const Point origin = toPixel * toUser.origin;
      const auto [ox, oy] = (*fromPixel)(shader.pixelOrigin.x - origin.x, shader.pixelOrigin.y - origin.y);
      fromPixel->ox = ox;
      fromPixel->oy = oy;
      if (!fromPixel->IsFinite()) fromPixel.reset();
    } else {
      fromPixel.reset();
    }
    const bool isPoint = gradient.kind == Gradient::Kind::kLinear ? start == end : radius <= 0;
    if (gradient.stops.size() == 1 || isPoint || !fromPixel) {
      // Nothing to spread over: the last stop's colour.
      shader.color = Premultiplied(gradient.stops.back().color, 1);
      return true;
    }
    if (!IsFinite(start) || !IsFinite(end) || !std::isfinite(radius)) Over("has a gradient beyond any number");
    std::size_t next = 0;
    for (int i = 0; i < kGradientSteps; ++i) {
      const float t = static_cast<float>(i) / (kGradientSteps - 1);
      while (next < gradient.stops.size() && gradient.stops[next].offset <= t) ++next;
      const Stop& before = gradient.stops[next == 0 ? 0 : next - 1];
      const Stop& after = gradient.stops[std::min(next, gradient.stops.size() - 1)];
      const float span = after.offset - before.offset;
      const float share = span > 0 ? Clamp01((t - before.offset) / span) : 0;
      shader.table[i] = Premultiplied(Lerp(before.color, after.color, share), 1);
    }
    shader.kind = gradient.kind;
    shader.spread = gradient.spread;
    shader.isGradient = true;
    gradient.kind == Gradient::Kind::kLinear ? Along(shader, *fromPixel, start, end, box)
                                             : Around(shader, *fromPixel, start, end, radius, box);
    return true;
  }

  // A whole pixel that moves with the view, so that a whole pixel's move leaves a gradient's sums the same; the box's
  // corner where that lies too far from it for a float to place its pixels.
  Point PixelOrigin(const Box& box) const {
    constexpr double kFarthestOrigin = 1 << 16;
    const Point view{std::floor(shift_.x), std::floor(shift_.y)};
    if (std::abs(view.x - box.left) < kFarthestOrigin && std::abs(view.y - box.top) < kFarthestOrigin) return view;
    return {double(box.left), double(box.top)};
  }

  // Within a gradient's units, each pixel of `box` is placed where the shader's sums stay numbers and tell colours
  // apart; where they could not, the gradient is drawn as the one colour nearest it.
  static constexpr double kFlat = 0.5 / (kGradientSteps - 1);
  // Linear: a pad ramp steeper than this a pixel shows as an edge however much steeper it is.
  static constexpr double kSteepest = 1 << 16;
  // A repeat finer than two pixels a period shows as its average colour.
  static constexpr double kFinestRepeat = 0.5;
  // Radial: a circle under a quarter of a pixel across, or farther than this many radii from every pixel, is
  // seen only by its colour beyond the circle.
  static constexpr double kCoarsest = 4;
  static constexpr double kFarthest = 1 << 20;

  // The pixel centres of a box at its corners, less `from`, and the longest line across it.
  static std::array<std::array<double, 2>, 4> CornersOf(const Box& box, Point from) {
    const double left = box.left + 0.5 - from.x, top = box.top + 0.5 - from.y;
    const double right = box.right - 0.5 - from.x, bottom = box.bottom - 0.5 - from.y;
    return {{{left, top}, {right, top}, {left, bottom}, {right, bottom}}};
  }
  static double AcrossOf(const Box& box) { return std::hypot(box.right - box.left, box.bottom - box.top); }

  static void Solid(Shader& shader, double t) {
    shader.isGradient = false;
    shader.color = shader.Colour(static_cast<float>(Spread(t, shader.spread)));
  }

  static void Average(Shader& shader) {
    Rgba sum{};
    for (const Rgba& step : shader.table) {
      for (std::size_t c = 0; c < sum.size(); ++c) sum[c] += step[c] / kGradientSteps;
    }
    shader.isGradient = false;
    shader.color = sum;
  }

  // t from a pixel as one sum along a row: the pixel's place in the gradient's units, on the line from start to end.
  static void Along(Shader& shader, const Exact& fromPixel, Vec2 start, Vec2 end, const Box& box) {
    const double ax = double(end.x) - start.x, ay = double(end.y) - start.y;
    const double lengthSquared = ax * ax + ay * ay;
    double tx = (fromPixel.xx * ax + fromPixel.xy * ay) / lengthSquared;
    double ty = (fromPixel.yx * ax + fromPixel.yy * ay) / lengthSquared;
    double t0 = ((fromPixel.ox - start.x) * ax + (fromPixel.oy - start.y) * ay) / lengthSquared;
    // At (0, 0) for the shader, whose linear t is the point's x.
    shader.origin = {};
    shader.along = {1, 0};
    const auto tAt = [&](const std::array<double, 2>& p) { return tx * p[0] + ty * p[1] + t0; };
    double low = INFINITY, high = -INFINITY;
    for (const auto& corner : CornersOf(box, shader.pixelOrigin)) {
      low = std::min(low, tAt(corner));
      high = std::max(high, tAt(corner));
    }
    const double steepness = std::max(std::abs(tx), std::abs(ty));
    if (!std::isfinite(high - low) || high - low < kFlat) return Solid(shader, (low + high) / 2);
    if (shader.spread == Gradient::Spread::kPad) {
      if (high <= 0 || low >= 1) return Solid(shader, (low + high) / 2);
      if (steepness > kSteepest) {
        const double gentler = kSteepest / steepness;
        tx *= gentler;
        ty *= gentler;
        t0 = 0.5 + (t0 - 0.5) * gentler;
      }
    } else {
      if (steepness > kFinestRepeat) return Average(shader);
      // Whole periods of both spreads, which keeps the sums small and as precise as a float can be.
      t0 = std::fmod(t0, 2.0);
    }
    shader.fromPixel = Exact{tx, 0, ty, 0, t0, 0}.ToAffine();
  }

  // A radial one in units of its radius round its centre, where the focus lies within the unit circle.
  static void Around(Shader& shader, const Exact& fromPixel, Vec2 start, Vec2 end, float radius, const Box& box) {
    const double r = radius;
    const Exact unit{fromPixel.xx / r, fromPixel.xy / r,           fromPixel.yx / r,
                     fromPixel.yy / r, (fromPixel.ox - end.x) / r, (fromPixel.oy - end.y) / r};
    // A focus outside the circle is drawn just inside it.
    constexpr double kInside = 0.999;
    double fx = (double(start.x) - end.x) / r, fy = (double(start.y) - end.y) / r;
    if (const double reach = std::hypot(fx, fy); reach > kInside) {
      fx *= kInside / reach;
      fy *= kInside / reach;
    }
    const double focus = std::hypot(fx, fy);
    shader.origin = {static_cast<float>(fx), static_cast<float>(fy)};
    shader.along = -shader.origin;
    shader.a = static_cast<float>(fx * fx + fy * fy - 1);
    const double step = std::max(std::hypot(unit.xx, unit.xy), std::hypot(unit.yx, unit.yy));
    double farthest = 0;
    for (const auto& corner : CornersOf(box, shader.pixelOrigin)) {
      const auto [x, y] = unit(corner[0], corner[1]);
      farthest = std::max(farthest, std::hypot(x, y));
    }
    const bool repeats = shader.spread != Gradient::Spread::kPad;
    const auto beyond = [&] { return repeats ? Average(shader) : Solid(shader, 1); };
    if (!unit.IsFinite() || !std::isfinite(farthest)) return beyond();
    // t changes by no more than a pixel's step over the focus's distance from the circle.
    if (step * AcrossOf(box) / (1 - focus) < kFlat) {
      const auto [x, y] = unit((box.left + box.right) / 2.0 - shader.pixelOrigin.x,
                               (box.top + box.bottom) / 2.0 - shader.pixelOrigin.y);
      const double dx = x - fx, dy = y - fy;
      const double b = -(dx * fx + dy * fy), c = dx * dx + dy * dy, a = fx * fx + fy * fy - 1;
      return Solid(shader, (b - std::sqrt(std::max(0.0, b * b - a * c))) / a);
    }
    if (step > kCoarsest || farthest > kFarthest || (repeats && step > kFinestRepeat)) return beyond();
    shader.fromPixel = unit.ToAffine();
  }

  const Picture& picture_;
  int width_;
  int height_;
  // From the view box to pixels: its scale, then its move.
  Vec2 scale_;
  Point shift_;
  std::vector<Layer> layers_;
  std::vector<GroupPlan> plans_;
  std::vector<std::size_t> openPlans_;
  std::size_t paints_ = 0;
  Work work_;
};

// The share of the cells up to `x` that lies right of an edge running from `from` to `to` across a row, its
// whole height: zero left of it, growing as a square across it, then one more each cell.
double RightOfUpTo(double x, double from, double to) {
  if (x <= from) return 0;
  const double width = to - from;
  if (x >= to) return width / 2 + (x - to);
  return (x - from) * (x - from) / (2 * width);
}

// Adds what one edge covers in a strip of a row, `height` of it, from x0 to x1, as changes from cell to cell: their
// running sum along the row is the coverage. The x are from the column `base`, so that an edge a whole pixel over
// adds the same amounts a cell over.
void Accumulate(std::vector<double>& changes, int base, double x0, double x1, double height) {
  if (x0 > x1) std::swap(x0, x1);
  // Cells from 0 to the width, with one past it for what an edge at the right side leaves over.
  const int width = static_cast<int>(changes.size()) - 2;
  const int first = FloorWithin(x0, -base, width - base);
  const int at = base + first;
  const int cells = FloorWithin(x1, -base, width - base) - first;
  x0 -= first;
  x1 -= first;
  if (cells == 0) {
    const double middle = (x0 + x1) / 2;
    changes[at] += height * (1 - middle);
    changes[at + 1] += height * middle;
    return;
  }
  const auto coveredIn = [&](int cell) { return RightOfUpTo(cell + 1, x0, x1) - RightOfUpTo(cell, x0, x1); };
  double before = 0;
  for (int cell = 0; cell <= cells; ++cell) {
    // Between the first two cells and the last, each cell covers as much more as the one before.
    if (cell == 2 && cell < cells) {
      const double step = height / (x1 - x0);
      for (; cell < cells; ++cell) changes[at + cell] += step;
      before = coveredIn(cells - 1);
    }
    const double covered = coveredIn(cell);
    changes[at + cell] += height * (covered - before);
    before = covered;
  }
  changes[at + cells + 1] += height * (1 - before);
}

// Pixels, premultiplied, over a box of the picture. Four floats to a pixel would be four times the memory; bytes keep
// it that of the bitmap.
struct Canvas {
  Box box;
  std::vector<std::uint8_t> pixels;

  explicit Canvas(Box within)
      : box(within), pixels(std::size_t{Bitmap::kBytesPerPixel} * static_cast<std::size_t>(within.Area()), 0) {}

  std::uint8_t* At(int x, int y) {
    const std::size_t width = static_cast<std::size_t>(box.right - box.left);
    return &pixels[(static_cast<std::size_t>(y - box.top) * width + static_cast<std::size_t>(x - box.left)) *
                   Bitmap::kBytesPerPixel];
  }
};

// What of a layer is inside, row by row. Each row is cut into strips at the ends of edges and where edges cross, so
// that in a strip edges keep their order; there only the edges between outside and inside count, each once, which
// covers a pixel once however many outlines overlap it.
class Coverer {
 public:
  Coverer(const Layer& layer, std::vector<double>& changes, std::size_t& piecesLeft)
      : layer_(layer), changes_(changes), piecesLeft_(piecesLeft) {}

  // Returns false where the row was summed edge by edge instead, one too crowded to cut into strips. Which rows hangs
  // on each row's own edges alone, so that where the picture's sides fall does not change it.
  bool Row(int y, const std::vector<const Edge*>& active) {
    row_ = y;
    active_ = &active;
    cuts_.assign({0.0, 1.0});
    ends_.clear();
    // The work is judged by the outlines' own edges and ends, which do not change where the sides fall.
    std::size_t edges = 0;
    for (const Edge* edge : active) {
      edges += !(edge->isCutAbove && edge->y0 > y);
      for (const auto [end, isCut] : {std::pair{edge->y0 - y, edge->isCutAbove}, {edge->y1 - y, edge->isCutBelow}}) {
        if (!(end > 0 && end < 1)) continue;
        cuts_.push_back(end);
        if (!isCut) ends_.push_back(end);
      }
    }
    std::ranges::sort(cuts_);
    cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
    std::ranges::sort(ends_);
    const std::size_t strips = static_cast<std::size_t>(std::unique(ends_.begin(), ends_.end()) - ends_.begin()) + 1;
    const std::size_t pieces = strips * edges;
    if (2 * pieces > kMostPiecesInARow) {
      Gather(0, 1);
      for (const Piece& piece : pieces_) Add(piece, piece.direction);
      return false;
    }
    strips_.clear();
    for (std::size_t i = cuts_.size() - 1; i > 0; --i) strips_.push_back({cuts_[i - 1], cuts_[i]});
    while (!strips_.empty()) {
      const auto [from, to] = strips_.back();
      strips_.pop_back();
      Strip(from, to);
    }
    return true;
  }

 private:
  // Closer than this, two edges are taken not to cross.
  static constexpr double kNear = 1e-6;
  // Pieces a row's own edges and ends would cut into, less where edges cross: a few times what the art's most crowded
  // row takes.
  static constexpr std::size_t kMostPiecesInARow = 16384;

  // An edge within a strip: its x at the strip's top and bottom, from the column `base`.
  struct Piece {
    int base;
    double top;
    double bottom;
    double height;
    int direction;
    double Middle() const { return base + (top + bottom) / 2; }
  };

  static double Apart(const Piece& a, const Piece& b, bool atTop) {
    return (a.base - b.base) + (atTop ? a.top - b.top : a.bottom - b.bottom);
  }

  void Add(const Piece& piece, int sign) {
    Accumulate(changes_, piece.base, piece.top, piece.bottom, piece.height * sign);
  }

  // The pieces of the edges between `from` and `to` down the row, left to right at their middle.
  void Gather(double from, double to) {
    pieces_.clear();
    const double right = layer_.box.right;
    const double left = layer_.box.left;
    for (const Edge* edge : *active_) {
      const double start = std::max(edge->y0 - row_, from);
      const double end = std::min(edge->y1 - row_, to);
      if (end <= start) continue;
      const int base = FloorWithin(edge->x0, layer_.box.left, layer_.box.right);
      const double rise = row_ - edge->y0;
      const auto xAt = [&](double offset) {
        return std::clamp(edge->x0 - base + (rise + offset) * edge->slope, left - base, right - base);
      };
      pieces_.push_back({base, xAt(start), xAt(end), end - start, edge->direction});
    }
    std::ranges::sort(pieces_, [](const Piece& a, const Piece& b) { return a.Middle() < b.Middle(); });
  }

  // A strip where two edges cross is split there, and its parts drawn in turn.
  void Strip(double from, double to) {
    Gather(from, to);
    // Cutting a strip short where its pieces cross would draw them by another rule, and how far a row got would hang on
    // what the sides cut off; so a picture that crosses itself past all bounds is refused instead.
    if (pieces_.size() > piecesLeft_) {
      throw SvgError(
          fmt::format("an SVG that cuts into more than {} pieces of edges where its outlines cross", kMostPieces), 0);
    }
    piecesLeft_ -= pieces_.size();
    for (std::size_t i = 0; i + 1 < pieces_.size(); ++i) {
      const double top = Apart(pieces_[i], pieces_[i + 1], true);
      const double bottom = Apart(pieces_[i], pieces_[i + 1], false);
      if (top <= kNear && bottom <= kNear) continue;
      // Left of the next at the middle but right of it at the top or bottom: they cross between.
      const double cross = from + (to - from) * top / (top - bottom);
      if (!(cross > from && cross < to)) continue;
      strips_.push_back({cross, to});
      strips_.push_back({from, cross});
      return;
    }
    int winding = 0;
    for (const Piece& piece : pieces_) {
      const int before = winding;
      winding += piece.direction;
      if (layer_.evenOdd) {
        Add(piece, before % 2 == 0 ? 1 : -1);
      } else if (before == 0) {
        Add(piece, 1);
      } else if (winding == 0) {
        Add(piece, -1);
      }
    }
  }

  const Layer& layer_;
  std::vector<double>& changes_;
  std::size_t& piecesLeft_;
  const std::vector<const Edge*>* active_ = nullptr;
  int row_ = 0;
  std::vector<double> cuts_;
  std::vector<double> ends_;
  std::vector<std::pair<double, double>> strips_;
  std::vector<Piece> pieces_;
};

// The cover of a pixel whose edges were summed one by one, which is right unless outlines overlap there.
float SummedCoverage(double winding, bool evenOdd) {
  double coverage = std::abs(winding);
  if (!evenOdd) return static_cast<float>(std::min(coverage, 1.0));
  coverage -= 2 * std::floor(coverage / 2);
  return static_cast<float>(coverage > 1 ? 2 - coverage : coverage);
}

void Cover(const Layer& layer, Canvas& canvas, std::vector<double>& changes, std::size_t& piecesLeft) {
  std::vector<const Edge*> waiting;
  waiting.reserve(layer.edges.size());
  for (const Edge& edge : layer.edges) waiting.push_back(&edge);
  // In the order made where they start level, so that the same outline always sums the same way.
  std::ranges::sort(waiting, [](const Edge* a, const Edge* b) { return a->y0 < b->y0 || (a->y0 == b->y0 && a < b); });
  std::vector<const Edge*> active;
  std::size_t next = 0;
  Coverer coverer(layer, changes, piecesLeft);
  const Shader& shader = layer.shader;
  for (int y = layer.box.top; y < layer.box.bottom; ++y) {
    const double top = y;
    const double bottom = top + 1;
    while (next < waiting.size() && waiting[next]->y0 < bottom) active.push_back(waiting[next++]);
    std::erase_if(active, [&](const Edge* edge) { return edge->y1 <= top; });
    const bool isUnion = coverer.Row(y, active);
    double winding = 0;
    // The gradient's point is reckoned from its origin in pixels, which a whole pixel's move leaves the same.
    const Vec2 rowStart =
        shader.fromPixel.origin + shader.fromPixel.yAxis * static_cast<float>(y + 0.5 - shader.pixelOrigin.y);
    const Vec2 across = shader.fromPixel.xAxis;
    std::uint8_t* const row = canvas.At(layer.box.left, y);
    for (int x = layer.box.left; x < layer.box.right; ++x) {
      winding += changes[x];
      changes[x] = 0;
      const float coverage =
          (isUnion ? static_cast<float>(std::clamp(winding, 0.0, 1.0)) : SummedCoverage(winding, layer.evenOdd)) *
          layer.opacity;
      if (coverage <= 0) continue;
      const Rgba color = shader.isGradient
                             ? shader.At(rowStart + across * static_cast<float>(x + 0.5 - shader.pixelOrigin.x))
                             : shader.color;
      std::uint8_t* pixel = row + static_cast<std::size_t>(x - layer.box.left) * Bitmap::kBytesPerPixel;
      const float keep = 1 - color[3] * coverage;
      for (int c = 0; c < Bitmap::kBytesPerPixel; ++c) {
        pixel[c] = static_cast<std::uint8_t>(std::min(255.0f, color[c] * coverage * 255 + pixel[c] * keep) + 0.5f);
      }
    }
    changes[layer.box.right] = 0;
    changes[layer.box.right + 1] = 0;
  }
}

// Lays a group's canvas on the one under it at the group's opacity.
void Compose(Canvas& group, Canvas& under, float opacity) {
  for (int y = group.box.top; y < group.box.bottom; ++y) {
    for (int x = group.box.left; x < group.box.right; ++x) {
      const std::uint8_t* from = group.At(x, y);
      if (from[3] == 0) continue;
      std::uint8_t* to = under.At(x, y);
      const float keep = 1 - from[3] / 255.0f * opacity;
      for (int c = 0; c < Bitmap::kBytesPerPixel; ++c) {
        to[c] = static_cast<std::uint8_t>(std::min(255.0f, from[c] * opacity + to[c] * keep) + 0.5f);
      }
    }
  }
}

}  // namespace

Work Measure(const Picture& picture, int width, int height) {
  Planner planner(picture, width, height);
  planner.Plan();
  return planner.Done();
}

Bitmap Rasterise(const Picture& picture, int width, int height) {
  Planner planner(picture, width, height);
  planner.Plan();
  std::vector<Canvas> canvases;
  canvases.emplace_back(Box{0, 0, width, height});
  std::vector<double> changes(static_cast<std::size_t>(width) + 2, 0);
  std::size_t piecesLeft = kMostPieces;
  const std::vector<Layer>& layers = planner.Layers();
  const std::vector<GroupPlan>& groups = planner.Groups();
  std::size_t nextGroup = 0;
  std::vector<const GroupPlan*> open;
  for (std::size_t at = 0; at < layers.size(); ++at) {
    for (; nextGroup < groups.size() && groups[nextGroup].first == at; ++nextGroup) {
      open.push_back(&groups[nextGroup]);
      canvases.emplace_back(groups[nextGroup].box);
    }
    Cover(layers[at], canvases.back(), changes, piecesLeft);
    while (!open.empty() && open.back()->end == at + 1) {
      Compose(canvases.back(), canvases[canvases.size() - 2], open.back()->opacity);
      canvases.pop_back();
      open.pop_back();
    }
  }
  Bitmap bitmap{width, height};
  bitmap.pixels = std::move(canvases.front().pixels);
  // Back from premultiplied.
  for (std::size_t at = 0; at < bitmap.pixels.size(); at += Bitmap::kBytesPerPixel) {
    std::uint8_t* pixel = &bitmap.pixels[at];
    const int alpha = pixel[3];
    if (alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      pixel[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (pixel[c] * 255 + alpha / 2) / alpha));
    }
  }
  return bitmap;
}

}  // namespace kest::svg
