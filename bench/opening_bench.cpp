// A warm start should reach the start button in a second, and a window should open in 8 ms outside the graphics driver.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>

#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/painter.h"
#include "thread_time.h"
#include "tools/driver/driver.h"
#include "tools/driver/way_back.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// By the wall clock at 60 frames a second, with everything downloaded and the server already up.
void WarmStart(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("kest-bench-" + std::to_string(getpid()));
  Driver({.dataFolder = folder, .demo = true}).Login();
  for (auto _ : state) {
    Driver driver({.dataFolder = folder, .demo = true, .realTime = true});
    driver.Server();
    const auto start = std::chrono::steady_clock::now();
    driver.Launch();
    driver.Wait("OnBtnGameStart");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(WarmStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

double PaintedFrame(Driver& driver) {
  const double start = bench::ThreadSeconds();
  driver.Frame();
  Painter& painter = Display::Current()->GetPainter();
  painter.Begin();
  PaintScene(painter);
  return bench::ThreadSeconds() - start;
}

// Goes from the lobby by `taps`. The cost is that of the frames after the last tap, less what they cost before it.
double OpeningSeconds(Driver& driver, const std::vector<const char*>& taps) {
  // Enough for the server's answer to come and fill the window.
  constexpr int kFrames = 10;
  // The chest opens only when the hunt has put something in it.
  constexpr double kRestSeconds = 120;
  driver.Step(kRestSeconds);
  FindWayToLobby(driver);
  for (std::size_t i = 0; i + 1 < taps.size(); ++i) driver.Tap(taps[i]);
  driver.Step(1);
  driver.PointerDown(driver.CenterOf(taps.back()));
  PaintedFrame(driver);
  const double idle = std::min(PaintedFrame(driver), PaintedFrame(driver));

  const Handle<KeUIWindow> before = KeUIManager::Instance().CurrentWindow();
  Input::Post({InputEvent::Kind::Up, Input::PointerPosition()});
  double seconds = 0;
  for (int frames = 0, open = 0; open < kFrames; ++frames) {
    if (frames * Driver::kFrameSeconds > Driver::kPatience) throw DriverError("no window opened");
    seconds += std::max(PaintedFrame(driver) - idle, 0.0);
    if (KeUIManager::Instance().CurrentWindow() != before) ++open;
  }
  driver.Step(3);
  return seconds;
}

// The time is that of opening it again; `firstMs` includes reading its template, pictures and glyphs.
void Opening(benchmark::State& state, std::vector<const char*> taps) {
  Display display({.headless = true});
  Driver driver({.demo = true});
  driver.Login();
  try {
    state.counters["firstMs"] = 1000 * OpeningSeconds(driver, taps);
    for (auto _ : state) state.SetIterationTime(OpeningSeconds(driver, taps));
  } catch (const DriverError& error) {
    state.SkipWithError(error.what());
  }
}

#define KEST_OPENING(name, ...) \
  BENCHMARK_CAPTURE(Opening, name, {__VA_ARGS__})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)

KEST_OPENING(Mail, "OnBtnMail");
KEST_OPENING(Attendance, "OnBtnAttendance");
KEST_OPENING(MemorialDay, "OnBtnMemorialDay");
KEST_OPENING(TimeMissions, "OnBtnEventMission");
KEST_OPENING(Hub, "OnBtnQuest");
KEST_OPENING(Hunt, "OnBtnBattle");
KEST_OPENING(Drops, "OnBtnBattle", "Drops");
KEST_OPENING(FastHunt, "OnBtnBattle", "FastHunt");
KEST_OPENING(Decks, "OnBtnBattle", "Decks");
KEST_OPENING(HuntList, "OnBtnBattle", "HuntList");
KEST_OPENING(HuntMap, "OnBtnBattle", "HuntMap");
KEST_OPENING(HuntReport, "OnBtnBattle", "Chest");
KEST_OPENING(BossFight, "OnBtnBattle", "OnBtnTryBoss");

}  // namespace
}  // namespace kest
