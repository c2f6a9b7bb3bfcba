// A cheap request should cost the same on a save of 5 MB as on a new account, and under 2 ms; one that writes too. With
// 5 or 50 MB of pieces of equipment, a request that leaves them alone takes under 1 ms of CPU, and a tick that changes
// nothing next to none; so does a change to one piece, a piece summoned, sold or brought from the hunt, each of which
// writes a few kB; and so does a chat line on a full channel.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "loopback.h"
#include "memory.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/inventory.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/gacha.h"
#include "protocol/shop_event/mail.h"
#include "server/battle/simulator.h"
#include "server/handlers/arena_state.h"
#include "server/host/local_server.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/rewards.h"
#include "thread_time.h"

namespace kest {
namespace {

constexpr std::uintmax_t kLargeSave = 5'000'000;
constexpr std::uintmax_t kHoardedSave = 50'000'000;
constexpr std::uintmax_t kHugeSave = 110'000'000;

constexpr int kDeliveryMail = 3;

// The databases, with what their logs hold yet.
std::uintmax_t SavedBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& file : ListFiles(folder / "accounts")) {
    if (file.extension() == ".db" || file.extension() == ".db-wal") bytes += std::filesystem::file_size(file);
  }
  return bytes;
}

// A long-time player's save is mostly what she can watch again, her arena fights, or what she never threw away.
void GrowReplays(server::Call& call, std::uintmax_t bytes) {
  const Ref<BattleStartProto> fight =
      server::Fight(call.tables, {.allies = {server::MakeFighter(call.tables, 1007, 40, 3)},
                                  .enemies = {server::MakeFighter(call.tables, 1008, 40, 3)},
                                  .seed = 1});
  const std::size_t fightBytes = records::Encode(fight).size();
  auto& replays = call.State<server::ArenaState>().replays;
  while (replays.size() * fightBytes < bytes) replays.push_back(records::Clone(fight));
}

// Worn by her, so that the bag keeps its room for what comes in, as it must in play.
void GrowEquips(server::Call& call, std::uintmax_t bytes) {
  const Ref<EquipProto> piece = records::Clone(call.ReadEquips().back());
  piece->equip_char_id = server::MainChar(call)->char_id;
  const std::size_t pieceBytes = records::Encode(piece).size();
  auto& equips = call.Equips();
  for (std::uintmax_t grown = 0; grown < bytes; grown += pieceBytes) {
    const Ref<EquipProto> copy = records::Clone(piece);
    copy->equip_idx = call.NewIdx();
    equips.push_back(copy);
  }
}

enum class Save { New, Demo, Replays, Equips, HoardedEquips, HugeEquips };

void Grow(server::LocalServer& server, const std::filesystem::path& folder, Save save) {
  const std::uintmax_t bytes = save == Save::HugeEquips      ? kHugeSave
                               : save == Save::HoardedEquips ? kHoardedSave
                                                             : kLargeSave;
  server.game.Edit([&](server::Call& call) {
    if (save == Save::Replays) return GrowReplays(call, bytes);
    GrowEquips(call, bytes);
  });
  if (SavedBytes(folder) < bytes) throw std::logic_error("the save did not grow");
}

// Says whether she is in.
bool LogIn(server::Game& game, std::string& session, bool isDemo) {
  game.Handle("LoginReq", R"({"platform_id":"bench"})", session);
  if (!isDemo)
    game.Handle("UserRegisterReq", records::Encode(UserRegisterReq{1, "Bench", "Poppy", JobType::JT_SWORDMAN}),
                session);
  return game.Handle("UserLoginReq", R"({"server_idx":1})", session).result == KTResult::KTR_SUCCESS;
}

std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / Format("kest-bench-{0}", getpid());
}

