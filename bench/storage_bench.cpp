// A change commits once, one sync, and costs about what an insert of the same bytes costs SQLite on the same disk,
// through its handler and through HTTP; a start reads a save of 110 MB in under 1.5 s and 400 MB, writing nothing of
// it; and with 200 accounts changing once a second each, one change waits under 50 ms at the 99th percentile, in the
// bench's process and through the real server over HTTP with its ticks, which serves 1,000 so too. A save of 110 MB
// from before the databases migrates at its first start in far less memory than the 1.33 GB that it once took.
// 400 players who come at once to a server under a limit of 280 open files are all answered. A start of 2,000
// demo-sized accounts that nobody logs into costs no more CPU and memory than the last release's, side by side.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/io/files.h"
#include "engine/text/format.h"
#include "loopback.h"
#include "memory.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/core/user_setting.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "server/host/local_server.h"
#include "server/server_rules/characters.h"
#include "thread_time.h"
#include "tools/old_saves/save_from_before.h"

namespace kest {
namespace {

using Steady = std::chrono::steady_clock;

std::filesystem::path BenchFolder(std::string_view name) {
  return std::filesystem::temp_directory_path() / Format("kest-{0}-{1}", name, getpid());
}

double MillisecondsSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

std::string Setting(int count) {
  return records::Encode(UserSettingUpdateReq{.party_raid_noti_off_save = true, .party_raid_noti_off = count % 2 == 0});
}

void LogIn(server::Game& game, std::string& session, const std::string& player, bool isNew) {
  game.Handle("LoginReq", records::Encode(LoginReq{.platform_id = player}), session);
  if (isNew) {
    game.Handle("UserRegisterReq", records::Encode(UserRegisterReq{1, player, "Poppy", JobType::JT_SWORDMAN}), session);
  }
  game.Handle("UserLoginReq", R"({"server_idx":1})", session);
}

std::uintmax_t LogBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder / "accounts")) {
    if (file.path().extension() == ".db-wal") bytes += file.file_size();
  }
  return bytes;
}

// A settings change on the demo's account, beside SQLite's own insert, in WAL mode with full syncs, of as many bytes as
// a change adds to the account's log, in a database on the same disk, the three in turns so that the load weighs on all
// alike: the change through its handler, and through the server's HTTP on a connection of its own as a player makes it.
// Run under `strace -f -c -e fdatasync,fsync` to count the syncs: one a change.
void ChangeBesideInsert(benchmark::State& state) {
  constexpr int kChanges = 100;
  constexpr int kFirstChanges = 10;
  const auto folder = BenchFolder("change");
  std::vector<double> changes;
  std::vector<double> overHttp;
  std::vector<double> inserts;
  double bytes = 0;
  {
    server::LocalServer server({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    std::string session;
    LogIn(server.game, session, "bench", false);
    const auto timed = [](std::vector<double>& times, const std::function<bool()>& work) {
      const Steady::time_point start = Steady::now();
      const bool isDone = work();
      times.push_back(MillisecondsSince(start));
      return isDone;
    };
    const auto change = [&](int count) {
      return timed(changes, [&] {
        return server.game.Handle("UserSettingUpdateReq", Setting(count), session).result == KTResult::KTR_SUCCESS;
      });
    };
    bench::HttpPlayer player(std::stoi(server.Url().substr(server.Url().rfind(':') + 1)), session);
    // The bytes that a change adds, measured first.
    const std::uintmax_t before = LogBytes(folder);
    for (int count = 0; count < kFirstChanges; ++count) {
      if (!change(count)) return state.SkipWithError("the change failed");
    }
    bytes = static_cast<double>(LogBytes(folder) - before) / kFirstChanges;
    server::Database db(folder / "beside.db");
    db.Execute("CREATE TABLE IF NOT EXISTS beside(body BLOB)");
    const std::string body(static_cast<std::size_t>(bytes), 'x');
    changes.clear();
    // Each sets the other value of the last, so that each writes.
    for (int count = 0; count < kChanges; ++count) {
      if (!change(2 * count)) return state.SkipWithError("the change failed");
      if (!timed(overHttp, [&] { return player.Post("UserSettingUpdateReq", Setting(2 * count + 1)); })) {
        return state.SkipWithError("the change over HTTP failed");
      }
      timed(inserts, [&] {
        db.Transaction([&] { db.Prepared("INSERT INTO beside(body) VALUES(?1)").Bind(1, body).Run(); });
        return true;
      });
    }
  }
  for (auto _ : state) {
  }
  std::ranges::sort(changes);
  std::ranges::sort(overHttp);
  std::ranges::sort(inserts);
  const double insert = inserts[kChanges / 2];
  state.counters["change ms"] = changes[kChanges / 2];
  state.counters["http ms"] = overHttp[kChanges / 2];
  state.counters["insert ms"] = insert;
  state.counters["ratio"] = changes[kChanges / 2] / insert;
  state.counters["http ratio"] = overHttp[kChanges / 2] / insert;
  state.counters["log KB a change"] = bytes / 1024;
  state.counters["load"] = bench::MachineLoad();
  std::filesystem::remove_all(folder);
}
BENCHMARK(ChangeBesideInsert)->Iterations(1)->Unit(benchmark::kMillisecond);

// `work` in a process of its own, so that the memory it took is not what a measure after it reuses; throws `failure`
// where it does not end well.
void Apart(const char* failure, const std::function<void()>& work) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child > 0) {
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(failure);
    return;
  }
  try {
    work();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    _exit(1);
  }
  _exit(0);
}

