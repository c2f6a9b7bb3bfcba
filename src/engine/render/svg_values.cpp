/*
 * Each reader walks its text once and answers nullopt, or a false isWhole, when it meets something
 * it cannot take. Most of them drive a Scanner, which steps past a number only once all of it has
 * been accepted, so what follows it, a unit or the next number, can be read from Rest. ReadPath
 * feeds the numbers of each command to a PathBuilder, whose current point is the state that
 * relative commands, mirrored curves and arcs depend on. Arcs and quadratics end up as cubics, so
 * a path holds only moves, lines, cubics and closes.
 */
#include "engine/render/svg_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "engine/base/saturating.h"

namespace kest::svg {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// How many numbers each command takes.
int ArgumentsOf(char command) {
  // Setting bit 0x20 turns an upper-case letter into its lower-case one, so 'M' and 'm' share a
  // case.
  switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't': return 2;
    case 'h':
    case 'v': return 1;
    case 'c': return 6;
    case 's':
    case 'q': return 4;
    case 'a': return 7;
    case 'z': return 0;
  }
  // Not a command at all, which callers tell apart from the 0 of 'z'. The '\0' that Peek gives at
  // the end lands here too.
  return -1;
}

}  // namespace

// Finds where the number ends by hand, then has from_chars convert just that stretch. In "2.5.5"
// the second '.' ends the first number, and the next call reads ".5".
std::optional<float> Scanner::Number() {
  SkipSpaces();
  const std::size_t start = at_;
  std::size_t end = at_;
  if (end < text_.size() && (text_[end] == '+' || text_[end] == '-')) ++end;
  const std::size_t whole = Digits(end);
  std::size_t fraction = 0;
  if (end < text_.size() && text_[end] == '.') {
    ++end;
    fraction = Digits(end);
  }
  // A sign or a '.' alone is no number, but "5." and ".5" are.
  if (whole == 0 && fraction == 0) return std::nullopt;
  if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    // An 'e' counts only with digits after it; otherwise it is left for the caller, so "2em" reads
    // as 2 with "em" remaining.
    if (Digits(exponent) > 0) end = exponent;
  }
  // from_chars takes no leading '+'.
  const std::size_t from = text_[start] == '+' ? start + 1 : start;
  // Read as a double, so that 1e-50 becomes 0 where a float would report a range error. 1e39 fits
  // a double but not a float, and is refused below.
  double value = 0;
  const auto [stop, error] = std::from_chars(text_.data() + from, text_.data() + end, value);
  if (error != std::errc() || stop != text_.data() + end || !std::isfinite(static_cast<float>(value))) {
    return std::nullopt;
  }
  // Moved only on success: after a failure the scanner stands at the first character that is not a
  // space.
  at_ = end;
  return static_cast<float>(value);
}

// Takes a single character, where Number would read the "011" of "011 1" as eleven.
std::optional<bool> Scanner::Flag() {
  SkipSpaces();
  if (Peek() != '0' && Peek() != '1') return std::nullopt;
  return text_[at_++] == '1';
}

// Moves `at` past the digits and returns how many there were, so that the caller can tell none
// from some.
std::size_t Scanner::Digits(std::size_t& at) const {
  const std::size_t start = at;
  while (at < text_.size() && IsDigit(text_[at])) ++at;
  return at - start;
}

// The result views the same characters as `text`, and lives no longer than they do.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Spaces may stand between the number and its unit, but the unit's case must match: "12 pt" gives
// 16, "12 PT" nothing.
std::optional<float> ReadLength(std::string_view text, std::optional<float> whole) {
  constexpr std::array<std::pair<std::string_view, float>, 7> kUnits{
      {{"", 1}, {"px", 1}, {"pt", 96 / 72.0f}, {"pc", 16}, {"mm", 96 / 25.4f}, {"cm", 96 / 2.54f}, {"in", 96}}};
  Scanner scanner(text);
  const std::optional<float> value = scanner.Number();
  if (!value) return std::nullopt;
  const std::string_view unit = Trimmed(scanner.Rest());
  // Scaling can overflow though the number itself was finite: 1e38 with "in" passes the largest
  // float and is refused.
  const auto finite = [](float length) { return std::isfinite(length) ? std::optional(length) : std::nullopt; };
  if (unit == "%") return whole ? finite(*value / 100 * *whole) : std::nullopt;
  for (const auto& [name, scale] : kUnits) {
    if (unit == name) return finite(*value * scale);
  }
  return std::nullopt;
}

