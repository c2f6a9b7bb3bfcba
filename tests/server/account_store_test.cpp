#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <thread>
#include <tuple>

#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/inventory.h"
#include "protocol/core/account.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/core/tutorial.h"
#include "protocol/core/user_setting.h"
#include "protocol/shop_event/gacha.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/store_state.h"
#include "server/host/account_names.h"
#include "server/host/account_seal.h"
#include "server/host/account_store.h"
#include "server/host/database.h"
#include "server/host/database_pool.h"
#include "server/host/kept_answers.h"
#include "server/lost_changes.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/refresh_shop_state.h"
#include "support/disk_room.h"
#include "support/expected_errors.h"
#include "support/saved_rows.h"
#include "support/server_test.h"
#include "support/temp_folder.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/shop_rows.h"
#include "tools/old_saves/save_from_before.h"

namespace kest::server {
namespace {

using enum KTResult;
namespace fs = std::filesystem;

// The soft limit of open files set for a while, and put back.
class LimitOfOpenFiles {
 public:
  explicit LimitOfOpenFiles(rlim_t files) {
    getrlimit(RLIMIT_NOFILE, &before_);
    rlimit lowered = before_;
    lowered.rlim_cur = std::min(files, before_.rlim_max);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~LimitOfOpenFiles() { setrlimit(RLIMIT_NOFILE, &before_); }
  LimitOfOpenFiles(const LimitOfOpenFiles&) = delete;

 private:
  rlimit before_{};
};

struct stat StatOf(const fs::path& path) {
  struct stat status{};
  stat(path.c_str(), &status);
  return status;
}

class ServerStorageOnDisk : public test::ServerTest {
 protected:
  fs::path Accounts() { return folder / "accounts"; }
  fs::path Database() { return Accounts() / (AccountStore::KeyOf("tester", 1) + ".db"); }
  // The demo's account as a restart leaves it, with a session of its own.
  void LogInAfterARestart() {
    LogInDemo();
    Start(true);
    LogInDemo();
  }
  test::SavedRows Rows() { return test::ReadSavedRows(Accounts()); }
  // The rows that the work changed or added, and the keys of those that it took out.
  std::pair<test::SavedRows, std::vector<std::string>> Written(const std::function<void()>& work) {
    const test::SavedRows before = Rows();
    work();
    const test::SavedRows after = Rows();
    std::vector<std::string> gone;
    for (const auto& [key, body] : before) {
      if (!after.contains(key)) gone.push_back(key);
    }
    return {test::ChangedRows(before, after), gone};
  }
  // Each piece's idx and what `field` of it holds, in the list's order.
  std::vector<std::pair<std::string, int>> Pieces(int EquipProto::* field) {
    return Game().Read([field](Call& call) {
      std::vector<std::pair<std::string, int>> all;
      for (const auto& piece : call.ReadEquips()) all.emplace_back(piece->equip_idx, (*piece).*field);
      return all;
    });
  }
  int GroupId() {
    return Game().Read([](Call& call) { return call.State<TutorialProto>().group_id; });
  }
  void SetGroupId(int id) {
    Game().Edit([id](Call& call) { call.State<TutorialProto>().group_id = id; });
  }
  // The account as a start backed it up with group 7, then changed to group 8 since.
  void ChangeSinceTheStartsBackup() {
    LogInDemo();
    SetGroupId(7);
    Start(true);
    // The start's backup is taken on the store's own thread: of the account as it is then, so before what follows.
    Game().AwaitBackups();
    LogInDemo();
    SetGroupId(8);
  }
  std::string FirstMail() {
    return Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; });
  }
  // The first parameters of the mails of that row of the Mail table.
  std::vector<std::string> Told(int meta) {
    return Game().Read([meta](Call& call) {
      std::vector<std::string> texts;
      for (const auto& mail : call.account.mail_list) {
        if (mail->meta_id == meta) texts.push_back(mail->msg_param_list.empty() ? "" : mail->msg_param_list.front());
      }
      return texts;
    });
  }
  // The files of a folder, as a kill of the server leaves them: its databases with their logs.
  void Keep(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to.parent_path());
    fs::copy(from, to, fs::copy_options::recursive);
  }
  void PutBack(const fs::path& from, const fs::path& to) {
    Stop();
    Keep(from, to);
    // A process killed leaves its index of the log, which the next one builds anew.
    for (const auto& file : ListFiles(to)) {
      if (file.string().ends_with("-shm")) fs::remove(file);
    }
  }
  // What a bag extension changes: the bag, and the diamonds that it costs.
  std::tuple<int, int> Bag() {
    return Game().Read([](Call& call) { return std::tuple(call.user.equip_slot_id, call.user.dia_free); });
  }
};

// Runs the work in a process of its own, which ends as a kill would when the store reaches the step. Gives whether it
// did.
bool KilledAt(std::string_view step, const std::function<void()>& work) {
  constexpr int kKilled = 77;
  const pid_t child = fork();
  if (child == 0) {
    AccountStore::onStep = [step](std::string_view reached) {
      if (reached == step) _exit(kKilled);
    };
    try {
      work();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == kKilled;
}

// The names of the files of a folder that a step in part would leave.
std::vector<std::string> Drafts(const fs::path& folder) {
  std::vector<std::string> drafts;
  for (const auto& file : ListFiles(folder)) {
    const std::string name = file.filename().string();
    if (name.find(".draft") != std::string::npos || name.find(".restor") != std::string::npos) drafts.push_back(name);
  }
  return drafts;
}

bool Mentions(const test::SavedRows& rows, const std::string& idx) {
  return std::ranges::any_of(rows, [&](const auto& row) {
    return row.second.find(Format("\"equip_idx\":\"{0}\"", idx)) != std::string::npos;
  });
}

int CountOf(const std::vector<std::string>& keys, std::string_view kind) {
  return static_cast<int>(
      std::ranges::count_if(keys, [&](const std::string& key) { return key.find(kind) != std::string::npos; }));
}

int CountOf(const test::SavedRows& rows, std::string_view kind) {
  std::vector<std::string> keys;
  for (const auto& [key, body] : rows) keys.push_back(key);
  return CountOf(keys, kind);
}

// A read writes nothing, so it costs nothing on disk however large the save. A change writes the rows that it changed:
// a claim, its mail's row and the player's, not the rest of the account nor the records that it left alone.
TEST_F(ServerStorageOnDisk, OnlyWhatChangesIsWritten) {
  LogInAfterARestart();
  const auto [read, readGone] = Written([&] {
    for (int i = 0; i < 30; ++i) {
      ASSERT_EQ(Game().Handle("MailInfoReq", "{}", session, "read-" + std::to_string(i)).result, KTR_SUCCESS);
    }
  });
  EXPECT_TRUE(read.empty());
  EXPECT_TRUE(readGone.empty());
  const int mails = Game().Read([](Call& call) { return call.account.mail_list.Count(); });
  const auto [claim, claimGone] = Written([&] { EXPECT_EQ(Send(MailRewardReq{{FirstMail()}}).result, KTR_SUCCESS); });
  // Of the account's own row, the player's part that the claim paid into, not the whole.
  EXPECT_TRUE(claim.contains(Format("{0} record Account.user_info", Database().stem().string())));
  EXPECT_FALSE(claim.contains(Format("{0} record Account", Database().stem().string())));
  EXPECT_EQ(CountOf(claim, "TutorialProto"), 0);
  EXPECT_EQ(CountOf(claimGone, "Account.mail_list"), 1);
  EXPECT_EQ(CountOf(claim, "Account.mail_list"), 0);
  // Read back after a restart, and the home counts the missions that the claim has furthered, once.
  const std::string next = FirstMail();
  Start(true);
  LogInDemo();
  EXPECT_EQ(FirstMail(), next);
  EXPECT_EQ(Game().Read([](Call& call) { return call.account.mail_list.Count(); }), mails - 1);
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_SUCCESS);
}

// The records in the account's fields, which a login leaves alone.
std::string NestedRecords(Game& game) {
  return game.Read([](Call& call) {
    const Account& account = call.account;
    return records::Encode(account.user_setting_info) + records::Encode(account.edu_info) +
           records::Encode(account.defense_war) + records::Encode(account.shop_vip_exp_info) +
           std::to_string(account.user_info->lv) + std::to_string(account.user_info->gold_free);
  });
}

// A settings change writes its own small row. An account whose row holds the records of its fields, as rows were
// written before they had rows of their own, reads the same, and its first change gives each its row.
TEST_F(ServerStorageOnDisk, ASettingWritesItsOwnRow) {
  LogInAfterARestart();
  const auto change = [&](bool isOff) {
    Ok(UserSettingUpdateReq{.party_raid_noti_off_save = true, .party_raid_noti_off = isOff});
  };
  const std::string account = Format("{0} record Account", Database().stem().string());
  const std::string setting = account + ".user_setting_info";
  const auto [rows, gone] = Written([&] { change(true); });
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows.contains(setting));

  const std::string before = NestedRecords(Game());
  Stop();
  {
    server::Database db{Database()};
    std::string row;
    Database::Statement& own = db.Prepared("SELECT body FROM record WHERE name = 'Account'");
    while (own.Step()) row = own.Text(0);
    row.pop_back();
    Database::Statement& nested = db.Prepared("SELECT name, body FROM record WHERE name LIKE 'Account.%'");
    while (nested.Step()) row += Format(",\"{0}\":{1}", std::string(nested.Text(0)).substr(8), nested.Text(1));
    row += '}';
    db.Execute("DELETE FROM record WHERE name LIKE 'Account.%'");
    // As those servers wrote it, without a seal.
    db.Execute("DELETE FROM meta WHERE name = 'seal'; PRAGMA user_version = 1");
    db.Prepared("UPDATE record SET body = ?1, digest = ?2 WHERE name = 'Account'")
        .Bind(1, row)
        .Bind(2, RowDigest("Account", row))
        .Run();
  }
  Start(true);
  // The login writes the account's row, and so the records in it apart.
  const auto [first, firstGone] = Written([&] { LogInDemo(); });
  EXPECT_EQ(NestedRecords(Game()), before);
  EXPECT_TRUE(first.contains(account));
  EXPECT_TRUE(first.contains(setting));
  EXPECT_TRUE(first.contains(account + ".user_info"));
  const auto [second, secondGone] = Written([&] { change(false); });
  EXPECT_EQ(second.size(), 1u);
  EXPECT_TRUE(second.contains(setting));
  const std::string after = NestedRecords(Game());
  Start(true);
  LogInDemo();
  EXPECT_EQ(NestedRecords(Game()), after);
  EXPECT_NE(after, before);
}

