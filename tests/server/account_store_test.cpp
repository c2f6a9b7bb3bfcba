#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <sstream>
#include <tuple>

#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/json/value.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/inventory.h"
#include "protocol/core/account.h"
#include "protocol/core/home.h"
#include "protocol/core/login.h"
#include "protocol/core/tutorial.h"
#include "protocol/shop_event/gacha.h"
#include "protocol/shop_event/mail.h"
#include "server/handlers/profile_state.h"
#include "server/host/account_names.h"
#include "server/host/kept_answers.h"
#include "server/lost_changes.h"
#include "support/expected_errors.h"
#include "support/server_test.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/shop_rows.h"

namespace kest::server {
namespace {

using enum KTResult;
namespace fs = std::filesystem;

// What each mail that tells of lost changes says: how many, and what they were.
using ToldMails = std::vector<std::vector<std::string>>;

struct stat StatOf(const fs::path& path) {
  struct stat status{};
  stat(path.c_str(), &status);
  return status;
}

class ServerStorageOnDisk : public test::ServerTest {
 protected:
  fs::path FileOf(const char* suffix) { return folder / "accounts" / (AccountStore::KeyOf("tester", 1) + suffix); }
  fs::path AccountFile() { return FileOf(".json"); }
  fs::path Journal() { return FileOf(".log"); }
  // The demo's account as a restart leaves it: the file whole, no journal, and a session of its own.
  void LogInAfterARestart() {
    LogInDemo();
    Start(true);
    LogInDemo();
  }
  // A new demo account, and nothing of the case before, as a restart leaves it.
  void StartAFreshAccount() {
    fs::remove_all(folder / "accounts");
    Start(true);
    LogInAfterARestart();
  }
  // Each piece's idx and what `field` of it holds, in the list's order.
  std::vector<std::pair<std::string, int>> Pieces(int EquipProto::* field) {
    return Game().Read([field](Call& call) {
      std::vector<std::pair<std::string, int>> all;
      for (const auto& piece : call.ReadEquips()) all.emplace_back(piece->equip_idx, (*piece).*field);
      return all;
    });
  }
  // The journal's lines, each of which is written twice.
  std::vector<std::string> Lines() {
    const List<std::string> split = Split(TryReadFile(Journal()).value_or(""), '\n');
    std::vector<std::string> lines(split.begin(), split.end());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }
  void WriteLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    WriteFile(Journal(), text);
  }
  ToldMails Told() {
    return Game().Read([](Call& call) {
      ToldMails told;
      for (const auto& mail : call.account.mail_list) {
        if (mail->meta_id == 12 || mail->meta_id == 13) {
          told.emplace_back(mail->msg_param_list.begin(), mail->msg_param_list.end());
          // Only the mail that says a purchase comes again has one.
          if ((mail->meta_id == 13) != (told.back()[1].find("#1500196") != std::string::npos)) told.back().clear();
        }
      }
      return told;
    });
  }
  int OtherMails() {
    return Game().Read([](Call& call) {
      return static_cast<int>(
          std::ranges::count_if(call.account.mail_list, [](const auto& mail) { return mail->meta_id < 12; }));
    });
  }
  int GroupId() {
    return Game().Read([](Call& call) { return call.State<TutorialProto>().group_id; });
  }
  std::string FirstMail() {
    return Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; });
  }
  // What a bag extension changes: the bag, and the diamonds that it costs.
  std::tuple<int, int> Bag() {
    return Game().Read([](Call& call) { return std::tuple(call.user.equip_slot_id, call.user.dia_free); });
  }
  // Puts the accounts and answers back as they were.
  void Restore(const fs::path& saved) {
    for (const char* part : {"accounts", "answers"}) {
      fs::remove_all(folder / part);
      fs::copy(saved / part, folder / part, fs::copy_options::recursive);
    }
  }
};

// A read leaves the file alone, so it costs nothing on disk however large the save, and still works when the disk
// cannot take a byte more.
TEST_F(ServerStorageOnDisk, OnlyWhatChangesIsWritten) {
  LogInAfterARestart();
  const fs::path journal = Journal();
  const auto inode = [&] { return StatOf(AccountFile()).st_ino; };
  const ino_t before = inode();
  const auto logged = [&] { return TryReadFile(journal).value_or(""); };
  const std::string unchanged = logged();
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(Game().Handle("MailInfoReq", "{}", session, "read-" + std::to_string(i)).result, KTR_SUCCESS);
  }
  EXPECT_EQ(logged(), unchanged);
  EXPECT_EQ(Send(MailRewardReq{{FirstMail()}}).result, KTR_SUCCESS);
  EXPECT_EQ(inode(), before);
  const std::string change = logged().substr(unchanged.size());
  EXPECT_THAT(change, testing::HasSubstr("\"mail_list\""));
  EXPECT_THAT(change, testing::Not(testing::HasSubstr("TutorialProto")));
  // Of a record, only the fields that changed.
  EXPECT_THAT(change, testing::Not(testing::HasSubstr("\"party_info\"")));
  // A restart reads the change back, and a journal line of a whole record, as journals once held only.
  const std::string next = FirstMail();
  AppendSynced(journal, "{\"TutorialProto\":" + records::Encode(TutorialProto{.group_id = 9}) + "}\n");
  Start(true);
  LogInDemo();
  EXPECT_EQ(FirstMail(), next);
  EXPECT_EQ(GroupId(), 9);
  // The home counts the missions that the claim has furthered, once.
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_SUCCESS);

  // The folder gives way to a file, so that nothing can be written in it.
  fs::rename(folder / "accounts", folder / "away");
  WriteFile(folder / "accounts", "");
  test::ExpectError("MailRewardReq failed");
  EXPECT_EQ(Send(MailInfoReq{}).result, KTR_SUCCESS);
  EXPECT_EQ(Send(GachaInfoReq{}).result, KTR_SUCCESS);
  EXPECT_EQ(Send(HomeInfoReq{}).result, KTR_SUCCESS);
  const std::string mail = FirstMail();
  EXPECT_EQ(Send(MailRewardReq{{mail}}).result, KTR_SERVER_EXCEPTION);
  EXPECT_EQ(FirstMail(), mail);
}