// On a bad number the ones before it are still returned: "1 2 x" gives 1 and 2 with `isWhole`
// false. Empty text is whole and gives none, and one trailing comma is accepted.
std::vector<float> ReadNumbers(std::string_view text, bool& isWhole) {
  Scanner scanner(text);
  std::vector<float> numbers;
  while (!scanner.AtEnd()) {
    const std::optional<float> number = scanner.Number();
    if (!number) {
      isWhole = false;
      return numbers;
    }
    numbers.push_back(*number);
    scanner.SkipSeparator();
  }
  isWhole = true;
  return numbers;
}

std::optional<Affine> ReadTransform(std::string_view text) {
  Affine whole;
  Scanner scanner(text);
  while (!scanner.AtEnd()) {
    const std::string_view rest = scanner.Rest();
    const std::size_t open = rest.find('(');
    const std::size_t close = rest.find(')');
    // The first ')' must come after the first '(', or the substr below would be given a
    // wrapped-around length.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    const std::string_view name = Trimmed(rest.substr(0, open));
    bool isWhole = false;
    const std::vector<float> a = ReadNumbers(rest.substr(open + 1, close - open - 1), isWhole);
    if (!isWhole) return std::nullopt;
    const std::size_t count = a.size();
    // The branches for translate and skew set one member and leave the others at their defaults.
    Affine step;
    if (name == "matrix" && count == 6) {
      step = {{a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]}};
    } else if (name == "translate" && (count == 1 || count == 2)) {
      step.origin = {a[0], count == 2 ? a[1] : 0};
    } else if (name == "scale" && (count == 1 || count == 2)) {
      // A single number scales both axes, whereas a missing second number of translate is 0.
      step = Affine::From({}, 0, {a[0], count == 2 ? a[1] : a[0]});
    } else if (name == "rotate" && (count == 1 || count == 3)) {
      // Turning by a positive angle is clockwise on screen, y being down: the same matrix as counter-clockwise y up.
      const Vec2 centre = count == 3 ? Vec2{a[1], a[2]} : Vec2{};
      // Read from the right: the centre is moved to the origin, the turn made, and the centre
      // moved back, so the centre itself stays put.
      step = Affine{{1, 0}, {0, 1}, centre} * Affine::From({}, a[0], {1, 1}) * Affine{{1, 0}, {0, 1}, -centre};
    } else if (name == "skewX" && count == 1) {
      step.yAxis = {std::tan(a[0] * kRadiansPerDegree), 1};
    } else if (name == "skewY" && count == 1) {
      step.xAxis = {1, std::tan(a[0] * kRadiansPerDegree)};
    } else {
      return std::nullopt;
    }
    // Each step goes on the right, so the last one written acts on a point first.
    whole = whole * step;
    // `rest` starts where the scanner stands, so close + 1 skips land just past the ')'.
    for (std::size_t i = 0; i <= close; ++i) scanner.Skip();
    scanner.SkipSeparator();
  }
  return whole;
}

std::optional<Color> ReadColor(std::string_view text) {
  static const std::map<std::string_view, Color> kNamed{
      {"black", kBlack},
      {"white", kWhite},
      {"transparent", kClear},
      {"red", Color::FromBytes(255, 0, 0)},
      {"green", Color::FromBytes(0, 128, 0)},
      {"lime", Color::FromBytes(0, 255, 0)},
      {"blue", Color::FromBytes(0, 0, 255)},
      {"yellow", Color::FromBytes(255, 255, 0)},
      {"cyan", Color::FromBytes(0, 255, 255)},
      {"magenta", Color::FromBytes(255, 0, 255)},
      {"gray", Color::FromBytes(128, 128, 128)},
      {"grey", Color::FromBytes(128, 128, 128)},
      {"orange", Color::FromBytes(255, 165, 0)},
  };
  // Names match exactly, case included.
  if (const auto named = kNamed.find(text); named != kNamed.end()) return named->second;
  if (!text.starts_with('#') || (text.size() != 4 && text.size() != 7)) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
  // Reading must reach the end of the text: "#12g" stops at the 'g' and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (text.size() == 4) {
    // Multiplying by 0x11 doubles a hex digit: in "#f80" the 8 becomes 0x88, giving 255, 136, 0.
    const auto nibble = [&](int shift) { return static_cast<int>((value >> shift & 0xf) * 0x11); };
    return Color::FromBytes(nibble(8), nibble(4), nibble(0));
  }
  return Color::FromBytes(static_cast<int>(value >> 16 & 0xff), static_cast<int>(value >> 8 & 0xff),
                          static_cast<int>(value & 0xff));
}