// The list of servers shows her level as the account's rows hold it, after a change and after a restart, without
// decoding the account.
TEST_F(ServerStorageOnDisk, TheServersShowHerLevelAsWritten) {
  LogInAfterARestart();
  const auto listed = [&] { return Ok(ServerInfoReq{})->user_server_list.at(0)->lv; };
  Game().Edit([](Call& call) { call.user.lv = 33; });
  EXPECT_EQ(listed(), 33);
  EXPECT_THROW(Game().Edit([](Call& call) {
    call.user.lv = 34;
    Refuse(KTResult::BadParameter);
  }),
               Refusal);
  EXPECT_EQ(listed(), 33);
  Start(true);
  LogInDemo();
  EXPECT_EQ(listed(), 33);
}

// A change to one piece of equipment writes that piece, not the list; a request that fails puts it back.
TEST_F(ServerStorageOnDisk, AChangeToOnePieceWritesThatPiece) {
  LogInAfterARestart();
  const auto pieces = [&] { return Pieces(&EquipProto::enchant); };
  const auto before = pieces();
  ASSERT_GE(before.size(), 3u);
  const auto& [changed, enchant] = before[1];
  Game().Edit([](Call& call) { call.user.gold_free = 100'000'000; });
  const auto [rows, gone] =
      Written([&] { ASSERT_EQ(Send(EquipEnchantReq{.equip_idx = changed, .enchant_count = 1}).result, KTR_SUCCESS); });
  EXPECT_EQ(CountOf(rows, "Account.equips"), 1);
  EXPECT_TRUE(Mentions(rows, changed));
  EXPECT_EQ(CountOf(gone, "Account.equips"), 0);
  auto after = before;
  after[1].second = enchant + 1;
  EXPECT_EQ(pieces(), after);

  EXPECT_THROW(Game().Edit([&](Call& call) {
    call.Equip(before[2].first)->enchant += 5;
    Refuse(KTResult::BadParameter);
  }),
               Refusal);
  EXPECT_EQ(pieces(), after);
  Start(true);
  LogInDemo();
  EXPECT_EQ(pieces(), after);
}

// A summon writes the pieces it adds and a sale takes out the row of the last piece, which takes the sold one's place
// and row, not the list; a request that fails after taking some out puts each back in its place; and the list reads
// back the same, in the same order.
TEST_F(ServerStorageOnDisk, AddingOrRemovingPiecesWritesThosePieces) {
  LogInAfterARestart();
  const auto pieces = [&] { return Pieces(&EquipProto::equip_char_id); };
  const auto before = pieces();
  const auto unworn = std::ranges::find(before, 0, [](const auto& piece) { return piece.second; });
  const auto worn = std::ranges::find_if(before, [](const auto& piece) { return piece.second != 0; });
  ASSERT_NE(unworn, before.end());
  ASSERT_NE(worn, before.end());

  const auto row = Tables().GachaEquip().Get(1);
  Game().Edit([](Call& call) { call.user.dia_free = 1'000'000; });
  List<Ref<ItemChangeBaseProto>> summoned;
  const auto [summon, summonGone] = Written([&] {
    summoned = Ok(GachaEquipPickReq{.meta_id = row->Id, .pick_type = GachaPickType::SinglePick})->item_change_list;
  });
  const auto added = summoned.Find([](const auto& change) { return change->equip_change_add != nullptr; });
  ASSERT_TRUE(added);
  const std::string addedIdx = added->equip_change_add->equip->equip_idx;
  EXPECT_TRUE(Mentions(summon, addedIdx));
  for (const auto& [idx, wearer] : before) EXPECT_FALSE(Mentions(summon, idx)) << idx;

  const test::SavedRows held = Rows();
  const auto [sale, saleGone] = Written([&] { Ok(EquipItemSellReq{{unworn->first}}); });
  ASSERT_EQ(saleGone.size(), 1u);
  EXPECT_TRUE(Mentions({*held.find(saleGone.front())}, addedIdx));
  EXPECT_EQ(CountOf(sale, "Account.equips"), 1);
  EXPECT_TRUE(Mentions(sale, addedIdx));
  EXPECT_FALSE(Mentions(sale, unworn->first));
  auto after = before;
  after[unworn - before.begin()] = {addedIdx, 0};
  EXPECT_EQ(pieces(), after);

  // The sale refused at its second piece, which is worn, leaves the first where it was.
  const auto first = std::ranges::find(after, 0, [](const auto& piece) { return piece.second; });
  ASSERT_NE(first, after.end());
  EXPECT_EQ(Send(EquipItemSellReq{{first->first, worn->first}}).result, KTR_ITEM_ALREADY_EQUIP);
  EXPECT_EQ(pieces(), after);
  EXPECT_EQ(Game().Read([](Call& call) { return call.EquipsInBag(); }),
            std::ranges::count(after, 0, [](const auto& piece) { return piece.second; }));
  Start(true);
  LogInDemo();
  EXPECT_EQ(pieces(), after);
}

// Every piece of the list by its idx, whole, in the list's order.
using WholePieces = std::vector<std::pair<std::string, std::string>>;
WholePieces PiecesOf(Game& game) {
  return game.Read([](Call& call) {
    WholePieces all;
    for (const auto& piece : call.ReadEquips()) all.emplace_back(piece->equip_idx, records::Encode(piece));
    return all;
  });
}

WholePieces Sorted(WholePieces pieces) {
  std::ranges::sort(pieces);
  return pieces;
}