TEST_F(ServerStorageOnDisk, ADamagedFileFallsBackOnItsLastGoodCopy) {
  LogInDemo();
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 7; });
  // Each start keeps what it loaded well.
  Start(true);
  const std::string good = ReadFile(AccountFile());
  const fs::path copy = fs::path(AccountFile()) += ".bak";
  EXPECT_EQ(ReadFile(copy), good);

  const std::string lacking = std::regex_replace(good, std::regex("\n\"TutorialProto\":[^\n]*"), "");
  ASSERT_NE(lacking, good);
  for (const std::string& damage : {std::string("{\"Account\":"), lacking}) {
    WriteFile(AccountFile(), damage);
    test::ExpectError("is damaged");
    Start(true);
    LogInDemo();
    EXPECT_EQ(GroupId(), 7) << damage.size();
    EXPECT_NE(ReadFile(AccountFile()), damage);
  }

  // With neither copy readable the player is told, and both are left for someone to mend.
  WriteFile(AccountFile(), "{\"Account\":");
  WriteFile(copy, "");
  test::ExpectError("nor its last good copy");
  Start(true);
  EXPECT_EQ(Send(LoginReq{.platform_id = "tester"}).result, BadAccountData);
  EXPECT_EQ(ReadFile(AccountFile()), "{\"Account\":");
  EXPECT_EQ(ReadFile(copy), "");

  // A file that lost its digest is damaged whether or not there is a copy to stand in, and nothing is written over it.
  fs::remove_all(folder / "accounts");
  Start(true);
  LogInDemo();
  Start(true);
  const std::string undigested =
      std::regex_replace(ReadFile(AccountFile()), std::regex(",\n\"#digest\":\"[0-9a-f]+\""), "");
  ASSERT_NE(undigested, ReadFile(AccountFile()));
  const std::string goodCopy = ReadFile(copy);
  for (const bool hasCopy : {false, true}) {
    SCOPED_TRACE(hasCopy ? "with its copy" : "and no copy");
    if (!hasCopy) fs::remove(copy);
    WriteFile(AccountFile(), undigested);
    test::ExpectError("is damaged");
    if (!hasCopy) test::ExpectError("nor its last good copy");
    Start(true);
    if (!hasCopy) {
      EXPECT_EQ(Send(LoginReq{.platform_id = "tester"}).result, BadAccountData);
      EXPECT_EQ(ReadFile(AccountFile()), undigested);
      WriteFile(copy, goodCopy);
    } else {
      LogInDemo();
      EXPECT_EQ(ReadFile(copy), goodCopy);
      EXPECT_EQ(TryReadFile(fs::path(AccountFile()) += ".damaged"), undigested);
    }
  }
}

