// A cheap request should cost the same on a save of 5 MB as on a new account, and under 2 ms; one that writes too.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "memory.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/mail.h"
#include "server/battle/simulator.h"
#include "server/handlers/arena_state.h"
#include "server/host/local_server.h"
#include "server/server_rules/rewards.h"

namespace kest {
namespace {

constexpr std::uintmax_t kLargeSave = 5'000'000;

constexpr int kDeliveryMail = 3;

// The file and its journal.
std::uintmax_t SavedBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& file : ListFiles(folder / "accounts")) {
    if (file.extension() == ".json" || file.extension() == ".log") bytes += std::filesystem::file_size(file);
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
// that its answer would be kept for a repeat. `work` makes one request, and says whether it succeeded.
void OnAccounts(benchmark::State& state,
                const std::function<bool(benchmark::State&, server::Game&, std::string&, int)>& work) {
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
    const double writtenBefore = bench::WrittenKilobytes();
    for (auto _ : state) {
      if (!work(state, server.game, session, ++count)) return state.SkipWithError("the request failed");
    }
    state.counters["save MB"] = static_cast<double>(SavedBytes(folder)) / 1e6;
    state.counters["KB written"] = (bench::WrittenKilobytes() - writtenBefore) / std::max(count, 1);
  }
  std::filesystem::remove_all(folder);
}

void MailInfo(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State&, server::Game& game, std::string& session, int count) {
    return game.Handle("MailInfoReq", "{}", session, Format("mail-{0}", count)).result == KTResult::KTR_SUCCESS;
  });
}
BENCHMARK(MailInfo)->ArgName("new_demo_large")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A claim writes what it changed, and the journal is now and then folded into the file. The mail that it claims is sent
// outside the time, though what that writes is counted in "KB written".
void MailClaim(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State& state, server::Game& game, std::string& session, int count) {
    state.PauseTiming();
    std::string mail;
    game.Edit([&](server::Call& call) { mail = server::SendMail(call, kDeliveryMail)->mail_idx; });
    const std::string claim = records::Encode(MailRewardReq{{mail}});
    state.ResumeTiming();
    return game.Handle("MailRewardReq", claim, session, Format("claim-{0}", count)).result == KTResult::KTR_SUCCESS;
  });
}
BENCHMARK(MailClaim)->ArgName("new_demo_large")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
