// A cheap request should cost the same on a save of 5 MB as on a new account, and under 2 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "server/battle/simulator.h"
#include "server/handlers/arena_state.h"
#include "server/host/local_server.h"

namespace kest {
namespace {

constexpr std::uintmax_t kLargeSave = 5'000'000;

std::uintmax_t SavedBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& file : ListFiles(folder / "accounts")) {
    if (file.extension() == ".json") bytes += std::filesystem::file_size(file);
  }
  return bytes;
}

// A long-time player's save is mostly what she can watch again: her arena fights.
void Grow(server::LocalServer& server, const std::filesystem::path& folder) {
  const Ref<BattleStartProto> fight =
      server::Fight(server.game.Tables(), {.allies = {server::MakeFighter(server.game.Tables(), 1007, 40, 3)},
                                           .enemies = {server::MakeFighter(server.game.Tables(), 1008, 40, 3)},
                                           .seed = 1});
  const std::size_t fightBytes = records::Encode(fight).size();
  server.game.Edit([&](server::Call& call) {
    auto& replays = call.State<server::ArenaState>().replays;
    while (replays.size() * fightBytes < kLargeSave) replays.push_back(records::Clone(fight));
  });
  if (SavedBytes(folder) < kLargeSave) throw std::logic_error("the save did not grow");
}

// On a new account, on the demo's, and on the demo's grown to 5 MB. Each request has an id, as the client's have, so
// that its answer would be kept for a repeat.
void MailInfo(benchmark::State& state) {
  const bool isDemo = state.range(0) > 0;
  const bool isLarge = state.range(0) > 1;
  const auto folder = std::filesystem::temp_directory_path() / Format("kest-bench-{0}", getpid());
  std::string session;
  const auto logIn = [&](server::Game& game) {
    game.Handle("LoginReq", R"({"platform_id":"bench"})", session);
    if (!isDemo)
      game.Handle("UserRegisterReq", records::Encode(UserRegisterReq{1, "Bench", "Poppy", JobType::JT_SWORDMAN}),
                  session);
    game.Handle("UserLoginReq", R"({"server_idx":1})", session);
  };
  if (isLarge) {
    server::LocalServer grower({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    logIn(grower.game);
    Grow(grower, folder);
  }
  // As after a restart: the save is read from the disk.
  {
    server::LocalServer server({.dataFolder = folder, .demo = isDemo, .ticksOnItsOwn = false});
    logIn(server.game);
    int count = 0;
    for (auto _ : state) {
      const server::Answer answer = server.game.Handle("MailInfoReq", "{}", session, Format("mail-{0}", ++count));
      if (answer.result != KTResult::KTR_SUCCESS) return state.SkipWithError("MailInfoReq failed");
    }
    state.counters["save MB"] = static_cast<double>(SavedBytes(folder)) / 1e6;
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(MailInfo)->ArgName("new_demo_large")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