// Damage that still parses is found out by the digest of the file or of a journal line; once the accounts have been
// written with digests, a file without one is damaged. The last good copy stands in for a damaged file, which is kept
// aside; a journal line that fails is stood in for by its copy, or stops the account before it, and the journal is kept
// aside.
TEST_F(ServerStorageOnDisk, DamageThatStillParsesIsFoundOut) {
  const fs::path journal = Journal();
  const fs::path copy = fs::path(AccountFile()) += ".bak";
  const auto aside = [](fs::path file) { return TryReadFile(file += ".damaged"); };
  const auto gold = [&] { return Game().Read([](Call& call) { return call.user.gold_free; }); };
  const auto firstLine = [&] { return ReadFile(journal).substr(0, ReadFile(journal).find('\n') + 1); };
  const auto replace = [](const fs::path& file, const std::string& from, const std::string& to) {
    const std::string text = ReadFile(file);
    ASSERT_THAT(text, testing::HasSubstr(from));
    WriteFile(file, Replace(text, from, to));
  };
  const std::regex digest(",\n\"#digest\":\"[0-9a-f]+\"");
  struct Case {
    const char* name;
    std::function<void()> damage;
    // The group that the account has after the restart: 7 as folded, 8 and 9 from the journal's two lines.
    int group;
    bool isFileAside;
    bool isJournalAside;
  };
  const Case cases[] = {
      {"a changed digit in the file", [&] { replace(AccountFile(), "\"gold_free\":1234", "\"gold_free\":9234"); }, 9,
       true, false},
      {"a record gone with its list",
       [&] {
         replace(AccountFile(), ",\"TutorialProto\"", "");
         WriteFile(AccountFile(),
                   std::regex_replace(ReadFile(AccountFile()), std::regex("\n\"TutorialProto\":[^\n]*"), ""));
       },
       9, true, false},
      {"a folder from before digests",
       [&] {
         for (const fs::path& file : {AccountFile(), copy})
           WriteFile(file, std::regex_replace(ReadFile(file), digest, ""));
         fs::remove(folder / "accounts" / ".sealed");
       },
       9, false, false},
      {"a file that lost its digest",
       [&] {
         WriteFile(AccountFile(), std::regex_replace(ReadFile(AccountFile()), digest, ""));
         replace(AccountFile(), "\"gold_free\":1234", "\"gold_free\":9234");
       },
       9, true, false},
      {"a file whose digest is renamed", [&] { replace(AccountFile(), "\"#digest\"", "\"#digests\""); }, 9, true,
       false},
      {"a file written again without a digest",
       [&] { WriteFile(AccountFile(), json::Parse(ReadFile(AccountFile())).ToJson()); }, 9, true, false},
      {"a journal line that does not decode",
       [&] { AppendSynced(journal, "{\"Account#fields\":{\"user_info\":\"x\"}}\n"); }, 9, false, true},
      // Both copies of the first line: the account stops before it.
      {"a changed digit in the first line", [&] { replace(journal, "\"group_id\":8", "\"group_id\":5"); }, 7, false,
       true},
      {"one copy of the first line cut short",
       [&] { WriteFile(journal, firstLine().substr(0, 20) + "\n" + ReadFile(journal).substr(firstLine().size())); }, 9,
       false, true},
      {"a journal line from before digests",
       [&] {
         AppendSynced(journal, "{\"TutorialProto#fields\":" + records::Encode(TutorialProto{.group_id = 4}) + "}\n");
       },
       4, false, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    fs::remove_all(folder / "accounts");
    Start(true);
    LogInDemo();
    Game().Edit([](Call& call) {
      call.State<TutorialProto>().group_id = 7;
      call.user.gold_free = 1234;
    });
    Start(true);
    LogInDemo();
    for (const int group : {8, 9}) Game().Edit([&](Call& call) { call.State<TutorialProto>().group_id = group; });
    each.damage();
    const std::string damaged = ReadFile(AccountFile());
    if (each.isFileAside) test::ExpectError("is damaged");
    test::AllowError("lost changes to a damaged journal");
    Start(true);
    LogInDemo();
    EXPECT_EQ(GroupId(), each.group);
    EXPECT_EQ(gold(), 1234);
    // The copy is only ever what passed, and it holds a digest again.
    EXPECT_THAT(ReadFile(copy), testing::HasSubstr("\"#digest\":"));
    EXPECT_THAT(ReadFile(copy), testing::Not(testing::HasSubstr("9234")));
    EXPECT_EQ(aside(AccountFile()), each.isFileAside ? std::optional(damaged) : std::nullopt);
    EXPECT_EQ(aside(journal).has_value(), each.isJournalAside);
  }
}

// The journal is a write-ahead log: a line that no copy of can be read back stops the account before it, since the
// lines after it hold the whole only of the fields that they change. So each action is undone whole, with the change
// after it that writes her purse again, never its price kept and its goods gone; one damaged copy costs nothing.
TEST_F(ServerStorageOnDisk, ADamagedLineUndoesItsChangeWholeOrNothing) {
  // What the actions change, all of it.
  using Holdings = std::tuple<std::int64_t, std::int64_t, int, int, int, int>;
  const auto holdings = [&] {
    return Game().Read([&](Call& call) {
      int enchants = 0;
      for (const auto& piece : call.ReadEquips()) enchants += piece->enchant;
      const auto mails =
          std::ranges::count_if(call.account.mail_list, [](const auto& mail) { return mail->meta_id < 12; });
      return Holdings(call.user.dia_free, call.user.gold_free, static_cast<int>(mails), call.ReadEquips().Count(),
                      enchants, call.user.equip_slot_id);
    });
  };
  const auto mailWithDiamonds = [&] {
    return Game().Read([](Call& call) {
      for (const auto& mail : call.account.mail_list) {
        for (const auto& item : mail->item_list) {
          if (item->rwd_type == RwdType::DiaFree) return mail->mail_idx;
        }
      }
      return NullableString();
    });
  };
  const auto pieceInTheBag = [&] {
    return Game().Read([](Call& call) {
      for (const auto& piece : call.ReadEquips()) {
        if (piece->equip_char_id == 0) return piece->equip_idx;
      }
      return NullableString();
    });
  };
  const auto summon = Tables().GachaEquip().Get(1);
  struct Action {
    const char* name;
    std::function<void()> act;
    // The words that the mail names it by.
    const char* words;
  };
  const Action actions[] = {
      {"a mail claimed", [&] { Ok(MailRewardReq{{mailWithDiamonds()}}); }, "#1500195"},
      {"a piece sold", [&] { Ok(EquipItemSellReq{{pieceInTheBag()}}); }, "#1500199"},
      {"an equipment summon",
       [&] { Ok(GachaEquipPickReq{.meta_id = summon->Id, .pick_type = GachaPickType::SinglePick}); }, "#1500197"},
      {"an enchant", [&] { Ok(EquipEnchantReq{.equip_idx = pieceInTheBag(), .enchant_count = 1}); }, "#1500200"},
  };
  test::AllowError("lost changes to a damaged journal");
  for (const Action& action : actions) {
    for (const bool isEachCopy : {false, true}) {
      SCOPED_TRACE(Format("{0}, {1}", action.name, isEachCopy ? "both copies damaged" : "one copy damaged"));
      fs::remove_all(folder / "accounts");
      Start(true);
      LogInDemo();
      Game().Edit([](Call& call) {
        call.user.gold_free = 100'000'000;
        call.user.dia_free = 100'000;
      });
      Start(true);
      LogInDemo();
      const Holdings before = holdings();
      const std::size_t lines = Lines().size();
      action.act();
      // The bag's extension writes her purse again.
      Ok(EquipSlotExtendReq{});
      const Holdings after = holdings();
      ASSERT_NE(after, before);
      std::vector<std::string> text = Lines();
      ASSERT_EQ(text.size(), lines + 4) << ReadFile(Journal());
      for (std::size_t copy = lines; copy < lines + (isEachCopy ? 2 : 1); ++copy)
        text[copy][text[copy].size() / 2] ^= 1;
      WriteLines(text);
      Start(true);
      LogInDemo();
      EXPECT_EQ(holdings(), isEachCopy ? before : after);
      EXPECT_EQ(Told(), (isEachCopy ? ToldMails{{"2", std::string(action.words) + "#1500211"}} : ToldMails{}));
      EXPECT_TRUE(FileExists(fs::path(Journal()) += ".damaged"));
    }
  }
}

// However a line is lost, the account stops before it and the changes from there on are counted and named once; a
// purchase among them comes again, as the store delivers one that the game never acknowledged. Each incident is kept
// aside apart.
TEST_F(ServerStorageOnDisk, WhatADamagedLineUndoesIsToldAndAPurchaseComesAgain) {
  // The second line as it would be written with a right digest.
  const auto sealedSecond = [](int number, const std::string& fields) {
    const std::string body = Format(R"({{"#line":{0},"Account#fields":)", number) + fields;
    return body + R"(,"#digest":")" + ToHex(Md5(body)) + "\"}";
  };
  const auto gold = [&] { return Game().Read([](Call& call) { return call.user.gold_free; }); };
  const auto row = Tables().ShopDia().Get(0);
  const StorePurchase purchase{.orderId = "order-1", .productId = row->GoogleProductID, .rowId = row->Id};
  test::AllowError("lost changes to a damaged journal");

  struct Case {
    const char* name;
    // Lines 1 and 2 are the first line's copies.
    std::function<void(std::vector<std::string>&)> damage;
    int lost;
    bool isAside;
  };
  const auto both = [](const std::function<void(std::string&)>& damage) {
    return [damage](std::vector<std::string>& text) {
      damage(text[2]);
      damage(text[3]);
    };
  };
  const auto changeDigit = [](std::string& line) { line = Replace(line, "\"group_id\":8", "\"group_id\":5"); };
  const auto breakLine = [](std::string& line) { line.insert(line.size() / 2, "\n"); };
  const Case cases[] = {
      // Nothing is lost, nor damaged.
      {"a line repeated", [](auto& text) { text.insert(text.begin() + 4, text[2]); }, 0, false},
      {"a changed digit in one copy", [&](auto& text) { changeDigit(text[2]); }, 0, true},
      {"a line broken in one copy", [&](auto& text) { breakLine(text[3]); }, 0, true},
      {"a changed digit", both(changeDigit), 2, true},
      {"a line broken in two", both(breakLine), 2, true},
      {"the line taken out whole", [](auto& text) { text.erase(text.begin() + 2, text.begin() + 4); }, 2, true},
      {"a right digest and no player", both([&](auto& line) { line = sealedSecond(2, R"({"user_info":null})"); }), 2,
       true},
      {"a right digest and no level", both([&](auto& line) { line = sealedSecond(2, R"({"user_info":{"lv":0}})"); }), 2,
       true},
      {"a right digest and a number far on",
       both([&](auto& line) { line = sealedSecond(2'000'000'000, R"({"user_info":{"lv":3}})"); }), 2, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    StartAFreshAccount();
    const int groupBefore = GroupId();
    const int mailsBefore = OtherMails();
    Game().Edit([](Call& call) { call.user.gold_free = 777; });
    Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 8; });
    ASSERT_TRUE(Game().SettlePurchase(session, purchase));
    std::vector<std::string> text = Lines();
    ASSERT_EQ(text.size(), 6u) << ReadFile(Journal());
    each.damage(text);
    WriteLines(text);
    Start(true);
    LogInDemo();
    EXPECT_EQ(gold(), 777);
    EXPECT_EQ(GroupId(), each.lost == 0 ? 8 : groupBefore);
    // The order's diamonds wait in the mailbox, once, beside the word of what was lost.
    EXPECT_EQ(OtherMails(), mailsBefore + 1);
    EXPECT_EQ(Told(), (each.lost == 0 ? ToldMails() : ToldMails{{"2", "#1500210#1500196"}}));
    EXPECT_EQ(FileExists(fs::path(Journal()) += ".damaged"), each.isAside);
    // The settled order is known, and the player is told once.
    ASSERT_TRUE(Game().SettlePurchase(session, purchase));
    Start(true);
    LogInDemo();
    EXPECT_EQ(OtherMails(), mailsBefore + 1);
    EXPECT_EQ(Told().size(), each.lost == 0 ? 0u : 1u);
  }

  // A second incident keeps its journal beside the first.
  const std::string first = ReadFile(fs::path(Journal()) += ".damaged");
  for (const int group : {5, 6}) Game().Edit([&](Call& call) { call.State<TutorialProto>().group_id = group; });
  WriteFile(Journal(), Replace(ReadFile(Journal()), "\"group_id\":6", "\"group_id\":4"));
  const std::string second = ReadFile(Journal());
  Start(true);
  LogInDemo();
  EXPECT_EQ(GroupId(), 5);
  EXPECT_EQ(ReadFile(fs::path(Journal()) += ".damaged"), first);
  EXPECT_EQ(ReadFile(fs::path(Journal()) += ".damaged.2"), second);
  EXPECT_EQ(Told(), (ToldMails{{"2", "#1500210#1500196"}, {"1", "#1500210"}}));
}

// Every line is synced before its change is answered, so a journal that ends early has lost answered changes: the
// marks beside it tell how many and which.
TEST_F(ServerStorageOnDisk, ALostEndOfTheJournalIsTold) {
  const auto row = Tables().ShopDia().Get(0);
  const StorePurchase purchase{.orderId = "order-1", .productId = row->GoogleProductID, .rowId = row->Id};
  test::AllowError("lost changes to a damaged journal");
  struct Case {
    const char* name;
    std::function<void(std::vector<std::string>&)> damage;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"the last line taken out", [](auto& text) { text.resize(text.size() - 2); }, {"1", "#1500211"}},
      {"cut between lines", [](auto& text) { text.resize(2); }, {"2", "#1500196#1500211"}},
      {"emptied", [](auto& text) { text.clear(); }, {"3", "#1500210#1500196#1500211"}},
      {"zeros", [](auto& text) { text = {std::string(4096, '\0')}; }, {"3", "#1500210#1500196#1500211"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    StartAFreshAccount();
    const auto bag = Bag();
    const int mailsBefore = OtherMails();
    Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 8; });
    ASSERT_TRUE(Game().SettlePurchase(session, purchase));
    Ok(EquipSlotExtendReq{});
    std::vector<std::string> text = Lines();
    ASSERT_EQ(text.size(), 6u);
    each.damage(text);
    WriteLines(text);
    Start(true);
    LogInDemo();
    EXPECT_EQ(Bag(), bag);
    EXPECT_EQ(Told(), ToldMails{each.told});
    EXPECT_EQ(OtherMails(), mailsBefore + 1);
    ASSERT_TRUE(Game().SettlePurchase(session, purchase));
    Start(true);
    LogInDemo();
    EXPECT_EQ(Told().size(), 1u);
    EXPECT_EQ(OtherMails(), mailsBefore + 1);
  }
  // A journal gone whole is told of too.
  const int group = GroupId();
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 9; });
  fs::remove(Journal());
  Start(true);
  LogInDemo();
  EXPECT_EQ(GroupId(), group);
  EXPECT_EQ(Told(), (ToldMails{cases[3].told, {"1", "#1500210"}}));
}

// A crash or a full disk cuts short only the last line, before its change counted and before its mark: nothing is
// told. Where its first copy was whole, the change counts.
TEST_F(ServerStorageOnDisk, ALastLineCutShortIsNoLoss) {
  for (const bool isFirstCopyWhole : {false, true}) {
    SCOPED_TRACE(isFirstCopyWhole ? "in its second copy" : "in its first copy");
    StartAFreshAccount();
    Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 8; });
    const std::string marks = ReadFile(FileOf(".marks"));
    const std::size_t logged = ReadFile(Journal()).size();
    Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 9; });
    const std::string text = ReadFile(Journal());
    WriteFile(Journal(), text.substr(0, isFirstCopyWhole ? text.size() - 10 : logged + 10));
    WriteFile(FileOf(".marks"), marks);
    Start(true);
    LogInDemo();
    EXPECT_EQ(GroupId(), isFirstCopyWhole ? 9 : 8);
    EXPECT_EQ(Game().Read([](Call& call) { return call.State<LostChanges>().count; }), 0);
    EXPECT_EQ(Told().size(), 0u);
  }
}

