#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/svg_raster.h"
#include "engine/render/svg_reader.h"

namespace kest {
namespace {

constexpr std::string_view kOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" )";

std::string Svg(std::string_view size, std::string_view body) {
  return fmt::format("{}{}>{}</svg>", kOpen, size, body);
}

std::string Repeated(std::string_view what, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += what;
  return text;
}

// Each uses the last one ten times over: ten to the power of `levels` shapes from a few hundred bytes.
std::string UseBomb(int levels) {
  std::string defs = R"(<rect id="u0" width="1" height="1"/>)";
  for (int level = 1; level <= levels; ++level) {
    defs += fmt::format(R"(<g id="u{}">{}</g>)", level, Repeated(fmt::format(R"(<use href="#u{}"/>)", level - 1), 10));
  }
  return Svg(R"(width="64" height="64")", fmt::format(R"(<defs>{}</defs><use href="#u{}"/>)", defs, levels));
}

std::string Nested(int depth) {
  return Svg(R"(width="4" height="4")", Repeated("<g>", depth) + Repeated("</g>", depth));
}

// The alpha of each pixel, a row to a string, as hex digits rounded down to sixteenths.
std::vector<std::string> AlphaRows(const Bitmap& bitmap) {
  std::vector<std::string> rows;
  for (int y = 0; y < bitmap.height; ++y) {
    std::string row;
    for (int x = 0; x < bitmap.width; ++x)
      row += "0123456789abcdef"[bitmap.pixels[(y * bitmap.width + x) * 4 + 3] / 16];
    rows.push_back(row);
  }
  return rows;
}

// How far a drawing's alpha is at most, in 255ths, from that of the same picture drawn `kFiner` times as large and
// averaged back.
constexpr int kFiner = 16;

double AgainstFiner(int side, std::string_view body) {
  const auto draw = [&](int scale) {
    return DecodePicture(
        Svg(fmt::format(R"(width="{0}" height="{0}" viewBox="0 0 {1} {1}")", side * scale, side), body));
  };
  const Bitmap coarse = draw(1);
  const Bitmap fine = draw(kFiner);
  double largest = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      double sum = 0;
      for (int v = 0; v < kFiner; ++v) {
        for (int u = 0; u < kFiner; ++u) sum += fine.pixels[((y * kFiner + v) * fine.width + x * kFiner + u) * 4 + 3];
      }
      largest = std::max(largest, std::abs(coarse.pixels[(y * side + x) * 4 + 3] - sum / (kFiner * kFiner)));
    }
  }
  return largest;
}

// Each is refused with the line that names what is wrong, before any pixel is made.
TEST(SvgReader, RefusesEachHostilePictureWithTheBoundItPasses) {
  const std::string fullRect = R"(<rect width="2048" height="2048" fill="#f00" fill-opacity="0.5"/>)";
  const std::string small = R"(width="3" height="3")";
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"(<svg width="1" height="1"><svg width="30000" height="30000"/></svg>)", "inside another <svg>"},
      {R"(<svg width="8" height="8"><svg width="16000" height="16000"/></svg>)", "inside another <svg>"},
      {R"(<svg viewBox="0 0 7 3" viewBox=" 0 77766834"></svg>)", "two viewBox attributes"},
      {Svg(R"(width="4096" height="4096")", Repeated(fullRect, 100)), "past 4194304 pixels in all"},
      {Svg(R"(width="2048" height="2048")", Repeated(fullRect, 10)), "paints more than"},
      {R"(<svg width="3" height="3"/><svg width="3" height="3"/>)", "more than one root"},
      {R"(<html><svg width="3" height="3"/></html>)", "no root <svg>"},
      {R"(<svg width="3" height="3"><rect width="1" height="1")", "not XML"},
      {Svg(R"(width="30%" height="3")", ""), "width it cannot read"},
      {Svg(R"(height="3")", ""), "neither a width nor a viewBox"},
      {Svg(R"(viewBox="0 0 0 3")", ""), "viewBox it cannot read"},
      {Svg(small, R"(<path d="M1 1 L 2 2e"/>)"), "d it cannot read"},
      {Svg(small, R"(<path d="L1 1"/>)"), "d it cannot read"},
      {Svg(small, R"(<path d="M1 1 L1 --2"/>)"), "d it cannot read"},
      {Svg(small, R"(<rect width="1e39" height="1"/>)"), "width it cannot read"},
      {Svg(small, R"svg(<rect width="1" height="1" fill="url(#nothing)"/>)svg"), "no gradient"},
      {Svg(small, R"svg(<rect width="1" height="1" fill="rgb(1,2,3)"/>)svg"), "fill it cannot read"},
      {Svg(small, R"svg(<g transform="skew(4)"/>)svg"), "transform it cannot read"},
      {Svg(small, R"(<use href="#gone"/>)"), "refers to no"},
      {Svg(small, R"(<g id="a"/><g id="a"/>)"), "the id \"a\" of another"},
      {Svg(small, R"(<g id="loop"><use href="#loop"/></g>)"), "which holds it"},
      {Svg(small, R"(<defs><g id="a"><use href="#b"/></g><g id="b"><use href="#a"/></g></defs><use href="#a"/>)"),
       "nested more than 32 deep"},
      {UseBomb(5), "more than 4096 shapes"},
      {Nested(40), "nested more than 32 deep"},
      {Svg(R"(width="64" height="64")",
           fmt::format(R"(<path d="M0 0{}" fill="none" stroke="#000"/>)", Repeated(" c 1e3 -1e3 -1e3 1e3 0 0", 4000))),
       "points once straightened"},
      {Svg(R"(width="2048" height="2048")",
           fmt::format(R"(<path d="M0 0{}"/>)", Repeated(" L2048 1 L0 2048 L2048 2047 L0 0", 40))),
       "edges crossing more than"},
      {Svg(R"(width="64" height="64")",
           R"(<path d="M0 0 L 4096 0" stroke="#000" stroke-dasharray="0.001" stroke-linecap="round"/>)"),
       "points once straightened"},
      {Svg(small, R"svg(<rect width="1" height="1" transform="scale(1e30) scale(1e30)"/>)svg"), "beyond any number"},
      {std::string(svg::kLongestText + 1, ' '), "more than 1048576 bytes"},
      // What would change how it is drawn, which this reader does not draw.
      {Svg(small, "<style>rect { fill: red }</style>"), "<style> is not read"},
      {Svg(small, R"svg(<rect width="1" height="1" clip-path="url(#c)"/>)svg"), "clip-path, which is not drawn"},
      {Svg(small, R"svg(<g style="filter: url(#f)"/>)svg"), "filter, which is not drawn"},
      {Svg(small, R"(<symbol id="s"><rect width="1" height="1"/></symbol><use href="#s"/>)"), "a <symbol>"},
  };
  for (const auto& [text, line] : cases) {
    EXPECT_EQ(PictureSize(text), std::nullopt) << text.substr(0, 120);
    try {
      DecodePicture(text);
      ADD_FAILURE() << "drew " << text.substr(0, 120);
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string_view(error.what()).find(line), std::string_view::npos)
          << error.what() << " for " << text.substr(0, 120);
    }
  }
}

// A refusal's place is the byte of the text where what it names begins, whatever else the text holds before it.
TEST(SvgReader, PlacesARefusalAtItsByteInTheText) {
  const std::string fault = R"(<rect width="-1" height="1"/>)";
  const auto after = [&](std::string_view before) {
    return fmt::format(R"(<svg width="4" height="4"><title>{}</title>{}</svg>)", before, fault);
  };
  for (const std::string& text :
       {after("plain"), after("\u00e9t\u00e9 \u6625"),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + after("\xe9t\xe9 \xe0 la for\xeat"),
        "\xef\xbb\xbf" + after("\xe9t\xe9")}) {
    try {
      svg::Read(text);
      ADD_FAILURE() << "read " << text;
    } catch (const svg::SvgError& error) {
      EXPECT_EQ(error.Offset(), text.find(fault) + 1) << error.what() << " in " << text;
    }
  }
  // UTF-16 would be read as another text than the one whose bytes the places count.
  const std::string wide("\xff\xfe<\0s\0v\0g\0", 10);
  try {
    svg::Read(wide);
    ADD_FAILURE() << "read UTF-16";
  } catch (const svg::SvgError& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("UTF-16"));
    EXPECT_EQ(error.Offset(), 3);
  }
}

// What the text says of its size is what is drawn, whatever a second reading might make of it.
TEST(SvgReader, DrawsWhatItMeasuresWherePointsLieFarOutside) {
  for (const auto& [text, size] :
       {std::pair{std::string(R"(<svg c=">" viewBox="0 0 1 6"><path d="M2 16384588 5 0"/></svg>)"), Vec2(1, 6)},
        {Svg(R"(width="8" height="8")", R"(<path d="M-1e20 -1e20 L 1e20 -1e20 L 1e20 1e20 L -1e20 1e20 z"/>)"),
         Vec2(8, 8)},
        {Svg(R"(width="6" height="2" viewBox="0 0 3 1")", R"(<rect width="3" height="1" fill="#fff"/>)"),
         Vec2(6, 2)}}) {
    EXPECT_EQ(PictureSize(text), size) << text;
    const Bitmap drawn = DecodePicture(text);
    EXPECT_EQ(Vec2(drawn.width, drawn.height), size) << text;
  }
  // The whole picture under a square ten thousand million times its size.
  const Bitmap covered = DecodePicture(
      Svg(R"(width="8" height="8")", R"(<path d="M-1e10 -1e10 L 1e10 -1e10 L 1e10 1e10 L -1e10 1e10 z"/>)"));
  EXPECT_EQ(AlphaRows(covered), std::vector<std::string>(8, "ffffffff"));
}

// The few bytes that ask for a number past what it holds, a table past its end, or memory past any bound: each is
// drawn, as the colour it comes nearest where its paint cannot be told apart, or refused with its line.
TEST(SvgReader, DrawsOrRefusesEveryNumberWithinWhatItHolds) {
  const Color red = Color::FromBytes(255, 0, 0);
  const Color blue = Color::FromBytes(0, 0, 255);
  const Color black = kBlack;
  const std::string redToBlue = R"(<stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/>)";
  const auto radial = [&](std::string_view attributes) {
    return Svg(
        R"(viewBox="0 0 6 2" width="6" height="2")",
        fmt::format(R"svg(<radialGradient id="g" {}>{}</radialGradient><rect width="6" height="2" fill="url(#g)"/>)svg",
                    attributes, redToBlue));
  };
  const auto linear = [&](std::string_view attributes) {
    return Svg(
        R"(width="6" height="2")",
        fmt::format(R"svg(<linearGradient id="g" {}>{}</linearGradient><rect width="6" height="2" fill="url(#g)"/>)svg",
                    attributes, redToBlue));
  };
  const std::string squashed = fmt::format(R"svg(<g transform="matrix(1 0 0 0.0000000001 0 0)">{}{}</g>)svg",
                                           Repeated(R"svg(<g transform="matrix(1 0 0 0.0000000001 0 0)">)svg", 3),
                                           R"(<polygon points="0 0 4 1 0 4"/>)" + Repeated("</g>", 3));
  const std::string dashes = fmt::format(R"(stroke="#000" stroke-dasharray="{}")", Repeated("1 ", 10'001));
  const std::string stops = Repeated(R"(<stop offset="0.5"/>)", 45'000);
  struct Case {
    std::string text;
    // The line of the refusal; none for a picture that is drawn, in `everywhere` where that is said.
    std::string refusal;
    std::optional<Color> everywhere = std::nullopt;
  };
  const std::vector<Case> cases{
      {R"(<svg width="4" height="4"><polygon points="0 0 6 1e-40"/></svg>)", "", kClear},
      {R"(<svg width="4" height="4"><polygon points="0 0 6 1e-40 0 1e-38 6 2e-38"/></svg>)", "", kClear},
      {Svg(R"(width="4" height="4")", squashed), "", kClear},
      {Svg(R"(width="4" height="4")", R"svg(<polygon points="0 0 4 0 4 4 0 4" transform="scale(1e-30)"/>)svg"), "",
       kClear},
      // A radius too large for the picture is its first stop's colour, one too small its last's, in either unit.
      {radial(R"(r="1e30")"), "", red},
      {radial(R"(r="1e-30")"), "", blue},
      {radial(R"(r="1e30" gradientUnits="userSpaceOnUse")"), "", red},
      {radial(R"(r="1e-30" gradientUnits="userSpaceOnUse")"), "", blue},
      {radial(R"(r="1e-30" spreadMethod="repeat")"), ""},
      {radial(R"(cx="1e30" gradientUnits="userSpaceOnUse")"), "", blue},
      {radial(R"svg(gradientTransform="scale(1e-38)")svg"), "", blue},
      {radial(R"svg(cx="0" cy="0" r="1" gradientUnits="userSpaceOnUse" gradientTransform="scale(1e38)")svg"), "", red},
      {radial(R"(fx="1e30" fy="-1e30")"), ""},
      {linear(R"(x2="1e-30")"), "", blue},
      {linear(R"(x1="1e30" x2="3e38")"), "", red},
      {linear(R"(x2="1e-30" spreadMethod="reflect")"), ""},
      {linear(R"(x1="-3e38" x2="3e38" gradientUnits="userSpaceOnUse")"), ""},
      {linear(R"svg(gradientTransform="scale(1e20) scale(1e20)")svg"), "gradientTransform it cannot read"},
      // Numbers that a float holds only as zero, or not at all.
      {Svg(R"(width="4" height="4")", R"(<rect width="1e-320" height="4"/>)"), "", kClear},
      {Svg(R"(width="4" height="4")", R"(<rect width="1e308" height="4"/>)"), "width it cannot read"},
      {Svg(R"(width="4" height="4")", R"(<rect width="-0" height="4"/>)"), "", kClear},
      {Svg(R"(width="4" height="4" viewBox="0 0 -0 4")", ""), "viewBox it cannot read"},
      {Svg(R"(width="4" height="4" viewBox="0 0 1e-40 1e-40")", "<rect width=\"1\" height=\"1\"/>"),
       "view box to its size beyond any number"},
      {Svg(R"(width="4" height="4" viewBox="3e38 0 3e38 4")", ""), "viewBox it cannot read"},
      {Svg(R"(width="4" height="4" viewBox="-3e38 -3e38 3e38 3e38")", ""), "viewBox it cannot read"},
      {Svg(R"(width="4" height="4")", R"(<rect width="4in" height="1e37in"/>)"), "height it cannot read"},
      {Svg(R"(width="4" height="4")", R"svg(<rect width="4" height="4" transform="scale(1e30) scale(1e30)"/>)svg"),
       "beyond any number"},
      {Svg(R"(width="4" height="4")", R"svg(<use href="#r" x="3e38" transform="translate(3e38)"/><rect id="r"/>)svg"),
       "beyond any number"},
      // Arcs and strokes whose sums pass any number on the way.
      {Svg(R"(width="4" height="4")", R"(<path d="M0 0 A3e38 3e38 0 0 1 4 4 z"/>)"), ""},
      {Svg(R"(width="4" height="4")", R"(<path d="M0 0 A1e-30 1e-30 0 0 1 4 4 z"/>)"), ""},
      {Svg(R"(width="4" height="4")", R"(<path d="M-3e38 -3e38 a3e38 3e38 0 1 1 3e38 3e38"/>)"),
       "point beyond any number"},
      {Svg(R"(width="4" height="4")",
           R"(<path d="M-3e38 0 L3e38 0 L0 1" fill="none" stroke="#000" stroke-linejoin="round"/>)"),
       "beyond any number"},
      {Svg(R"(width="4" height="4")", R"(<path d="M0 0 L4 4" stroke="#000" stroke-width="1e6"/>)"), "", black},
      {Svg(R"(width="4" height="4")", R"(<path d="M0 0 L4 4" stroke="#000" stroke-width="1e38"/>)"),
       "reaching its picture from more than"},
      {Svg(R"(width="4" height="4")",
           R"(<path d="M0 2 H4" stroke="#000" stroke-dasharray="1 3e38 3e38" stroke-dashoffset="3e38"/>)"),
       ""},
      // Arrays with a bound of their own, however few shapes use them or many share them.
      {Svg(R"(width="64" height="64")", fmt::format("<g {}>{}</g>", dashes, Repeated(R"(<path d="M0 0"/>)", 4000))),
       "more than 64 dashes"},
      {Svg(R"(width="64" height="64")",
           fmt::format(R"svg(<linearGradient id="g">{}</linearGradient><g fill="url(#g)">{}</g>)svg", stops,
                       Repeated(R"(<rect width="64" height="64"/>)", 3000))),
       "past the 256 a gradient holds"},
  };
  for (const Case& test : cases) {
    const std::string shown = test.text.substr(0, 160);
    try {
      const Bitmap drawn = DecodePicture(test.text);
      EXPECT_EQ(test.refusal, "") << "drew " << shown;
      if (!test.everywhere) continue;
      int unlike = 0;
      for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) unlike += drawn.At(x, y) != *test.everywhere;
      }
      EXPECT_EQ(unlike, 0) << "pixels unlike the one colour in " << shown;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(test.refusal, "") << error.what() << " for " << shown;
      EXPECT_THAT(error.what(), testing::HasSubstr(test.refusal)) << shown;
    }
  }
}

TEST(SvgRaster, FillsCoverWhatTheirRuleEncloses) {
  // A square of 4 with a square of 2 inside it, both drawn the same way round.
  const std::string squares = R"(d="M1 1 h6 v6 h-6 z M3 3 h2 v2 h-2 z")";
  const std::vector<std::string> solid{"00000000", "0ffffff0", "0ffffff0", "0ffffff0",
                                       "0ffffff0", "0ffffff0", "0ffffff0", "00000000"};
  const std::vector<std::string> holed{"00000000", "0ffffff0", "0ffffff0", "0ff00ff0",
                                       "0ff00ff0", "0ffffff0", "0ffffff0", "00000000"};
  const auto draw = [&](std::string_view body) {
    return AlphaRows(DecodePicture(Svg(R"(width="8" height="8")", body)));
  };
  EXPECT_EQ(draw(fmt::format("<path {}/>", squares)), solid);
  EXPECT_EQ(draw(fmt::format(R"(<path {} fill-rule="evenodd"/>)", squares)), holed);
  // Half a pixel in from each side, the pixels on the edges are half covered, and a quarter at the corners.
  EXPECT_EQ(draw(R"(<rect x="0.5" y="0.5" width="3" height="2"/>)"),
            (std::vector<std::string>{"48840000", "8ff80000", "48840000", "00000000", "00000000", "00000000",
                                      "00000000", "00000000"}));
}

TEST(SvgRaster, StrokesAreOutlinesWithTheirCaps) {
  const auto draw = [&](std::string_view cap) {
    return AlphaRows(DecodePicture(Svg(
        R"(width="8" height="4")",
        fmt::format(R"(<path d="M2 2 H6" stroke="#000" stroke-width="2" stroke-linecap="{}" fill="none"/>)", cap))));
  };
  EXPECT_EQ(draw("butt"), (std::vector<std::string>{"00000000", "00ffff00", "00ffff00", "00000000"}));
  EXPECT_EQ(draw("square"), (std::vector<std::string>{"00000000", "0ffffff0", "0ffffff0", "00000000"}));
  // A square stroke's corners meet in a miter, so the frame is whole.
  EXPECT_EQ(AlphaRows(DecodePicture(
                Svg(R"(width="6" height="6")",
                    R"(<rect x="1" y="1" width="4" height="4" fill="none" stroke="#000" stroke-width="2"/>)"))),
            (std::vector<std::string>{"ffffff", "ffffff", "ff00ff", "ff00ff", "ffffff", "ffffff"}));
}

// Where a stroke's pieces overlap, at its joins and round a curve, a pixel is still covered once; and curves are
// straightened closely enough that their edges are as the finer drawing's.
TEST(SvgRaster, DrawsAsTheSamePictureDrawnFiner) {
  for (const std::string_view body : {
           R"(<path d="M2 4 L8 28 L14 4 L20 28 L26 4 L30 28" fill="none" stroke="#000" stroke-width="3"/>)",
           R"(<path d="M2 4 L8 28 L14 4 L20 28 L26 4" fill="none" stroke="#000" stroke-width="3.3" )"
           R"(stroke-linejoin="round" stroke-linecap="round"/>)",
           R"(<circle cx="16.2" cy="15.7" r="11.3" fill="none" stroke="#000" stroke-width="2.5"/>)",
           R"(<path d="M3 27 Q16 -8 29 27" fill="none" stroke="#000" stroke-width="7"/>)",
           R"(<circle cx="16.3" cy="15.8" r="13.1"/>)",
           R"svg(<ellipse cx="16" cy="16" rx="15.2" ry="6.7" transform="rotate(30 16 16)"/>)svg",
       }) {
    EXPECT_LE(AgainstFiner(32, body), 8) << body;
  }
}

TEST(SvgRaster, PaintsBlendAsPremultipliedColoursWould) {
  // Red at half over blue: the blend, at full alpha.
  const Bitmap blended = DecodePicture(
      Svg(R"(width="2" height="1")",
          R"(<rect width="2" height="1" fill="#0000ff"/><rect width="1" height="1" fill="#ff0000" opacity="0.5"/>)"));
  EXPECT_EQ(blended.At(0, 0), Color::FromBytes(128, 0, 128));
  EXPECT_EQ(blended.At(1, 0), Color::FromBytes(0, 0, 255));
  // Half-clear white keeps its colour once the premultiplying is undone.
  EXPECT_EQ(
      DecodePicture(Svg(R"(width="1" height="1")", R"(<rect width="1" height="1" fill="#fff" fill-opacity="0.5"/>)"))
          .At(0, 0),
      Color::FromBytes(255, 255, 255, 128));

  // From black to white across the shape's own box, sampled at each pixel's centre: 1/8, 3/8, 5/8, 7/8.
  const Bitmap ramp = DecodePicture(Svg(
      R"(width="4" height="1")",
      R"(<linearGradient id="g"><stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/></linearGradient>)"
      R"svg(<rect width="4" height="1" fill="url(#g)"/>)svg"));
  for (int x = 0; x < 4; ++x) EXPECT_NEAR(ramp.At(x, 0).r * 255, (2 * x + 1) * 255 / 8.0, 1.5) << x;
  // A radial one is its first stop at the centre and its last past the radius.
  const Bitmap spot = DecodePicture(Svg(
      R"(width="9" height="9")",
      R"(<radialGradient id="g" r="0.4"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></radialGradient>)"
      R"svg(<rect width="9" height="9" fill="url(#g)"/>)svg"));
  EXPECT_EQ(spot.At(4, 4), Color::FromBytes(255, 0, 0));
  EXPECT_EQ(spot.At(0, 0), Color::FromBytes(0, 0, 255));
}

// A link draws what it holds, as a group would; what is hidden is not drawn, unless what it holds is shown again.
TEST(SvgRaster, DrawsLinksAsGroupsAndLeavesOutWhatIsHidden) {
  const Bitmap drawn =
      DecodePicture(Svg(R"(width="4" height="1")",
                        R"(<a href="#x"><rect width="1" height="1"/></a>)"
                        R"(<rect x="1" width="1" height="1" visibility="hidden"/>)"
                        R"(<g style="visibility: hidden"><rect x="2" width="1" height="1" visibility="visible"/>)"
                        R"(<rect x="3" width="1" height="1"/></g>)"));
  EXPECT_EQ(AlphaRows(drawn), std::vector<std::string>{"f0f0"});
}

// A group's opacity fades what it holds as one layer: three nested circles are one flat disc, and a shape's stroke
// over its fill shows its own colour.
TEST(SvgRaster, OpacityFadesAGroupAsOneLayer) {
  const Bitmap discs = DecodePicture(Svg(R"(width="40" height="40")",
                                         R"(<rect width="40" height="40" fill="#000"/><g fill="#fff" opacity=".13">)"
                                         R"(<circle cx="20" cy="20" r="19"/><circle cx="20" cy="20" r="13"/>)"
                                         R"(<circle cx="20" cy="20" r="7"/></g>)"));
  EXPECT_EQ(discs.At(20, 20), Color::FromBytes(33, 33, 33));
  // Within each ring, away from the circles' edges.
  for (const int x : {3, 10, 16, 24, 30, 36}) EXPECT_EQ(discs.At(x, 20), discs.At(20, 20)) << x;

  const Bitmap framed = DecodePicture(
      Svg(R"(width="20" height="20")",
          R"(<rect x="4" y="4" width="12" height="12" fill="#f00" stroke="#00f" stroke-width="4" opacity="0.5"/>)"));
  EXPECT_EQ(framed.At(5, 10), Color::FromBytes(0, 0, 255, 128));
  EXPECT_EQ(framed.At(10, 10), Color::FromBytes(255, 0, 0, 128));
  // Groups within groups each fade as one: a quarter, once, where the squares overlap.
  const Bitmap nested =
      DecodePicture(Svg(R"(width="4" height="1")", R"(<g opacity="0.5"><g opacity="0.5"><rect width="3" height="1"/>)"
                                                   R"(<rect x="1" width="3" height="1"/></g></g>)"));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(nested.At(x, 0), Color::FromBytes(0, 0, 0, 64)) << x;
}

// In the units of the shape's box a radial gradient's transform is in those units too: a quarter of a box 160
// pixels wide moves its centre 40 pixels.
TEST(SvgRaster, RadialGradientsTakeTheirTransformInTheirOwnUnits) {
  const Bitmap drawn = DecodePicture(Svg(
      R"(width="160" height="160")",
      R"svg(<radialGradient id="g" r="0.25" gradientTransform="translate(0.25 0)"><stop offset="0" stop-color="#fff"/>)svg"
      R"svg(<stop offset="1" stop-color="#000"/></radialGradient><rect width="160" height="160" fill="url(#g)"/>)svg"));
  int brightest = 0;
  for (int x = 0; x < 160; ++x) {
    if (drawn.At(x, 80).r > drawn.At(brightest, 80).r) brightest = x;
  }
  EXPECT_NEAR(brightest, 119.5, 1);
  EXPECT_EQ(drawn.At(70, 80), Color::FromBytes(0, 0, 0));
}

// Moved by a whole pixel, every kind of paint, edge and curve gives the same pixels moved, whatever lies beyond the
// picture's sides.
TEST(SvgRaster, MovedByAWholePixelIsTheSamePixelsMoved) {
  const std::string everyKind =
      R"(<linearGradient id="l" x1="3" y1="2" x2="31.3" y2="17" gradientUnits="userSpaceOnUse">)"
      R"(<stop offset="0" stop-color="#0a8"/><stop offset="1" stop-color="#f3c"/></linearGradient>)"
      R"(<radialGradient id="r" r="0.05" fx="0.3" spreadMethod="repeat"><stop offset="0" stop-color="#000"/>)"
      R"(<stop offset="1" stop-color="#fff"/></radialGradient>)"
      R"svg(<rect x="-3.3" y="-2.1" width="30.7" height="20.9" fill="url(#l)" rx="4.1"/>)svg"
      R"svg(<path d="M-5 20 C 10 -8 30 40 45 3" fill="none" stroke="url(#r)" stroke-width="4.7" )svg"
      R"(stroke-dasharray="5 1.3" stroke-linejoin="round" stroke-linecap="round"/>)"
      R"svg(<g opacity="0.6" transform="rotate(17 20 15)"><ellipse cx="27.1" cy="13.3" rx="11.4" ry="7.9" fill="url(#r)"/>)svg"
      R"(<circle cx="9.7" cy="21.2" r="6.6" fill="#36c" fill-opacity="0.7" stroke="#000" stroke-width="0.7"/></g>)"
      R"(<polygon points="30,20 6e23,25 33,28" fill="#c60"/>)"
      R"(<g opacity="0.5"><rect x="2" y="-5" width="6" height="5"/><circle cx="20.3" cy="4.6" r="3.1"/></g>)";
  struct Case {
    std::string_view name;
    int width;
    int height;
    std::string body;
  };
  const Case cases[] = {
      {"every kind", 40, 30, everyKind},
      // The left side cuts the rectangle, so once moved its box starts a pixel further left of it; the first pixel
      // lies exactly between two steps of the gradient's table, where how its sums round decides.
      {"a gradient whose box a side cuts", 5, 1,
       R"(<linearGradient id="g"><stop/><stop offset="1" stop-color="red"/></linearGradient>)"
       R"svg(<rect x="-0.5" width="6" height="1" fill="url(#g)"/>)svg"},
      // The nearly level edge crosses the left side two millionths of a pixel below its end: the sliver the side cuts
      // off covers little, but enough to tip each pixel right of it over a level.
      {"a sliver a side cuts off", 4, 1, R"(<polygon points="-0.01 0.2 5 0.199 1 1"/>)"},
      // The stroke's pieces cross hundreds of times in its nearly level rows; where the left side cut them, the extra
      // strips once spent the row's share sooner, and crossings further right were left uncut.
      {"a crowded row a side cuts", 8, 8,
       R"(<path d="M11 61C0 1 0 3 7 6M.5 7c2-6 71-4 4-.5" fill="none" stroke="#000" stroke-width="3"/>)"},
      // The top cuts an edge to a far point, whose x alone rounds by as much as an eighth of a pixel, and not alike
      // once moved.
      {"an edge to a far point the top cuts", 8, 13, R"(<path d="M5.5 12L2e15-1e17L1 3z"/>)"},
  };
  for (const Case& c : cases) {
    const Bitmap at =
        DecodePicture(Svg(fmt::format(R"(width="{0}" height="{1}" viewBox="0 0 {0} {1}")", c.width, c.height), c.body));
    const Bitmap moved = DecodePicture(
        Svg(fmt::format(R"(width="{0}" height="{1}" viewBox="-1 -1 {0} {1}")", c.width + 1, c.height + 1), c.body));
    int differing = 0;
    for (int y = 0; y < at.height; ++y) {
      for (int x = 0; x < at.width; ++x) differing += moved.At(x + 1, y + 1) != at.At(x, y);
    }
    EXPECT_EQ(differing, 0) << c.name;
  }
}

// A line between two points far outside crosses the picture where it should, while its sums can place it within a
// few millionths of a pixel; farther, it is refused rather than drawn wherever they round.
TEST(SvgRaster, PlacesAnEdgeBetweenFarPointsWhereItCrosses) {
  const auto triangle = [](std::string_view far) {
    return Svg(R"(width="8" height="8")", fmt::format(R"(<path d="M-{0} -{0} L {0} {0} L {0} -{0} z"/>)", far));
  };
  const std::vector<std::string> half = AlphaRows(DecodePicture(triangle("10")));
  ASSERT_EQ(half[2], "008fffff");
  for (const std::string_view far : {"1e3", "1e6", "1e9"}) {
    EXPECT_EQ(AlphaRows(DecodePicture(triangle(far))), half) << far;
  }
  // Past the bound, also where it crosses the rows far beyond both sides but steps across the picture in between.
  const std::string across = Svg(
      R"(width="8" height="8")",
      R"svg(<path d="M-3e20 -1099511627776 L 3e20 1099511627776 V -1099511627776 z" transform="translate(0 4)"/>)svg");
  for (const std::string& text : {triangle("1e10"), triangle("1e15"), triangle("1e20"), triangle("1e30"), across}) {
    try {
      DecodePicture(text);
      ADD_FAILURE() << "drew " << text;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr("reaching its picture from more than 4294967296 pixels")) << text;
    }
  }
  // Far points whose edges cross its rows well beyond its sides are drawn.
  EXPECT_EQ(AlphaRows(DecodePicture(
                Svg(R"(width="8" height="8")", R"(<path d="M1e20 -1e20 L 3e20 -1e20 L 1e20 1e20 L-5 1e30 z"/>)"))),
            std::vector<std::string>(8, "00000000"));
}

// Outlines that cross each other more than can be cut into strips are refused as they are drawn, not drawn by
// another rule part of the way down.
TEST(SvgRaster, RefusesOutlinesCrossingPastTheirBound) {
  std::string zigzag = "M0 0";
  for (int i = 0; i < 300; ++i) {
    zigzag += fmt::format(" L{:.3f} 0 L{:.3f} 64", std::fmod(i * 39.55, 64.0), std::fmod(i * 26.51, 64.0));
  }
  const std::string text = Svg(R"(width="64" height="64")", fmt::format(R"(<path d="{}"/>)", zigzag));
  ASSERT_NE(PictureSize(text), std::nullopt);
  try {
    DecodePicture(text);
    ADD_FAILURE() << "drew it";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("where its outlines cross"));
  }
}

TEST(SvgRaster, PlacesWhatIsUsedAndTransformed) {
  // A unit square in the definitions, used at (1, 0), then turned a quarter about (2, 2) onto (3, 1); in a view
  // box drawn at twice its size.
  const Bitmap placed = DecodePicture(Svg(R"(width="8" height="8" viewBox="0 0 4 4")",
                                          R"(<defs><rect id="s" width="1" height="1"/></defs><use href="#s" x="1"/>)"
                                          R"svg(<use xlink:href="#s" x="1" transform="rotate(90 2 2)"/>)svg"));
  EXPECT_EQ(AlphaRows(placed), (std::vector<std::string>{"00ff0000", "00ff0000", "000000ff", "000000ff", "00000000",
                                                         "00000000", "00000000", "00000000"}));
}

}  // namespace
}  // namespace kest
