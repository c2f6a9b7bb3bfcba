#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <thread>

#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/inventory.h"
#include "protocol/core/account.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/shop_event/gacha.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/store_state.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/rewards.h"
#include "support/child_process.h"
#include "support/expected_errors.h"
#include "support/power_cut.h"
#include "support/server_test.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/shop_rows.h"

namespace kest::server {
namespace {

using enum KTResult;
namespace fs = std::filesystem;

using test::Child;
using test::Say;

// One kind of change, made again and again.
struct Stream {
  const char* name;
  std::function<void()> step;
};

constexpr int kSteps = 24;

class StorageUnderCrashes : public test::ServerTest {
 protected:
  // Everything that a change could leave in part: the account and the chat that she sees.
  std::string Holdings() {
    return Game().Read([](Call& call) {
      return ToHex(Md5(records::Encode(call.account) + records::Encode(call.State<ChatterState>())));
    });
  }
  // The changes that a player makes most, each as a stream of its own.
  std::vector<Stream> Streams() {
    return {
        {"a summon",
         [&] {
           Ok(GachaEquipPickReq{.meta_id = Tables().GachaEquip().Get(1)->Id, .pick_type = GachaPickType::SinglePick});
         }},
        {"a sale",
         [&] {
           const std::string idx = Game().Read([](Call& call) {
             const auto unworn = call.ReadEquips().Find([](const auto& piece) { return piece->equip_char_id == 0; });
             return unworn ? std::string(unworn->equip_idx) : std::string();
           });
           Ok(EquipItemSellReq{{idx}});
         }},
        {"a mail claim",
         [&] {
           Ok(MailRewardReq{{Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; })}});
         }},
        {"a settled purchase",
         [&] {
           static int order = 0;
           const auto row = Tables().ShopDia().Get(0);
           const StorePurchase purchase{
               .orderId = Format("order-{0}", ++order), .productId = row->GoogleProductID, .rowId = row->Id};
           Require(Game().SettlePurchase(session, purchase), KTR_INVALID_SESSION);
         }},
        {"an enchant",
         [&] {
           const std::string idx = Game().Read([](Call& call) {
             return std::ranges::min(call.ReadEquips(), {}, [](const auto& piece) { return piece->enchant; })
                 ->equip_idx;
           });
           Ok(EquipEnchantReq{.equip_idx = idx, .enchant_count = 1});
         }},
        {"a chat line",
         [&] {
           static int line = 0;
           Ok(ChatMessageReq{.chat_message_type = ChatMessageType::ServerChat,
                             .chat_message = Format("line {0}", ++line)});
         }},
    };
  }
  // A demo account with the means for every stream of so many steps, saved; the server is then ended.
  void Prepare(int steps = kSteps) {
    LogInDemo();
    Game().Edit([steps](Call& call) {
      call.user.dia_free = 10'000'000;
      call.user.gold_free = 1'000'000'000;
      for (int i = 0; i < steps + 2; ++i) SendMail(call, 1, {Share(RwdItemProto{RwdType::GoldFree, 0, 100})});
      // Unworn pieces for every sale, beyond those that the demo has.
      const int kind = call.ReadEquips().front()->equip_id;
      for (int i = kSteps; i < steps; ++i)
        call.AddEquip(Share(EquipProto{.equip_id = kind, .equip_idx = call.NewIdx()}));
      for (const int material : {call.constants.ItemEqu_Enct_ItemMat1, call.constants.ItemEqu_Enct_ItemMat2,
                                 call.constants.ItemEqu_Enct_ItemMat3}) {
        if (material > 0) Grant(call, RwdType::Material, material, 1'000'000);
      }
    });
    Stop();
    fs::copy(folder / "accounts", folder / "prepared", fs::copy_options::recursive);
    fs::copy(folder / "orders.db", folder / "prepared.orders");
  }
  // The accounts and the order book as prepared: a book that holds orders the accounts never had would deliver them.
  void Restore() {
    fs::remove_all(folder / "accounts");
    fs::copy(folder / "prepared", folder / "accounts", fs::copy_options::recursive);
    for (const char* end : {"-wal", "-shm"}) fs::remove(fs::path(folder / "orders.db") += end);
    fs::copy(folder / "prepared.orders", folder / "orders.db", fs::copy_options::overwrite_existing);
  }
  // Starts the server on the prepared account, with dice that roll the same in every run, and makes the changes,
  // saying after each answer its number, or with `isTelling`, the holdings that it left.
  void Run(const Stream& stream, int output, bool isTelling, int steps = kSteps) {
    Start(true);
    Game().SeedDice(7);
    LogInDemo();
    Say(output, (isTelling ? Holdings() : "0") + "\n");
    for (int step = 1; step <= steps; ++step) {
      stream.step();
      Say(output, (isTelling ? Holdings() : std::to_string(step)) + "\n");
    }
  }
  // From the prepared account, runs the stream until the power goes at sync `cut`: the number of the last step
  // answered (none before the login's), or nothing when the power never went.
  std::optional<int> CutPowerDuring(const Stream& stream, int cut, std::uint32_t seed, int steps) {
    Restore();
    // Each session starts by backing up the account, as after a restore, and the same in every round.
    fs::remove_all(folder / "backups");
    Child streaming([&](int output) {
      test::CutPowerAtSync(cut, seed);
      Run(stream, output, false, steps);
    });
    const List<std::string> lines = Split(streaming.Wait(), '\n');
    if (!streaming.HasEndedBy(test::kPowerCutExit)) return std::nullopt;
    return lines.size() < 2 ? 0 : std::stoi(lines[lines.size() - 2]);
  }
};

