/*
 * Draws a string as textured quads inside its node's rectangle, and answers questions about its
 * size, carets and selection. Work runs in stages: Shaped parses and shapes the text at its full
 * size, BreakToFit splits it into lines and picks a scale, Arrange keeps the result for the
 * current rectangle, and BuildMesh emits the letters. Shaping and arranging are cached, and
 * Invalidate drops both. Origin, CaretOnLine and AddLine read what Arrange stored, so it must have
 * run before them. Glyphs and lines stay in unscaled units; scale_ is applied where positions are
 * worked out.
 */
#include "engine/render/text.h"

#include "engine/layout/layout.h"
#include "engine/render/texture.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

constexpr float kShrinkStep = 0.95f;
// Lets a line that rounding has made a hair too wide still count as fitting.
constexpr float kTolerance = 0.1f;
// The share of the font size that is only air above and below the letters, and may stick out of the rectangle.
constexpr float kLeading = 0.25f;
// Sideways shift per unit of height: a point 10 above the baseline moves 2 to the right.
constexpr float kItalicSlant = 0.2f;
// In pixels of the distance field: the widest outline it can give, and the room that an edge needs to fade.
constexpr float kWidestStroke = Font::kSpread - 3;
constexpr float kGlyphEdgeRoom = 5;

// A rectangle without a width or a height sets no limit on that axis.
Vec2 RoomIn(const Rect& rect) {
  return {rect.Width() > 0 ? rect.Width() : kUnbounded, rect.Height() > 0 ? rect.Height() : kUnbounded};
}

// From the left and from the top: 0, 0.5 or 1.
Vec2 FactorsOf(TextAlign align) { return Vec2(static_cast<int>(align) % 3, static_cast<int>(align) / 3) / 2; }

}  // namespace

KEST_REGISTER(Text, Graphic) {
  KEST_FIELD_AS("text", text_);
  KEST_FIELD_AT("fontSize", format_.size);
  KEST_FIELD_AT("minFontSize", format_.minSize);
  KEST_FIELD_AT("textAlign", format_.align);
  KEST_FIELDS_OF(format_, weight, italic, wrap, overflow, richText, lineSpacing, letterSpacing, outlineWidth,
                 outlineColor, shadowColor, shadowOffset);
}

void Text::SetText(std::string_view text) {
  // Setting the same text again keeps the shaping and any partial reveal.
  if (text_ == text) return;
  text_ = text;
  // A negative count shows every character, so new text does not inherit the old text's reveal.
  visibleCharacters_ = -1;
  Invalidate();
}

void Text::SetPlayerText(std::string_view text) { SetText(std::string_view(AsWritten(text))); }

// Everything is marked stale before the caller has written anything. Write through the reference
// at once: a change made after the next arrangement goes unnoticed.
TextFormat& Text::EditFormat() {
  Invalidate();
  return format_;
}

void Text::Invalidate() {
  shaped_ = false;
  arrangedIn_.reset();
  SetMeshDirty();
  MarkLayoutDirty(*GetNode());
}

const TextLayout& Text::Shaped() {
  // Sets the flag and tests its old value in one go, so shaping runs once until Invalidate clears
  // it.
  if (std::exchange(shaped_, true)) return layout_;
  const TextStyle style{format_.size, format_.weight, format_.italic};
  layout_.Shape(StyledText::Parse(text_, style, format_.richText), format_.letterSpacing);
  return layout_;
}

const std::string& Text::PlainText() { return Shaped().Plain(); }

// Counts glyphs, spaces included, rather than bytes: the same unit as visibleCharacters_.
int Text::CharacterCount() { return static_cast<int>(Shaped().Glyphs().size()); }