// The save on the disk, grown as it is asked for; the demo's is made at its first login.
void MakeSave(const std::filesystem::path& folder, Save save) {
  if (save <= Save::Demo) return;
  server::LocalServer grower({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
  std::string session;
  LogIn(grower.game, session, true);
  Grow(grower, folder, save);
}

// On a new account, on the demo's, on the demo's grown to 5 MB of replays, to 5 MB of pieces and to 50 MB of them.
// Each request has an id, as the client's have, so that its answer would be kept for a repeat. `work` makes one
// request, and says whether it succeeded.
void OnAccounts(benchmark::State& state,
                const std::function<bool(benchmark::State&, server::Game&, std::string&, int)>& work) {
  const auto save = static_cast<Save>(state.range(0));
  const bool isDemo = save != Save::New;
  const auto folder = BenchFolder();
  MakeSave(folder, save);
  // As after a restart: the save is read from the disk.
  {
    server::LocalServer server({.dataFolder = folder, .demo = isDemo, .ticksOnItsOwn = false});
    std::string session;
    LogIn(server.game, session, isDemo);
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
constexpr const char* kSaves = "new_demo_replays_equips_hoard_huge";
constexpr int kLastSave = static_cast<int>(Save::HoardedEquips);
BENCHMARK(MailInfo)->ArgName(kSaves)->DenseRange(0, kLastSave)->Unit(benchmark::kMillisecond);

// A claim writes the rows that it changed. The mail that it claims is sent outside the time, though what that writes is
// counted in "KB written".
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
BENCHMARK(MailClaim)->ArgName(kSaves)->DenseRange(0, kLastSave)->Unit(benchmark::kMillisecond);

// The once-a-second tick on an account that it finds nothing to change in.
void Tick(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State&, server::Game& game, std::string&, int) {
    game.Tick();
    return true;
  });
}
BENCHMARK(Tick)->ArgName(kSaves)->DenseRange(0, kLastSave)->Unit(benchmark::kMillisecond);

// One level on one piece of equipment, a different piece each time, paid from a purse filled beforehand: it writes the
// piece and the purse, however many pieces there are.
void EquipEnchant(benchmark::State& state) {
  std::vector<std::string> pieces;
  OnAccounts(state, [&](benchmark::State& state, server::Game& game, std::string& session, int count) {
    if (pieces.empty()) {
      state.PauseTiming();
      game.Edit([&](server::Call& call) {
        constexpr std::int64_t kPlenty = 1'000'000'000;
        call.user.gold_free = kPlenty;
        const auto& constants = call.constants;
        for (const int material :
             {constants.ItemEqu_Enct_ItemMat1, constants.ItemEqu_Enct_ItemMat2, constants.ItemEqu_Enct_ItemMat3}) {
          server::Grant(call, RwdType::Material, material, kPlenty);
        }
        call.TakeChanges();
        for (const auto& piece : call.ReadEquips()) pieces.push_back(piece->equip_idx);
      });
      state.ResumeTiming();
    }
    // Each round through the pieces starts them again from no level, outside the time.
    if (count % pieces.size() == 0) {
      state.PauseTiming();
      game.Edit([](server::Call& call) {
        for (auto& piece : call.Equips()) {
          const Ref<EquipProto> fresh = records::Clone(piece);
          fresh->enchant = 0;
          piece = fresh;
        }
      });
      state.ResumeTiming();
    }
    const std::string enchant = records::Encode(EquipEnchantReq{pieces[count % pieces.size()], 1});
    return game.Handle("EquipEnchantReq", enchant, session, Format("enchant-{0}", count)).result ==
           KTResult::KTR_SUCCESS;
  });
}
// The demo's, and its pieces grown to 5 and 50 MB.
void OnPieceSaves(benchmark::internal::Benchmark* bench) {
  bench->ArgName(kSaves)
      ->Arg(static_cast<int>(Save::Demo))
      ->Arg(static_cast<int>(Save::Equips))
      ->Arg(kLastSave)
      ->Unit(benchmark::kMillisecond);
}
BENCHMARK(EquipEnchant)->Apply(OnPieceSaves);

// The pieces that an answer's changes add.
std::vector<std::string> AddedPieces(const List<Ref<ItemChangeBaseProto>>& changes) {
  std::vector<std::string> added;
  for (const auto& change : changes) {
    if (change && change->equip_change_add) added.push_back(change->equip_change_add->equip->equip_idx);
  }
  return added;
}

// Takes out, outside the time, what the last request added, so that the bag keeps its room.
void TakeOut(benchmark::State& state, server::Game& game, const std::vector<std::string>& pieces) {
  state.PauseTiming();
  game.Edit([&](server::Call& call) {
    for (const std::string& idx : pieces) call.RemoveEquip(idx);
  });
  state.ResumeTiming();
}

void FillPurse(server::Game& game) {
  game.Edit([](server::Call& call) { call.user.dia_free = 1'000'000'000; });
}

// One equipment summon: it writes the piece that it adds and the purse, however many pieces there are.
void EquipSummon(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State& state, server::Game& game, std::string& session, int count) {
    if (count == 1) FillPurse(game);
    const server::Answer answer =
        game.Handle("GachaEquipPickReq", records::Encode(GachaEquipPickReq{1, GachaPickType::SinglePick}), session,
                    Format("summon-{0}", count));
    if (answer.result != KTResult::KTR_SUCCESS) return false;
    TakeOut(state, game, AddedPieces(records::Decode<GachaEquipPickRes>(answer.body)->item_change_list));
    return true;
  });
}

// The sale of one piece, given outside the time: it writes the idx of the piece and the purse.
void EquipSale(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State& state, server::Game& game, std::string& session, int count) {
    state.PauseTiming();
    std::string piece;
    game.Edit([&](server::Call& call) {
      piece = server::GrantEquip(call, call.ReadEquips().front()->equip_id)->equip_idx;
      call.TakeChanges();
    });
    state.ResumeTiming();
    return game.Handle("EquipItemSellReq", records::Encode(EquipItemSellReq{{piece}}), session,
                       Format("sale-{0}", count))
               .result == KTResult::KTR_SUCCESS;
  });
}