// However the pieces taken out lie in the list and whatever the call does beside, every other piece stays as it was,
// the bag counts what is left in it, a piece that changes after it moved is saved so, and the list reads back the same
// after a restart, in the same order; a sale refused leaves the list as it was.
TEST_F(ServerStorageOnDisk, TakingPiecesOutKeepsEveryOther) {
  LogInAfterARestart();
  constexpr int kGranted = 8;
  Game().Edit([](Call& call) {
    for (int count = 0; count < kGranted; ++count) GrantEquip(call, call.ReadEquips().front()->equip_id);
    call.TakeChanges();
  });
  struct Case {
    std::string name;
    // The places of those taken out in the list as it is, of so many.
    std::function<std::vector<int>(int count)> places;
    // Taken out in one call that adds a piece first, changes one that moved and takes the added one out again.
    bool isInOneCall = false;
    // The second of them is worn, which a sale refuses.
    bool isRefused = false;
  };
  const std::vector<Case> cases = {
      {"the middle", [](int count) { return std::vector{count / 2}; }},
      {"the end", [](int count) { return std::vector{count - 1}; }},
      {"the first", [](int) { return std::vector{0}; }},
      {"the middle, then the end", [](int count) { return std::vector{count / 2, count - 1}; }},
      {"the end, then the middle", [](int count) { return std::vector{count - 1, count / 2}; }},
      {"the two last, the later first", [](int count) { return std::vector{count - 1, count - 2}; }},
      {"in one call with others", [](int count) { return std::vector{count / 3, count - 1}; }, true},
      {"a worn one second", [](int count) { return std::vector{count / 2, count - 1}; }, false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<int> places = test.places(static_cast<int>(PiecesOf(Game()).size()));
    List<NullableString> sold;
    Game().Edit([&](Call& call) {
      for (const int at : places) sold.push_back(call.ReadEquips()[at]->equip_idx);
      for (const NullableString& idx : sold) call.Equip(idx)->equip_char_id = 0;
      if (test.isRefused) call.Equip(sold[1])->equip_char_id = MainChar(call)->char_id;
    });
    const WholePieces before = PiecesOf(Game());
    WholePieces expected = before;
    std::erase_if(expected, [&](const auto& piece) { return std::ranges::find(sold, piece.first) != sold.end(); });
    if (test.isRefused) {
      EXPECT_EQ(Send(EquipItemSellReq{{sold}}).result, KTR_ITEM_ALREADY_EQUIP);
      EXPECT_EQ(PiecesOf(Game()), before);
      continue;
    }
    if (test.isInOneCall) {
      std::string changed;
      Game().Edit([&](Call& call) {
        const std::string added = GrantEquip(call, call.ReadEquips().front()->equip_id)->equip_idx;
        call.TakeChanges();
        for (const NullableString& idx : sold) EXPECT_TRUE(call.RemoveEquip(idx));
        changed = call.ReadEquips()[places.front()]->equip_idx;
        call.Equip(changed)->enchant += 1;
        EXPECT_TRUE(call.RemoveEquip(added));
        EXPECT_FALSE(call.RemoveEquip(sold.front()));
      });
      const auto kept = std::ranges::find(expected, changed, [](const auto& piece) { return piece.first; });
      ASSERT_NE(kept, expected.end());
      const auto piece = records::Decode<EquipProto>(kept->second);
      piece->enchant += 1;
      kept->second = records::Encode(piece);
    } else {
      Ok(EquipItemSellReq{{sold}});
    }
    EXPECT_EQ(Sorted(PiecesOf(Game())), Sorted(expected));
    // The piece that has the first sold one's place now changes there.
    const WholePieces now = PiecesOf(Game());
    if (places.front() < std::ssize(now)) {
      Game().Edit([&](Call& call) { call.Equip(now[places.front()].first)->enchant += 2; });
    }
    const WholePieces after = PiecesOf(Game());
    const auto unworn = std::ranges::count_if(
        after, [](const auto& piece) { return piece.second.find("\"equip_char_id\":0") != std::string::npos; });
    EXPECT_EQ(Game().Read([](Call& call) { return call.EquipsInBag(); }), unworn);
    Start(true);
    LogInDemo();
    EXPECT_EQ(PiecesOf(Game()), after);
    EXPECT_EQ(Game().Read([](Call& call) { return call.EquipsInBag(); }), unworn);
  }
}

// Her pieces, megabytes of them, are read at her login after a start that only checked her file: each comes back whole
// and in its order.
TEST_F(ServerStorageOnDisk, MegabytesOfPiecesReadBackWholeAndInOrder) {
  constexpr std::size_t kBytes = 3'000'000;
  LogInAfterARestart();
  Game().Edit([](Call& call) {
    const Ref<const EquipProto> last = call.ReadEquips().back();
    auto& equips = call.Equips();
    for (std::size_t bytes = 0; bytes < kBytes;) {
      const Ref<EquipProto> copy = records::Clone(last);
      copy->equip_idx = call.NewIdx();
      copy->enchant = static_cast<int>(equips.size() % 10);
      bytes += records::Encode(copy).size();
      equips.push_back(copy);
    }
  });
  const WholePieces before = PiecesOf(Game());
  Start(true);
  LogInDemo();
  EXPECT_EQ(PiecesOf(Game()), before);
}

// A request is carried out once whatever repeats it: the same session after many other requests, a later session, or
// the old session after a restart. Another player who names the id has it carried out for herself.
TEST_F(ServerStorageOnDisk, ARepeatGetsItsAnswerWhateverTheSession) {
  constexpr std::string_view kExtend = "EquipSlotExtendReq";
  const auto repeat = [&] { return Game().Handle(kExtend, "{}", session, "extend"); };
  LogInDemo();
  const std::string made = session;
  const auto [slot, diamonds] = Bag();
  const Answer first = repeat();
  ASSERT_EQ(first.result, KTR_SUCCESS);
  const auto once = Bag();
  ASSERT_EQ(std::get<0>(once), slot + 1);

  struct Case {
    const char* name;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"after many other requests",
       [&] {
         for (int i = 0; i < 20; ++i) Game().Handle("MailInfoReq", "{}", session, Format("read-{0}", i));
       }},
      {"on a later session", [&] { LogInDemo(); }},
      {"on the old session after a restart",
       [&] {
         Start(true);
         session = made;
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    each.before();
    const Answer repeated = repeat();
    EXPECT_EQ(repeated.result, KTR_SUCCESS);
    EXPECT_EQ(repeated.body, first.body);
    LogInDemo();
    EXPECT_EQ(Bag(), once);
  }

  Ok(LoginReq{.platform_id = "other"});
  Relogin();
  ASSERT_EQ(Bag(), std::tuple(slot, diamonds));
  EXPECT_EQ(repeat().result, KTR_SUCCESS);
  EXPECT_EQ(Bag(), once);
}

// Nobody else on the machine may read a save, and its name does not give away the platform's id, which is all that a
// local server asks for at the login.
TEST_F(ServerStorageOnDisk, FilesAreTheUsersAloneAndNamedWithoutTheLogin) {
  chmod(folder.Path().c_str(), 0755);
  LogInDemo();
  const std::string claim = records::Encode(MailRewardReq{{FirstMail()}});
  EXPECT_EQ(Game().Handle("MailRewardReq", claim, session, "claim").result, KTR_SUCCESS);
  // While the server runs, its databases have their logs beside them.
  EXPECT_TRUE(FileExists(fs::path(Database()) += "-wal"));
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    const mode_t mode = StatOf(entry.path()).st_mode & 0777;
    EXPECT_EQ(mode, entry.is_directory() ? 0700 : 0600) << entry.path();
    EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::HasSubstr(ToHex("tester"))));
  }
  EXPECT_EQ(StatOf(folder.Path()).st_mode & 0777, 0700);
}

// However many accounts are being written beside it, with the game's lock let go as a change waits for the disk, the
// account that a change opens stays open for it: the store closes only the idle ones. One more than the store keeps
// open is written at once, all but the last held at the disk until the last is written.
TEST(AccountsWrittenAtOnce, TheOneOpenedLastIsNeverClosedUnderIt) {
  constexpr int kHeld = 80;
  // The store keeps as many open as the limit of open files allows: here fewer than are written.
  const LimitOfOpenFiles limit(512);
  const test::TempFolder folder;
  AccountStore store(folder / "accounts", {});
  const SavedAccount account({{"Account", records::Encode(Account{.user_info = Share(UserProto{.lv = 1})})}});
  const auto key = [](int at) { return AccountStore::KeyOf(Format("writer{0}", at), 1); };
  for (int at = 0; at <= kHeld; ++at) store.Add(key(at), account);
  const std::size_t userField = Account::kInfo.Find("user_info") - Account::kInfo.fields.data();
  std::mutex game;
  const auto change = [&](int at, const AccountStore::DiskWork& onDisk) {
    const records::AnyRecord changed = records::Clone(store.Find(key(at))->Kept(Account::kInfo));
    changed.As<Account>()->user_info->exp = at + 1;
    store.Put(key(at), {{changed, {userField}}}, {.what = "Req"}, nullptr, onDisk);
  };
  std::latch atTheDisk(kHeld);
  std::promise<void> lastWritten;
  const std::shared_future<void> isLastWritten = lastWritten.get_future().share();
  std::vector<std::jthread> writers;
  for (int at = 0; at < kHeld; ++at) {
    writers.emplace_back([&, at] {
      const std::lock_guard lock(game);
      change(at, [&](const std::function<void()>& write) {
        game.unlock();
        atTheDisk.count_down();
        isLastWritten.wait();
        write();
        game.lock();
      });
    });
  }
  atTheDisk.wait();
  {
    const std::lock_guard lock(game);
    change(kHeld, {});
  }
  lastWritten.set_value();
  writers.clear();
  for (int at = 0; at <= kHeld; ++at) EXPECT_EQ(AccountStore::Open(*store.Find(key(at)))->user_info->exp, at + 1);
}

// Players beside one whose disk work the store holds at a step, each on a session of her own.
class DiskWorkWithoutTheLock : public test::ServerTest {
 protected:
  template <records::Request T>
  KTResult SendOn(std::string& on, const T& request) {
    return Game().Handle(T::kName, records::Encode(request), on).result;
  }
  // A new player of that name, logged in on the first server; gives her session.
  std::string SignUp(const std::string& id, const std::string& name) {
    std::string on;
    EXPECT_EQ(SendOn(on, LoginReq{.platform_id = id}), KTR_SUCCESS);
    EXPECT_EQ(SendOn(on, UserRegisterReq{1, name, "Poppy", JobType::JT_SWORDMAN}), KTR_SUCCESS) << id;
    EXPECT_EQ(SendOn(on, UserLoginReq{1}), KTR_SUCCESS);
    return on;
  }
  std::int64_t UserIdx(const std::string& id) {
    std::string on;
    EXPECT_EQ(SendOn(on, LoginReq{.platform_id = id}), KTR_SUCCESS);
    EXPECT_EQ(SendOn(on, UserLoginReq{1}), KTR_SUCCESS);
    return Game().Read([](Call& call) { return call.user.user_idx; });
  }
  // Runs `work` on a thread of its own, which the store holds at the step while `meanwhile` runs on this one; gives how
  // many times the step was reached.
  int WhileHeldAt(std::string_view step, const std::function<void()>& work, const std::function<void()>& meanwhile) {
    // No backup is under way as the hook changes.
    Game().AwaitBackups();
    std::atomic<int> reached = 0;
    std::promise<void> held;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::once_flag told;
    const auto tell = [&] { std::call_once(told, [&] { held.set_value(); }); };
    AccountStore::onStep = [&, step](std::string_view at) {
      if (at != step || reached++ > 0) return;
      tell();
      released.wait();
    };
    std::jthread holder([&] {
      work();
      // One that never reached the step holds nobody up.
      tell();
    });
    held.get_future().wait();
    EXPECT_EQ(reached, 1) << "nothing reached " << step;
    if (reached == 1) meanwhile();
    release.set_value();
    holder.join();
    Game().AwaitBackups();
    AccountStore::onStep = nullptr;
    return reached;
  }
};