// Returns the scale that the lines are to be shown at.
float Text::BreakToFit(Vec2 box, TextLayout::Lines& lines) {
  // Widens the box instead of shrinking the glyphs: a box of 100 at scale 0.5 breaks lines at 200.
  // Each call overwrites `lines`, so the last scale tried must be the one returned.
  const auto breakAt = [&](float scale) {
    Shaped().Break(format_.wrap ? box.x / scale : kUnbounded, format_.lineSpacing, lines);
    return lines.size.x * scale <= box.x + kTolerance && (lines.size.y - kLeading * format_.size) * scale <= box.y;
  };
  const bool fits = breakAt(1) && !lines.splitAWord;
  if (fits || format_.overflow != TextOverflow::Shrink || format_.minSize >= format_.size) return 1;

  // Smaller letters are better than a split word, unless it would be split at any size.
  const float least = std::max(format_.minSize, 1.0f) / format_.size;
  // A trial at the smallest scale, only to learn whether a word is split even there.
  breakAt(least);
  const bool maySplit = lines.splitAWord;
  // Starts again from 1, because a split word that ruled out full size above is now allowed if
  // `maySplit` is set. The scales tried are 1, 0.95, 0.9025 and so on.
  for (float scale = 1; scale > least; scale *= kShrinkStep) {
    if (breakAt(scale) && (maySplit || !lines.splitAWord)) return scale;
  }
  // The loop left the lines of a larger scale behind, so they are broken again to match the one
  // returned, whether or not they fit.
  breakAt(least);
  return least;
}

Vec2 Text::Measure(float maxWidth) {
  // One buffer for all texts, which keeps its storage between calls; nothing read from it may be
  // held past the next call.
  [[clang::no_destroy]] static TextLayout::Lines lines;
  const float scale = BreakToFit({maxWidth > 0 ? maxWidth : kUnbounded, kUnbounded}, lines);
  // Rounded up so that a rectangle of the measured size holds the text, but never wider than was
  // allowed.
  return {std::min(std::ceil(lines.size.x * scale), maxWidth), std::ceil(lines.size.y * scale)};
}

float Text::PreferredWidth() { return Measure(kUnbounded).x; }

float Text::PreferredHeight() {
  UpdateLayouts();
  return Measure(GetNode()->Size().x).y;
}

void Text::Arrange() {
  const Rect rect = GetNode()->LocalRect();
  // Invalidate and CapSize empty arrangedIn_, which then equals no rectangle, so the work below is
  // done again.
  if (std::exchange(arrangedIn_, rect) == rect) return;
  const Vec2 box = RoomIn(rect);
  fitScale_ = BreakToFit(box, lines_);
  // The cap only makes letters smaller; the lines stay broken as they were for fitScale_. A cap of
  // 20 on a size of 40 limits the scale to 0.5.
  scale_ = sizeCap_ > 0 ? std::min(fitScale_, sizeCap_ / format_.size) : fitScale_;
  shownLines_ = static_cast<int>(lines_.lines.size());
  // Drops lines that end below the box, from the bottom up, though the first always stays.
  while (format_.overflow != TextOverflow::Overflow && shownLines_ > 1) {
    const TextLayout::Line& last = lines_.lines[shownLines_ - 1];
    if ((last.top + last.height - kLeading * format_.size) * scale_ <= box.y) break;
    --shownLines_;
  }
}

int Text::LineCount() {
  Arrange();
  return shownLines_;
}

float Text::ShownSize() {
  Arrange();
  return format_.size * scale_;
}

// Leaves the cap out, so setting one does not change the answer.
float Text::FittedSize() {
  Arrange();
  return format_.size * fitScale_;
}

void Text::CapSize(float size) {
  if (sizeCap_ == size) return;
  sizeCap_ = size;
  // Measure takes no account of the cap, so the preferred sizes hold and the layout is not marked
  // dirty.
  arrangedIn_.reset();
  SetMeshDirty();
}

// Measures all the lines, including those that Arrange dropped, so text cut short counts as
// overflowing.
bool Text::Overflows() {
  Arrange();
  const Vec2 box = RoomIn(*arrangedIn_);
  return lines_.size.x * scale_ > box.x + kTolerance || (lines_.size.y - kLeading * format_.size) * scale_ > box.y;
}

