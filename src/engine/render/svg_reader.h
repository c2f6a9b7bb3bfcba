#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/geometry.h"

// An SVG read once into the shapes it draws, so that what measures and bounds a picture is what then draws it.
// Coordinates here are y down, as the text writes them.
namespace kest::svg {

// A picture that is not one we draw, or one over a bound. The line says which; `Offset()` is where in the text.
class SvgError : public TextError {
 public:
  using TextError::TextError;
};

// What one text may hold, set from the game's own art with room to spare.
inline constexpr std::size_t kLongestText = 1 << 20;
inline constexpr int kDeepestNesting = 32;
// Shapes once each <use> is drawn out.
inline constexpr std::size_t kMostShapes = 4096;
// Points as written, before curves are flattened.
inline constexpr std::size_t kMostPathPoints = 1 << 16;
// Numbers in one dash array, and stops in one gradient: its table has no more steps than that.
inline constexpr std::size_t kMostDashes = 64;
inline constexpr std::size_t kMostStops = 256;

struct Stop {
  float offset = 0;
  Color color;
};

struct Gradient {
  enum class Kind { kLinear, kRadial };
  enum class Spread { kPad, kReflect, kRepeat };
  Kind kind = Kind::kLinear;
  Spread spread = Spread::kPad;
  // Else the units are the shape's box, 0 to 1 across it.
  bool inUserSpace = false;
  Affine transform;
  // Linear: from `start` to `end`. Radial: the circle round `end` of `radius`, with its focus at `start`; in the box's
  // units the radius is a share of the box's diagonal over the square root of two.
  Vec2 start;
  Vec2 end;
  float radius = 0;
  std::vector<Stop> stops;
};

struct Paint {
  enum class Kind { kNone, kColor, kGradient };
  Kind kind = Kind::kNone;
  Color color;
  // Into Picture::gradients.
  std::size_t gradient = 0;
};

// Moves, lines and cubic curves: quadratic curves and arcs become cubics as they are read.
struct Path {
  enum class Verb { kMove, kLine, kCubic, kClose };
  std::vector<Verb> verbs;
  // One for a move or line, three for a cubic, none for a close.
  std::vector<Vec2> points;
};

// The lengths of a dash pattern, held once however many shapes a group's style passes it to.
class Dashes {
 public:
  Dashes() = default;
  explicit Dashes(std::vector<float> lengths)
      : lengths_(lengths.empty() ? nullptr : std::make_shared<const std::vector<float>>(std::move(lengths))) {}

  bool empty() const { return size() == 0; }
  std::size_t size() const { return lengths_ ? lengths_->size() : 0; }
  float operator[](std::size_t i) const { return (*lengths_)[i]; }
  const float* begin() const { return lengths_ ? lengths_->data() : nullptr; }
  const float* end() const { return begin() + size(); }

 private:
  std::shared_ptr<const std::vector<float>> lengths_;
};

struct Stroke {
  enum class Join { kMiter, kRound, kBevel };
  enum class Cap { kButt, kRound, kSquare };
  float width = 1;
  Join join = Join::kMiter;
  Cap cap = Cap::kButt;
  float miterLimit = 4;
  Dashes dashes;
  float dashOffset = 0;
};

struct Shape {
  Path path;
  // From the shape's own units to the view box's.
  Affine transform;
  Paint fill{Paint::Kind::kColor, kBlack};
  Paint stroke;
  // Each with the opacity of the shape and of its groups, but for that of a Group, which fades the group as one.
  float fillOpacity = 1;
  float strokeOpacity = 1;
  bool evenOdd = false;
  Stroke line;
};

// Shapes drawn together on a clear layer, which is then laid on what lies under it at `opacity`: those of
// Picture::shapes from `first` up to `end`.
struct Group {
  std::size_t first = 0;
  std::size_t end = 0;
  float opacity = 1;
};

struct Picture {
  // In pixels, as the root says: its width and height, else its view box's.
  Vec2 size;
  Rect viewBox;
  // Else the view box stretches to fill the size.
  bool keepsAspect = true;
  // Where a kept aspect puts the view box: 0, 0.5 or 1 of the room left on each axis.
  Vec2 align{0.5f, 0.5f};
  // Else it is fitted whole.
  bool slices = false;
  std::vector<Gradient> gradients;
  std::vector<Shape> shapes;
  // Each before those it holds.
  std::vector<Group> groups;
};

// Throws SvgError for what is not one well-formed <svg> within the bounds above.
Picture Read(std::string_view text);

}  // namespace kest::svg
