#pragma once

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/svg_reader.h"

// The grammar of an SVG's attribute values: numbers, lengths, transforms, colours and paths.
namespace kest::svg {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(const Affine& a) { return IsFinite(a.xAxis) && IsFinite(a.yAxis) && IsFinite(a.origin); }
std::string_view Trimmed(std::string_view text);

// Numbers and flags as SVG writes them: "1.5e2", "-.5", "2.5.5" (two numbers), lists separated by spaces or a comma.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipSpaces();
    return at_ == text_.size();
  }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  std::size_t At() const { return at_; }
  void Skip() { ++at_; }
  std::string_view Rest() const { return text_.substr(at_); }

  void SkipSpaces() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  // Spaces with at most one comma among them.
  void SkipSeparator() {
    SkipSpaces();
    if (Peek() == ',') {
      ++at_;
      SkipSpaces();
    }
  }

  // sign? (digits ('.' digits?)? | '.' digits) (('e' | 'E') sign? digits)?
  std::optional<float> Number();
  // An arc's flags may run into what follows: "a1 1 0 011 1".
  std::optional<bool> Flag();

 private:
  std::size_t Digits(std::size_t& at) const;

  std::string_view text_;
  std::size_t at_ = 0;
};

// A length in user units, finite. A share is of `whole`; none when there is no whole to share.
std::optional<float> ReadLength(std::string_view text, std::optional<float> whole);
// Numbers separated as in a list; `isWhole` says whether the whole text was read.
std::vector<float> ReadNumbers(std::string_view text, bool& isWhole);
// Each step is finite; what they make may not be.
std::optional<Affine> ReadTransform(std::string_view text);
std::optional<Color> ReadColor(std::string_view text);
// A number, or a share written with '%', as a fraction from 0 to 1.
std::optional<float> ReadFraction(std::string_view text);

// Builds paths out of the pieces the text names.
class PathBuilder {
 public:
  explicit PathBuilder(Path& path) : path_(path) {}

  Vec2 Current() const { return current_; }

  void Move(Vec2 to) {
    path_.verbs.push_back(Path::Verb::kMove);
    path_.points.push_back(to);
    current_ = start_ = to;
  }
  void Line(Vec2 to) {
    path_.verbs.push_back(Path::Verb::kLine);
    path_.points.push_back(to);
    current_ = to;
  }
  void Cubic(Vec2 a, Vec2 b, Vec2 to) {
    path_.verbs.push_back(Path::Verb::kCubic);
    path_.points.insert(path_.points.end(), {a, b, to});
    current_ = to;
  }
  void Quadratic(Vec2 control, Vec2 to) { Cubic(Lerp(current_, control, 2 / 3.0f), Lerp(to, control, 2 / 3.0f), to); }
  void Close() {
    path_.verbs.push_back(Path::Verb::kClose);
    current_ = start_;
  }

  // The endpoint form of an elliptical arc, as cubics of a quarter turn or less each.
  void Arc(Vec2 radii, float degrees, bool isLarge, bool isClockwise, Vec2 to);
  void Ellipse(Vec2 centre, Vec2 radii);

 private:
  Path& path_;
  Vec2 current_;
  Vec2 start_;
};

// The grammar of `d`, strictly: one bad number and the path is refused, not drawn up to it.
std::optional<Path> ReadPath(std::string_view text);

}  // namespace kest::svg