// The left end of the text's top edge, were all of it as wide as `width`.
Vec2 Text::Origin(float width) const {
  const TextLayout::Line& last = lines_.lines[shownLines_ - 1];
  // Text 60 wide in a rectangle of 100 has 40 to spare, of which centring puts 20 on the left.
  // Text too large has negative spare and sticks out by the same shares.
  const Vec2 spare = (arrangedIn_->Size() - Vec2{width, last.top + last.height} * scale_) * FactorsOf(format_.align);
  return {arrangedIn_->min.x + spare.x, arrangedIn_->max.y - spare.y};
}

Rect Text::CaretOnLine(const TextLayout::Line& line, int offset) const {
  const auto& glyphs = layout_.Glyphs();
  Vec2 top = Origin(line.width) - Vec2{0, line.top * scale_};
  // An offset before the line gives its left end and one past it the right end; SelectionRects
  // relies on this.
  for (int i = line.begin; i < line.end && glyphs[i].offset < offset; ++i) top.x += glyphs[i].advance * scale_;
  return {top - Vec2{0, line.height * scale_}, top};
}

Rect Text::CaretRect(int offset) {
  Arrange();
  const auto& glyphs = layout_.Glyphs();
  // Picks the first line whose successor starts after the offset, so a caret right at a break goes
  // to the lower line. The last line always matches, which keeps the iterator valid.
  const auto line = std::ranges::find_if(lines_.lines, [&](const TextLayout::Line& each) {
    return &each == &lines_.lines.back() ||
           offset < (each.end < glyphs.size() ? glyphs[each.end].offset : PlainText().size());
  });
  return CaretOnLine(*line, offset);
}

int Text::OffsetAt(Vec2 point) {
  Arrange();
  // Distance down from the text's top in unscaled units, as line tops are. The width given to
  // Origin affects only x.
  const float depth = (Origin(0).y - point.y) / scale_;
  const auto line = std::ranges::find_if(lines_.lines, [&](const TextLayout::Line& each) {
    return &each == &lines_.lines.back() || depth < each.top + each.height;
  });
  const auto& glyphs = layout_.Glyphs();
  float x = Origin(line->width).x;
  for (int i = line->begin; i < line->inkEnd; ++i) {
    const float advance = glyphs[i].advance * scale_;
    // The nearer side of the letter wins: with an advance of 10 from x = 20, a point at 24 falls
    // before it and one at 26 after.
    if (point.x < x + advance / 2) return glyphs[i].offset;
    x += advance;
  }
  return line->inkEnd < glyphs.size() ? glyphs[line->inkEnd].offset : static_cast<int>(PlainText().size());
}

std::vector<Rect> Text::SelectionRects(int begin, int end) {
  Arrange();
  std::vector<Rect> rects;
  for (const TextLayout::Line& line : lines_.lines) {
    // On a line outside the range both carets fall at the same end, leaving a rectangle of no
    // width, which is skipped.
    const Rect rect{CaretOnLine(line, std::min(begin, end)).min, CaretOnLine(line, std::max(begin, end)).max};
    if (!rect.IsEmpty()) rects.push_back(rect);
  }
  return rects;
}

void Text::BuildMesh(Mesh& mesh) {
  Arrange();
  // A quad a letter, and an ellipsis a line, for each layer: grown once rather than doubled letter by letter.
  std::size_t quads = 0;
  for (int line = 0; line < shownLines_; ++line) quads += lines_.lines[line].end - lines_.lines[line].begin + 1;
  mesh.ReserveQuads(quads * (1 + (format_.shadowColor.a > 0) + (format_.outlineWidth > 0)));
  const auto addLayer = [&](const Layer& layer) {
    for (int line = 0; line < shownLines_; ++line) AddLine(mesh, line, layer);
  };
  // Layers are added back to front. The shadow is thickened like the outline, so that it matches
  // the outlined letters.
  if (format_.shadowColor.a > 0) addLayer({format_.shadowOffset, format_.outlineWidth, format_.shadowColor});
  if (format_.outlineWidth > 0) addLayer({{}, format_.outlineWidth, format_.outlineColor});
  addLayer({});
}