// A kill at any moment of a stream of changes leaves every holding as its last answer told, or with the change in
// flight done whole.
TEST_F(StorageUnderCrashes, AKillAtAnyMomentLeavesTheLastAnswerOrTheNextChangeWhole) {
  const std::vector<Stream> streams = Streams();
  Prepare();
  std::mt19937 chance(2026);
  for (const Stream& stream : streams) {
    SCOPED_TRACE(stream.name);
    Restore();
    Child reference([&](int output) { Run(stream, output, true); });
    const List<std::string> told = Split(reference.Wait(), '\n');
    ASSERT_TRUE(reference.HasEndedWell());
    ASSERT_EQ(told.size(), kSteps + 2u);
    for (int round = 0; round < 3; ++round) {
      Restore();
      const int answered = std::uniform_int_distribution(1, kSteps - 2)(chance);
      Child streaming([&](int output) { Run(stream, output, false); });
      ASSERT_TRUE(streaming.AwaitLines(answered + 1));
      std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 4000)(chance)));
      const List<std::string> lines = Split(streaming.Kill(), '\n');
      const int last = std::stoi(lines[lines.size() - 2]);

      Start(true);
      Ok(LoginReq{.platform_id = "tester"});
      const auto found = std::ranges::find(told, Holdings());
      ASSERT_NE(found, told.end()) << "the holdings are none that a change left, after " << last;
      const int at = static_cast<int>(found - told.begin());
      EXPECT_TRUE(at == last || at == last + 1) << at << " after " << last;
      Stop();
    }
  }
}

// The syncs that a power cut comes at: each of the first so many that KEST_POWER_CUTS asks for, or else the first few
// and a spread of those after, so that the suite stays quick.
std::vector<int> CutSyncs() {
  constexpr int kSpread = 60;
  constexpr int kEveryOne = 12;
  constexpr int kStride = 8;
  const char* asked = std::getenv("KEST_POWER_CUTS");
  const int last = asked ? std::stoi(asked) : kSpread;
  std::vector<int> syncs;
  for (int sync = 1; sync <= last; sync += (asked || sync < kEveryOne) ? 1 : kStride) syncs.push_back(sync);
  return syncs;
}