// The idle database that a change closes, beyond as many as the store keeps open, is closed without the game's lock:
// meanwhile another player is answered, and the player whose database it was has her next change written through a
// connection of its own, which holds it after a restart.
TEST_F(DiskWorkWithoutTheLock, AnIdleDatabaseIsClosedWhileOthersAreAnswered) {
  constexpr rlim_t kFiles = 300;
  const LimitOfOpenFiles limit(kFiles);
  // As many open as the store keeps under that limit, beside a backup's.
  const int keptOpen = static_cast<int>(DatabasePool(kFiles, kFiles).KeptOpen());
  const auto id = [](int at) { return Format("player{0}", at); };
  Start(false);
  std::vector<std::string> sessions;
  for (int at = 0; at <= keptOpen; ++at) sessions.push_back(SignUp(id(at), Format("Player{0}", at)));
  // The first was closed as the last was made; her change opens it again, and closes the second's, the longest idle.
  KTResult changed = KTR_DEFAULT;
  WhileHeldAt(
      "closing",
      [&] {
        changed =
            SendOn(sessions[0], UserSettingUpdateReq{.party_raid_noti_off_save = true, .party_raid_noti_off = true});
      },
      [&] {
        EXPECT_EQ(SendOn(sessions[2], UserLoginReq{1}), KTR_SUCCESS);
        EXPECT_EQ(SendOn(sessions[1], UserLoginReq{1}), KTR_SUCCESS);
        Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
      });
  EXPECT_EQ(changed, KTR_SUCCESS);
  Start(false);
  UserIdx(id(1));
  EXPECT_EQ(Game().Read([](Call& call) { return call.State<TutorialProto>().group_id; }), 7);
}

// A new account is written, opened and backed up without the game's lock: another player is answered meanwhile, and
// another registration goes on, with a number of its own. The key and the name are taken from the first: the same
// registration again, or another player's of the same name, is refused, and only the first is written.
TEST_F(DiskWorkWithoutTheLock, ANewAccountIsWrittenWhileOthersAreAnswered) {
  Start(false);
  std::string other = SignUp("other", "Other");
  Ok(LoginReq{.platform_id = "tester"});
  std::string again = session;
  std::string namesake;
  KTResult made = KTR_DEFAULT;
  const int written = WhileHeldAt(
      "added", [&] { made = Send(UserRegisterReq{1, "Tester", "Poppy", JobType::JT_SWORDMAN}).result; },
      [&] {
        EXPECT_EQ(SendOn(other, UserLoginReq{1}), KTR_SUCCESS);
        EXPECT_EQ(SendOn(again, UserRegisterReq{1, "Tester", "Poppy", JobType::JT_SWORDMAN}), KTR_CREATE_ALREADY_USER);
        EXPECT_EQ(SendOn(namesake, LoginReq{.platform_id = "namesake"}), KTR_SUCCESS);
        EXPECT_EQ(SendOn(namesake, UserNameCheckReq{1, "Tester"}), KTR_CREATE_USE_USER_NAME);
        EXPECT_EQ(SendOn(namesake, UserRegisterReq{1, "Tester", "Poppy", JobType::JT_SWORDMAN}),
                  KTR_CREATE_USE_USER_NAME);
        SignUp("beside", "Beside");
      });
  EXPECT_EQ(made, KTR_SUCCESS);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(SendOn(namesake, UserLoginReq{1}), UnknownUser);
  EXPECT_FALSE(FileExists(folder / "accounts" / (AccountStore::KeyOf("namesake", 1) + ".db")));
  const Ref<UserProto> tester = Relogin()->user_info;
  EXPECT_EQ(tester->user_name, "Tester");
  EXPECT_NE(tester->user_idx, UserIdx("beside"));
}

// An account that the start could not open is opened and read at her login without the game's lock: another player is
// answered meanwhile.
TEST_F(DiskWorkWithoutTheLock, AnAccountOpensAtALoginWhileOthersAreAnswered) {
  Start(false);
  SignUp("tester", "Tester");
  SignUp("other", "Other");
  Stop();
  test::ExpectError("cannot be opened for now");
  test::AllowError("order book");
  {
    const test::FileLimit files(2);
    Start(false);
  }
  std::string other;
  EXPECT_EQ(SendOn(other, LoginReq{.platform_id = "other"}), KTR_SUCCESS);
  KTResult opened = KTR_DEFAULT;
  EXPECT_EQ(WhileHeldAt(
                "opened", [&] { opened = Send(LoginReq{.platform_id = "tester"}).result; },
                [&] { EXPECT_EQ(SendOn(other, UserLoginReq{1}), KTR_SUCCESS); }),
            1);
  EXPECT_EQ(opened, KTR_SUCCESS);
  EXPECT_EQ(Relogin()->user_info->user_name, "Tester");
}

// A repeat is answered while the answers given the account after it come to less than a megabyte, whatever their
// sizes, before a restart and after.
TEST(KeptAnswersOfAnAccount, LastWhileLessThanAMegabyteCameAfter) {
  const std::string key = AccountStore::KeyOf("tester", 1);
  const SavedAccount account({{"Account", records::Encode(Account{.user_info = Share(UserProto{.lv = 1})})}});
  for (const std::size_t size : {std::size_t{40'000}, std::size_t{130'000}, std::size_t{300'001}}) {
    SCOPED_TRACE(size);
    const test::TempFolder folder;
    constexpr int kCount = 40;
    const auto isKept = [&](const KeptAnswers& kept, int i) {
      return kept.Find(key, "Req", Format("id-{0}", i)) != nullptr;
    };
    {
      KeptAnswers kept;
      AccountStore store(folder / "accounts", [&](const std::string& owner, const JournalledAnswer& answer) {
        kept.Remember(owner, answer);
      });
      store.Add(key, account);
      const std::size_t userField = Account::kInfo.Find("user_info") - Account::kInfo.fields.data();
      for (int i = 0; i < kCount; ++i) {
        const records::AnyRecord changed = records::Clone(store.Find(key)->Kept(Account::kInfo));
        changed.As<Account>()->user_info->exp = i + 1;
        const JournalledAnswer answer{"session",
                                      Share(GivenAnswer{Format("id-{0}", i), "Req", std::string(size, 'x')})};
        store.Put(key, {{changed, {userField}}}, {.what = "Req"}, &answer);
        kept.Remember(key, answer);
      }
      for (int i = 0; i < kCount; ++i) EXPECT_EQ(isKept(kept, i), (kCount - 1 - i) * size < kKeptAnswerBytes) << i;
    }
    KeptAnswers restarted;
    const AccountStore store(folder / "accounts", [&](const std::string& owner, const JournalledAnswer& answer) {
      restarted.Remember(owner, answer);
    });
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(isKept(restarted, i), (kCount - 1 - i) * size < kKeptAnswerBytes) << "after a restart " << i;
    }
  }
}

// A save that fails its checks, by a damaged page or a damaged row, or one removed with its backup kept, comes back
// from its last good backup: she hears by mail of the time that it came back to, and the store's orders settled since
// are delivered again, once. What was damaged is kept aside as it was. With its backup gone too, a new game starts,
// which she is told of, and the store's orders come to it.
TEST_F(ServerStorageOnDisk, ADamagedSaveComesBackFromItsBackupWithItsOrders) {
  LogInDemo();
  Settle("before the backup");
  // A change a quarter of an hour on is backed up.
  PassSeconds(16 * 60);
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  Game().AwaitBackups();
  PassSeconds(60);
  Settle("since the backup");
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 8; });
  const std::size_t mails = Mails();
  Stop();
  const fs::path prepared = folder / "prepared";
  fs::create_directory(prepared);
  for (const char* part : {"accounts", "backups"})
    fs::copy(folder / part, prepared / part, fs::copy_options::recursive);
  const auto told = [&](int meta) {
    return Game().Read([meta](Call& call) {
      std::vector<std::string> texts;
      for (const auto& mail : call.account.mail_list) {
        if (mail->meta_id == meta) texts.push_back(mail->msg_param_list.empty() ? "" : mail->msg_param_list.front());
      }
      return texts;
    });
  };

  const auto damageRow = [&] {
    server::Database db{Database()};
    db.Execute("UPDATE record SET body = replace(body, '\"group_id\":8', '\"group_id\":9')");
  };
  const auto damagePage = [&] {
    std::string bytes = ReadFile(Database());
    for (std::size_t page = 4096; page + 64 < bytes.size(); page += 4096) bytes.replace(page, 64, 64, '\xff');
    WriteFile(Database(), bytes);
  };
  const auto removeIt = [&] { fs::remove(Database()); };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a damaged row", damageRow}, {"a damaged page", damagePage}, {"removed", removeIt}};
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(Accounts());
    fs::remove_all(folder / "backups");
    fs::remove_all(folder / "damaged");
    for (const char* part : {"accounts", "backups"})
      fs::copy(prepared / part, folder / part, fs::copy_options::recursive);
    damage();
    const std::optional<std::string> damaged = TryReadFile(Database());
    test::ExpectError(damaged ? "is damaged" : "is missing");
    test::ExpectError("is restored");
    Start(true);
    LogInDemo();
    EXPECT_EQ(GroupId(), 7);
    const auto restored = told(14);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_THAT(restored.front(), testing::StartsWith("2026-01-07 "));
    // The backup's mail for the order before it, the order since delivered again, and the mail that tells.
    EXPECT_EQ(Game().Read([](Call& call) { return call.account.mail_list.size(); }), mails + 1);
    if (damaged) EXPECT_TRUE(TryReadFile(folder / "damaged" / Database().filename()) == damaged);
    // Told and delivered once.
    Start(true);
    LogInDemo();
    EXPECT_EQ(told(14).size(), 1u);
    EXPECT_EQ(Game().Read([](Call& call) { return call.account.mail_list.size(); }), mails + 1);
    Stop();
  }

  Stop();
  fs::remove_all(Accounts());
  fs::remove_all(folder / "backups");
  test::ExpectError("are gone");
  LogInDemo();
  EXPECT_EQ(told(15).size(), 1u);
  EXPECT_EQ(GroupId(), 0);
  // A new demo account has its own mail; both orders come to it.
  const std::size_t fresh = Game().Read([](Call& call) { return call.account.mail_list.size(); });
  Stop();
  fs::remove_all(Accounts());
  fs::remove_all(folder / "backups");
  fs::remove(folder / "orders.db");
  LogInDemo();
  EXPECT_EQ(Game().Read([](Call& call) { return call.account.mail_list.size(); }), fresh - 3);
}

