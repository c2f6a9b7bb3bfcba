/*
 * Takes text from markup to drawn quads and checks the stages on the way: parsing into styled
 * spans, shaping into glyphs, breaking into lines, fitting to a box and building a mesh. Early
 * stages are called directly through StyledText, TextLayout and Font, later ones through a Text on
 * a node. Counters in FrameStats tell cached results from new work, so a test clears them just
 * before the calls it measures.
 */
#include "engine/render/text.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/frame_stats.h"
#include "engine/render/text_size_group.h"
#include "support/expected_errors.h"
#include "support/frames.h"

namespace kest {
namespace {

Handle<Text> MakeText(std::string_view words, Vec2 size, const TextFormat& format = {}) {
  const Handle<Text> text = Node::Create("Text")->Add<Text>();
  text->GetNode()->SetSize(size);
  text->EditFormat() = format;
  text->SetText(words);
  return text;
}

// A drawn glyph is a quad of four corners, so 12 vertices are 3 glyphs. Spaces and line breaks add
// none.
int GlyphsDrawn(Handle<Text> text) { return static_cast<int>(text->GetMesh().vertices.size()) / 4; }

TEST(RichTextTest, ReadsKnownTagsAndShowsTheRest) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<b>a<i>b</b>c</i>", "abc"},
      {"1 < 2 <b>> 0", "1 < 2 > 0"},
      {"<color=\"red\">a</color></color>", "a"},
      {"<color=#12>a<size=x><size=nan><u><", "<color=#12>a<size=x><size=nan><u><"},
  };
  // Tags may close out of order, and a closing tag without a partner is dropped. An unknown tag,
  // or one with a bad value such as size=nan, stays in the text as typed.
  for (const auto& [markup, plain] : cases) EXPECT_EQ(StyledText::Parse(markup, {}).plain, plain);
  EXPECT_EQ(StyledText::Parse("<b>a", {}, false).plain, "<b>a");

  // Closing color ends the green and brings red back, while closing size ends 40 although a color
  // was opened after it. So a is 40 and red, b is 40 and green, c is 20 and red.
  const auto spans = StyledText::Parse("<size=40><color=#ff000080>a<color=#0f0>b</color></size>c", {.size = 20}).spans;
  const Color red = Color::FromBytes(255, 0, 0, 128);
  ASSERT_EQ(spans.size(), 3);
  EXPECT_EQ(spans[0].style, (TextStyle{.size = 40, .color = red}));
  EXPECT_EQ(spans[1].style, (TextStyle{.size = 40, .color = Color{0, 1, 0}}));
  EXPECT_EQ(spans[2].style, (TextStyle{.size = 20, .color = red}));
}

TEST(TextLayoutTest, BreaksLinesWhereTheLanguageAllows) {
  // Starts count characters, not UTF-8 bytes: in the last case b begins at 2, though the separator
  // before it takes three bytes. At size 20 a width of 90 holds four CJK characters. In あいうえ。お the
  // full stop may not begin a line, so え moves down with it and the line starts at 3.
  const std::pair<std::string_view, std::vector<int>> cases[] = {
      {"", {0}},           {"one two three", {0, 8}},      {"a\n\nb\r\n", {0, 2, 3, 6}},
      {"WWWWWW", {0, 4}},  {"今日は晴れ。明日", {0, 4}},   {"あいうえ。お", {0, 3}},
      {"\xff\xc3 x", {0}}, {"a\u2028b\u2029c", {0, 2, 4}},
  };
  for (const auto& [words, starts] : cases) {
    TextLayout layout;
    layout.Shape(StyledText::Parse(words, {.size = 20}), 0);
    TextLayout::Lines lines;
    layout.Break(90, 1, lines);
    std::vector<int> found;
    for (const TextLayout::Line& line : lines.lines) found.push_back(line.begin);
    EXPECT_EQ(found, starts) << words;
  }
}

