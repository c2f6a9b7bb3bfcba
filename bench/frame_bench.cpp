/*
 * Times the engine's own work per frame on scenes made in code, without reading any content. A
 * bench first builds its scene, then hands it to RunFrames, which ticks the main loop and paints
 * without presenting, and turns the counts of allocations, layouts and meshes into averages per
 * frame. The last two benches run their own loops instead, one for building a scene and one for
 * capturing it. Nodes live in state shared by the whole process, so each bench ends with
 * MainLoop::Shutdown.
 */
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include "allocations.h"
#include "engine/animation/skeleton.h"
#include "engine/async/main_loop.h"
#include "engine/io/xml.h"
#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_list.h"
#include "engine/render/frame_stats.h"
#include "engine/render/image.h"
#include "engine/render/painter.h"
#include "engine/render/text.h"

namespace kest {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;

Ref<Sprite> PlainSprite() { return Sprite::FromTexture(MakeRef<Texture>(Bitmap::Filled(64, 64, {1, 0.8f, 0.3f}))); }

// A grid of framed cells, each clipping an icon and a label. Returns the last label.
Handle<Text> BuildWidgets(int count) {
  const Handle<Node> screen = Node::Create("Screen");
  screen->Add<Canvas>();
  screen->Add<Panel>()->SetColor({0.1f, 0.15f, 0.3f});
  screen->Add<Layout>()->Edit() = {.kind = LayoutKind::Grid, .gap = {2, 2}, .columns = 10};
  // Each call makes a texture of its own, so neighbouring cells show different textures, in turns
  // of three.
  const std::array icons{PlainSprite(), PlainSprite(), PlainSprite()};
  Handle<Text> label;
  for (int i = 0; i < count; ++i) {
    const Handle<Node> cell = Node::Create("Cell", screen);
    cell->Add<Panel>()->EditStyle() = {.radius = 8, .bottom = {0.7f, 0.7f, 0.8f}, .borderWidth = 1};
    cell->Add<ClipMask>();
    cell->Add<Layout>()->Edit() = {.kind = LayoutKind::Row, .padding = {2, 2, 2, 2}};
    const Handle<Node> icon = Node::Create("Icon", cell);
    icon->SetSize({16, 16});
    icon->Add<Image>()->SetSprite(icons[i % icons.size()]);
    label = Node::Create("Label", cell)->Add<Text>();
    label->EditFormat().size = 15;
    label->SetColor(kBlack);
    // Multiples of 17 give every cell a different text, from 0 to 8483 for 500 cells.
    label->SetText(std::to_string(i * 17));
  }
  return label;
}

// Times all of a frame but the graphics driver's share, and counts the work in it.
void RunFrames(benchmark::State& state, const std::function<void()>& change = [] {}) {
  Display display({.headless = true});
  // One frame is ticked and presented before the loop, so that the first layout and mesh building
  // stay out of the averages. The draw calls are read from this frame, since the loop never
  // presents.
  MainLoop::Tick(kFrameSeconds);
  FrameStats() = {};
  display.Present();
  state.counters["drawCalls"] = FrameStats().drawCalls;

  // Cleared again, or the layouts and meshes of the first frame would count towards the loop's
  // averages.
  FrameStats() = {};
  const std::int64_t before = bench::Allocations();
  for (auto _ : state) {
    change();
    MainLoop::Tick(kFrameSeconds);
    display.GetPainter().Begin();
    PaintScene(display.GetPainter());
  }
  const std::int64_t allocations = bench::Allocations() - before;
  state.counters["allocations"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  state.counters["layouts"] = benchmark::Counter(FrameStats().layouts, benchmark::Counter::kAvgIterations);
  state.counters["meshes"] = benchmark::Counter(FrameStats().meshesBuilt, benchmark::Counter::kAvgIterations);
  MainLoop::Shutdown();
}

void StillScreenOf500Widgets(benchmark::State& state) {
  BuildWidgets(500);
  RunFrames(state);
}
BENCHMARK(StillScreenOf500Widgets)->Unit(benchmark::kMicrosecond);

void OneOf500LabelsChanging(benchmark::State& state) {
  const Handle<Text> label = BuildWidgets(500);
  int count = 0;
  // The text differs from the one before in every frame, even where the count wraps from 999 to 0,
  // so no frame finds the label unchanged.
  RunFrames(state, [&] { label->SetText(std::to_string(++count % 1000)); });
}
BENCHMARK(OneOf500LabelsChanging)->Unit(benchmark::kMicrosecond);

// Twenty bones, all of them animated, with two parts each.
Ref<SkeletonData> BuildFigure() {
  constexpr int kBones = 20;
  std::string bones = "<bone name='b0'/>";
  std::string tracks;
  // Halving the index makes a tree: b2 and b3 hang from b1, and b19 reaches the root through b9,
  // b4, b2 and b1. The root b0 gets no track of its own.
  for (int i = 1; i < kBones; ++i) {
    bones += fmt::format("<bone name='b{}' parent='b{}' at='0,{}'/>", i, i / 2, i * 8);
    tracks += fmt::format("b{0} rotation -10 10 -10\nb{0} move 0,0 0,4 0,0\n", i);
  }
  const std::string rig = fmt::format("<rig>{}<clip name='Idle' length='1'>{}</clip></rig>", bones, tracks);
  SkeletonData figure{MakeRef<Rig>(XmlElement::Parse("bench", rig))};
  const Ref<Sprite> sprite = PlainSprite();
  // Parts 0 and 1 go to bone 0, and parts 38 and 39 to bone 19; all 40 share one sprite.
  for (int i = 0; i < 2 * kBones; ++i) figure.parts.push_back({sprite, i / 2, Rig::kNone, {{-20, -20}, {20, 20}}});
  return Share(std::move(figure));
}

void BattleOf12Skeletons(benchmark::State& state) {
  BuildWidgets(60);
  const Ref<SkeletonData> figure = BuildFigure();
  std::vector<Handle<Skeleton>> fighters;
  for (int i = 0; i < 12; ++i) {
    const Handle<Skeleton> fighter = fighters.emplace_back(Node::Create("Fighter")->Add<Skeleton>());
    // Spreads the twelve evenly about the centre, from -275 to 275.
    fighter->GetNode()->SetAnchoredPosition({i * 50.0f - 275, 0});
    fighter->SetData(figure);
    fighter->SetAnimation(0, "Idle", true);
  }
  // A change of order in every frame is the worst case for sorting.
  int frame = 0;
  RunFrames(state, [&] {
    ++frame;
    // The rising frame number is higher than any order given so far, so each frame another fighter
    // moves past all the rest.
    fighters[frame % fighters.size()]->SetSortingOrder(frame);
  });
}
BENCHMARK(BattleOf12Skeletons)->Unit(benchmark::kMicrosecond);

// Building that many, with as many different labels; ten times the widgets should cost about ten times as much.
void OpeningWidgets(benchmark::State& state) {
  for (auto _ : state) {
    BuildWidgets(static_cast<int>(state.range(0)));
    DrawList();
    // Within the timing, so taking the widgets down is part of the figure, and each iteration
    // starts without those of the last.
    MainLoop::Shutdown();
  }
}
BENCHMARK(OpeningWidgets)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// With the driver's share, which on a machine without a GPU is nearly all of it.
void Capturing500Widgets(benchmark::State& state) {
  Display display({.headless = true});
  BuildWidgets(500);
  // The first capture also does the work that is needed only once, so it stays outside the loop.
  display.Capture();
  for (auto _ : state) display.Capture();
  MainLoop::Shutdown();
}
BENCHMARK(Capturing500Widgets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kest