// A row whose digest holds but that no record reads, as an empty body, junk, a null item or a field of another type
// leaves it, is damage as much as a failed digest: the account comes back from its backup and she is told, at a start
// that goes on serving.
TEST_F(ServerStorageOnDisk, ARowThatCannotBeReadUnderItsDigestIsRestoredAndTold) {
  ChangeSinceTheStartsBackup();
  Stop();
  const fs::path prepared = folder / "prepared";
  for (const char* part : {"accounts", "backups"}) Keep(folder / part, prepared / part);
  // Each writes its body into a row with that body's digest, as a faulty server would.
  const auto putRecord = [&](const std::string& name, const std::string& body) {
    server::Database db{Database()};
    db.Prepared("INSERT OR REPLACE INTO record(name, body, digest) VALUES(?1, ?2, ?3)")
        .Bind(1, name)
        .Bind(2, body)
        .Bind(3, RowDigest(name, body))
        .Run();
  };
  const auto putItem = [&](const std::string& body) {
    server::Database db{Database()};
    server::Database::Statement& first = db.Prepared("SELECT seq FROM item WHERE list = 'Account.equips' ORDER BY seq");
    ASSERT_TRUE(first.Step());
    const std::int64_t seq = first.Int(0);
    first.Run();
    db.Prepared("UPDATE item SET body = ?1, digest = ?2 WHERE list = 'Account.equips' AND seq = ?3")
        .Bind(1, body)
        .Bind(2, RowDigest(Format("Account.equips#{0}", seq), body))
        .Bind(3, seq)
        .Run();
  };
  const auto putOrder = [&](const std::string& body) {
    server::Database db{Database()};
    db.Prepared("INSERT INTO settled(order_id, body, digest) VALUES('an order', ?1, ?2)")
        .Bind(1, body)
        .Bind(2, RowDigest("an order", body))
        .Run();
  };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"an empty body", [&] { putRecord("RefreshShopState", ""); }},
      {"junk in a record", [&] { putRecord("RefreshShopState", "{\"goods\":[{\"id\""); }},
      {"junk in an item", [&] { putItem("{\"equip_idx\":"); }},
      {"a null item", [&] { putItem("null"); }},
      {"a field of another type", [&] { putItem("{\"equip_idx\":\"1\",\"enchant\":\"high\"}"); }},
      {"a null record", [&] { putRecord("Account", "null"); }},
      {"junk in an order", [&] { putOrder("{\"order_id\":7"); }},
      {"no number where one goes",
       [&] {
         server::Database db{Database()};
         db.Execute(Format("UPDATE meta SET body = 'soon', digest = {0} WHERE name = 'changed_at'",
                           RowDigest("changed_at", "soon")));
       }},
  };
  for (const auto& [name, damage] : cases) {
    SCOPED_TRACE(name);
    Stop();
    for (const char* part : {"accounts", "backups"}) Keep(prepared / part, folder / part);
    fs::remove_all(folder / "damaged");
    damage();
    test::ExpectError("is damaged");
    test::ExpectError("is restored");
    LogInDemo();
    EXPECT_EQ(GroupId(), 7);
    EXPECT_EQ(Told(14).size(), 1u);
    EXPECT_EQ(Send(MailInfoReq{}).result, KTR_SUCCESS);
    EXPECT_TRUE(FileExists(folder / "damaged" / Database().filename()));
  }
}

// A record that cannot be read, met as a request runs, fails that request: the call puts back what it changed as the
// error unwinds, and nothing ends the server.
TEST_F(ServerStorageOnDisk, ACallUnwindsSafelyPastARecordThatCannotBeRead) {
  LogInDemo();
  SavedAccount::Texts texts = Game().Read([](Call& call) { return call.Save(); }).Json();
  texts["RefreshShopState"] = "";
  const SavedAccount saved(texts);
  const SeasonContent season;
  const std::int64_t gold = Game().Read([](Call& call) { return call.user.gold_free; });
  EXPECT_ANY_THROW({
    Call call(Tables(), season, saved);
    call.user.gold_free += 100;
    call.State<RefreshShopState>();
  });
  EXPECT_EQ(saved.Kept(Account::kInfo).As<Account>()->user_info->gold_free, gold);
}

// The order book answers for itself. Damaged alone, in any page of its tree or cut short, it goes aside and comes back
// from its backup, or else from the accounts' own orders, while her account opens as it was, told of nothing, a new
// player's first login makes hers, and a purchase is delivered, once.
TEST_F(ServerStorageOnDisk, ADamagedOrderBookShutsNoOneOutAndStopsNoPurchase) {
  constexpr std::size_t kPage = 4096;
  LogInDemo();
  Settle("before");
  const std::size_t mails = Mails();
  Stop();
  const fs::path book = folder / "orders.db";
  const fs::path prepared = folder / "prepared";
  for (const char* part : {"accounts", "backups"}) Keep(folder / part, prepared / part);
  const std::string sound = ReadFile(book);
  ASSERT_GE(sound.size(), 4 * kPage);
  ASSERT_TRUE(FileExists(folder / "backups" / "book" / "orders.db"));

  const auto flip = [&](std::size_t page) {
    return [&, page] {
      std::string bytes = sound;
      for (std::size_t at = page * kPage; at < (page + 1) * kPage; ++at) bytes[at] = static_cast<char>(~bytes[at]);
      WriteFile(book, bytes);
    };
  };
  const std::pair<const char*, std::function<void()>> damages[] = {
      {"page 0 flipped", flip(0)},
      {"page 1 flipped", flip(1)},
      {"page 2 flipped", flip(2)},
      {"page 3 flipped", flip(3)},
      {"cut to half", [&] { WriteFile(book, sound.substr(0, sound.size() / 2)); }}};
  test::ExpectError("the order book is damaged");
  test::AllowError("the order book");
  for (const bool hasBackup : {true, false}) {
    for (const auto& [name, damage] : damages) {
      SCOPED_TRACE(Format("{0}, {1}", name, hasBackup ? "with its backup" : "without"));
      Stop();
      for (const char* part : {"accounts", "backups"}) Keep(prepared / part, folder / part);
      fs::remove_all(folder / "damaged");
      if (!hasBackup) fs::remove_all(folder / "backups" / "book");
      damage();
      const std::string damaged = ReadFile(book);
      LogInDemo();
      EXPECT_THAT(Told(14), testing::IsEmpty());
      EXPECT_EQ(Mails(), mails);
      EXPECT_TRUE(TryReadFile(folder / "damaged" / "orders.db") == damaged);
      EXPECT_FALSE(FileExists(folder / "damaged" / Database().filename()));
      Settle(Format("after, {0}", name));
      EXPECT_EQ(Mails(), mails + 1);
      // Mended whole: the next start finds nothing to mend, deliver or tell.
      Start(true);
      const int errors = test::ErrorCount("the order book");
      LogInDemo();
      EXPECT_EQ(test::ErrorCount("the order book"), errors);
      EXPECT_EQ(Mails(), mails + 1);
      EXPECT_THAT(Told(14), testing::IsEmpty());
      EXPECT_EQ(Send(LoginReq{.platform_id = "newcomer"}).result, KTR_SUCCESS);
      EXPECT_EQ(Send(UserLoginReq{1}).result, KTR_SUCCESS);
    }
  }
}

// A book that cannot be written shuts no one out, and refuses a purchase whole, so that the store gives the money back,
// with what is so: the device would not let it be written, not that its disk is full. Once it can be written again,
// purchases go through.
TEST_F(ServerStorageOnDisk, AnOrderBookThatCannotBeWrittenRefusesThePurchaseWhole) {
  LogInDemo();
  Settle("before");
  const std::size_t mails = Mails();
  Stop();
  const fs::path book = folder / "orders.db";
  fs::remove(book);
  fs::create_directory(book);
  test::AllowError("the order book");
  test::ExpectError("is refused");
  LogInDemo();
  EXPECT_EQ(Mails(), mails);
  const auto row = Tables().ShopDia().Get(0);
  KTResult refusal = KTR_SUCCESS;
  ASSERT_TRUE(Game().SettlePurchase(
      session, {.orderId = "refused", .productId = row->GoogleProductID, .rowId = row->Id}, &refusal));
  EXPECT_EQ(refusal, KTR_EXCEPTION_SHARD_MAPPER);
  EXPECT_EQ(Mails(), mails);
  Stop();
  fs::remove(book);
  Settle("refused");
  EXPECT_EQ(Mails(), mails + 1);
}

