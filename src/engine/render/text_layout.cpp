/*
 * Turns marked-up text into glyphs and the glyphs into lines. StyledText::Parse strips the tags
 * and leaves plain text with style spans; Shape takes that over, cuts each span into runs of one
 * font and marks where a line may break. Break then only reads the result and writes to the
 * caller's Lines, so one shaping serves many widths. Glyphs refer to spans by index and to
 * characters by byte offset, so text and glyphs must be replaced together, and Shape must come
 * before Break and Ellipsis.
 */
#include "engine/render/text_layout.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include "engine/render/frame_stats.h"
#include "engine/text/strings.h"

namespace kest {
namespace {

// Shares of the font size. They hold for every font, so that a fallback character does not move its line.
constexpr float kLineHeight = 1.22f;
constexpr float kAscent = 0.975f;

// Lets a text fit the width that was measured for it, whatever was rounded on the way.
constexpr float kWidthTolerance = 0.05f;
constexpr float kLargestTagSize = 1000;

constexpr std::pair<std::string_view, std::string_view> kNamedColors[] = {
    {"black", "#000"},    {"blue", "#00f"},      {"brown", "#a52a2a"}, {"cyan", "#0ff"},    {"gray", "#808080"},
    {"green", "#008000"}, {"grey", "#808080"},   {"lime", "#0f0"},     {"magenta", "#f0f"}, {"orange", "#ffa500"},
    {"red", "#f00"},      {"purple", "#800080"}, {"white", "#fff"},    {"yellow", "#ff0"},
};

// Follows the open tags. Each kind nests on its own, so that crossed tags still end where they say.
class TagReader {
 public:
  explicit TagReader(const TextStyle& base) : base_(base) {}

  // False when `tag`, the text between the brackets, is none of ours.
  bool Read(std::string_view tag) {
    if (tag == "b" || tag == "/b") return Count(bold_, tag);
    if (tag == "i" || tag == "/i") return Count(italic_, tag);
    if (tag == "/size") return Close(sizes_);
    if (tag == "/color") return Close(colors_);
    // A value that cannot be read opens nothing and returns false, so that the tag stays visible
    // as text, whereas a closing tag with nothing open is still swallowed.
    if (tag.starts_with("size=")) return Open(sizes_, ParseSize(ValueOf(tag)));
    if (tag.starts_with("color=")) return Open(colors_, ParseTagColor(ValueOf(tag)));
    return false;
  }

  TextStyle Style() const {
    return {sizes_.empty() ? base_.size : sizes_.back(), bold_ > 0 ? FontWeight::Bold : base_.weight,
            italic_ > 0 || base_.italic, colors_.empty() ? base_.color : colors_.back()};
  }

 private:
  static std::string_view ValueOf(std::string_view tag) {
    const std::string_view value = tag.substr(tag.find('=') + 1);
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return quoted ? value.substr(1, value.size() - 2) : value;
  }
  static std::optional<float> ParseSize(std::string_view text) {
    float size = 0;
    const char* end = text.data() + text.size();
    // The number must fill the whole value, so "20px" is refused. An overflowing one leaves size
    // at 0 and is refused too, and the negated comparison also catches NaN.
    if (std::from_chars(text.data(), end, size).ptr != end || !(size > 0)) return std::nullopt;
    return std::min(size, kLargestTagSize);
  }
  static bool Count(int& depth, std::string_view tag) {
    depth = std::max(0, depth + (tag.starts_with('/') ? -1 : 1));
    return true;
  }
  template <class T>
  static bool Open(std::vector<T>& stack, std::optional<T> value) {
    if (value) stack.push_back(*value);
    return value.has_value();
  }
  template <class T>
  static bool Close(std::vector<T>& stack) {
    if (!stack.empty()) stack.pop_back();
    return true;
  }

  TextStyle base_;
  int bold_ = 0;
  int italic_ = 0;
  std::vector<float> sizes_;
  std::vector<Color> colors_;
};

// One iterator serves every layout, and its text and position are those of its last user, so it
// must be given a text before each walk. Null when ICU could not open it, which MarkBreaks allows
// for.
UBreakIterator* LineBreaker() {
  static UBreakIterator* const breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    return ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
  }();
  return breaker;
}

}  // namespace

