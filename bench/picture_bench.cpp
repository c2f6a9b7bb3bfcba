// Pictures as a bundle or a download may bring them: the game's largest SVG, the hostile ones that once took seconds
// and gigabytes, and the heaviest that each bound of the SVG reader lets through. Each is drawn or refused in a few
// times what the largest of the game's own takes; `peakMB` is the process's most. Run it alone, since the peak is the
// process's.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <functional>
#include <stdexcept>

#include "engine/io/files.h"
#include "engine/render/bitmap.h"
#include "engine/render/svg_raster.h"
#include "engine/render/svg_reader.h"
#include "memory.h"

namespace kest {
namespace {

constexpr std::string_view kSide = R"(width="2048" height="2048")";

std::string Repeated(std::string_view what, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += what;
  return text;
}

std::string Svg(std::string_view size, std::string_view body) {
  return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" {}>{}</svg>)", size, body);
}

std::string UseBomb() {
  std::string defs = R"(<rect id="u0" width="2048" height="2048" fill-opacity="0.5"/>)";
  for (int level = 1; level <= 8; ++level) {
    defs += fmt::format(R"(<g id="u{}">{}</g>)", level, Repeated(fmt::format(R"(<use href="#u{}"/>)", level - 1), 10));
  }
  return Svg(kSide, defs + R"(<use href="#u8"/>)");
}

// Rows of a full-width radial gradient, a translucent one over the picture.
std::string Gradients(int rows) {
  return Svg(kSide, fmt::format(R"(<radialGradient id="g"><stop offset="0" stop-color="#f00"/>)"
                                R"(<stop offset="1" stop-color="#00f" stop-opacity="0.5"/></radialGradient>)"
                                R"svg(<rect width="2048" height="{}" fill="url(#g)"/>)svg",
                                rows));
}

// Zigzags over the whole picture.
std::string Zigzags(int count) {
  return Svg(kSide, fmt::format(R"(<path fill-rule="evenodd" d="M0 0{}"/>)",
                                Repeated(" L2048 1 L0 2048 L2048 2047 L0 0", count)));
}

// A stroke of many round-joined corners within a pixel or two: points with little else.
std::string Corners(int count) {
  std::string d = "M0 0";
  for (int i = 0; i < count; ++i) d += fmt::format(" L{} {}", i % 2, i % 3 * 0.5);
  return Svg(kSide,
             fmt::format(R"(<path d="{}" fill="none" stroke="#000" stroke-width="0.2" stroke-linejoin="round"/>)", d));
}

// The largest count that `make(count)` is drawn for, within its bounds.
int MostOf(const std::function<std::string(int)>& make) {
  int low = 0;
  int high = 1 << 16;
  while (low + 1 < high) {
    const int middle = (low + high) / 2;
    (PictureSize(make(middle)) ? low : high) = middle;
  }
  return low;
}

std::string Heaviest(const std::function<std::string(int)>& make) { return make(MostOf(make)); }

void Decode(benchmark::State& state, const std::string& bytes) {
  bench::ForgetPeak();
  bool refused = false;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(DecodePicture(bytes));
    } catch (const std::runtime_error& error) {
      refused = true;
      state.SetLabel(error.what());
    }
  }
  state.counters["refused"] = refused;
  if (const std::optional<Vec2> size = PictureSize(bytes)) {
    const svg::Work work = svg::Measure(svg::Read(bytes), static_cast<int>(size->x), static_cast<int>(size->y));
    state.counters["points"] = static_cast<double>(work.points);
    state.counters["area"] = work.area;
    state.counters["edges"] = work.edgeLength;
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["peakMB"] = bench::PeakMegabytes();
}

// Slivers across the picture, each an edge that crosses every column of one row: edges that paint little.
std::string Slivers(int count) {
  std::string d;
  for (int i = 0; i < count; ++i) d += fmt::format("M0 {0} L2048 {1} L0 {1} z ", i * 2, i * 2 + 1);
  return fmt::format(R"(<path d="{}"/>)", d);
}

// A dash array of `dashes` numbers on the root, and `paths` paths that each take it.
std::string SharedDashes(int dashes, int paths) {
  return Svg(R"(width="64" height="64")", fmt::format(R"(<g stroke="#000" stroke-dasharray="{}">{}</g>)",
                                                      Repeated("1 ", dashes), Repeated(R"(<path d="M0 0"/>)", paths)));
}

// A gradient of `stops` stops that `shapes` small squares take.
std::string SharedStops(int stops, int shapes) {
  return Svg(R"(width="64" height="64")",
             fmt::format(R"svg(<linearGradient id="g">{}</linearGradient><g fill="url(#g)">{}</g>)svg",
                         Repeated("<stop/>", stops), Repeated(R"(<rect width="8" height="8"/>)", shapes)));
}

std::string Inside(const std::string& svg) { return svg.substr(svg.find('>') + 1, svg.rfind('<') - svg.find('>') - 1); }

// Each bound near its end at once: slivers to most of the edges, corners to most of the points left, and the gradient
// to the area left.
std::string MostOfAll() {
  constexpr double kShareOfEdges = 0.8;
  constexpr double kShareOfPoints = 0.95;
  const std::string edges =
      Slivers(static_cast<int>(MostOf([](int count) { return Svg(kSide, Slivers(count)); }) * kShareOfEdges));
  const auto withPoints = [&](int count) { return Svg(kSide, edges + Inside(Corners(count))); };
  const std::string points = Inside(withPoints(static_cast<int>(MostOf(withPoints) * kShareOfPoints)));
  return Heaviest([&](int rows) { return Svg(kSide, points + Inside(Gradients(rows))); });
}

const bool kRegistered = [] {
  const std::string fullRect = R"(<rect width="4096" height="4096" fill="#f00" fill-opacity="0.5"/>)";
  const std::vector<std::pair<std::string, std::string>> pictures{
      {"Hollow", ReadFile(std::filesystem::path(KEST_ART_FOLDER) / "Home/Hollow.svg")},
      {"WorldMap", ReadFile(std::filesystem::path(KEST_ART_FOLDER) / "SpriteBG/Stage/WorldMap.svg")},
      {"NestedSvg30000", R"(<svg width="1" height="1"><svg width="30000" height="30000"/></svg>)"},
      {"NestedSvg16000", R"(<svg width="8" height="8"><svg width="16000" height="16000"/></svg>)"},
      {"TwoViewBoxes", R"(<svg viewBox="0 0 7 3" viewBox=" 0 77766834"></svg>)"},
      {"FarPath", R"(<svg c=">" viewBox="0 0 1 6"><path d="M2 16384588 5 0"/></svg>)"},
      {"HundredRects", Svg(R"(width="4096" height="4096")", Repeated(fullRect, 100))},
      {"HundredSmallerRects", Svg(kSide, Repeated(fullRect, 100))},
      {"UseBomb", UseBomb()},
      {"Nested", Svg(kSide, Repeated("<g>", 10000) + Repeated("</g>", 10000))},
      {"DashDust",
       Svg(kSide, R"(<path d="M0 0 L2048 2048" stroke="#000" stroke-dasharray="0.001" stroke-linecap="round"/>)")},
      {"Empty", Svg(kSide, "")},
      {"MostArea", Heaviest(Gradients)},
      {"MostEdges", Heaviest(Zigzags)},
      {"MostPoints", Heaviest(Corners)},
      {"MostOfAll", MostOfAll()},
      {"ThinEdge", R"(<svg width="4" height="4"><polygon points="0 0 6 1e-40"/></svg>)"},
      {"HugeRadius", Svg(kSide, R"(<radialGradient id="g" r="1e30"><stop/><stop offset="1" stop-color="#fff"/>)"
                                R"svg(</radialGradient><rect width="2048" height="2048" fill="url(#g)"/>)svg")},
      {"DashBomb", SharedDashes(10'001, 4000)},
      {"MostDashesShared", SharedDashes(svg::kMostDashes, 4000)},
      {"StopBomb", SharedStops(45'000, 3000)},
      {"MostStopsShared", SharedStops(svg::kMostStops, 3000)},
  };
  for (const auto& [name, bytes] : pictures) {
    benchmark::RegisterBenchmark(("Picture/" + name).c_str(), Decode, bytes)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace kest