// A power cut undoes what was written since the last sync, and the witness of the last answer, never synced, may be
// lost with it.
void LoseWitnessesMaybe(const fs::path& accounts, std::mt19937& chance) {
  for (const fs::directory_entry& file : fs::directory_iterator(accounts)) {
    if (file.path().string().ends_with("-answered") && std::bernoulli_distribution(0.5)(chance)) fs::remove(file);
  }
}

// A power cut at any sync of a session keeps every change that was answered, and the holdings as some whole change
// left them: the change whose commit reached the disk but not her is kept or not, whole. Nothing answered is lost,
// so she is told of no restore.
TEST_F(StorageUnderCrashes, APowerCutAtAnySyncLosesNoAnsweredChange) {
  const std::vector<int> cuts = CutSyncs();
  const int steps = cuts.back();
  const std::vector<Stream> streams = Streams();
  // A bag with room for every piece that the summons bring, whatever its size.
  replacedTables["InvenEquSlot"] = R"([{"Id": 1, "Slot": 1000}, {"Id": 2, "Slot": 1000}, {"Id": 3, "Slot": 1000},
                                       {"Id": 4, "Slot": 1000}, {"Id": 5, "Slot": 1000}, {"Id": 6, "Slot": 1000}])";
  Prepare(steps);
  std::mt19937 chance(1903);
  // The streams of pieces, mail and purchases; the kill test has the enchant and the chat line too.
  for (const Stream& stream : std::span(streams).first(4)) {
    SCOPED_TRACE(stream.name);
    Restore();
    fs::remove_all(folder / "backups");
    // As many steps as the cuts go, each at least one sync, so that the last cut comes within the stream.
    Child reference([&](int output) {
      test::CutPowerAtSync(0, 0);
      Run(stream, output, true, steps);
      Say(output, Format("{0}\n", test::SyncsSoFar()));
    });
    List<std::string> told = Split(reference.Wait(), '\n');
    ASSERT_TRUE(reference.HasEndedWell());
    ASSERT_EQ(told.size(), steps + 3u);
    ASSERT_GE(std::stoi(told[steps + 1]), steps);
    told.resize(steps + 1);
    for (const int cut : cuts) {
      SCOPED_TRACE(Format("the cut at sync {0}", cut));
      const std::optional<int> answered = CutPowerDuring(stream, cut, chance(), steps);
      ASSERT_TRUE(answered) << "the power never went";
      const int last = *answered;
      LoseWitnessesMaybe(folder / "accounts", chance);

      Start(true);
      Game().SeedDice(7);
      Ok(LoginReq{.platform_id = "tester"});
      // Rows 14 and 15 of the Mail table tell of a restore and of a save begun anew.
      const auto restores = Game().Read([](Call& call) {
        return std::ranges::count_if(call.account.mail_list,
                                     [](const auto& mail) { return mail->meta_id == 14 || mail->meta_id == 15; });
      });
      EXPECT_EQ(restores, 0) << "after " << last;
      EXPECT_FALSE(FileExists(folder / "damaged")) << "after " << last;
      const auto found = std::ranges::find(told, Holdings());
      ASSERT_NE(found, told.end()) << "the holdings are none that a change left, after " << last;
      const int at = static_cast<int>(found - told.begin());
      EXPECT_TRUE(at == last || at == last + 1) << at << " after " << last;
      Stop();
    }
  }
}

// The witness of the last answer as a power cut may leave it, never synced: gone, or at any count before.
void AgeWitness(const fs::path& witness, std::mt19937& chance) {
  std::int64_t words[2] = {};
  const std::string bytes = TryReadFile(witness).value_or("");
  if (bytes.size() != sizeof words || std::bernoulli_distribution(0.25)(chance)) {
    fs::remove(witness);
    return;
  }
  std::memcpy(words, bytes.data(), sizeof words);
  words[0] = std::uniform_int_distribution<std::int64_t>(1, words[0])(chance);
  words[1] = RowDigest("answered", std::string_view(reinterpret_cast<const char*>(words), sizeof words[0]));
  WriteFile(witness, std::string_view(reinterpret_cast<const char*>(words), sizeof words));
}

