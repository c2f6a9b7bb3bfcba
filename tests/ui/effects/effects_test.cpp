/*
 * Draws one scene per test on a black background, takes a screenshot and judges each effect by
 * counting pixels around the picture that carries it. Build, Frame and Screenshot have to come
 * first, since Look and PixelOf read the shared shot. Effects are compared with a plain picture of
 * the same shape, or with colours worked out from the tint, so no reference images are needed.
 */
#include <cmath>

#include "engine/render/bitmap.h"
#include "engine/render/display.h"
#include "engine/text/format.h"
#include "support/ui_test.h"
#include "ui/effects/text_effects.h"
#include "ui/effects/ui_effect.h"

namespace kest {
namespace {

// The same colour as the #c86432 that Star writes: the two must change together.
constexpr Color kTint{200 / 255.0f, 100 / 255.0f, 50 / 255.0f};
constexpr int kStarSize = 160;
// Around each star, room for its shadow or blur.
constexpr int kCell = 200;

// Compares each channel by itself and ignores alpha. Three steps of 255 absorb rounding in drawing
// and reading back.
bool Near(Color a, Color b, float within = 3 / 255.0f) {
  return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within && std::abs(a.b - b.b) <= within;
}
// Black stands for the background, so a picture with black parts of its own would be counted too
// small.
bool IsBlack(Color c) { return Near(c, kBlack); }

// What a picture shows in one square of the screen.
struct Looks {
  Color centre;
  int covered = 0;
  // Neither the background nor the picture's own colour: soft edges, blur.
  int inBetween = 0;
  int ofColor = 0;
  // Of that colour, by quarter of the square: top left, top right, bottom left, bottom right.
  int quarters[4] = {};
  // Exact colours, the background's included.
  int distinct = 0;
  // The columns of the first and the last covered pixel.
  int left = INT32_MAX;
  // Both start at the wrong end, so the first covered pixel sets them. They keep these values when
  // nothing is covered.
  int right = INT32_MIN;
};

class EffectsShot : public test::UiTest {
 protected:
  // Here color is the one searched for, such as a shadow's, and own is the one the picture has
  // without any effect.
  Looks Look(std::string_view name, Color color, Color own = kTint) {
    const auto [cx, cy] = PixelOf(name);
    Looks looks{.centre = shot.At(cx, cy)};
    std::vector<std::uint32_t> colours;
    for (int y = cy - kCell / 2; y < cy + kCell / 2; ++y) {
      for (int x = cx - kCell / 2; x < cx + kCell / 2; ++x) {
        const Color c = shot.At(x, y);
        // Packed into one integer so that colours can be sorted. This comes before the test for
        // black, which is why distinct counts the background.
        colours.push_back(static_cast<std::uint32_t>(c.r * 255) << 16 | static_cast<std::uint32_t>(c.g * 255) << 8 |
                          static_cast<std::uint32_t>(c.b * 255));
        if (IsBlack(c)) continue;
        ++looks.covered;
        looks.left = std::min(looks.left, x);
        looks.right = std::max(looks.right, x);
        if (!Near(c, own) && !Near(c, color)) ++looks.inBetween;
        // Wider than the tolerance above, so a pixel four to eight steps off counts both as in
        // between and as of the colour.
        if (!Near(c, color, 8 / 255.0f)) continue;
        ++looks.ofColor;
        // Rows run downwards: a pixel at or below the centre and at or right of it gives 2 + 1 =
        // 3, the bottom right.
        ++looks.quarters[(y >= cy ? 2 : 0) + (x >= cx ? 1 : 0)];
      }
    }
    std::ranges::sort(colours);
    // Finding repeats needs equal colours side by side, hence the sort. The range returned is the
    // leftover tail, so its beginning marks the end of the distinct ones.
    looks.distinct = static_cast<int>(std::ranges::unique(colours).begin() - colours.begin());
    return looks;
  }
  // The screen's y is up, the picture's down.
  std::pair<int, int> PixelOf(std::string_view name) {
    // Needs the screenshot, for its height: in a picture 1000 pixels high, a centre at y 300 is on
    // row 700.
    const Vec2 centre = CenterOf(name);
    return {static_cast<int>(centre.x), shot.height - static_cast<int>(centre.y)};
  }
  // The star, in the tint, at a place of the grid, with the effect's fields.
  static std::string Star(std::string_view name, int column, int row, std::string_view fields) {
    // Columns 0 to 2 lie at x -240, 0 and 240. Row 0 is at y 400 and row 4 at -480.
    return Format(
        R"(<Image name="{0}" sprite="UI/star" width="{1}" height="{1}" x="{2}" y="{3}" color="#c86432" {4}/>)", name,
        kStarSize, (column - 1) * 240, 400 - row * 220, fields);
  }