// The demo's account with its pieces of equipment grown to so many tenths of a megabyte, all worn by her as the benches
// of the server grow them, then `then` on its game. Grown in a process of its own, so that the memory it took is not
// what a start measured after it reuses.
void GrowApart(const std::filesystem::path& folder, std::uintmax_t tenthsOfMegabytes,
               const std::function<void(server::Game&)>& then = {}) {
  Apart("the save did not grow", [&] {
    server::LocalServer grower({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    std::string session;
    LogIn(grower.game, session, "bench", false);
    grower.game.Edit([&](server::Call& call) {
      const Ref<EquipProto> piece = records::Clone(call.ReadEquips().back());
      piece->equip_char_id = server::MainChar(call)->char_id;
      const std::size_t pieceBytes = records::Encode(piece).size();
      auto& equips = call.Equips();
      for (std::uintmax_t grown = 0; grown < tenthsOfMegabytes * 100'000; grown += pieceBytes) {
        const Ref<EquipProto> copy = records::Clone(piece);
        copy->equip_idx = call.NewIdx();
        equips.push_back(copy);
      }
    });
    if (then) then(grower.game);
  });
}

// The idx of the pieces of the account that logged in last, one a line, in its order.
std::string PiecesOf(server::Game& game) {
  return game.Read([](server::Call& call) {
    std::string pieces;
    for (const auto& piece : call.ReadEquips()) pieces += piece->equip_idx + "\n";
    return pieces;
  });
}

// A start on the folder: its time, what the process holds with the server started and the most that it held meanwhile,
// whatever of it came before the start, and the bytes that it wrote.
void TimeAStart(benchmark::State& state, const std::filesystem::path& folder) {
  double seconds = 0;
  double megabytesHeld = 0;
  double peak = 0;
  double written = 0;
  double before = 0;
  for (auto _ : state) {
    before = bench::ResidentMegabytes();
    bench::ForgetPeak();
    const double writtenBefore = bench::WrittenKilobytes();
    const Steady::time_point start = Steady::now();
    server::LocalServer server({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    seconds = MillisecondsSince(start) / 1000;
    megabytesHeld = bench::ResidentMegabytes();
    peak = bench::PeakMegabytes();
    written = bench::WrittenKilobytes() - writtenBefore;
  }
  state.counters["start s"] = seconds;
  state.counters["memory MB"] = megabytesHeld;
  // What the process held before, for a figure of what the start added.
  state.counters["before MB"] = before;
  state.counters["peak MB"] = peak;
  state.counters["KB written"] = written;
}

// A start on such a save, which should write none of it (its backup is taken on the store's own thread).
void StartOfASave(benchmark::State& state) {
  const auto tenths = static_cast<std::uintmax_t>(state.range(0));
  const auto folder = BenchFolder("start");
  GrowApart(folder, tenths);
  TimeAStart(state, folder);
  state.counters["save MB"] = static_cast<double>(std::filesystem::file_size(
                                  folder / "accounts" / (server::AccountStore::KeyOf("bench", 1) + ".db"))) /
                              1e6;
  std::filesystem::remove_all(folder);
}
BENCHMARK(StartOfASave)->ArgName("tenths_of_MB")->Arg(55)->Arg(550)->Arg(1100)->Iterations(1)->Unit(benchmark::kSecond);

// So many copies of the demo's account, each made as the store makes a new one, with its backup, under keys of their
// own, and each then changed once where asked, so that its last change is not in its backup; made in a process of its
// own, as a save is grown, with the store's disk work let go as the game lets it go, so that the syncs overlap.
void MakeManyApart(const std::filesystem::path& folder, int count, bool isEachChanged) {
  constexpr int kMakers = 8;
  Apart("the accounts were not made", [&] {
    server::SavedAccount demo;
    std::vector<server::RecordChange> change;
    {
      server::LocalServer shown({.dataFolder = folder.string() + "-demo", .demo = true, .ticksOnItsOwn = false});
      std::string session;
      LogIn(shown.game, session, "bench", false);
      demo = shown.game.Read([](server::Call& call) { return call.Save(); });
      shown.game.Edit([&](server::Call& call) {
        call.account.user_setting_info->party_raid_noti_off = !call.account.user_setting_info->party_raid_noti_off;
        change = call.Changes();
      });
    }
    std::filesystem::remove_all(folder.string() + "-demo");
    server::AccountStore store(folder / "accounts", [](const std::string&, const server::JournalledAnswer&) {});
    std::mutex held;
    const server::AccountStore::DiskWork letGo = [&](const std::function<void()>& work) {
      held.unlock();
      try {
        work();
      } catch (...) {
        held.lock();
        throw;
      }
      held.lock();
    };
    std::atomic<int> next = 0;
    std::vector<std::thread> makers;
    for (int maker = 0; maker < kMakers; ++maker) {
      makers.emplace_back([&] {
        for (int made = next++; made < count; made = next++) {
          const std::string key = server::AccountStore::KeyOf(Format("bench{0}", made), 1);
          const std::lock_guard lock(held);
          store.Add(key, demo, letGo);
          if (isEachChanged) store.Put(key, change, {.what = "UserSettingUpdateReq"}, nullptr, letGo);
        }
      });
    }
    for (std::thread& maker : makers) maker.join();
  });
}

// A start on a folder of so many demo-sized accounts, none of which logs in: its time and CPU, what the process holds
// after it and the most that it held meanwhile, and that for each account. Where each account changed since its
// backup, also the time and CPU until the backups that the start made due are taken, and what is held then. Run each
// line alone (`--benchmark_filter=StartOfManyAccounts/backed_up/accounts:2000/`): a process reuses what an earlier
// line freed, which its figures would then leave out.
void StartOfManyAccounts(benchmark::State& state, bool isEachChanged) {
  const auto count = static_cast<int>(state.range(0));
  const auto folder = BenchFolder("accounts");
  try {
    MakeManyApart(folder, count, isEachChanged);
  } catch (const std::exception& error) {
    return state.SkipWithError(error.what());
  }
  std::uintmax_t bytes = 0;
  int made = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder / "accounts")) {
    if (file.path().extension() != ".db") continue;
    bytes += file.file_size();
    ++made;
  }
  if (made != count) return state.SkipWithError("the accounts were not all made");
  state.counters["disk KB an account"] = static_cast<double>(bytes) / 1024 / count;
  for (auto _ : state) {
    const double before = bench::ResidentMegabytes();
    bench::ForgetPeak();
    const double cpuBefore = bench::ProcessSeconds();
    const Steady::time_point start = Steady::now();
    server::LocalServer server({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    state.counters["start s"] = MillisecondsSince(start) / 1000;
    state.counters["start CPU s"] = bench::ProcessSeconds() - cpuBefore;
    const double held = bench::ResidentMegabytes();
    state.counters["memory MB"] = held;
    state.counters["before MB"] = before;
    state.counters["peak MB"] = bench::PeakMegabytes();
    state.counters["MB an account"] = (held - before) / count;
    if (!isEachChanged) continue;
    server.game.AwaitBackups();
    state.counters["backed up s"] = MillisecondsSince(start) / 1000;
    state.counters["CPU backed up s"] = bench::ProcessSeconds() - cpuBefore;
    state.counters["backed up MB"] = bench::ResidentMegabytes();
    state.counters["backed up peak MB"] = bench::PeakMegabytes();
  }
  state.counters["load"] = bench::MachineLoad();
  std::filesystem::remove_all(folder);
}
// Both kinds of start over the same counts of accounts.
void OverManyAccounts(benchmark::internal::Benchmark* line) {
  line->ArgName("accounts")->Arg(2000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);
}
BENCHMARK_CAPTURE(StartOfManyAccounts, backed_up, false)->Apply(OverManyAccounts);
BENCHMARK_CAPTURE(StartOfManyAccounts, each_changed, true)->Apply(OverManyAccounts);

// Every row of the database read and its JSON decoded, as plainly as python3 does it: its CPU seconds, printed.
constexpr std::string_view kRowsInPython = R"(import json, sqlite3, sys, time
start = time.process_time()
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
for table in ("record", "item", "answer", "settled"):
    for (body,) in db.execute("SELECT body FROM " + table):
        json.loads(body)
print(time.process_time() - start)
)";

double RowsInPython(const std::filesystem::path& folder, const std::filesystem::path& database) {
  const std::filesystem::path script = folder / "rows.py";
  WriteFile(script, kRowsInPython);
  FILE* python = popen(Format("python3 '{0}' '{1}'", script.string(), database.string()).c_str(), "r");
  if (!python) throw std::runtime_error("python3 does not run");
  char printed[64] = {};
  const bool isRead = fgets(printed, sizeof printed, python) != nullptr;
  if (pclose(python) != 0 || !isRead) throw std::runtime_error("python3 did not read the rows");
  return std::stod(printed);
}

// The start's CPU on its own thread, the accounts' opening and the tables', in turns with python3 reading and decoding
// every row of the same 110 MB save, the anchor that the start is held to.
void StartBesidePython(benchmark::State& state) {
  constexpr int kTurns = 3;
  const auto folder = BenchFolder("beside");
  GrowApart(folder, 1100);
  const std::filesystem::path database = folder / "accounts" / (server::AccountStore::KeyOf("bench", 1) + ".db");
  for (auto _ : state) {
    double ours = 0;
    double python = 0;
    try {
      for (int turn = 0; turn < kTurns; ++turn) {
        python += RowsInPython(folder, database);
        const double before = bench::ThreadSeconds();
        const server::LocalServer server({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
        ours += bench::ThreadSeconds() - before;
      }
    } catch (const std::exception& error) {
      return state.SkipWithError(error.what());
    }
    state.counters["start CPU s"] = ours / kTurns;
    state.counters["python3 CPU s"] = python / kTurns;
    state.counters["times python3"] = ours / python;
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(StartBesidePython)->Iterations(1)->Unit(benchmark::kSecond);

// The same account as a save from before the databases, its file and copy holding the JSON of each record and its
// journal empty, then the start that takes it into its database: its time, memory, peak and bytes written as above.
// The line fails unless a later start finds every piece, in its order.
void MigrationOfASave(benchmark::State& state) {
  const auto tenths = static_cast<std::uintmax_t>(state.range(0));
  const auto folder = BenchFolder("migration");
  const auto accounts = folder / "accounts";
  const auto piecesFile = folder / "pieces";
  const std::string key = server::AccountStore::KeyOf("bench", 1);
  GrowApart(folder, tenths, [&](server::Game& game) {
    WriteFile(piecesFile, PiecesOf(game));
    const server::SavedAccount::Texts texts = game.Read([](server::Call& call) { return call.Save().Json(); });
    for (const char* part : {"accounts", "backups", "answers"}) std::filesystem::remove_all(folder / part);
    server::SaveFromBefore(accounts, key).File(texts);
  });
  const double saveMegabytes = static_cast<double>(std::filesystem::file_size(accounts / (key + ".json"))) / 1e6;
  TimeAStart(state, folder);
  const std::string pieces = ReadFile(piecesFile);
  {
    server::LocalServer later({.dataFolder = folder, .demo = true, .ticksOnItsOwn = false});
    std::string session;
    LogIn(later.game, session, "bench", false);
    if (!std::filesystem::exists(accounts / (key + ".db")) || PiecesOf(later.game) != pieces) {
      state.SkipWithError("the migrated account lacks pieces");
    }
  }
  state.counters["save MB"] = saveMegabytes;
  state.counters["pieces"] = static_cast<double>(std::ranges::count(pieces, '\n'));
  state.counters["load"] = bench::MachineLoad();
  std::filesystem::remove_all(folder);
}
BENCHMARK(MigrationOfASave)
    ->ArgName("tenths_of_MB")
    ->Arg(55)
    ->Arg(550)
    ->Arg(1100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// 200 accounts, each changing its settings once a second, each second's changes spread over it, and one more player
// who changes hers as they do: how long a change takes from its request to its answer.
void ManyAccountsAtOnce(benchmark::State& state) {
  constexpr int kAccounts = 200;
  constexpr int kSeconds = 10;
  const auto folder = BenchFolder("many");
  std::vector<double> waits;
  std::vector<double> hers;
  {
    server::LocalServer server({.dataFolder = folder, .demo = false, .ticksOnItsOwn = false});
    std::vector<std::string> sessions(kAccounts + 1);
    for (int player = 0; player <= kAccounts; ++player) {
      LogIn(server.game, sessions[player], Format("Player{0}", player), true);
    }
    std::mutex heard;
    const Steady::time_point begin = Steady::now();
    std::vector<std::thread> players;
    for (int player = 0; player <= kAccounts; ++player) {
      players.emplace_back([&, player] {
        for (int second = 0; second < kSeconds; ++second) {
          std::this_thread::sleep_until(begin + std::chrono::seconds(second) +
                                        std::chrono::microseconds(1'000'000 * player / (kAccounts + 1)));
          const Steady::time_point start = Steady::now();
          server.game.Handle("UserSettingUpdateReq", Setting(second), sessions[player]);
          const double wait = MillisecondsSince(start);
          const std::lock_guard lock(heard);
          (player == kAccounts ? hers : waits).push_back(wait);
        }
      });
    }
    for (std::thread& player : players) player.join();
  }
  for (auto _ : state) {
  }
  std::ranges::sort(waits);
  std::ranges::sort(hers);
  state.counters["p50 ms"] = waits[waits.size() / 2];
  state.counters["p99 ms"] = waits[waits.size() * 99 / 100];
  state.counters["hers p99 ms"] = hers[hers.size() * 99 / 100];
  state.counters["load"] = bench::MachineLoad();
  std::filesystem::remove_all(folder);
}
BENCHMARK(ManyAccountsAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same through the real server, in a process of its own with its ticks, over loopback HTTP, each request on a
// connection of its own: what a player meets. Also the changes that it served a second, and its CPU a change.
void ManyAccountsOverHttp(benchmark::State& state) {
  constexpr int kSeconds = 10;
  constexpr int kLoggingIn = 8;
  const auto accounts = static_cast<int>(state.range(0));
  const auto folder = BenchFolder("many-http");
  std::vector<double> waits;
  double cpuSeconds = 0;
  double servedSeconds = 0;
  std::atomic<int> failed = 0;
  {
    const bench::ServerProcess server(folder);
    std::vector<bench::HttpPlayer> players(accounts, bench::HttpPlayer(server.Port()));
    std::vector<std::thread> loggingIn;
    for (int first = 0; first < kLoggingIn; ++first) {
      loggingIn.emplace_back([&, first] {
        for (int player = first; player < accounts; player += kLoggingIn) {
          if (!players[player].LogInAnew(Format("Player{0}", player))) ++failed;
        }
      });
    }
    for (std::thread& thread : loggingIn) thread.join();
    if (failed > 0) return state.SkipWithError("a login failed");
    std::mutex heard;
    const double cpuBefore = server.CpuSeconds();
    const Steady::time_point begin = Steady::now();
    std::vector<std::thread> threads;
    for (int player = 0; player < accounts; ++player) {
      threads.emplace_back([&, player] {
        for (int second = 0; second < kSeconds; ++second) {
          std::this_thread::sleep_until(begin + std::chrono::seconds(second) +
                                        std::chrono::microseconds(1'000'000LL * player / accounts));
          const Steady::time_point start = Steady::now();
          const bool isDone = players[player].Post("UserSettingUpdateReq", Setting(second));
          const double wait = MillisecondsSince(start);
          const std::lock_guard lock(heard);
          waits.push_back(wait);
          if (!isDone) ++failed;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    servedSeconds = MillisecondsSince(begin) / 1000;
    cpuSeconds = server.CpuSeconds() - cpuBefore;
  }
  for (auto _ : state) {
  }
  std::ranges::sort(waits);
  state.counters["p50 ms"] = waits[waits.size() / 2];
  state.counters["p99 ms"] = waits[waits.size() * 99 / 100];
  state.counters["changes a s"] = static_cast<double>(waits.size()) / servedSeconds;
  state.counters["server CPU ms a change"] = cpuSeconds * 1000 / static_cast<double>(waits.size());
  state.counters["failed"] = failed.load();
  state.counters["load"] = bench::MachineLoad();
  std::filesystem::remove_all(folder);
}
BENCHMARK(ManyAccountsOverHttp)->ArgName("accounts")->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Players who all come at once, each with a new account's login and a purchase from the store, through the real server
// run under a limit of open files, soft and hard, as `ulimit -n` sets it: how many requests went unanswered (none may),
// how many were refused and how many purchases were settled, and the most files that the server held, as sampled.
void ManyPlayersUnderAFileLimit(benchmark::State& state) {
  constexpr int kPlayers = 400;
  // The first row of the shop of diamonds.
  constexpr std::string_view kProduct = "kest.dia100";
  constexpr int kProductRow = 1;
  const auto files = static_cast<rlim_t>(state.range(0));
  const auto folder = BenchFolder("files");
  std::atomic<int> unanswered = 0;
  std::atomic<int> refused = 0;
  std::atomic<int> settled = 0;
  std::atomic<int> mostFiles = 0;
  double seconds = 0;
  {
    const bench::ServerProcess server(folder, files);
    std::atomic<bool> isServed = false;
    std::thread sampler([&] {
      while (!isServed) {
        mostFiles = std::max(mostFiles.load(), server.OpenFiles());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const Steady::time_point begin = Steady::now();
    std::vector<std::thread> players;
    for (int player = 0; player < kPlayers; ++player) {
      players.emplace_back([&, player] {
        bench::HttpPlayer her(server.Port());
        const bool isIn = her.LogInAnew(Format("Player{0}", player));
        const int status = isIn ? her.Settle(Format("order-{0}", player), kProduct, kProductRow) : her.LastStatus();
        if (status == 0) {
          ++unanswered;
        } else if (!isIn || status != 200) {
          ++refused;
        } else {
          ++settled;
        }
      });
    }
    for (std::thread& player : players) player.join();
    seconds = MillisecondsSince(begin) / 1000;
    isServed = true;
    sampler.join();
  }
  for (auto _ : state) {
  }
  state.counters["unanswered"] = unanswered.load();
  state.counters["refused"] = refused.load();
  state.counters["settled"] = settled.load();
  state.counters["most files"] = mostFiles.load();
  state.counters["s"] = seconds;
  state.counters["load"] = bench::MachineLoad();
  std::filesystem::remove_all(folder);
}
BENCHMARK(ManyPlayersUnderAFileLimit)->ArgName("files")->Arg(280)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kest