// A damaged journal is told of once, whatever the disk does: with room for a line and not for the file, it cannot be
// folded, so nothing is written after it until it is; and a start that ends after the file took it in, before it was
// put aside, does not count it again.
TEST_F(ServerStorageOnDisk, ALossIsToldOnceWhateverTheDiskDid) {
  struct Case {
    const char* name;
    std::function<void(std::size_t bytes)> disk;
  };
  const Case cases[] = {
      {"a nearly full disk",
       [this](std::size_t bytes) {
         if (bytes > fs::file_size(AccountFile()) / 2) throw IoError("No space left on device");
       }},
      {"an end before the journal is put aside",
       [](std::size_t bytes) {
         if (bytes == 0) throw IoError("ended");
       }},
  };
  test::AllowError("lost changes to a damaged journal");
  test::AllowError("failed");
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    StartAFreshAccount();
    const int mailsBefore = OtherMails();
    Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 8; });
    Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 9; });
    WriteFile(Journal(), Replace(ReadFile(Journal()), "\"group_id\":9", "\"group_id\":5"));
    beforeDiskWrite = each.disk;
    for (int start = 0; start < 2; ++start) {
      Start(true);
      Ok(LoginReq{.platform_id = "tester"});
      EXPECT_EQ(Send(UserLoginReq{.server_idx = 1}).result, KTR_SERVER_EXCEPTION);
    }
    beforeDiskWrite = nullptr;
    for (int start = 0; start < 2; ++start) {
      Start(true);
      LogInDemo();
      EXPECT_EQ(GroupId(), 8);
      EXPECT_EQ(Told(), (ToldMails{{"1", "#1500210"}}));
      EXPECT_EQ(OtherMails(), mailsBefore);
    }
  }
}

