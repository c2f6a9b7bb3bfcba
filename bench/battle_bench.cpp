// A fight of six against six should take at most 40 draw calls a frame, and 1 ms outside the graphics driver.

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include "allocations.h"
#include "app/preview.h"
#include "battle/window/battle_window.h"
#include "engine/async/main_loop.h"
#include "engine/base/log.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/frame_stats.h"
#include "engine/render/painter.h"
#include "engine/resources/resources.h"
#include "memory.h"
#include "server/battle/simulator.h"
#include "tables/client/table_manager.h"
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

// The busy fight in a window of its own on a headless display, as the title leaves the game before any fight.
class Field {
 public:
  Field() {
    KeTableManager& tables = KeTableManager::Instance();
    tables.LoadTable(GameLanguage::English,
                     [](const std::string& file) { return *Resources::Read("Table/" + file + ".json"); });
    tables.PrepareGlyphs();
    while (Font::IsPreparing()) MainLoop::Tick(kFrameSeconds);
    const auto window = KeUIBattle::InstantiateAlone("Battle/Battlefield", Preview::CreateStage());
    manager = window->m_BattleManager;
    window->SetBackground("Battle/Bg/Bg_Meadow");
    manager->InitBattle(BusyFight(tables));
  }
  Field(const Field&) = delete;
  ~Field() {
    MainLoop::Shutdown();
    content_.Dispose();
  }

  // Starts the fight again once it is over, as a retry does.
  void RestartWhenOver() const {
    if (manager->CurrentState() == EBattleState::BattleEnd) manager->ChangeState(EBattleState::Load);
  }
  void Paint() {
    display.GetPainter().Begin();
    PaintScene(display.GetPainter());
  }

 private:
  const Disposable content_ = Preview::MountContent();

 public:
  Display display{{.headless = true}};
  Handle<KeBattleManager> manager;
};

// One iteration is one frame; the fight starts again when it is over.
void SixAgainstSix(benchmark::State& state) {
  Field field;
  std::vector<double> seconds;
  // Loading reads the fighters' pictures and skeletons, once a process; the rest is the fight itself.
  double worstPlaying = 0;
  std::int64_t mostDrawCalls = 0;
  std::int64_t allocations = 0;
  for (auto _ : state) {
    field.RestartWhenOver();
    const bool isLoading = field.manager->CurrentState() == EBattleState::Load;
    const std::int64_t allocated = bench::Allocations();
    const double start = bench::ThreadSeconds();
    MainLoop::Tick(kFrameSeconds);
    field.Paint();
    const double frame = bench::ThreadSeconds() - start;
    allocations += bench::Allocations() - allocated;
    state.SetIterationTime(seconds.emplace_back(frame));
    if (!isLoading) worstPlaying = std::max(worstPlaying, frame);

    if (seconds.size() % kFramesPerSample != 0) continue;
    FrameStats() = {};
    field.display.Present();
    mostDrawCalls = std::max(mostDrawCalls, FrameStats().drawCalls);
  }

  std::ranges::sort(seconds);
  state.counters["mostDrawCalls"] = mostDrawCalls;
  state.counters["worstMs"] = 1000 * seconds.back();
  state.counters["worstPlayingMs"] = 1000 * worstPlaying;
  state.counters["p99ms"] = 1000 * seconds[seconds.size() * 99 / 100];
  state.counters["allocations"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}
BENCHMARK(SixAgainstSix)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(6000);

// Fifty fights in one process, shown as SixAgainstSix shows them: what the last leaves resident may be at most 2% above
// what the fifth left. A fight's figure is the lowest of its readings, one every ten seconds of play and one at its
// end, as the process holds some 10 MB more for a moment now and then (at the end of 5 of 50 fights in one run): that
// is no growth, but one reading that fell on it would fail the line.
void LongRunOfFights(benchmark::State& state) {
  constexpr int kFights = 50;
  constexpr int kWarmFights = 5;
  constexpr double kMostGrowth = 1.02;
  constexpr int kFramesPerReading = 600;
  // Well past the longest of them; a fight that never ends fails the line.
  constexpr int kMostFramesAFight = 60 * 60 * 10;
  Field field;
  double warm = 0, last = 0;
  for (auto _ : state) {
    for (int fight = 1; fight <= kFights; ++fight) {
      field.RestartWhenOver();
      double lowest = bench::ResidentMegabytes();
      for (int frame = 0; field.manager->CurrentState() != EBattleState::BattleEnd; ++frame) {
        if (frame > kMostFramesAFight) return state.SkipWithError("a fight did not end");
        MainLoop::Tick(kFrameSeconds);
        field.Paint();
        if (frame % kFramesPerSample == 0) field.display.Present();
        if (frame % kFramesPerReading == 0) lowest = std::min(lowest, bench::ResidentMegabytes());
      }
      const double atTheEnd = bench::ResidentMegabytes();
      last = std::min(lowest, atTheEnd);
      LogInfo(fmt::format("Fight {}: {:.1f} MB at its end, {:.1f} at its lowest", fight, atTheEnd, last));
      if (fight == kWarmFights) warm = last;
    }
  }
  const std::string figures = fmt::format("{:.1f} MB after the fifth fight, {:.1f} MB after the last", warm, last);
  state.SetLabel(figures);
  if (last > warm * kMostGrowth) state.SkipWithError(figures.c_str());
}
BENCHMARK(LongRunOfFights)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kest
