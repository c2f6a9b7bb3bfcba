/*
 * Measures a long list while it scrolls, and the opening of a whole window. Both benches mount the
 * preview content before they create a stage, and shut the main loop down before they dispose of
 * that content. The scrolling bench paints each frame but never presents it; the gallery bench
 * only ticks.
 */
#include <benchmark/benchmark.h>

#include "app/preview.h"
#include "engine/async/main_loop.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/painter.h"
#include "engine/render/text.h"
#include "engine/templates/template.h"
#include "engine/widgets/list_view.h"

namespace kest {
namespace {

constexpr double kListFrameSeconds = 1.0 / 60;
constexpr float kSpeed = 3000;

// A frame of scrolling fast from the middle of the list, turning at its ends; all but the graphics driver's share.
void ScrollingRows(benchmark::State& state) {
  Display display({.headless = true});
  const Disposable content = Preview::MountContent();
  const Ref<Template> screen = Template::Parse(R"(
    <ListView><Card kind="Row"><Frame/><Label grow="1"/><Button style="small" text="Claim"/></Card></ListView>)",
                                               "Rows");
  const Handle<ListView> list = screen->Instantiate(Preview::CreateStage())->Get<ListView>();
  const int count = state.range();
  list->Init(count, [&](int index) {
    const Handle<Node> row = list->NewItem();
    // At most a hundred different texts, whatever the length, so the runs with 100 and 100,000
    // rows differ in the list's size and not in their labels.
    row->GetInChildren<Text>()->SetText("Row " + std::to_string(index % 100));
    return row;
  });
  list->MoveTo(count / 2);

  float direction = 1;
  for (auto _ : state) {
    if (list->IsAtEnd()) direction = -1;
    if (list->ShownItem(0)) direction = 1;
    // Set anew in every frame, so the speed stays the same however the list itself changes it
    // during the tick.
    list->velocity = {0, direction * kSpeed};
    MainLoop::Tick(kListFrameSeconds);
    display.GetPainter().Begin();
    PaintScene(display.GetPainter());
  }
  MainLoop::Shutdown();
  content.Dispose();
}
BENCHMARK(ScrollingRows)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void OpeningTheGallery(benchmark::State& state) {
  const Disposable content = Preview::MountContent();
  const Handle<Node> stage = Preview::CreateStage();
  for (auto _ : state) {
    const Handle<Node> gallery = Instantiate("Dev/Gallery", stage);
    MainLoop::Tick(kListFrameSeconds);
    // Destroyed at once and within the timing, so each iteration opens the gallery on an empty
    // stage.
    gallery->DestroyNow();
  }
  MainLoop::Shutdown();
  content.Dispose();
}
BENCHMARK(OpeningTheGallery)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
