// A fight of six against six should take at most 40 draw calls a frame, and 1 ms outside the graphics driver.

#include <benchmark/benchmark.h>

#include "allocations.h"
#include "app/preview.h"
#include "battle/window/battle_window.h"
#include "engine/async/main_loop.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/frame_stats.h"
#include "engine/render/painter.h"
#include "engine/resources/resources.h"
#include "engine/templates/template.h"
#include "server/battle/simulator.h"
#include "tables/table_manager.h"
#include "thread_time.h"

namespace kest {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;
// Presenting is slow without a GPU, so the draw calls are counted in a sample of the frames.
constexpr int kFramesPerSample = 3;

// The six rarest companions, with their cut-ins and skills on whole sides, against five creatures and a boss.
Ref<BattleStartProto> BusyFight(const KeTableSet& tables) {
  server::Battle battle{.seed = 1};
  for (int i = 0; i < 6; ++i) {
    battle.allies.push_back(server::MakeFighter(tables, 1007 + i, 20, 3));
    battle.enemies.push_back(server::MakeFighter(tables, i == 0 ? 5003 : 4203 + i, 30));
  }
  return server::Fight(tables, battle);
}

// One iteration is one frame; the fight starts again when it is over.
void SixAgainstSix(benchmark::State& state) {
  const Disposable content = Preview::MountContent();
  Display display({.headless = true});
  KeTableManager& tables = KeTableManager::Instance();
  tables.LoadTable(GameLanguage::English,
                   [](const std::string& file) { return *Resources::Read("Table/" + file + ".json"); });
  // As the title has them prepared, before any fight.
  tables.PrepareGlyphs();
  while (Font::IsPreparing()) MainLoop::Tick(kFrameSeconds);
  const auto window = Template::Find("Battle/Battlefield")->Instantiate(Preview::CreateStage())->Get<KeUIBattle>();
  const Handle<KeBattleManager> manager = window->m_BattleManager;
  window->SetBackground("Battle/Bg/Bg_Meadow");
  manager->InitBattle(BusyFight(tables));

  std::vector<double> seconds;
  // Loading reads the fighters' pictures and skeletons, once a process; the rest is the fight itself.
  double worstPlaying = 0;
  std::int64_t mostDrawCalls = 0;
  std::int64_t allocations = 0;
  for (auto _ : state) {
    if (manager->CurrentState() == EBattleState::BattleEnd) manager->ChangeState(EBattleState::Load);
    const bool isLoading = manager->CurrentState() == EBattleState::Load;
    const std::int64_t allocated = bench::Allocations();
    const double start = bench::ThreadSeconds();
    MainLoop::Tick(kFrameSeconds);
    display.GetPainter().Begin();
    PaintScene(display.GetPainter());
    const double frame = bench::ThreadSeconds() - start;
    allocations += bench::Allocations() - allocated;
    state.SetIterationTime(seconds.emplace_back(frame));
    if (!isLoading) worstPlaying = std::max(worstPlaying, frame);

    if (seconds.size() % kFramesPerSample != 0) continue;
    FrameStats() = {};
    display.Present();
    mostDrawCalls = std::max(mostDrawCalls, FrameStats().drawCalls);
  }

  std::ranges::sort(seconds);
  state.counters["mostDrawCalls"] = mostDrawCalls;
  state.counters["worstMs"] = 1000 * seconds.back();
  state.counters["worstPlayingMs"] = 1000 * worstPlaying;
  state.counters["p99ms"] = 1000 * seconds[seconds.size() * 99 / 100];
  state.counters["allocations"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  MainLoop::Shutdown();
  content.Dispose();
}
BENCHMARK(SixAgainstSix)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(6000);

}  // namespace
}  // namespace kest
