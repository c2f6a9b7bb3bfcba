#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/render/font.h"

namespace kest {

struct TextStyle {
  float size = 28;
  FontWeight weight = FontWeight::Regular;
  bool italic = false;
  // Set by a colour tag; the text's own colour otherwise.
  std::optional<Color> color;

  bool operator==(const TextStyle&) const = default;
};

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a common name.
std::optional<Color> ParseTagColor(std::string_view text);

// A text without its tags, and the style of each stretch of it.
struct StyledText {
  struct Span {
    int begin;
    TextStyle style;
  };

  std::string plain;
  std::vector<Span> spans;

  // Knows b, i, size and color. Whatever else stands in angle brackets is text.
  static StyledText Parse(std::string_view markup, const TextStyle& base, bool readTags = true);
};

// A text shaped once, which can then be broken into lines at any width and scale. Needs no GL.
class TextLayout {
 public:
  struct Glyph {
    Font* font;
    unsigned id;
    int span;
    // Where its characters begin in the plain text, in bytes.
    int offset;
    float advance;
    Vec2 nudge;
    bool isSpace = false;
    bool isLineBreak = false;
    bool mayBreakBefore = false;
  };
  struct Line {
    // Glyph indices; `inkEnd` leaves out the spaces and the line break at the end.
    int begin;
    int inkEnd;
    int end;
    float width;
    // Downwards from the top of the text.
    float top;
    float baseline;
    float height;
  };
  struct Lines {
    std::vector<Line> lines;
    Vec2 size;
    bool splitAWord = false;
  };

  // `letterSpacing` is a share of the font size.
  void Shape(StyledText text, float letterSpacing);
  // There is always at least one line. All figures are before scaling, so pass `width / scale`.
  void Break(float width, float lineSpacing, Lines& result) const;
  // The ellipsis that may stand in for `glyph` and what follows it.
  Glyph Ellipsis(const Glyph& glyph) const;

  const std::string& Plain() const { return text_.plain; }
  const std::vector<Glyph>& Glyphs() const { return glyphs_; }
  const TextStyle& StyleOf(const Glyph& glyph) const { return text_.spans[glyph.span].style; }

 private:
  void ShapeSpan(int span, int end, float letterSpacing);
  void MarkBreaks();
  void AddLine(int begin, int end, float lineSpacing, Lines& result) const;

  StyledText text_;
  std::vector<Glyph> glyphs_;
  Font::Holder holder_;
};

}  // namespace kest