  // Set by each test before its first call of Look or PixelOf.
  Bitmap shot;
};

TEST_F(EffectsShot, EveryModeOfTheUIEffectShows) {
  // The panel comes before the stars, so that they are drawn over it.
  std::string stars = R"(<Node><Panel at="fill" color="#000000"/>)";
  const auto add = [&](std::string_view name, int column, int row, std::string_view fields) {
    stars += Star(name, column, row, Format(R"(with="KeUIEffect" {0})", fields));
  };
  add("Plain", 0, 0, "");
  add("Grayscale", 1, 0, R"(m_EEffectMode="Grayscale")");
  add("Faint", 2, 0, R"(m_EEffectMode="Grayscale" m_iEffectLevel="0")");
  add("Sepia", 0, 1, R"(m_EEffectMode="Sepia")");
  add("Nega", 1, 1, R"(m_EEffectMode="Nega")");
  add("Pixel", 2, 1, R"(m_EEffectMode="Pixel")");
  add("Mono", 0, 2, R"(m_EEffectMode="Mono")");
  add("Cutoff", 1, 2, R"(m_EEffectMode="Cutoff" m_iEffectLevel="0.5")");
  add("Set", 2, 2, R"(m_EColorMode="Set" m_ColorEffect="#0000ff")");
  add("Add", 0, 3, R"(m_EColorMode="Add" m_ColorEffect="#006400")");
  add("Sub", 1, 3, R"(m_EColorMode="Sub" m_ColorEffect="#640000")");
  add("Blur", 2, 3, R"(m_EBlurMode="Detail" m_Blur="3")");
  add("Shadow", 0, 4, R"(m_EShadowMode="Shadow" m_Vec2EffectDistance="8 -8")");
  add("Outline", 1, 4, R"(m_EShadowMode="Outline" m_Vec2EffectDistance="6 6")");
  add("Outline8", 2, 4, R"(m_EShadowMode="Outline8" m_Vec2EffectDistance="6 6")");
  Build(stars + "</Node>");
  Frame();
  shot = Screenshot();

  const Looks plain = Look("Plain", kWhite);
  EXPECT_TRUE(Near(plain.centre, kTint));
  EXPECT_GT(plain.inBetween, 0) << "a star has soft edges";

  const Color grey = Look("Grayscale", kWhite).centre;
  EXPECT_TRUE(Near(grey, Color{grey.r, grey.r, grey.r}));
  // The usual weights for brightness: 59.8 + 58.7 + 5.7 of the tint's 200, 100 and 50 make about
  // 124 of 255.
  EXPECT_NEAR(grey.r, 0.299f * kTint.r + 0.587f * kTint.g + 0.114f * kTint.b, 3 / 255.0f);
  EXPECT_TRUE(Near(Look("Faint", kWhite).centre, kTint)) << "at strength 0 nothing changes";

  const Color sepia = Look("Sepia", kWhite).centre;
  EXPECT_GT(sepia.r, sepia.g);
  EXPECT_GT(sepia.g, sepia.b);
  EXPECT_FALSE(Near(sepia, kTint));
  EXPECT_TRUE(Near(Look("Nega", kWhite).centre, Color{1 - kTint.r, 1 - kTint.g, 1 - kTint.b}));
  // The many shades of the soft edges merge into blocks, so far fewer colours are left.
  EXPECT_LT(Look("Pixel", kWhite).distinct, plain.distinct / 2) << "blocks of one colour";

  // Hard edges: every pixel is the star's or the background's.
  EXPECT_EQ(Look("Mono", kWhite).inBetween, 0);
  EXPECT_EQ(Look("Cutoff", kWhite).inBetween, 0);

  EXPECT_TRUE(Near(Look("Set", kWhite).centre, Color{0, 0, 1}));
  // Hex 64 is 100: green goes from 100 to 200 here, and red from 200 to 100 below. Neither reaches
  // a limit, so clamping plays no part.
  EXPECT_TRUE(Near(Look("Add", kWhite).centre, Color{kTint.r, kTint.g + 100 / 255.0f, kTint.b}));
  EXPECT_TRUE(Near(Look("Sub", kWhite).centre, Color{kTint.r - 100 / 255.0f, kTint.g, kTint.b}));
  const Looks blurred = Look("Blur", kWhite);
  EXPECT_GT(blurred.inBetween, 2 * plain.inBetween);
  EXPECT_GT(blurred.covered, plain.covered);

  // Shadows are white copies: one down and to the right, or one at each corner, or all around.
  const Looks shadow = Look("Shadow", kWhite);
  // An offset of 8 and -8 is to the right and down, as y is up in the scene. Only what sticks out
  // from behind the star is counted.
  EXPECT_GT(shadow.quarters[3], 0);
  EXPECT_EQ(shadow.quarters[0], 0);
  const Looks outline = Look("Outline", kWhite);
  const Looks outline8 = Look("Outline8", kWhite);
  for (int quarter = 0; quarter < 4; ++quarter) {
    EXPECT_GT(outline.quarters[quarter], 0) << quarter;
    EXPECT_GT(outline8.quarters[quarter], 0) << quarter;
  }
  EXPECT_GE(outline8.ofColor, outline.ofColor);
  // The plain star has no white pixel, so the white found above can only come from the copies.
  EXPECT_EQ(plain.ofColor, 0);
}

TEST_F(EffectsShot, TextEffectsShow) {
  // Plain and Bare share a row, as do Box and Circle, and are set far enough apart for their
  // squares not to overlap. Each outline has a colour of its own, which tells it from the white
  // letters.
  Build(R"(<Node>
    <Panel at="fill" color="#000000"/>
    <Label name="Gradient" text="HH" size="90" height="200" y="440" align="Center" with="KeTextGradient"
           m_ColorTop="#ffff00" m_ColorBottom="#ff0000"/>
    <Label name="Plain" text="HH" size="90" height="200" y="220" align="Center"/>
    <Label name="Bare" text="HH" size="90" height="200" y="220" x="-250" align="Center" with="KeModifiedShadow"
           Shadow.effectColor="#ff00ff" Shadow.effectDistance="4 4"/>
    <Label name="Spaced" text="HH" size="90" height="200" y="0" align="Center" with="KeTextSpacing" m_spacing="60"/>
    <Label name="Outline8" text="HH" size="90" height="200" y="-220" align="Center" with="KeOutline8"
           Shadow.effectColor="#ff0000" Shadow.effectDistance="3 3"/>
    <Label name="Box" text="HH" size="90" height="200" y="-440" align="Center" x="-180" with="KeOutlineBox"
           m_halfSampleCountX="3" m_halfSampleCountY="3" Shadow.effectColor="#00ff00" Shadow.effectDistance="4 4"/>
    <Label name="Circle" text="HH" size="90" height="200" y="-440" align="Center" x="180" with="KeOutlineCircle"
           Shadow.effectColor="#00aaff" Shadow.effectDistance="4 4"/>
  </Node>)");
  Frame();
  shot = Screenshot();

  // From yellow above the letters to red at their foot.
  const auto [cx, cy] = PixelOf("Gradient");
  std::vector<Color> column;
  for (int y = cy - kCell / 2; y < cy + kCell / 2; ++y) {
    for (int x = cx - kCell / 2; x < cx + kCell / 2; ++x) {
      if (IsBlack(shot.At(x, y))) continue;
      // The first pixel that is not black may be a soft edge mixed with the background. Three
      // pixels further in lies the stroke's full colour.
      column.push_back(shot.At(x + 3, y));
      break;
    }
  }
  // Also keeps front and back below from being called on an empty column.
  ASSERT_GT(column.size(), 40u) << "the left stroke of the first H";
  // Yellow and red differ in green alone, so green falls from top to bottom while red stays high.
  EXPECT_GT(column.front().g, column.back().g + 0.3f);
  EXPECT_LT(column.back().g, 0.3f);
  EXPECT_GT(column.back().r, 0.8f);

  const Looks plain = Look("Plain", kWhite, kWhite);
  const Looks spaced = Look("Spaced", kWhite, kWhite);
  // Measured between the outermost covered columns, so the gap between the letters counts.
  EXPECT_GT(spaced.right - spaced.left, plain.right - plain.left + 30);
  // No red without an effect, so the red found below is the outline's.
  EXPECT_EQ(Look("Plain", Color{1, 0, 0}, kWhite).ofColor, 0);
  // The outlines' base hands the mesh on and adds no copy of its own.
  EXPECT_EQ(Look("Bare", Color{1, 0, 1}, kWhite).ofColor, 0);
  EXPECT_GT(Look("Bare", kWhite, kWhite).covered, plain.covered / 2) << "the letters themselves";
  // A tenth of the white pixels of the plain letters: enough to tell an outline from stray pixels,
  // without fixing its exact width.
  EXPECT_GT(Look("Outline8", Color{1, 0, 0}, kWhite).ofColor, plain.ofColor / 10);
  EXPECT_GT(Look("Box", Color{0, 1, 0}, kWhite).ofColor, plain.ofColor / 10);
  EXPECT_GT(Look("Circle", Color{0, 2 / 3.0f, 1}, kWhite).ofColor, plain.ofColor / 10);
}

}  // namespace
}  // namespace kest