// A chat line may hold them, and no font draws them but as a box.
TEST(TextLayoutTest, TheLineAndParagraphSeparatorsBreakTheLineAndDrawNothing) {
  const Handle<Text> text = MakeText("ab\u2028c\u2029d", {200, 100});
  EXPECT_EQ(GlyphsDrawn(text), 4);
  EXPECT_EQ(text->LineCount(), 3);
  const auto corners = [](Handle<Text> drawn) {
    std::vector<Vec2> found;
    for (const auto& vertex : drawn->GetMesh().vertices) found.push_back(vertex.position);
    return found;
  };
  EXPECT_EQ(corners(text), corners(MakeText("ab\nc\nd", {200, 100})));
}

// Glyph 0 is the box a font draws for what it lacks.
TEST(TextLayoutTest, FallsBackForCjkAndOtherScriptsAndSurvivesAMissingFont) {
  for (const FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
    TextLayout layout;
    layout.Shape(StyledText::Parse("A한漢שלום مرحبا", {.weight = weight}), 0);
    for (const TextLayout::Glyph& glyph : layout.Glyphs()) EXPECT_NE(glyph.id, 0) << glyph.offset;
  }

  test::ExpectError("/nowhere.otf");
  Font missing("/nowhere.otf");
  // A font without its file still shapes to at least one glyph, since at(0) would throw on an
  // empty result, but the glyph's picture has no page.
  EXPECT_FALSE(missing.PictureOf(missing.Shape("a", 0, 1).at(0).id).page);
}

TEST(FontTest, GlyphsPreparedAheadMatchThoseRenderedOnDemand) {
  // The space leaves no mark, and the Hangul comes from the CJK font. The ellipsis that ends a cut line and ASCII
  // that names may hold come along.
  Font::Prepare("Ag 한");
  ASSERT_TRUE(test::RunUntil([] { return !Font::IsPreparing(); }));
  // Separate from the shared font that For returns, so it has to make its own pictures. The glyph
  // ids below come from the shared font and fit this one only while both read the same font file.
  Font onDemand("/usr/share/fonts/opentype/inter/Inter-Bold.otf");
  Font& prepared = Font::For(U'A', FontWeight::Bold);
  for (const std::string_view letter :
       {std::string_view("A"), std::string_view("g"), std::string_view(" "), std::string_view("&"), Font::kEllipsis}) {
    SCOPED_TRACE(letter);
    const unsigned id = prepared.Shape(letter, 0, static_cast<int>(letter.size())).at(0).id;
    FrameStats() = {};
    const Font::Picture& ready = prepared.PictureOf(id);
    EXPECT_EQ(FrameStats().glyphsRendered, 0);
    const Font::Picture& made = onDemand.PictureOf(id);
    EXPECT_EQ(ready.page == nullptr, made.page == nullptr);
    EXPECT_EQ(ready.bounds, made.bounds);
    EXPECT_EQ(ready.uv.Size(), made.uv.Size());
  }
  Font& cjk = Font::For(U'한', FontWeight::SemiBold);
  FrameStats() = {};
  EXPECT_TRUE(cjk.PictureOf(cjk.Shape("한", 0, 3).at(0).id).page);
  EXPECT_EQ(FrameStats().glyphsRendered, 0);

  // What is drawn or ready already is not rendered again.
  Font::Prepare("gA");
  EXPECT_FALSE(Font::IsPreparing());
}

// A window of more labels than the font keeps texts besides finds them all again on its next opening.
TEST(FontTest, KeepsTheShapingsOfEveryTextHeld) {
  constexpr int kTexts = 3000;
  const auto shapeAll = [](std::vector<TextLayout>& layouts) {
    for (int i = 0; i < kTexts; ++i) layouts[i].Shape(StyledText::Parse("held " + std::to_string(i), {}), 0);
  };
  std::vector<TextLayout> held(kTexts);
  shapeAll(held);
  FrameStats() = {};
  std::vector<TextLayout> again(kTexts);
  // held must stay alive until this is done; without it, the result would depend on how many texts
  // the font keeps by itself.
  shapeAll(again);
  EXPECT_EQ(FrameStats().runsShaped, 0);
}