std::optional<float> ReadFraction(std::string_view text) {
  Scanner scanner(text);
  const std::optional<float> value = scanner.Number();
  if (!value) return std::nullopt;
  const std::string_view unit = Trimmed(scanner.Rest());
  // Values out of range are clamped, not refused: "150%" gives 1 and "-0.2" gives 0.
  if (unit.empty()) return Clamp01(*value);
  if (unit == "%") return Clamp01(*value / 100);
  return std::nullopt;
}

// Finds the ellipse's centre from the two ends, then the angles of both ends on a unit circle, and
// maps cubics from that circle back on to the ellipse. From (1, 0) to (0, 1) with radii of 1,
// small and clockwise, the centre comes out at (0, 0), the first angle at 0 and the sweep at a
// quarter turn.
void PathBuilder::Arc(Vec2 radii, float degrees, bool isLarge, bool isClockwise, Vec2 to) {
  const Vec2 from = current_;
  if (from == to) return;
  // In doubles, in units of the radii: a radius squared, or over the chord, passes what a float holds long before
  // the arc is a strange one.
  double rx = std::abs(radii.x);
  double ry = std::abs(radii.y);
  if (rx == 0 || ry == 0) return Line(to);
  const double angle = degrees * (std::numbers::pi / 180);
  const double cos = std::cos(angle);
  const double sin = std::sin(angle);
  // Half the chord, seen from its middle, then turned back by `angle` so that the ellipse's axes
  // lie along x and y.
  const double hx = (double(from.x) - to.x) / 2;
  const double hy = (double(from.y) - to.y) / 2;
  const double px = cos * hx + sin * hy;
  const double py = -sin * hx + cos * hy;
  // The half chord's reach on the ellipse: past 1 the radii grow until it spans them.
  double reach = (px / rx) * (px / rx) + (py / ry) * (py / ry);
  // Nearer its chord than a float could tell apart.
  constexpr double kStraight = 0x1p-46;
  // A large arc with so short a chord goes nearly all the way round, so it must not become a line.
  if (!isLarge && reach < kStraight) return Line(to);
  // With radii of 1 and ends 4 apart, reach is 4 and the radii double to 2. A reach of 1 then
  // makes `root` 0, which puts the centre at the chord's middle.
  if (reach > 1) {
    rx *= std::sqrt(reach);
    ry *= std::sqrt(reach);
    reach = 1;
  }
  const double root = std::sqrt(std::max(0.0, (1 - reach) / reach));
  // Two ellipses of these radii pass through both ends; the flags choose between their centres,
  // one on each side of the chord.
  const double sign = isLarge == isClockwise ? -1 : 1;
  const double cx = sign * root * rx * py / ry;
  const double cy = -sign * root * ry * px / rx;
  const double centreX = cos * cx - sin * cy + (double(from.x) + to.x) / 2;
  const double centreY = sin * cx + cos * cy + (double(from.y) + to.y) / 2;
  const double ux = (px - cx) / rx, uy = (py - cy) / ry;
  const double vx = (-px - cx) / rx, vy = (-py - cy) / ry;
  const double first = std::atan2(uy, ux);
  double sweep = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  // atan2 gives the shorter way round. If that runs against the wanted direction, the arc goes the
  // other way: a quarter turn becomes three quarters back.
  if (!isClockwise && sweep > 0) sweep -= 2 * std::numbers::pi;
  if (isClockwise && sweep < 0) sweep += 2 * std::numbers::pi;

  // A point of the unit circle on the ellipse; past what a float holds it is an infinity, which the shape refuses.
  const auto on = [&](double x, double y) {
    const auto narrowed = [](double value) {
      constexpr double kLargest = std::numeric_limits<float>::max();
      return value > kLargest ? INFINITY : value < -kLargest ? -INFINITY : static_cast<float>(value);
    };
    return Vec2{narrowed(cos * rx * x - sin * ry * y + centreX), narrowed(sin * rx * x + cos * ry * y + centreY)};
  };
  // A quarter turn or less each.
  const int pieces = CeilWithin(std::abs(sweep) / (std::numbers::pi / 2) - 1e-3, 1, 4);
  const double step = sweep / pieces;
  // The length of a cubic's handles on a unit circle, about 0.552 for a quarter turn. It is
  // negative when `step` is, so the handles follow the direction of travel.
  const double handle = 4 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    const double a = first + step * i;
    const double b = a + step;
    const double ax = std::cos(a), ay = std::sin(a), bx = std::cos(b), by = std::sin(b);
    // The last piece ends at `to` itself, so that rounding cannot shift the point the next command
    // starts from.
    Cubic(on(ax - ay * handle, ay + ax * handle), on(bx + by * handle, by - bx * handle),
          i + 1 == pieces ? to : on(bx, by));
  }
}