std::optional<Color> ParseTagColor(std::string_view text) {
  for (const auto& [name, code] : kNamedColors) {
    if (text == name) text = code;
  }
  if (!text.starts_with('#')) return std::nullopt;
  text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;

  const int digits = text.size() > 4 ? 2 : 1;
  std::array<unsigned, 4> channels{0, 0, 0, 255};
  for (int i = 0; i * digits < text.size(); ++i) {
    const char* first = text.data() + i * digits;
    if (std::from_chars(first, first + digits, channels[i], 16).ptr != first + digits) return std::nullopt;
    // One digit stands for two equal ones: in "#f80" the 8 becomes 8 * 17 = 136, which is 0x88.
    if (digits == 1) channels[i] *= 0x11;
  }
  return Color::FromBytes(channels[0], channels[1], channels[2], channels[3]);
}

StyledText StyledText::Parse(std::string_view markup, const TextStyle& base, bool readTags) {
  StyledText text{.spans = {{0, base}}};
  TagReader tags(base);
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const std::size_t close = readTags && markup[i] == '<' ? markup.find('>', i) : markup.npos;
    // When what stands before the next '>' is no tag, only the '<' is copied and reading goes on
    // right behind it, so that a tag after a lone '<' is still found.
    if (close == markup.npos || !tags.Read(markup.substr(i + 1, close - i - 1))) {
      text.plain += markup[i];
      continue;
    }
    i = close;
    // Tags with no text between them would leave an empty span, so the newer style replaces it: b
    // and i opened at offset 0 end as one span, bold and italic.
    if (text.spans.back().begin == text.plain.size()) text.spans.pop_back();
    text.spans.push_back({static_cast<int>(text.plain.size()), tags.Style()});
  }
  return text;
}

void TextLayout::Shape(StyledText text, float letterSpacing) {
  ++FrameStats().textsShaped;
  text_ = std::move(text);
  glyphs_.clear();
  for (int span = 0; span < text_.spans.size(); ++span) {
    ShapeSpan(span, span + 1 < text_.spans.size() ? text_.spans[span + 1].begin : text_.plain.size(), letterSpacing);
  }
  MarkBreaks();
}

void TextLayout::ShapeSpan(int span, int end, float letterSpacing) {
  const TextStyle& style = text_.spans[span].style;
  const std::string_view plain = std::string_view(text_.plain).substr(0, end);
  for (int begin = text_.spans[span].begin; begin < end;) {
    std::size_t runEnd = begin;
    Font& font = Font::For(NextCodePoint(plain, runEnd), style.weight);
    // Here next runs one character ahead, and runEnd follows only while the font stays the same,
    // so a run holds at least one character.
    for (std::size_t next = runEnd; next < end && &Font::For(NextCodePoint(plain, next), style.weight) == &font;) {
      runEnd = next;
    }
    for (const Font::ShapedGlyph& shaped : font.Shape(plain, begin, runEnd)) {
      const unsigned char first = plain[shaped.offset];
      // The line and paragraph separators have no glyph in any font: they break the line as a line end does.
      std::size_t at = shaped.offset;
      const char32_t point = NextCodePoint(plain, at);
      const bool breaksLine = first == '\n' || point == U'\u2028' || point == U'\u2029';
      const bool takesRoom = (first >= ' ' || first == '\t') && !breaksLine;
      // Marks without an advance get no letter spacing either. An advance of 0.5 with spacing 0.1
      // at size 20 gives 12.
      const float advance = takesRoom && shaped.advance != 0 ? (shaped.advance + letterSpacing) * style.size : 0;
      glyphs_.push_back({&font, shaped.id, span, shaped.offset, advance, shaped.nudge * style.size,
                         first <= ' ' || breaksLine, breaksLine});
    }
    begin = runEnd;
  }
}