// An order that the book holds and that no shop sells any more comes to nothing, once, and her login goes on.
TEST_F(ServerStorageOnDisk, AnOrderThatCannotBeDeliveredAgainLeavesHerLoginBe) {
  LogInDemo();
  const std::size_t mails = Mails();
  Stop();
  {
    server::Database book{folder / "orders.db"};
    const std::string key = AccountStore::KeyOf("tester", 1);
    const std::string body = records::Encode(SettledOrder{"gone", "no longer sold", 999'999});
    book.Prepared("INSERT INTO settled(order_id, account, body, digest) VALUES(?1, ?2, ?3, ?4)")
        .Bind(1, "gone")
        .Bind(2, key)
        .Bind(3, body)
        .Bind(4, server::RowDigest(key, body))
        .Run();
    // Sealed as it is, as the server that wrote it would have.
    server::PutSeal(book, server::ReadBookSeal(book).rows);
  }
  LogInDemo();
  EXPECT_EQ(Mails(), mails);
  EXPECT_TRUE(Game().Read([](Call& call) { return call.State<RestoredAccount>().orders.empty(); }));
  // The account holds it as settled, so that the next opening has nothing to deliver.
  EXPECT_TRUE(Rows().contains(Format("{0} settled gone", AccountStore::KeyOf("tester", 1))));
}

// Damaged together with an account, the book is mended and the account alone restored, with the order that its backup
// lacks and the book's backup holds; the other account opens as it was.
TEST_F(ServerStorageOnDisk, ADamagedOrderBookAndAccountRestoreThatAccountAlone) {
  LogInDemo();
  Settle("since her backup");
  const std::size_t mails = Mails();
  Ok(LoginReq{.platform_id = "other"});
  Relogin();
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 5; });
  const fs::path other = Accounts() / (AccountStore::KeyOf("other", 1) + ".db");
  Stop();
  for (const fs::path& file : {folder / "orders.db", Database()}) {
    std::string bytes = ReadFile(file);
    for (std::size_t page = 4096; page + 64 < bytes.size(); page += 4096) bytes.replace(page, 64, 64, '\xff');
    WriteFile(file, bytes);
  }
  test::ExpectError("the order book is damaged");
  test::ExpectError("the order book is restored");
  test::ExpectError("is damaged");
  test::ExpectError("is restored");
  LogInDemo();
  EXPECT_EQ(Told(14).size(), 1u);
  // The order delivered again, and the mail that tells.
  EXPECT_EQ(Mails(), mails + 1);
  EXPECT_TRUE(FileExists(folder / "damaged" / Database().filename()));
  EXPECT_FALSE(FileExists(folder / "damaged" / other.filename()));
  Ok(LoginReq{.platform_id = "other"});
  Relogin();
  EXPECT_EQ(GroupId(), 5);
  EXPECT_THAT(Told(14), testing::IsEmpty());
}

// A damaged frame of an account's log, or its damaged header, would take back without a word every change from it on:
// she hears that her account is as it was before, and the store's orders since, which the order book holds, come
// again, once. A damaged last frame loses the order that it held, which comes again as well.
TEST_F(ServerStorageOnDisk, ADamagedLogTellsWhatItTookBackAndDeliversItsOrdersAgain) {
  constexpr std::size_t kHeader = 32;
  constexpr std::size_t kFrame = 24 + 4096;
  LogInDemo();
  Start(true);
  LogInDemo();
  for (const char* order : {"B", "C", "D"}) Settle(order);
  const std::size_t mails = Mails();
  const fs::path killed = folder / "killed";
  Keep(Accounts(), killed);
  const fs::path log = fs::path(Database()) += "-wal";
  const std::pair<const char*, std::function<std::size_t(std::size_t size)>> cases[] = {
      {"a frame", [](std::size_t) { return kHeader + 24 + 100; }},
      {"the header", [](std::size_t) { return std::size_t{12}; }},
      {"the last frame", [](std::size_t size) { return size - 100; }},
  };
  for (const auto& [name, at] : cases) {
    SCOPED_TRACE(name);
    PutBack(killed, Accounts());
    std::string bytes = ReadFile(log);
    ASSERT_GE(bytes.size(), kHeader + 3 * kFrame);
    bytes[at(bytes.size())] ^= 0x5a;
    WriteFile(log, bytes);
    test::AllowError("damaged log");
    test::ExpectError("is told of");
    LogInDemo();
    EXPECT_EQ(Told(14).size(), 1u);
    const auto orders = Game().Read([](Call& call) { return call.State<StoreState>().settled_orders; });
    for (const char* order : {"B", "C", "D"}) EXPECT_TRUE(orders.Contains(order)) << order;
    EXPECT_EQ(Mails(), mails + 1);
    Start(true);
    LogInDemo();
    EXPECT_EQ(Told(14).size(), 1u);
    EXPECT_EQ(Mails(), mails + 1);
  }
}

// A frame of her last change damaged before its commit, which stays whole: a power cut keeps what it tears in the
// order written, so that change was synced, and may have been answered. Whatever the witness says, as answered,
// behind by one or at 0 as a power cut may leave it unsynced, she is told, and its order comes again, once.
TEST_F(ServerStorageOnDisk, ADamagedFrameBeforeTheLastCommitIsToldWhateverTheWitnessSays) {
  constexpr std::size_t kHeader = 32;
  constexpr std::size_t kFrame = 24 + 4096;
  LogInAfterARestart();
  for (const char* order : {"B", "C"}) Settle(order);
  const fs::path beforeD = folder / "before D";
  Keep(Accounts(), beforeD);
  Settle("D");
  const std::size_t mails = Mails();
  const fs::path afterD = folder / "after D";
  Keep(Accounts(), afterD);
  const fs::path log = fs::path(Database()) += "-wal";
  const fs::path witness = fs::path(Database()) += "-answered";
  const std::size_t framesBeforeD = (fs::file_size(beforeD / log.filename()) - kHeader) / kFrame;
  ASSERT_GE((fs::file_size(afterD / log.filename()) - kHeader) / kFrame, framesBeforeD + 2) << "D writes one frame";
  const auto atZero = [&] {
    constexpr std::int64_t kNone = 0;
    const std::int64_t words[] = {
        kNone, RowDigest("answered", std::string_view(reinterpret_cast<const char*>(&kNone), sizeof kNone))};
    WriteFile(witness, std::string_view(reinterpret_cast<const char*>(words), sizeof words));
  };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"as answered", [] {}},
      {"behind by one",
       [&] { fs::copy_file(beforeD / witness.filename(), witness, fs::copy_options::overwrite_existing); }},
      {"at 0", atZero},
  };
  test::ExpectError("damaged log");
  test::ExpectError("is told of");
  for (const auto& [name, age] : cases) {
    SCOPED_TRACE(name);
    PutBack(afterD, Accounts());
    age();
    // The first frame of D's change, and not its commit.
    std::string bytes = ReadFile(log);
    bytes[kHeader + framesBeforeD * kFrame + 24 + 100] ^= 0x5a;
    WriteFile(log, bytes);
    LogInDemo();
    EXPECT_EQ(Told(14).size(), 1u);
    const auto orders = Game().Read([](Call& call) { return call.State<StoreState>().settled_orders; });
    for (const char* order : {"B", "C", "D"}) EXPECT_TRUE(orders.Contains(order)) << order;
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_TRUE(FileExists(folder / "damaged" / log.filename()));
    Stop();
    fs::remove_all(folder / "damaged");
  }
}

// The log read as SQLite reads it, as SQLite wrote it: the frames of an earlier log that a checkpoint left behind a
// log begun again are no damage, a torn last commit loses nothing that a commit follows, a damaged frame with a commit
// after it loses it, which a power cut never leaves, and the header torn before a commit may have lost nothing.
TEST(ReadingALog, TellsAnEarlierLogAndATornTailFromLostCommits) {
  constexpr std::size_t kHeader = 32;
  constexpr std::size_t kFrame = 24 + 4096;
  test::TempFolder folder;
  const fs::path file = folder / "a.db";
  const fs::path log = folder / "a.db-wal";
  const fs::path read = folder / "read.db-wal";
  const auto stateOf = [&](const std::string& bytes) {
    WriteFile(read, bytes);
    return ReadLog(read, file);
  };
  server::Database db(file);
  db.Execute("CREATE TABLE t(x)");
  for (int i = 0; i < 12; ++i) db.Execute("INSERT INTO t VALUES(randomblob(6000))");
  const std::string written = ReadFile(log);
  const std::size_t frames = (written.size() - kHeader) / kFrame;
  ASSERT_GE(frames, 12u);
  const auto damaged = [&](std::initializer_list<std::size_t> at) {
    std::string bytes = written;
    for (const std::size_t frame : at) bytes[kHeader + frame * kFrame + 24 + 100] ^= 0x5a;
    return bytes;
  };
  // As a power cut leaves the header of a log begun again over frames already taken into the file, which SQLite then
  // reads none of.
  std::string headerTorn = written;
  headerTorn[12] ^= 0x01;
  const std::pair<const char*, std::pair<std::string, LogState>> cases[] = {
      {"as written", {written, LogState::Whole}},
      {"its last commit torn", {damaged({frames - 1}), LogState::CutShort}},
      {"its last commit torn after another frame", {damaged({frames - 3, frames - 1}), LogState::CutShort}},
      {"a frame of its last change damaged before its commit", {damaged({frames - 2}), LogState::LosesCommits}},
      {"its header torn", {headerTorn, LogState::MayBeTorn}},
      {"a frame damaged before commits", {damaged({2}), LogState::LosesCommits}},
  };
  for (const auto& [name, log] : cases) EXPECT_EQ(stateOf(log.first), log.second) << name;
  db.Execute("PRAGMA wal_checkpoint(RESTART)");
  db.Execute("INSERT INTO t VALUES(1)");
  const std::string begunAgain = ReadFile(log);
  ASSERT_EQ(begunAgain.size(), written.size());
  ASSERT_NE(begunAgain.substr(16, 8), written.substr(16, 8)) << "the log did not begin again";
  EXPECT_EQ(stateOf(begunAgain), LogState::Whole);
  db.LeaveAsItIs();
}

