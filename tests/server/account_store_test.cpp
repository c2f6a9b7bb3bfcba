#include <gmock/gmock.h>
#include <sys/stat.h>

#include <regex>

#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "protocol/core/account.h"
#include "protocol/core/home.h"
#include "protocol/core/tutorial.h"
#include "protocol/shop_event/gacha.h"
#include "protocol/shop_event/mail.h"
#include "support/expected_errors.h"
#include "support/server_test.h"

namespace kest::server {
namespace {

using enum KTResult;
namespace fs = std::filesystem;

struct stat StatOf(const fs::path& path) {
  struct stat status{};
  stat(path.c_str(), &status);
  return status;
}

class ServerStorageOnDisk : public test::ServerTest {
 protected:
  fs::path AccountFile() { return folder / "accounts" / (AccountStore::KeyOf("tester", 1) + ".json"); }
  int GroupId() {
    return Game().Read([](Call& call) { return call.State<TutorialProto>().group_id; });
  }
  std::string FirstMail() {
    return Game().Read([](Call& call) { return call.account.mail_list.front()->mail_idx; });
  }
};

// A read leaves the file alone, so it costs nothing on disk however large the save, and still works when the disk
// cannot take a byte more.
TEST_F(ServerStorageOnDisk, OnlyWhatChangesIsWritten) {
  LogInDemo();
  // As a restart leaves it: the file whole, and no journal.
  Start(true);
  LogInDemo();
  const fs::path journal = folder / "accounts" / (AccountStore::KeyOf("tester", 1) + ".log");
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
  // A restart reads the change back.
  const std::string next = FirstMail();
  Start(true);
  LogInDemo();
  EXPECT_EQ(FirstMail(), next);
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
  EXPECT_FALSE(ListFiles(folder / "answers").empty());
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    const mode_t mode = StatOf(entry.path()).st_mode & 0777;
    EXPECT_EQ(mode, entry.is_directory() ? 0700 : 0600) << entry.path();
    EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::HasSubstr(ToHex("tester"))));
  }
  EXPECT_EQ(StatOf(folder.Path()).st_mode & 0777, 0700);
}

}  // namespace
}  // namespace kest::server