// The sale of the piece in the middle of the list, taken off her and a piece given to keep the count, both outside the
// time: it writes what a sale at the end does, however many pieces come after it.
void EquipSaleInTheMiddle(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State& state, server::Game& game, std::string& session, int count) {
    state.PauseTiming();
    std::string piece;
    game.Edit([&](server::Call& call) {
      server::GrantEquip(call, call.ReadEquips().front()->equip_id);
      call.TakeChanges();
      piece = call.ReadEquips()[call.ReadEquips().Count() / 2]->equip_idx;
      call.Equip(piece)->equip_char_id = 0;
    });
    state.ResumeTiming();
    return game.Handle("EquipItemSellReq", records::Encode(EquipItemSellReq{{piece}}), session,
                       Format("sale-{0}", count))
               .result == KTResult::KTR_SUCCESS;
  });
}

// The hunt's pay for the longest time away, pieces of equipment among it: it writes those and what else it pays.
void HuntCollection(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State& state, server::Game& game, std::string& session, int count) {
    state.PauseTiming();
    game.Edit([](server::Call& call) {
      call.user.last_hunt_reward_at = call.now - call.constants.AloneHuntMinuteMax * server::kSecondsPerMinute;
    });
    state.ResumeTiming();
    const server::Answer answer = game.Handle("HuntRewardReq", "{}", session, Format("hunt-{0}", count));
    if (answer.result != KTResult::KTR_SUCCESS) return false;
    TakeOut(state, game, AddedPieces(records::Decode<HuntRewardRes>(answer.body)->item_change_list));
    return true;
  });
}

BENCHMARK(EquipSummon)->Apply(OnPieceSaves);
// And at 110 MB, where it should cost what it does on the demo's.
BENCHMARK(EquipSale)->Apply(OnPieceSaves)->Arg(static_cast<int>(Save::HugeEquips));
BENCHMARK(EquipSaleInTheMiddle)->Apply(OnPieceSaves)->Arg(static_cast<int>(Save::HugeEquips));