// A change to one piece of equipment writes that piece, not the list; a request that fails puts it back.
TEST_F(ServerStorageOnDisk, AChangeToOnePieceWritesThatPiece) {
  const fs::path journal = Journal();
  LogInAfterARestart();
  const auto pieces = [&] { return Pieces(&EquipProto::enchant); };
  const auto before = pieces();
  ASSERT_GE(before.size(), 3u);
  const auto& [changed, enchant] = before[1];
  Game().Edit([](Call& call) { call.user.gold_free = 100'000'000; });
  const std::size_t logged = ReadFile(journal).size();
  ASSERT_EQ(Send(EquipEnchantReq{.equip_idx = changed, .enchant_count = 1}).result, KTR_SUCCESS);
  const std::string line = ReadFile(journal).substr(logged);
  EXPECT_THAT(line, testing::HasSubstr("\"Account#equips\":[{"));
  EXPECT_THAT(line, testing::HasSubstr(Format("\"equip_idx\":\"{0}\"", changed)));
  for (const auto& [idx, level] : before) {
    if (idx != changed) EXPECT_THAT(line, testing::Not(testing::HasSubstr(Format("\"equip_idx\":\"{0}\"", idx))));
  }
  auto after = before;
  after[1].second = enchant + 1;
  EXPECT_EQ(pieces(), after);

  EXPECT_THROW(Game().Edit([&](Call& call) {
    call.Equip(before[2].first)->enchant += 5;
    Refuse(KTResult::BadParameter);
  }),
               Refusal);
  EXPECT_EQ(pieces(), after);
  // Read back from the journal, and again from the file that took it in.
  for (int start = 0; start < 2; ++start) {
    Start(true);
    LogInDemo();
    EXPECT_EQ(pieces(), after);
  }
}

