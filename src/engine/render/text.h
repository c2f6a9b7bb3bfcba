#pragma once

#include <concepts>
#include <string>

#include "engine/base/nullable_string.h"
#include "engine/render/graphic.h"
#include "engine/render/text_layout.h"

namespace kest {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
KEST_ENUM(TextAlign, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight);

// What becomes of a text that is too large for its rectangle. One that is still too large when it has shrunk to its
// least size ends in an ellipsis.
enum class TextOverflow { Overflow, Shrink, Ellipsis };
KEST_ENUM(TextOverflow, Overflow, Shrink, Ellipsis);

struct TextFormat {
  float size = 28;
  FontWeight weight = FontWeight::Regular;
  bool italic = false;
  TextAlign align = TextAlign::Left;
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Shrink;
  float minSize = 14;
  bool richText = true;
  // A factor of the line height, and a share of the font size.
  float lineSpacing = 1;
  float letterSpacing = 0;
  // An outline may be up to a seventh of the font size wide.
  float outlineWidth = 0;
  Color outlineColor = kBlack;
  Color shadowColor = kClear;
  Vec2 shadowOffset{0, -2};
};

// UTF-8 text with the tags b, i, size and color. Offsets are bytes into the text without its tags.
class Text : public Graphic, public Measurable {
  KEST_COMPONENT;

 public:
  Text() { raycastTarget = false; }

  const std::string& GetText() const { return text_; }
  void SetText(std::string_view text);
  // As written: what a player wrote brings no tags. A template, so that other strings keep to the one above.
  template <std::same_as<PlayerString> T>
  void SetText(const T& text) {
    SetPlayerText(text);
  }
  // As the player reads it: without tags.
  const std::string& PlainText();

  const TextFormat& Format() const { return format_; }
  TextFormat& EditFormat();

  // On one line; and wrapped at the rectangle's present width.
  float PreferredWidth();
  float PreferredHeight();
  Vec2 Measure(float maxWidth) override;
  Measurable* AsMeasurable() override { return this; }

  // As it is shown in the present rectangle.
  int LineCount();
  float ShownSize();
  // The size it would shrink to in the present rectangle, were it not capped.
  float FittedSize();
  // Shown no larger than this, so that texts side by side can share one size; 0 lifts the cap.
  void CapSize(float size);
  // Whether some of it is left out or reaches beyond the rectangle.
  bool Overflows();

  // For a typewriter: shows only the first characters, each in its final place. Negative shows all, as a new text does.
  int CharacterCount();
  int VisibleCharacters() const { return visibleCharacters_; }
  void SetVisibleCharacters(int count) { Change(visibleCharacters_, count); }

  // In the node's local space. A caret's rectangle is as high as its line and has no width.
  Rect CaretRect(int offset);
  int OffsetAt(Vec2 point);
  // A rectangle for each line of the range.
  std::vector<Rect> SelectionRects(int begin, int end);

 protected:
  void OnCreate() override { Invalidate(); }
  void BuildMesh(Mesh& mesh) override;

 private:
  void SetPlayerText(std::string_view text);
  // The shadow, the outline or the letters themselves.
  struct Layer {
    Vec2 shift;
    float thickening = 0;
    std::optional<Color> color;
  };

  void Invalidate();
  const TextLayout& Shaped();
  void Arrange();
  float BreakToFit(Vec2 box, TextLayout::Lines& lines);
  Vec2 Origin(float width) const;
  Rect CaretOnLine(const TextLayout::Line& line, int offset) const;
  void AddLine(Mesh& mesh, int index, const Layer& layer);
  void AddGlyph(Mesh& mesh, const TextLayout::Glyph& glyph, Vec2 pen, const Layer& layer);

  std::string text_;
  TextFormat format_;
  int visibleCharacters_ = -1;

  TextLayout layout_;
  bool shaped_ = false;
  // The lines as they are shown in `arrangedIn_`; `shownLines_` of them fit.
  std::optional<Rect> arrangedIn_;
  TextLayout::Lines lines_;
  int shownLines_ = 0;
  float fitScale_ = 1;
  float scale_ = 1;
  float sizeCap_ = 0;
};

}  // namespace kest