// Sales through the real server, in a process of its own, on the demo's (1) and on its pieces grown to 110 MB (5): the
// pieces sold are put into her bag before it starts, and the save backed up, so that no backup falls among the sales.
// The server's CPU a sale, its threads together, after her login.
void EquipSaleOverHttp(benchmark::State& state) {
  // Enough that the server's CPU, counted in ticks of 10 ms, is read to a few per cent.
  constexpr int kSales = 1000;
  const auto save = static_cast<Save>(state.range(0));
  const auto folder = BenchFolder();
  MakeSave(folder, save);
  std::vector<std::string> pieces;
  {
    server::LocalServer giver({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    std::string session;
    LogIn(giver.game, session, true);
    giver.game.Edit([&](server::Call& call) {
      for (int sale = 0; sale < kSales; ++sale) {
        pieces.push_back(server::GrantEquip(call, call.ReadEquips().front()->equip_id)->equip_idx);
      }
    });
  }
  {
    // Its end takes the backup that the gifts made due.
    const server::LocalServer backer({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
  }
  state.counters["save MB"] = static_cast<double>(SavedBytes(folder)) / 1e6;
  const bench::ServerProcess server(folder);
  bench::HttpPlayer her(server.Port());
  if (!her.Post("LoginReq", R"({"platform_id":"bench"})") || !her.Post("UserLoginReq", R"({"server_idx":1})")) {
    return state.SkipWithError("she is not in");
  }
  for (auto _ : state) {
    const double before = server.CpuSeconds();
    for (const std::string& piece : pieces) {
      if (!her.Post("EquipItemSellReq", records::Encode(EquipItemSellReq{{piece}}))) {
        return state.SkipWithError("a sale failed");
      }
    }
    state.counters["server CPU ms a sale"] = (server.CpuSeconds() - before) * 1000 / kSales;
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(EquipSaleOverHttp)
    ->ArgName(kSaves)
    ->Arg(static_cast<int>(Save::Demo))
    ->Arg(static_cast<int>(Save::HugeEquips))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HuntCollection)->Apply(OnPieceSaves);

// A line said on the server channel once it holds all it keeps: it writes that line, and the one that goes.
void ChatPost(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State& state, server::Game& game, std::string& session, int count) {
    const auto say = [&](int line) {
      const ChatMessageReq post{ChatMessageType::ServerChat, 0, Format("The {0}th thing I have to say today", line)};
      return game.Handle("ChatMessageReq", records::Encode(post), session, Format("chat-{0}", line)).result ==
             KTResult::KTR_SUCCESS;
    };
    constexpr int kFilled = 1'000'000;
    if (count == 1) {
      state.PauseTiming();
      const int kept = game.Read([](server::Call& call) { return server::KeptLineCount(call); });
      for (int line = 0; line < 2 * kept; ++line) say(kFilled + line);
      state.ResumeTiming();
    }
    return say(count);
  });
}
BENCHMARK(ChatPost)
    ->ArgName(kSaves)
    ->Arg(static_cast<int>(Save::Demo))
    ->Arg(static_cast<int>(Save::Equips))
    ->Unit(benchmark::kMillisecond);

// The user login, which sends the pieces of equipment, on an account read from the disk: a later one of the same
// process, on the five saves and at 110 MB.
void UserLogin(benchmark::State& state) {
  OnAccounts(state, [](benchmark::State&, server::Game& game, std::string& session, int) {
    return game.Handle("UserLoginReq", R"({"server_idx":1})", session).result == KTResult::KTR_SUCCESS;
  });
}
BENCHMARK(UserLogin)
    ->ArgName(kSaves)
    ->DenseRange(0, kLastSave)
    ->Arg(static_cast<int>(Save::HugeEquips))
    ->Unit(benchmark::kMillisecond);

// What she waits for after a start: her first login, from the platform's to the lobby's answer, each time in a server
// started anew on the save, whose start is outside the time.
void FirstLogin(benchmark::State& state) {
  const auto folder = BenchFolder();
  const auto save = static_cast<Save>(state.range(0));
  MakeSave(folder, save);
  if (save == Save::Demo) {
    server::LocalServer maker({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    std::string session;
    LogIn(maker.game, session, true);
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      server::LocalServer server({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
      std::string session;
      state.ResumeTiming();
      const bool isIn = LogIn(server.game, session, true);
      state.PauseTiming();
      if (!isIn) return state.SkipWithError("she is not in");
    }
    state.ResumeTiming();
  }
  state.counters["save MB"] = static_cast<double>(SavedBytes(folder)) / 1e6;
  std::filesystem::remove_all(folder);
}
BENCHMARK(FirstLogin)
    ->ArgName(kSaves)
    ->Arg(static_cast<int>(Save::Demo))
    ->Arg(static_cast<int>(Save::Equips))
    ->Arg(static_cast<int>(Save::HoardedEquips))
    ->Arg(static_cast<int>(Save::HugeEquips))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same at 110 MB through the real server, in a process of its own started on the save after the session that grew
// it, over loopback HTTP: her wait by the wall clock, taking the whole answer, and the memory that the server held at
// its peak and holds after, its start's backup of what the session changed taken beside her login.
// Her first login through a server of its own started on the save, by the wall clock; with `isBackupDue`, as after the
// run of the server that changed it, whose backup the start makes due, and otherwise after a start that took it.
double FirstLoginOver(benchmark::State& state, const std::filesystem::path& folder, bool isBackupDue, bool isCounted) {
  constexpr auto kSettled = std::chrono::seconds(5);
  if (!isBackupDue) {
    // Its end takes the backup due.
    const server::LocalServer before({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
  }
  const bench::ServerProcess server(folder);
  if (isCounted) {
    state.counters["started MB"] = server.ResidentMegabytes();
    state.counters["started peak MB"] = server.PeakMegabytes();
  }
  bench::HttpPlayer her(server.Port());
  const auto start = std::chrono::steady_clock::now();
  const bool isIn =
      her.Post("LoginReq", R"({"platform_id":"bench"})") && her.Post("UserLoginReq", R"({"server_idx":1})");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!isIn) throw std::runtime_error("she is not in");
  if (!isCounted) return seconds;
  state.counters["held MB"] = server.ResidentMegabytes();
  std::this_thread::sleep_for(kSettled);
  state.counters["held 5 s after MB"] = server.ResidentMegabytes();
  state.counters["peak MB"] = server.PeakMegabytes();
  return seconds;
}

// In turns, with the start's backup due and with none: her login changes the account, so each turn with it due follows
// one that changed it.
void FirstLoginOverHttp(benchmark::State& state) {
  constexpr int kTurns = 3;
  const auto folder = BenchFolder();
  MakeSave(folder, Save::HugeEquips);
  for (auto _ : state) {
    double due = 0;
    double none = 0;
    try {
      for (int turn = 0; turn < kTurns; ++turn) {
        due += FirstLoginOver(state, folder, true, turn == 0) / kTurns;
        none += FirstLoginOver(state, folder, false, false) / kTurns;
      }
    } catch (const std::exception& error) {
      return state.SkipWithError(error.what());
    }
    state.counters["login s"] = due;
    state.counters["login, no backup due, s"] = none;
  }
  state.counters["save MB"] = static_cast<double>(SavedBytes(folder)) / 1e6;
  std::filesystem::remove_all(folder);
}
BENCHMARK(FirstLoginOverHttp)->Iterations(1)->Unit(benchmark::kMillisecond);

// A start of the real server at 110 MB and her first login after it, each by the server's CPU, its threads together,
// and by the wall clock, over turns. Each turn follows a start that took the backup that her last login made due, so
// that no backup runs beside what is measured.
void StartAndFirstLoginOverHttp(benchmark::State& state) {
  constexpr int kTurns = 3;
  const auto folder = BenchFolder();
  MakeSave(folder, Save::HugeEquips);
  double startCpu = 0;
  double loginCpu = 0;
  double startWall = 0;
  double loginWall = 0;
  for (auto _ : state) {
    try {
      for (int turn = 0; turn < kTurns; ++turn) {
        // Its end takes the backup due.
        {
          const bench::ServerProcess before(folder);
        }
        const auto start = std::chrono::steady_clock::now();
        const bench::ServerProcess server(folder);
        const auto started = std::chrono::steady_clock::now();
        const double startedCpu = server.CpuSeconds();
        bench::HttpPlayer her(server.Port());
        if (!her.Post("LoginReq", R"({"platform_id":"bench"})") || !her.Post("UserLoginReq", R"({"server_idx":1})")) {
          return state.SkipWithError("she is not in");
        }
        const auto in = std::chrono::steady_clock::now();
        startCpu += startedCpu / kTurns;
        loginCpu += (server.CpuSeconds() - startedCpu) / kTurns;
        startWall += std::chrono::duration<double>(started - start).count() / kTurns;
        loginWall += std::chrono::duration<double>(in - started).count() / kTurns;
      }
    } catch (const std::exception& error) {
      return state.SkipWithError(error.what());
    }
  }
  state.counters["start CPU s"] = startCpu;
  state.counters["login CPU s"] = loginCpu;
  state.counters["both CPU s"] = startCpu + loginCpu;
  state.counters["start s"] = startWall;
  state.counters["login s"] = loginWall;
  state.counters["both s"] = startWall + loginWall;
  state.counters["load"] = bench::MachineLoad();
  std::filesystem::remove_all(folder);
}
BENCHMARK(StartAndFirstLoginOverHttp)->Iterations(1)->Unit(benchmark::kSecond);

// What no login of a save's size can go below, as its answer sends every piece: as many bytes as the save's JSON
// copied once into memory taken for them, as the answer is written, at 5.5 and 110 MB.
void FreshCopy(benchmark::State& state) {
  constexpr std::size_t kTenthOfMegabyte = 100'000;
  const std::string text(static_cast<std::size_t>(state.range(0)) * kTenthOfMegabyte, 'x');
  for (auto _ : state) {
    std::string copy;
    copy.reserve(text.size());
    copy.append(text);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(FreshCopy)->ArgName("tenths_of_MB")->Arg(55)->Arg(1100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