// A restore, a backup and a first login killed at any of their steps are finished or undone at the next start: she is
// told of a restore once, with the order since the backup delivered again, whatever step the kill came at; a backup
// cut short leaves the last one standing; a first login cut short leaves no account, and the next makes it.
TEST_F(ServerStorageOnDisk, AKillAtAnyStepIsFinishedOrUndoneAtTheNextStart) {
  LogInDemo();
  Settle("before the backup");
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  Start(true);
  // The start's backup is taken on the store's own thread: of the account as it is then, so before what follows.
  Game().AwaitBackups();
  LogInDemo();
  Settle("since the backup");
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 8; });
  const std::size_t mails = Mails();
  Stop();
  const fs::path prepared = folder / "prepared";
  for (const char* part : {"accounts", "backups"}) Keep(folder / part, prepared / part);
  const auto prepare = [&] {
    Stop();
    for (const char* part : {"accounts", "backups"}) Keep(prepared / part, folder / part);
    fs::remove_all(folder / "damaged");
  };
  const auto damage = [&] {
    server::Database db{Database()};
    db.Execute("UPDATE record SET body = replace(body, '\"group_id\":8', '\"group_id\":9')");
  };
  test::AllowError("");

  for (const char* step : {"restore copied", "restore told", "restore ready", "restore aside"}) {
    SCOPED_TRACE(step);
    prepare();
    damage();
    const std::string damaged = ReadFile(Database());
    EXPECT_TRUE(KilledAt(step, [&] { Start(true); }));
    LogInDemo();
    EXPECT_EQ(GroupId(), 7);
    EXPECT_EQ(Told(14).size(), 1u);
    EXPECT_EQ(Mails(), mails + 1);
    EXPECT_TRUE(TryReadFile(folder / "damaged" / Database().filename()) == damaged);
    EXPECT_THAT(Drafts(Accounts()), testing::IsEmpty());
  }

  // The start backs up the account changed since its last backup, on the store's own thread.
  const auto startAndBackUp = [&] {
    Start(true);
    Game().AwaitBackups();
  };
  for (const char* step : {"backup copied", "backup rotated"}) {
    SCOPED_TRACE(step);
    prepare();
    EXPECT_TRUE(KilledAt(step, startAndBackUp));
    startAndBackUp();
    EXPECT_THAT(Drafts(folder / "backups"), testing::IsEmpty());
    Stop();
    damage();
    LogInDemo();
    EXPECT_EQ(GroupId(), 8);
    EXPECT_EQ(Told(14).size(), 1u);
  }

  for (const char* step : {"draft written", "draft sealed", "added"}) {
    SCOPED_TRACE(step);
    Stop();
    for (const char* part : {"accounts", "backups", "damaged"}) fs::remove_all(folder / part);
    fs::remove(folder / "orders.db");
    EXPECT_TRUE(KilledAt(step, [&] { LogInDemo(); }));
    Start(true);
    EXPECT_THAT(Drafts(Accounts()), testing::IsEmpty());
    EXPECT_EQ(FileExists(Database()), std::string_view(step) == "added");
    LogInDemo();
    EXPECT_EQ(GroupId(), 0);
  }
}

// A change that makes a backup due is answered without waiting for it: the copy is taken after, on the store's own
// thread, whole and checked, in place of the last, which is kept as the one before.
TEST_F(ServerStorageOnDisk, ABackupDueIsTakenAfterTheAnswer) {
  LogInAfterARestart();
  // The start's own backup, of the account changed before it.
  Game().AwaitBackups();
  const fs::path backups = folder / "backups";
  const test::SavedRows atStart = test::ReadBackedUpRows(backups);
  std::promise<void> reached;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const std::thread::id requests = std::this_thread::get_id();
  bool isOnTheRequestsPath = false;
  AccountStore::onStep = [&](std::string_view step) {
    if (step != "backup copied") return;
    if (std::this_thread::get_id() == requests) {
      isOnTheRequestsPath = true;
      return;
    }
    reached.set_value();
    released.wait();
  };
  PassSeconds(16 * 60);
  EXPECT_EQ(Send(MailRewardReq{{FirstMail()}}).result, KTR_SUCCESS);
  EXPECT_FALSE(isOnTheRequestsPath);
  reached.get_future().wait();
  // Held after its copy: the backup in place is still the start's.
  EXPECT_EQ(test::ReadBackedUpRows(backups), atStart);
  release.set_value();
  Game().AwaitBackups();
  AccountStore::onStep = nullptr;

  EXPECT_THAT(Drafts(backups), testing::IsEmpty());
  const fs::path backup = backups / Database().filename();
  EXPECT_TRUE(server::Database(backup, server::Database::Access::Unchanging).IsWhole());
  // Read at the start and here, it has no log or index beside it that the next backup would take for its own.
  for (const char* end : {"-wal", "-shm"}) EXPECT_FALSE(FileExists(fs::path(backup) += end)) << end;
  EXPECT_EQ(test::ReadBackedUpRows(backups), Rows());
  EXPECT_TRUE(FileExists(fs::path(backup) += ".1"));
  // What she claimed comes back with it.
  const std::string next = FirstMail();
  Stop();
  for (const char* end : {"", "-wal", "-shm"}) fs::remove(fs::path(Database()) += end);
  test::ExpectError("is missing");
  test::ExpectError("is restored");
  LogInDemo();
  EXPECT_EQ(FirstMail(), next);
}

// A database removed while its log stays comes back from its backup, and the stale log is kept aside, never read over
// the backup.
TEST_F(ServerStorageOnDisk, ALogLeftWithoutItsDatabaseIsNotReadOverTheBackup) {
  ChangeSinceTheStartsBackup();
  const fs::path killed = folder / "killed";
  Keep(Accounts(), killed);
  PutBack(killed, Accounts());
  const fs::path log = fs::path(Database()) += "-wal";
  const std::string stale = ReadFile(log);
  fs::remove(Database());
  test::ExpectError("is missing");
  test::ExpectError("is restored");
  LogInDemo();
  EXPECT_EQ(GroupId(), 7);
  EXPECT_EQ(Told(14).size(), 1u);
  EXPECT_TRUE(TryReadFile(folder / "damaged" / log.filename()) == stale);
  Start(true);
  LogInDemo();
  EXPECT_EQ(GroupId(), 7);
  EXPECT_EQ(Told(14).size(), 1u);
}