// Made of four quarter arcs, as an arc that ends where it starts draws nothing.
void PathBuilder::Ellipse(Vec2 centre, Vec2 radii) {
  Move(centre + Vec2{radii.x, 0});
  for (int quarter = 0; quarter < 4; ++quarter) {
    const Vec2 to = quarter == 0 ? Vec2{0, 1} : quarter == 1 ? Vec2{-1, 0} : quarter == 2 ? Vec2{0, -1} : Vec2{1, 0};
    Arc(radii, 0, false, true, centre + to * radii);
  }
  Close();
}

std::optional<Path> ReadPath(std::string_view text) {
  Path path;
  PathBuilder builder(path);
  Scanner scanner(text);
  // Kept between turns of the loop, since a command's letter may be left out when it repeats: "L1
  // 1 2 2" is two lines.
  char command = '\0';
  Vec2 lastControl;
  char lastCommand = '\0';
  while (!scanner.AtEnd()) {
    const char next = scanner.Peek();
    if (ArgumentsOf(next) >= 0) {
      command = next;
      scanner.Skip();
    } else if (command == '\0' || ArgumentsOf(command) == 0) {
      // Numbers with no command to belong to: at the very start, or after a 'z'.
      return std::nullopt;
    }
    // A path must open with a move. Empty text never gets here and gives an empty path.
    if (lastCommand == '\0' && (command | 0x20) != 'm') return std::nullopt;
    const bool relative = command >= 'a';
    const char kind = static_cast<char>(command | 0x20);
    std::array<float, 7> a{};
    for (int i = 0; i < ArgumentsOf(command); ++i) {
      if (i > 0) scanner.SkipSeparator();
      if (kind == 'a' && (i == 3 || i == 4)) {
        const std::optional<bool> flag = scanner.Flag();
        if (!flag) return std::nullopt;
        a[i] = *flag;
        continue;
      }
      const std::optional<float> number = scanner.Number();
      if (!number) return std::nullopt;
      a[i] = *number;
    }
    scanner.SkipSeparator();
    // Taken before anything is added, so every point of a relative curve is measured from where
    // the curve starts.
    const Vec2 base = relative ? builder.Current() : Vec2{};
    const auto point = [&](int i) { return base + Vec2{a[i], a[i + 1]}; };
    // A smooth curve mirrors the last control point of a curve of its own kind, else starts at the current point.
    const auto mirrored = [&](std::string_view kinds) {
      // With the current point at (10, 0) and the last control at (8, 3), the mirrored one is (12,
      // -3).
      return kinds.find(lastCommand | 0x20) != std::string_view::npos ? builder.Current() * 2 - lastControl
                                                                      : builder.Current();
    };
    switch (kind) {
      case 'm':
        builder.Move(point(0));
        // Further pairs are lines.
        command = relative ? 'l' : 'L';
        break;
      case 'l': builder.Line(point(0)); break;
      case 'h': builder.Line({base.x + a[0], builder.Current().y}); break;
      case 'v': builder.Line({builder.Current().x, base.y + a[0]}); break;
      case 'c': builder.Cubic(point(0), lastControl = point(2), point(4)); break;
      case 's': {
        // Worked out before the next line overwrites `lastControl`, which it reads.
        const Vec2 first = mirrored("cs");
        builder.Cubic(first, lastControl = point(0), point(2));
        break;
      }
      case 'q':
        lastControl = point(0);
        builder.Quadratic(lastControl, point(2));
        break;
      case 't':
        // The mirrored control is kept, so that a run of 't' commands mirrors each from the one
        // before.
        lastControl = mirrored("qt");
        builder.Quadratic(lastControl, point(0));
        break;
      case 'a': builder.Arc({a[0], a[1]}, a[2], a[3] != 0, a[4] != 0, point(5)); break;
      case 'z': builder.Close(); break;
    }
    lastCommand = kind;
    // Checked after a whole command, so the path returned is over the bound, and the text after
    // that command is not read.
    if (path.points.size() > kMostPathPoints) return path;
  }
  return path;
}

}  // namespace kest::svg
