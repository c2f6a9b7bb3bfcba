// However long the game runs, nothing should pile up: memory grows by under 2% once warm, and stays under 300 MB.

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include "bench_day.h"
#include "core/game_lifecycle_manager.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/base/log.h"
#include "memory.h"
#include "protocol/core/enums.h"
#include "server/host/local_server.h"
#include "server/server_rules/holdings.h"
#include "tools/driver/census.h"
#include "tools/driver/driver.h"
#include "tools/driver/way_back.h"

namespace kest {
namespace {

constexpr double kHour = 3600;
constexpr double kMostGrowth = 1.02;
constexpr double kMostMegabytes = 300;

// Plays `rounds` rounds, and compares the end with the state after the first `warmUp` of them.
void ExpectFlat(benchmark::State& state, int rounds, int warmUp, double slack, const std::function<Census()>& round) {
  Census warm, last;
  double warmMegabytes = 0;
  for (auto _ : state) {
    for (int i = 1; i <= rounds; ++i) {
      last = round();
      LogInfo(fmt::format("Round {}: {}, {:.1f} MB", i, last.ToString(), bench::ResidentMegabytes()));
      if (i != warmUp) continue;
      warm = last;
      warmMegabytes = bench::ResidentMegabytes();
    }
  }
  const double megabytes = bench::ResidentMegabytes();
  const std::string figures =
      fmt::format("{}, {:.1f} MB -> {}, {:.1f} MB", warm.ToString(), warmMegabytes, last.ToString(), megabytes);
  state.SetLabel(figures);
  if (last.Exceeds(warm, slack) || megabytes >= std::min(warmMegabytes * kMostGrowth, kMostMegabytes)) {
    state.SkipWithError(figures.c_str());
  }
}

void LongRunOfIdleHunt(benchmark::State& state) {
  constexpr int kCensusSeconds = 600;
  constexpr int kEveningHour = 20;
  // The counts vary with the creatures on the field. One thing lost in each fight would be far more.
  constexpr double kSlack = 0.2;
  // The first hours still fill the allocator and the glyph pages: memory climbs some 3 MB, then levels off.
  constexpr int kWarmHours = 3;
  // Starts in the evening, to take in a midnight.
  bench::StartOnTheBenchDay(kEveningHour);
  Driver driver({.demo = true});
  driver.Login();
  driver.Tap("OnBtnBattle");
  ExpectFlat(state, 10, kWarmHours, kSlack, [&] {
    driver.Step(kHour - kCensusSeconds);
    return Census::Take(driver, kCensusSeconds);
  });
}
BENCHMARK(LongRunOfIdleHunt)->Unit(benchmark::kSecond)->Iterations(1);

void LongRunOfRestarts(benchmark::State& state) {
  // On the real calendar a war that the neighbours start ten minutes in would be a step in the counts, not growth.
  bench::StartOnTheBenchDay();
  Driver driver({.demo = true});
  driver.Login();
  ExpectFlat(state, 55, 5, 0, [&] {
    driver.Tap("OnBtnBattle");
    driver.Step(10);
    KeGameLifecycleManager::QuitGame();
    driver.Wait("OnBtnGameStart");
    const Census census = Census::Take(driver, 3);
    driver.Login();
    return census;
  });
}
BENCHMARK(LongRunOfRestarts)->Unit(benchmark::kSecond)->Iterations(1);

// The arena's next fight, fifty times in one process, each skipped to its result; a ticket is added before each. (A
// boss won is a stage cleared, and the demo runs out of bosses after some thirty.)
void LongRunOfModeFights(benchmark::State& state) {
  constexpr int kFights = 50;
  // The arena keeps its last twenty fights to be watched again, so memory climbs until they are all there.
  constexpr int kWarmFights = 25;
  // A fight's result comes some seconds after its skip.
  constexpr double kLongestFight = 120;
  // The lobby's counts swing a little with what its screen plays; one thing kept from each fight would be far more.
  constexpr double kSlack = 0.1;
  bench::StartOnTheBenchDay();
  Driver driver({.demo = true});
  driver.Login();
  ExpectFlat(state, kFights, kWarmFights, kSlack, [&] {
    // On both sides, as the day's refill does: the client counts its own tickets down.
    int held = 0;
    driver.Server().game.Edit([&](server::Call& call) {
      server::GrantToken(call, TokenType::Pvp, 1);
      held = server::TokenCount(call, TokenType::Pvp);
    });
    KeDataManager::Instance().User->Ticket(TokenType::Pvp)->Set(held);
    FindWayToLobby(driver);
    for (const char* tap : {"OnBtnQuest", "Pvp/Open", "OnBtnBattleStart", "Attack"}) driver.Tap(tap);
    driver.Step(2);
    driver.Tap("Skip");
    driver.Wait("Pvp_Result", kLongestFight);
    FindWayToLobby(driver);
    return Census::Take(driver, 3);
  });
}
BENCHMARK(LongRunOfModeFights)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kest