// A summon writes the pieces it adds and a sale the idx of those it takes out, not the list; a request that fails
// after taking some out puts each back in its place; and the list reads back the same, in the same order.
TEST_F(ServerStorageOnDisk, AddingOrRemovingPiecesWritesThosePieces) {
  const fs::path journal = Journal();
  LogInAfterARestart();
  const auto pieces = [&] { return Pieces(&EquipProto::equip_char_id); };
  const auto before = pieces();
  const auto unworn = std::ranges::find(before, 0, [](const auto& piece) { return piece.second; });
  const auto worn = std::ranges::find_if(before, [](const auto& piece) { return piece.second != 0; });
  ASSERT_NE(unworn, before.end());
  ASSERT_NE(worn, before.end());
  const auto written = [&](const std::function<void()>& request) {
    const std::size_t logged = fs::exists(journal) ? ReadFile(journal).size() : 0;
    request();
    return ReadFile(journal).substr(logged);
  };
  const auto mentions = [](const std::string& line, const std::string& idx) {
    return line.find(Format("\"{0}\"", idx)) != std::string::npos;
  };

  const auto row = Tables().GachaEquip().Get(1);
  Game().Edit([](Call& call) { call.user.dia_free = 1'000'000; });
  List<Ref<ItemChangeBaseProto>> summoned;
  const std::string summon = written([&] {
    summoned = Ok(GachaEquipPickReq{.meta_id = row->Id, .pick_type = GachaPickType::SinglePick})->item_change_list;
  });
  const auto added = summoned.Find([](const auto& change) { return change->equip_change_add != nullptr; });
  ASSERT_TRUE(added);
  const std::string addedIdx = added->equip_change_add->equip->equip_idx;
  EXPECT_TRUE(mentions(summon, addedIdx));
  for (const auto& [idx, wearer] : before) EXPECT_FALSE(mentions(summon, idx)) << idx;

  const std::string sale = written([&] { Ok(EquipItemSellReq{{unworn->first}}); });
  EXPECT_THAT(sale, testing::HasSubstr(Format("\"Account#removed_equips\":[\"{0}\"]", unworn->first)));
  for (const auto& [idx, wearer] : before) {
    if (idx != unworn->first) EXPECT_FALSE(mentions(sale, idx)) << idx;
  }
  auto after = before;
  after.erase(after.begin() + (unworn - before.begin()));
  after.emplace_back(addedIdx, 0);
  EXPECT_EQ(pieces(), after);

  // The sale refused at its second piece, which is worn, leaves the first where it was.
  const auto first = std::ranges::find(after, 0, [](const auto& piece) { return piece.second; });
  ASSERT_NE(first, after.end());
  EXPECT_EQ(Send(EquipItemSellReq{{first->first, worn->first}}).result, KTR_ITEM_ALREADY_EQUIP);
  EXPECT_EQ(pieces(), after);
  EXPECT_EQ(Game().Read([](Call& call) { return call.EquipsInBag(); }),
            std::ranges::count(after, 0, [](const auto& piece) { return piece.second; }));
  // Read back from the journal, and again from the file that took it in.
  for (int start = 0; start < 2; ++start) {
    Start(true);
    LogInDemo();
    EXPECT_EQ(pieces(), after);
  }
}