// After a power cut at any sync of a stream of purchases, the first frame of the log damaged, with commits after it
// written once it was synced, loses answered changes, which SQLite would take back without a word: whatever the
// witness says, as the cut left it or older, she is told, and every order answered comes to her.
TEST_F(StorageUnderCrashes, APowerCutThenASyncedFrameDamagedIsToldWhateverTheWitnessSays) {
  constexpr std::size_t kFirstFrame = 32 + 24 + 100;
  const std::vector<int> cuts = CutSyncs();
  const int steps = cuts.back();
  Prepare(steps);
  const Stream purchases = Streams()[3];
  const fs::path database = folder / "accounts" / (AccountStore::KeyOf("tester", 1) + ".db");
  const fs::path log = fs::path(database) += "-wal";
  std::mt19937 chance(4711);
  test::AllowError("damaged log");
  test::AllowError("is told of");
  int damaged = 0;
  for (const int cut : cuts) {
    SCOPED_TRACE(Format("the cut at sync {0}", cut));
    const std::optional<int> answered = CutPowerDuring(purchases, cut, chance(), steps);
    ASSERT_TRUE(answered) << "the power never went";
    const int last = *answered;
    AgeWitness(fs::path(database) += "-answered", chance);
    std::string bytes = TryReadFile(log).value_or("");
    if (bytes.size() <= kFirstFrame) continue;
    bytes[kFirstFrame] ^= 0x5a;
    WriteFile(log, bytes);
    if (ReadLog(log, database) != LogState::LosesCommits) continue;
    ++damaged;

    LogInDemo();
    const auto [restores, orders] = Game().Read([](Call& call) {
      return std::pair(std::ranges::count(call.account.mail_list, 14, [](const auto& mail) { return mail->meta_id; }),
                       call.State<StoreState>().settled_orders);
    });
    EXPECT_EQ(restores, 1) << "after " << last;
    for (int order = 1; order <= last; ++order) EXPECT_TRUE(orders.Contains(Format("order-{0}", order))) << order;
    Stop();
  }
  EXPECT_GT(damaged, 0) << "no cut left commits after the log's first frame";
}

// Whether the log holds, behind its own frames, those of an earlier log that a checkpoint left as it began it again.
bool HoldsAnEarlierLog(const fs::path& log) {
  constexpr std::size_t kHeader = 32;
  constexpr std::size_t kFrameHeader = 24;
  const std::string bytes = TryReadFile(log).value_or("");
  if (bytes.size() < kHeader) return false;
  const std::size_t frame =
      kFrameHeader + (static_cast<unsigned char>(bytes[10]) << 8 | static_cast<unsigned char>(bytes[11]));
  for (std::size_t at = kHeader; at + frame <= bytes.size(); at += frame) {
    if (bytes.compare(at + 8, 8, bytes, 16, 8) != 0) return true;
  }
  return false;
}