// A save from before, with lines in its journal and answers on them and kept apart, comes into its database once with
// every figure, and its files go aside as they were. No later start rewrites it.
TEST_F(ServerStorageOnDisk, ASaveFromBeforeComesAcrossWithEveryFigure) {
  LogInDemo();
  Account account = *records::Clone(Game().Read([](Call& call) { return Share(call.account); }));
  Stop();
  fs::remove_all(Accounts());
  const std::string key = AccountStore::KeyOf("tester", 1);
  ASSERT_GE(account.equips.size(), 2u);
  const std::string sold = account.equips.front()->equip_idx;
  account.user_info->dia_free = 1'000;
  account.user_info->gold_free = 5'000;
  SaveFromBefore save(Accounts(), key);
  save.File({{"Account", records::Encode(account)},
             {"TutorialProto", records::Encode(TutorialProto{.group_id = 7})},
             {"LostChanges", records::Encode(LostChanges{.count = 2, .undone = {"GachaEquipPickReq", "Tick"}})}});
  // A summon's price and its answer, its piece, and a sale.
  account.user_info->dia_free = 900;
  const std::string oldSession = "a session from before";
  const auto answer = [&](const char* id) {
    return records::Encode(
        JournalledAnswer{KeptAnswers::SessionName(oldSession), Share(GivenAnswer{id, "GachaEquipPickReq", "{}"})});
  };
  save.Line(Format("\"Account#fields\":{\"user_info\":{0}},\"#answer\":{1}", records::Encode(*account.user_info),
                   answer("summon")),
            "GachaEquipPickReq");
  EquipProto piece = *account.equips.back();
  piece.equip_idx = "90001";
  save.Line(Format("\"Account#equips\":[{0}]", records::Encode(piece)), "GachaEquipPickReq");
  save.Line(Format("\"Account#removed_equips\":[\"{0}\"]", sold), "EquipItemSellReq");
  const std::string owner = NameOf(key, "account answers");
  WriteFile(folder / "answers" / (owner + ".log"), answer("earlier") + "\n");
  std::map<std::string, std::string> old;
  for (const char* part : {"accounts", "answers"}) {
    for (const auto& file : ListFiles(folder / part)) old[file.filename().string()] = ReadFile(file);
  }

  Start(true);
  std::vector<std::string> expected;
  for (const auto& each : account.equips) {
    if (each->equip_idx != sold) expected.push_back(each->equip_idx);
  }
  expected.push_back("90001");
  const auto figures = [&] {
    return Game().Read([](Call& call) {
      std::vector<std::string> pieces;
      for (const auto& each : call.ReadEquips()) pieces.push_back(each->equip_idx);
      return std::tuple(call.user.dia_free, call.user.gold_free, call.State<TutorialProto>().group_id,
                        call.account.mail_list.size(), pieces);
    });
  };
  Ok(LoginReq{.platform_id = "tester"});
  EXPECT_EQ(figures(), std::tuple(900, 5'000, 7, account.mail_list.size(), expected));
  for (const char* id : {"summon", "earlier"}) {
    std::string repeating = oldSession;
    const Answer repeated = Game().Handle("GachaEquipPickReq", "{}", repeating, id, true);
    EXPECT_EQ(repeated.result, KTR_SUCCESS) << id;
    EXPECT_EQ(repeated.body, "{}") << id;
  }
  // Every old file is kept aside as it was.
  for (const auto& [name, bytes] : old) {
    const fs::path kept =
        folder / "saves-before" / (name.ends_with(".log") && name.starts_with(owner) ? "answers" : "accounts") / name;
    EXPECT_TRUE(TryReadFile(kept) == bytes) << name;
  }
  for (const auto& file : ListFiles(Accounts()))
    EXPECT_THAT(file.filename().string(), testing::StartsWith(key + ".db"));

  // What the old journal lost is told at her login, as before.
  Relogin();
  const auto told = Game().Read([](Call& call) {
    const auto mail = call.account.mail_list.Find([](const auto& each) { return each->meta_id == 12; });
    return mail ? mail->msg_param_list.front() : std::string();
  });
  EXPECT_EQ(told, "2");
  const test::SavedRows rows = Rows();
  Start(true);
  Start(true);
  EXPECT_EQ(Rows(), rows);

  // One of which neither the file nor its copy reads is refused, and left as it is.
  Stop();
  fs::remove_all(Accounts());
  WriteFile(Accounts() / (key + ".json"), "{\"Account\":");
  test::ExpectError("is damaged");
  test::ExpectError("cannot be read from its old files");
  Start(true);
  EXPECT_EQ(Send(LoginReq{.platform_id = "tester"}).result, BadAccountData);
  EXPECT_EQ(ReadFile(Accounts() / (key + ".json")), "{\"Account\":");
}

// A save from before whose lists hold nulls, as the old store kept one where a handler left it, comes across without
// them, in the account's lists and in those of its records, so that every login after reads it; what it holds is all
// there.
TEST_F(ServerStorageOnDisk, ASaveFromBeforeWithNullsInItsListsComesAcrossWithoutThem) {
  LogInDemo();
  Account account = *records::Clone(Game().Read([](Call& call) { return Share(call.account); }));
  Stop();
  fs::remove_all(Accounts());
  fs::remove_all(folder / "backups");
  ASSERT_FALSE(account.mail_list.empty());
  std::vector<std::string> mails;
  for (const auto& mail : account.mail_list) mails.push_back(mail->mail_idx);
  const std::size_t rewards = account.mail_list.front()->item_list.size();
  account.mail_list.front()->item_list.push_back(nullptr);
  account.mail_list.insert(account.mail_list.begin(), nullptr);
  account.mail_list.push_back(nullptr);
  SaveFromBefore(Accounts(), AccountStore::KeyOf("tester", 1)).File({{"Account", records::Encode(account)}});
  const auto held = [&] {
    return Game().Read([](Call& call) {
      std::vector<std::string> idxs;
      for (const auto& mail : call.account.mail_list) idxs.push_back(mail->mail_idx);
      return std::pair(idxs, call.account.mail_list.front()->item_list.size());
    });
  };
  for (int start = 0; start < 2; ++start) {
    Start(true);
    Ok(LoginReq{.platform_id = "tester"});
    Relogin();
    EXPECT_EQ(Send(MailInfoReq{}).result, KTR_SUCCESS);
    EXPECT_EQ(held(), std::pair(mails, rewards));
  }
}

// A migration killed at any of its steps, or refused by a full disk as it writes or as its log goes into its file,
// leaves the old files where they were and no database in part; the next start with room takes the save in whole. A
// journal line that the old file already holds, as the old store left one when it crashed before letting its journal
// go, is no loss, and she is told of none.
TEST_F(ServerStorageOnDisk, AMigrationCutShortLeavesTheOldFilesAsTheyWere) {
  LogInDemo();
  Account account = *records::Clone(Game().Read([](Call& call) { return Share(call.account); }));
  Stop();
  fs::remove_all(Accounts());
  fs::remove_all(folder / "backups");
  const std::string key = AccountStore::KeyOf("tester", 1);
  ASSERT_FALSE(account.mail_list.empty());
  const std::string held = records::Encode(*account.mail_list.back());
  SaveFromBefore save(Accounts(), key);
  save.File({{"Account", records::Encode(account)}});
  save.Line(Format("\"Account#lists\":{\"mail_list\":{\"of\":{0},\"removed\":[],\"added\":[{1}]}}}}",
                   account.mail_list.size() - 1, held),
            "MailInfoReq");
  std::map<std::string, std::string> old;
  for (const auto& file : ListFiles(Accounts())) old[file.filename().string()] = ReadFile(file);
  // The old files as they were, and no database of the account, though perhaps a draft that the next start removes.
  const auto isAsBefore = [&] {
    std::map<std::string, std::string> now;
    for (const auto& file : ListFiles(Accounts())) {
      if (file.filename().string().find(".db") == std::string::npos) now[file.filename().string()] = ReadFile(file);
    }
    return now == old && !FileExists(Accounts() / (key + ".db"));
  };
  test::AllowError("");
  // A file may grow no more, as on a full disk; the process hears of it as a failed write.
  const auto fill = [](std::uintmax_t room) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit full{};
    getrlimit(RLIMIT_FSIZE, &full);
    full.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &full);
  };
  const fs::path draft = Accounts() / (key + ".db.draft");
  const std::pair<const char*, std::function<void()>> fullDisks[] = {
      {"as it writes", [&] { fill(8192); }},
      {"as its log goes into the file",
       [&] {
         AccountStore::onStep = [&](std::string_view step) {
           if (step == "draft written") fill(fs::file_size(fs::path(draft) += "-wal") / 2);
         };
       }},
  };
  for (const auto& [name, full] : fullDisks) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(KilledAt("none", [&] {
      full();
      Start(true);
      Stop();
    }));
    EXPECT_TRUE(isAsBefore());
  }
  for (const char* step : {"draft written", "draft sealed", "migrated"}) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(KilledAt(step, [&] { Start(true); }));
    if (std::string_view(step) != "migrated") EXPECT_TRUE(isAsBefore());
  }
  Start(true);
  EXPECT_THAT(Drafts(Accounts()), testing::IsEmpty());
  for (const auto& [name, bytes] : old) EXPECT_TRUE(TryReadFile(folder / "saves-before" / "accounts" / name) == bytes);
  Ok(LoginReq{.platform_id = "tester"});
  Relogin();
  EXPECT_THAT(Told(12), testing::IsEmpty());
  const std::string idx = account.mail_list.back()->mail_idx;
  EXPECT_EQ(Game().Read([&](Call& call) {
    return std::ranges::count(call.account.mail_list, idx, [](const auto& mail) { return mail->mail_idx; });
  }),
            1);
}

// A file under the name that accounts once had takes its new name; any other name is left as it is.
TEST(AccountFileNames, OnlyTheOldFormIsRenamed) {
  const std::string id = ToHex("tester");
  const std::string key = AccountStore::KeyOf("tester", 12);
  const std::string other = AccountStore::KeyOf("\xab", 3);
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"12-" + id + ".json", key + ".json"},
      {"12-" + id + ".json.bak", key + ".json.bak"},
      {"12-" + id + ".log", key + ".log"},
      {"012-" + id + ".json", key + ".json"},
      {"3-ab.json", other + ".json"},
      {"12-" + id.substr(1) + ".json", std::nullopt},
      {"3-abc.json", std::nullopt},
      {"3-AB.json", std::nullopt},
      {"3-aB.log", std::nullopt},
      {"3-ag.json", std::nullopt},
      {"3-.json", std::nullopt},
      {"-ab.json", std::nullopt},
      {"x3-ab.json", std::nullopt},
      {" 3-ab.json", std::nullopt},
      {"3-ab-cd.json", std::nullopt},
      {"3_ab.json", std::nullopt},
      {key + ".json", std::nullopt},
      {"3-ab", std::nullopt},
      {"3-ab.json.bak.old", std::nullopt},
      {"3-ab.json.tmp", std::nullopt},
      {"3-ab.jsonx", std::nullopt},
      {"3-ab.json ", std::nullopt},
      {"3-ab.log.bak", std::nullopt},
      {"3-ab.bak", std::nullopt},
      {"3-ab.JSON", std::nullopt},
      {"3-ab.json.log", std::nullopt},
  };
  for (const auto& [name, renamed] : cases) EXPECT_EQ(RenamedFrom(name), renamed) << name;
}

}  // namespace
}  // namespace kest::server