// A request is carried out once whatever repeats it: the same session after many other requests, a later session, or
// the old session after a restart on a disk too full to take the journal's answers into their files. Another player
// who names the id has it carried out for herself.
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
      {"on the old session after a restart on a full disk",
       [&] {
         fs::rename(folder / "answers", folder / "away");
         WriteFile(folder / "answers", "");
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

  // Answers were once kept in a file to each session, named by it; the repeat on such a session still gets its own.
  std::string oldSession = "a session from before";
  fs::remove(folder / "answers");
  fs::rename(folder / "away", folder / "answers");
  AppendSynced(folder / "answers" / (KeptAnswers::SessionName(oldSession) + ".log"),
               records::Encode(GivenAnswer{"extend", std::string(kExtend), first.body}) + "\n");
  Start(true);
  const Answer old = Game().Handle(kExtend, "{}", oldSession, "extend");
  EXPECT_EQ(old.result, KTR_SUCCESS);
  EXPECT_EQ(old.body, first.body);
}

// A draft is left behind only by a process that ended before the draft took its file's name.
TEST_F(ServerStorageOnDisk, AStartRemovesTheDraftsLeftBehind) {
  LogInDemo();
  const std::pair<const char*, bool> cases[] = {
      {".123-4.tmp", true}, {".9-12.tmp", true}, {"notes.tmp", false}, {".123-4.tmp.old", false}, {".x-4.tmp", false},
  };
  for (const auto& [name, isDraft] : cases) WriteFile(folder / "accounts" / name, "{");
  Start(true);
  for (const auto& [name, isDraft] : cases) EXPECT_EQ(FileExists(folder / "accounts" / name), !isDraft) << name;
}

// Runs the work in a child process, which may end itself early as a crash would. Gives how it ended and what it wrote.
std::pair<int, std::string> InChild(const std::function<void(int output)>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    work(pipeEnds[1]);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, count);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

void Say(int output, std::string_view text) { (void)!write(output, text.data(), text.size()); }

// The process may end before any write that a request or the next start makes. Whatever reached the disk, the client's
// resend after the restart is carried out once in all: it gets the answer that the request had, or the request never
// happened and is carried out after a login.
TEST_F(ServerStorageOnDisk, ACrashBeforeAnyWriteKeepsAChangeWithItsAnswerOrNeither) {
  constexpr int kCrashed = 86;
  constexpr std::string_view kExtend = "EquipSlotExtendReq";
  struct Case {
    const char* name;
    // Whether the journal is past its size, so that the request's change folds it into the file first.
    bool isFull;
  };
  for (const Case& each : {Case{"a journal with room", false}, Case{"a full journal", true}}) {
    Start(true);
    LogInDemo();
    if (each.isFull) {
      const std::uintmax_t past = 2 * std::max<std::uintmax_t>(fs::file_size(AccountFile()), 1 << 20);
      Game().Edit([&](Call& call) { call.State<ProfileState>().used_coupons.push_back(std::string(past, 'x')); });
    }
    // From here on this process writes nothing, so that each child starts from what it holds.
    const fs::path saved = folder / each.name;
    fs::create_directory(saved);
    for (const char* part : {"accounts", "answers"}) fs::copy(folder / part, saved / part, fs::copy_options::recursive);
    const auto [slot, diamonds] = Bag();
    const auto once = std::tuple(slot + 1, diamonds - Tables().InvenEquSlot()[slot]->ReqDia);

    int crashAt = 1;
    for (bool isDone = false; !isDone; ++crashAt) {
      SCOPED_TRACE(Format("{0}, crashing before write {1}", each.name, crashAt));
      Restore(saved);
      const auto [ended, first] = InChild([&](int output) {
        int writes = 0;
        beforeDiskWrite = [&](std::size_t) {
          if (++writes == crashAt) _exit(kCrashed);
        };
        const Answer answer = Game().Handle(kExtend, "{}", session, each.name);
        if (answer.result == KTR_SUCCESS) Say(output, answer.body);
        Start(true);
      });
      ASSERT_TRUE(ended == 0 || ended == kCrashed) << ended;
      isDone = ended == 0;

      // The restart, the resend on the old session, and a login: the answer to the resend, the bag then, and the bag
      // once a refused request is made again.
      const auto [checked, report] = InChild([&](int output) {
        Start(true);
        const Answer resent = Game().Handle(kExtend, "{}", session, each.name);
        LogInDemo();
        const auto [slotThen, diamondsThen] = Bag();
        if (resent.result != KTR_SUCCESS) Ok(EquipSlotExtendReq{});
        const auto [slotAfter, diamondsAfter] = Bag();
        Say(output, Format("{0} {1} {2} {3} {4}\n", static_cast<int>(resent.result), slotThen, diamondsThen, slotAfter,
                           diamondsAfter) +
                        resent.body);
      });
      ASSERT_EQ(checked, 0);
      const std::size_t bodyAt = report.find('\n');
      int result = -1;
      std::tuple<int, int> then, after;
      std::istringstream(report.substr(0, bodyAt)) >> result >> std::get<0>(then) >> std::get<1>(then) >>
          std::get<0>(after) >> std::get<1>(after);
      EXPECT_EQ(after, once);
      if (static_cast<KTResult>(result) == KTR_SUCCESS) {
        EXPECT_EQ(then, once);
        if (!first.empty()) EXPECT_EQ(report.substr(bodyAt + 1), first);
      } else {
        // Nothing came of the first, and the client does it anew after the login.
        EXPECT_EQ(static_cast<KTResult>(result), KTR_INVALID_SESSION);
        EXPECT_EQ(then, std::tuple(slot, diamonds));
        EXPECT_EQ(first, "");
      }
    }
    // Both the request and the start after it wrote more than once.
    EXPECT_GT(crashAt, 4);
  }
}

// Nobody else on the machine may read a save, and its name does not give away the platform's id, which is all that a
// local server asks for at the login.
TEST_F(ServerStorageOnDisk, FilesAreTheUsersAloneAndNamedWithoutTheLogin) {
  const std::string oldName = "1-" + ToHex("tester") + ".json";
  LogInDemo();
  Game().Edit([](Call& call) { call.State<TutorialProto>().group_id = 5; });
  const std::string saved = ReadFile(AccountFile());
  // A save under the name that files once had keeps its player, and loses what others could read.
  fs::rename(AccountFile(), folder / "accounts" / oldName);
  fs::remove(fs::path(AccountFile()) += ".bak");
  chmod((folder / "accounts" / oldName).c_str(), 0644);
  chmod((folder / "accounts").c_str(), 0755);
  chmod(folder.Path().c_str(), 0755);
  Start(true);
  LogInDemo();
  EXPECT_EQ(GroupId(), 5);
  EXPECT_FALSE(FileExists(folder / "accounts" / oldName));

  const std::string claim = records::Encode(MailRewardReq{{FirstMail()}});
  EXPECT_EQ(Game().Handle("MailRewardReq", claim, session, "claim").result, KTR_SUCCESS);
  // The next start keeps the journal's answers by session.
  Start(true);
  EXPECT_FALSE(ListFiles(folder / "answers").empty());
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    const mode_t mode = StatOf(entry.path()).st_mode & 0777;
    EXPECT_EQ(mode, entry.is_directory() ? 0700 : 0600) << entry.path();
    EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::HasSubstr(ToHex("tester"))));
  }
  EXPECT_EQ(StatOf(folder.Path()).st_mode & 0777, 0700);
}