// Purchases killed at any moment once the account's log has been taken into its file and begun again tell her of no
// restore, and lose no order answered: the earlier log's frames behind the new ones are no damage, and a purchase cut
// short is delivered from the order book, as the store delivers one.
TEST_F(StorageUnderCrashes, AKillAfterTheLogBeganAgainTellsNoRestore) {
  constexpr int kRounds = 20;
  Prepare();
  const fs::path database = folder / "accounts" / (AccountStore::KeyOf("tester", 1) + ".db");
  const fs::path log = fs::path(database) += "-wal";
  std::mt19937 chance(86);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    Restore();
    Child buying([&](int output) {
      Start(true);
      LogInDemo();
      const auto row = Tables().ShopDia().Get(0);
      const auto buy = [&](const std::string& orderId) {
        const StorePurchase purchase{.orderId = orderId, .productId = row->GoogleProductID, .rowId = row->Id};
        Require(Game().SettlePurchase(session, purchase), KTR_INVALID_SESSION);
      };
      // A log of twice as many purchases as follow, so that however many are answered before the kill, frames of it
      // are left behind theirs; taken into the file whole, with no reader left on it, so that the next change begins
      // it again.
      for (int order = 1; order <= 2 * kSteps; ++order) buy(Format("earlier-{0}", order));
      Game().AwaitBackups();
      {
        server::Database other(database);
        Database::Statement& checkpoint = other.Prepared("PRAGMA wal_checkpoint(RESTART)");
        bool isTakenWhole = false;
        while (checkpoint.Step()) isTakenWhole = checkpoint.Int(0) == 0 && checkpoint.Int(1) == checkpoint.Int(2);
        other.LeaveAsItIs();
        if (!isTakenWhole) return Say(output, "the log was not taken into the file whole\n");
      }
      Say(output, "0\n");
      for (int order = 1; order <= kSteps; ++order) {
        buy(Format("order-{0}", order));
        Say(output, Format("{0}\n", order));
      }
    });
    ASSERT_TRUE(buying.AwaitLines(2 + std::uniform_int_distribution(0, kSteps / 3)(chance))) << buying.Wait();
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 4000)(chance)));
    const List<std::string> lines = Split(buying.Kill(), '\n');
    const int answered = std::stoi(lines[lines.size() - 2]);
    EXPECT_TRUE(HoldsAnEarlierLog(log));

    LogInDemo();
    // Row 14 of the Mail table tells of a restore.
    const auto [restores, orders] = Game().Read([](Call& call) {
      return std::pair(std::ranges::count(call.account.mail_list, 14, [](const auto& mail) { return mail->meta_id; }),
                       call.State<StoreState>().settled_orders);
    });
    EXPECT_EQ(restores, 0) << "after " << answered;
    for (int order = 1; order <= answered; ++order) EXPECT_TRUE(orders.Contains(Format("order-{0}", order))) << order;
    EXPECT_FALSE(FileExists(folder / "damaged"));
    Stop();
  }
}

// A disk that takes no more refuses a change whole, while what she reads goes on working; once there is room, the next
// change is kept, and nothing of the refused one.
TEST_F(StorageUnderCrashes, AFullDiskRefusesAChangeWhole) {
  Prepare();
  Restore();
  const fs::path log = folder / "accounts" / (AccountStore::KeyOf("tester", 1) + ".db-wal");
  Child child([&](int output) {
    test::ExpectError("failed");
    // A file may grow no more, as on a full disk; the process hears of it as a failed write.
    signal(SIGXFSZ, SIG_IGN);
    Start(true);
    LogInDemo();
    const std::string before = Holdings();
    rlimit room{};
    getrlimit(RLIMIT_FSIZE, &room);
    rlimit full = room;
    full.rlim_cur = fs::file_size(log);
    setrlimit(RLIMIT_FSIZE, &full);
    const KTResult refused =
        Send(GachaEquipPickReq{.meta_id = Tables().GachaEquip().Get(1)->Id, .pick_type = GachaPickType::SinglePick})
            .result;
    const bool isAsBefore = Holdings() == before;
    const bool isRead = Send(MailInfoReq{}).result == KTR_SUCCESS && Send(GachaInfoReq{}).result == KTR_SUCCESS;
    setrlimit(RLIMIT_FSIZE, &room);
    Ok(MailRewardReq{{Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; })}});
    Say(output, Format("{0} {1} {2} {3}", static_cast<int>(refused), static_cast<int>(isAsBefore),
                       static_cast<int>(isRead), Holdings()));
    Stop();
  });
  const List<std::string> told = Split(child.Wait(), ' ');
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(static_cast<KTResult>(std::stoi(told[0])), KTR_SERVER_EXCEPTION);
  EXPECT_EQ(told[1], "1");
  EXPECT_EQ(told[2], "1");
  Start(true);
  Ok(LoginReq{.platform_id = "tester"});
  EXPECT_EQ(Holdings(), told[3]);
}

}  // namespace
}  // namespace kest::server