void TextLayout::MarkBreaks() {
  UBreakIterator* breaker = LineBreaker();
  UErrorCode status = U_ZERO_ERROR;
  UText utf8 = UTEXT_INITIALIZER;
  utext_openUTF8(&utf8, text_.plain.data(), text_.plain.size(), &status);
  if (breaker) ubrk_setUText(breaker, &utf8, &status);
  // Boundaries come as byte offsets, as in Glyph::offset. Without a breaker or on an error none is
  // marked, and Break then parts lines only at line ends or inside words.
  int boundary = breaker && U_SUCCESS(status) ? ubrk_next(breaker) : UBRK_DONE;
  for (Glyph& glyph : glyphs_) {
    while (boundary != UBRK_DONE && boundary < glyph.offset) boundary = ubrk_next(breaker);
    // A boundary that falls inside a glyph, as in a ligature, is passed over, and so is one before
    // a glyph without advance.
    glyph.mayBreakBefore = boundary == glyph.offset && glyph.advance != 0;
  }
  utext_close(&utf8);
}

// Fills each line until a glyph goes past the width, then goes back to the last allowed break, or
// cuts the word before that glyph when the line has none. With glyphs of 10 and a width of 30, "aa
// bb" overflows at the first b and becomes "aa " and "bb"; "aaaa" becomes "aaa" and "a" and sets
// splitAWord.
void TextLayout::Break(float width, float lineSpacing, Lines& result) const {
  result.lines.clear();
  result.size = {};
  result.splitAWord = false;
  const int count = static_cast<int>(glyphs_.size());
  int begin = 0;
  int lastChance = 0;
  float x = 0;
  for (int i = 0; i < count; ++i) {
    const Glyph& glyph = glyphs_[i];
    if (glyph.mayBreakBefore) lastChance = i;
    x += glyph.advance;
    // Spaces may hang over the edge, and a line's first glyph stays however wide it is, so each
    // line cut here takes at least one glyph and the loop ends.
    const bool overflows = x > width + kWidthTolerance && i > begin && !glyph.isSpace && glyph.advance > 0;
    if (!overflows && !glyph.isLineBreak) continue;

    const bool splits = overflows && lastChance <= begin;
    result.splitAWord |= splits;
    const int end = glyph.isLineBreak ? i + 1 : splits ? i : lastChance;
    AddLine(begin, end, lineSpacing, result);
    begin = end;
    i = end - 1;
    x = 0;
  }
  // Runs in any case: it gives an empty text its one line, and a text that ends in a line break an
  // empty last one.
  AddLine(begin, count, lineSpacing, result);
}

void TextLayout::AddLine(int begin, int end, float lineSpacing, Lines& result) const {
  Line line{.begin = begin, .inkEnd = end, .end = end};
  // Spaces that end the whole text count: a caret stands after them, and a neighbour in a row keeps its distance.
  const bool endsText = end == glyphs_.size() && (begin == end || !glyphs_[end - 1].isLineBreak);
  while (!endsText && line.inkEnd > begin && glyphs_[line.inkEnd - 1].isSpace) --line.inkEnd;

  float size = begin == end ? text_.spans.back().style.size : 0;
  for (int i = begin; i < end; ++i) {
    size = std::max(size, StyleOf(glyphs_[i]).size);
    if (i < line.inkEnd) line.width += glyphs_[i].advance;
  }
  // Spacing stretches the step between tops, not the height: at size 20 and spacing 1.5 a line is
  // 24.4 high and the next starts at 36.6.
  if (!result.lines.empty()) line.top = result.lines.back().top + result.lines.back().height * lineSpacing;
  line.height = size * kLineHeight;
  line.baseline = line.top + size * kAscent;
  result.lines.push_back(line);
  result.size = {std::max(result.size.x, line.width), line.top + line.height};
}

TextLayout::Glyph TextLayout::Ellipsis(const Glyph& glyph) const {
  const TextStyle& style = StyleOf(glyph);
  Font& font = Font::For(Font::kEllipsisCharacter, style.weight);
  const Font::ShapedGlyph shaped = font.Shape(Font::kEllipsis, 0, Font::kEllipsis.size()).at(0);
  // With the span of the glyph it stands in for, the ellipsis takes on that glyph's size and
  // colour.
  return {&font, shaped.id, glyph.span, glyph.offset, shaped.advance * style.size};
}

}  // namespace kest