// A repeat is answered while the answers given the account after it come to less than a megabyte, whatever their sizes
// and wherever their files started anew, before a restart and after.
TEST(KeptAnswersOfAnAccount, LastWhileLessThanAMegabyteCameAfter) {
  constexpr std::size_t kKept = 1 << 20;
  for (const std::size_t size : {std::size_t{40'000}, std::size_t{130'000}, std::size_t{300'001}}) {
    SCOPED_TRACE(size);
    const test::TempFolder folder;
    constexpr int kCount = 40;
    {
      KeptAnswers kept(folder.Path());
      // Handed over a few at a time, as a journal is folded.
      std::vector<JournalledAnswer> batch;
      for (int i = 0; i < kCount; ++i) {
        batch.push_back({"session", Share(GivenAnswer{Format("id-{0}", i), "Req", std::string(size, 'x')})});
        if (batch.size() == 3 || i + 1 == kCount) {
          kept.Keep("account", batch);
          batch.clear();
        }
      }
      for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(kept.Find("account", "Req", Format("id-{0}", i)) != nullptr, (kCount - 1 - i) * size < kKept) << i;
      }
    }
    const KeptAnswers restarted(folder.Path());
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(restarted.Find("account", "Req", Format("id-{0}", i)) != nullptr, (kCount - 1 - i) * size < kKept)
          << "after a restart " << i;
    }
  }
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