TEST(TextLayoutTest, ShrinksAndThenEndsInAnEllipsis) {
  const Handle<Text> text = MakeText("1,234,567,890", {150, 80});
  EXPECT_EQ(text->LineCount(), 1);
  EXPECT_LT(text->ShownSize(), 28);
  EXPECT_FALSE(text->Overflows());

  std::string endless;
  for (int i = 0; i < 60; ++i) endless += "word ";
  // Sixty words do not fit 150 by 80 even at 14, where shrinking stops, so four lines are shown
  // and the last quad is the ellipsis.
  text->SetText(endless);
  EXPECT_FLOAT_EQ(text->ShownSize(), 14);
  EXPECT_TRUE(text->Overflows());
  EXPECT_EQ(text->LineCount(), 4);
  EXPECT_EQ(text->GetMesh().vertices.back().uv, MakeText("…", {})->GetMesh().vertices.back().uv);

  text->EditFormat().overflow = TextOverflow::Overflow;
  // All 60 words of 4 letters are drawn now, though the text was not set again.
  EXPECT_EQ(GlyphsDrawn(text), 240);
}

// Tabs side by side: the one whose label had to shrink sets the size of its neighbours made at the same size, and lets
// them grow back once it is short again; a text made at another size keeps its own.
TEST(TextLayoutTest, AGroupShowsItsTextsAtTheSizeTheMostCrampedNeeds) {
  const Handle<Node> row = Node::Create("Row");
  row->Add<TextSizeGroup>();
  const TextFormat label{.wrap = false};
  const Handle<Text> cramped = MakeText("Hero pieces", {120, 60}, label);
  const Handle<Text> roomy = MakeText("Gold", {120, 60}, label);
  const Handle<Text> badge = MakeText("3", {40, 40}, {.size = 18, .wrap = false});
  for (const Handle<Text>& text : {cramped, roomy, badge}) text->GetNode()->SetParent(row);
  test::RunFrames(2);
  const float shrunk = cramped->ShownSize();
  EXPECT_LT(shrunk, 28);
  EXPECT_FLOAT_EQ(roomy->ShownSize(), shrunk);
  EXPECT_FLOAT_EQ(badge->ShownSize(), 18);
  // FittedSize is what the text would take by itself, so it stays at 28 while ShownSize follows
  // the group.
  EXPECT_FLOAT_EQ(roomy->FittedSize(), 28);

  cramped->SetText("Gems");
  test::RunFrames(2);
  EXPECT_FLOAT_EQ(cramped->ShownSize(), 28);
  EXPECT_FLOAT_EQ(roomy->ShownSize(), 28);
  row->Destroy();
}

TEST(TextLayoutTest, ATypewriterLeavesLettersInTheirFinalPlaces) {
  const Handle<Text> text = MakeText("<b>He</b>llo", {200, 50}, {.align = TextAlign::Center});
  const Vec2 first = text->GetMesh().vertices[0].position;
  EXPECT_EQ(text->CharacterCount(), 5);
  // The line is centred by all five letters, not by the three shown, so the first must not move.
  text->SetVisibleCharacters(3);
  EXPECT_EQ(GlyphsDrawn(text), 3);
  EXPECT_EQ(text->GetMesh().vertices[0].position, first);
}

TEST(TextLayoutTest, CaretsAndPointsAgree) {
  const Handle<Text> text = MakeText("a한 b\ncd", {200, 100}, {.align = TextAlign::BottomRight});
  // Offsets here are bytes: 한 fills 1 to 3, so 2 and 3 are left out as they fall inside it, and 9
  // is the end of the text.
  for (const int offset : {0, 1, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(text->OffsetAt(text->CaretRect(offset).Center()), offset);
  // The node is 200 by 100 around its centre, which puts its bottom right corner at 100, -50.
  EXPECT_NEAR(text->CaretRect(9).min.x, 100, 0.01);
  EXPECT_NEAR(text->CaretRect(9).min.y, -50, 0.01);
  // The range may run backwards; between 1 and 8 it touches both lines, with one rectangle for
  // each.
  EXPECT_EQ(text->SelectionRects(8, 1).size(), 2);

  text->SetText("");
  EXPECT_EQ(text->OffsetAt({}), 0);
  EXPECT_GT(text->CaretRect(0).Height(), 28);
}

}  // namespace
}  // namespace kest