void Text::AddLine(Mesh& mesh, int index, const Layer& layer) {
  const auto& glyphs = layout_.Glyphs();
  // A copy, since making room for the ellipsis changes its width and inkEnd.
  TextLayout::Line line = lines_.lines[index];
  if (line.begin == line.end) return;

  const float room = (RoomIn(*arrangedIn_).x + kTolerance) / scale_;
  const bool moreFollows = index == shownLines_ - 1 && line.end < glyphs.size();
  std::optional<TextLayout::Glyph> ellipsis;
  if (format_.overflow != TextOverflow::Overflow && (moreFollows || line.width > room)) {
    ellipsis = layout_.Ellipsis(glyphs[line.end - 1]);
    // Letters are then dropped until the ellipsis fits: with room for 50, a line of 48 and an
    // ellipsis of 6 make 54, so a last letter of 5 goes, leaving 49.
    line.width += ellipsis->advance;
    while (line.inkEnd > line.begin && line.width > room) line.width -= glyphs[--line.inkEnd].advance;
  }

  // Uses the shortened width, so that a cut line is still aligned properly.
  Vec2 pen = Origin(line.width) - Vec2{0, line.baseline * scale_} + layer.shift;
  for (int i = line.begin; i < line.inkEnd; ++i) {
    // Returns rather than breaks, so the ellipsis stays hidden until the letters before it are all
    // revealed.
    if (visibleCharacters_ >= 0 && i >= visibleCharacters_) return;
    if (!glyphs[i].isSpace) AddGlyph(mesh, glyphs[i], pen, layer);
    pen.x += glyphs[i].advance * scale_;
  }
  if (ellipsis) AddGlyph(mesh, *ellipsis, pen, layer);
}

void Text::AddGlyph(Mesh& mesh, const TextLayout::Glyph& glyph, Vec2 pen, const Layer& layer) {
  const Font::Picture& picture = glyph.font->PictureOf(glyph.id);
  const TextStyle& style = layout_.StyleOf(glyph);
  const float size = style.size * scale_;
  if (!picture.page || size <= 0) return;
  // From text units to pixels of the field. `size` already includes scale_ and the thickening does
  // not, so an outline keeps its width when the letters shrink.
  const float stroke = std::min(layer.thickening / size * Font::kPixelsPerEm, kWidestStroke);
  mesh.Use({.kind = Paint::Kind::Glyph, .texture = picture.page, .stroke = stroke});

  // The far reaches of the field show nothing, so they need not be drawn.
  const float unused = std::max(Font::kSpread - stroke - kGlyphEdgeRoom, 0.0f);
  const auto trim = [](const Rect& rect, float by) { return Insets{by, by, by, by}.Shrink(rect); };
  // The fallback is made opaque because the graphic's alpha is multiplied in below; at 0.5 it
  // would otherwise count twice and give 0.25.
  const Color own = layer.color ? *layer.color : style.color.value_or(GetColor().WithAlpha(1));
  // Bounds are in ems and uv in shares of the page, so the same trim is converted for each;
  // otherwise the letter would be stretched.
  mesh.AddRect(trim(picture.bounds, unused / Font::kPixelsPerEm), trim(picture.uv, unused / picture.page->Size().x),
               own.WithAlpha(own.a * GetColor().a));
  const Affine placement{{size, 0}, {style.italic ? size * kItalicSlant : 0, size}, pen + glyph.nudge * scale_};
  // Moves the four vertices that AddRect has just appended, so nothing may be added to the mesh in
  // between.
  for (Vertex& vertex : std::span(mesh.vertices).last(4)) vertex.position = placement * vertex.position;
}

}  // namespace kest
