/*
 * Exercises the developer tools against fixed values and a live server: text similarity, hashing
 * and encryption, currency lookup and the FTP client. The FTP tests start a Python server process
 * on a free loopback port, with a temporary folder as its root. They then act through the client
 * and check the result on disk, or put files on disk and read them through the client. The server
 * must have announced its port before a client can be built from its address.
 */
#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "core/devtools/currency_tools.h"
#include "core/devtools/ftp.h"
#include "core/devtools/security.h"
#include "core/devtools/text_distance.h"
#include "engine/io/files.h"
#include "support/expected_errors.h"
#include "support/temp_folder.h"

// Handed to posix_spawn, so that the server process gets the same environment as the tests.
extern char** environ;

namespace kest {
namespace {

using testing::ElementsAre;

TEST(JaroWinklerTest, GivesThePublishedValues) {
  // Worked example: "martha" and "marhta" share 6 letters with one swapped pair, so the base value
  // is (1 + 1 + 5/6) / 3 = 0.944444. The common beginning of 3 letters adds 3 * 0.1 * (1 -
  // 0.944444), which gives 0.961111. "crate" and "trace" match only in r, a and e, as c and t lie
  // too far apart: (3/5 + 3/5 + 1) / 3 = 0.733333.
  const struct {
    std::string_view a, b;
    double proximity;
  } cases[] = {
      {"", "", 1.0},
      {"", "a", 0.0},
      {"a", "", 0.0},
      {"martha", "marhta", 0.961111},
      {"dixon", "dicksonx", 0.813333},
      {"DWAYNE", "DUANE", 0.84},
      // Above the threshold, but with no common beginning to raise it.
      {"crate", "trace", 0.733333},
      {"abc", "xyz", 0.0},
  };
  for (const auto& [a, b, proximity] : cases) {
    // The expected values are rounded to six decimals, hence the tolerance.
    EXPECT_NEAR(JaroWinklerDistance::proximity(a, b), proximity, 1e-6) << a << " " << b;
  }
  // Upper and lower case count as different letters.
  EXPECT_LT(JaroWinklerDistance::proximity("help", "Help"), 1.0);
  EXPECT_EQ(JaroWinklerDistance::distance("help", "help"), 0.0);
}

TEST(SecurityTest, HashesAndCiphersAsPublished) {
  // RFC 1321's own examples.
  EXPECT_EQ(KeSecurity::MakeHash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(KeSecurity::MakeHash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(KeSecurity::MakeHash("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");

  // From the default pass phrase and salt: PBKDF2-HMAC-SHA1, 1000 rounds, then AES-256-CBC.
  EXPECT_EQ(KeSecurity::Encrypt("Kest"), "Jvs7NfJcqra7iRXtv6WMNA==");
  // Padding turns even an empty text into one full block of 16 bytes, which is 24 characters in
  // base64. These fixed strings also guard stored data: another salt, round count or padding would
  // leave earlier output unreadable.
  EXPECT_EQ(KeSecurity::Encrypt(""), "x78/SuvhUp/QVaxMBb+X8A==");
  EXPECT_EQ(KeSecurity::Decrypt("Jvs7NfJcqra7iRXtv6WMNA=="), "Kest");
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end. 3 special bytes and 19 characters make 22.
  const std::string bytes("\0\x01\xff twenty bytes or so", 22);
  EXPECT_EQ(KeSecurity::DecryptBytes(KeSecurity::EncryptBytes(bytes)), bytes);
  EXPECT_EQ(KeSecurity::EncryptBytes("").size(), 16);

  // Both kinds of damaged input end in the same exception: text that is no base64, and 5 bytes
  // where the cipher needs whole blocks of 16.
  EXPECT_THROW(KeSecurity::Decrypt("not base64!"), IoError);
  EXPECT_THROW(KeSecurity::DecryptBytes("short"), IoError);
}

TEST(CurrencyToolsTest, FindsARegionByItsExactCode) {
  std::string culture;
  ASSERT_TRUE(KeCurrencyTools::TryGetCultureInfo("JPY", culture));
  EXPECT_EQ(culture, "ja_JP");
  ASSERT_TRUE(KeCurrencyTools::TryGetCultureInfo("EUR", culture));
  // Many regions use the euro, so only the shape of the name is checked, not which region is
  // found.
  EXPECT_THAT(culture, testing::MatchesRegex("[a-z]+(_[A-Za-z]+)?_[A-Z][A-Z]"));
  // A failed lookup must leave the caller's string as it was, so it gets a value that would show a
  // change.
  culture = "kept";
  EXPECT_FALSE(KeCurrencyTools::TryGetCultureInfo("jpy", culture));
  EXPECT_FALSE(KeCurrencyTools::TryGetCultureInfo("XQQ", culture));
  EXPECT_EQ(culture, "kept");
}

// A real FTP server on the loopback, sharing a folder of its own.
class FtpServer {
 public:
  static constexpr const char* kUser = "kest";
  static constexpr const char* kPassword = "s3cret-pass";

  // Starts the server and returns only once it listens. The child's error output goes into a pipe,
  // from which the constructor reads until the line with the port appears.
  FtpServer() {
    int pipe[2];
    if (::pipe(pipe) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    // The child has no use for the reading end, which belongs to this process alone.
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    const std::string folder = root.Path().string();
    // As pyftpdlib's own command, but without the pause of three seconds it makes after a refused login.
    const char* kServer =
        "import pyftpdlib.handlers as handlers, pyftpdlib.__main__ as command\n"
        "handlers.FTPHandler.auth_failed_timeout = 0\n"
        "command.main()";
    // Port 0 lets the system pick a free one, so that parallel runs do not collide; the real
    // number is read from the log below. The list must end with a null pointer.
    const char* arguments[] = {"/usr/bin/python3", "-c", kServer, "-i",  "127.0.0.1", "-p",      "0",    "-d",
                               folder.c_str(),     "-w", "-u",    kUser, "-P",        kPassword, nullptr};
    const int spawned = posix_spawn(&pid, arguments[0], &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the writing end open, read() would wait forever for a server that
    // died at the start, instead of returning 0.
    close(pipe[1]);
    if (spawned != 0) throw std::runtime_error("the FTP server cannot be started");
    // It tells where it listens: "starting FTP server on 127.0.0.1:PORT".
    std::string log;
    const std::regex listening(R"(starting FTP server on 127\.0\.0\.1:(\d+))");
    std::smatch match;
    char buffer[256];
    while (!std::regex_search(log, match, listening)) {
      const ssize_t count = read(pipe[0], buffer, sizeof buffer);
      // The text gathered so far usually holds the reason, such as a Python module that cannot be
      // imported, so it goes into the message.
      if (count <= 0) throw std::runtime_error("the FTP server stopped: " + log);
      log.append(buffer, count);
    }
    port = match[1];
    // Its further lines go nowhere, so that it never blocks on a full pipe.
    fcntl(pipe[0], F_SETFL, O_NONBLOCK);
    // The reading end stays open for as long as the server runs, since writing to a pipe without a
    // reader fails.
    drain = pipe[0];
  }
  // Waits for the process to end before the members are destroyed, so the server no longer uses
  // its folder when root goes. The wait also keeps the ended child from staying behind as a
  // zombie.
  ~FtpServer() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(drain);
  }

  std::string Host() const { return "ftp://127.0.0.1:" + port; }

  test::TempFolder root;

 private:
  pid_t pid = 0;
  int drain = -1;
  std::string port;
};

std::string Read(const std::filesystem::path& path) { return ReadFile(path); }
void Write(const std::filesystem::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

class FtpTest : public testing::Test {
 protected:
  // Must stand before ftp, whose initializer asks the running server for its address.
  FtpServer server;
  test::TempFolder local;
  KeFTP ftp{server.Host(), FtpServer::kUser, FtpServer::kPassword};
};

TEST_F(FtpTest, MovesFilesBothWaysAndReplacesWhatWasThere) {
  // Three full buffers and 17 bytes more, so that the copy has to loop and to finish with a partly
  // filled buffer.
  const std::string large(3 * KeFTP::bufferSize + 17, 'k');
  Write(local / "up.bin", large);
  ASSERT_TRUE(ftp.upload("up.bin", (local / "up.bin").string())) << ftp.LastError();
  EXPECT_EQ(Read(server.root / "up.bin"), large);

  Write(server.root / "down.txt", "from the server");
  // Longer than the new content, so a download that overwrote without truncating would leave a
  // tail.
  Write(local / "down.txt", "an older and longer text that goes");
  ASSERT_TRUE(ftp.download("down.txt", (local / "down.txt").string()));
  EXPECT_EQ(Read(local / "down.txt"), "from the server");

  // No data arrives for an empty file, yet the local file has to be created.
  Write(server.root / "empty", "");
  ASSERT_TRUE(ftp.download("empty", (local / "empty").string()));
  EXPECT_TRUE(FileExists(local / "empty"));
  EXPECT_EQ(ftp.getFileSize("up.bin"), std::to_string(large.size()));
  // Fourteen digits without separators, beginning with the century.
  EXPECT_THAT(ftp.getFileCreatedDateTime("up.bin"), testing::MatchesRegex("20[0-9]{12}"));
}

TEST_F(FtpTest, ManagesFoldersAndListsThem) {
  ASSERT_TRUE(ftp.createDirectory("box"));
  Write(server.root / "box/one", "1");
  Write(server.root / "box/two", "2");
  // The listing ends with an empty entry after the last name, so two files give three elements and
  // an empty folder gives one.
  EXPECT_THAT(ftp.directoryListSimple("box"), testing::UnorderedElementsAre("one", "two", ""));
  EXPECT_EQ(ftp.directoryListSimple("box").back(), "");
  const std::vector<std::string> detailed = ftp.directoryListDetailed("box");
  ASSERT_EQ(detailed.size(), 3);
  EXPECT_THAT(detailed[0], testing::EndsWith(" one"));

  // Both names are paths from the server's root; the new one is not relative to the old one's
  // folder.
  ASSERT_TRUE(ftp.rename("box/one", "box/uno"));
  ASSERT_TRUE(ftp.deleteFile("box/two"));
  EXPECT_THAT(ftp.directoryListSimple("box"), ElementsAre("uno", ""));
  ASSERT_TRUE(ftp.createDirectory("box/empty"));
  EXPECT_THAT(ftp.directoryListSimple("box/empty"), ElementsAre(""));
}

TEST_F(FtpTest, EveryFailureIsToldWithItsReason) {
  test::AllowError("[FTP]");
  Write(local / "kept.txt", "kept");
  // The local file already exists, to show that a refused download does not empty or replace it.
  EXPECT_FALSE(ftp.download("missing.txt", (local / "kept.txt").string()));
  EXPECT_THAT(ftp.LastError(), testing::HasSubstr("not exist"));
  EXPECT_EQ(Read(local / "kept.txt"), "kept");

  EXPECT_FALSE(ftp.upload("nothing", (local / "nothing").string()));
  EXPECT_THAT(ftp.LastError(), testing::HasSubstr("cannot be read"));
  // The local file is missing, so the transfer must fail without leaving an empty file on the
  // server.
  EXPECT_FALSE(FileExists(server.root / "nothing"));

  EXPECT_FALSE(ftp.deleteFile("missing.txt"));
  EXPECT_FALSE(ftp.rename("missing.txt", "other.txt"));
  // Calls that return a value have no separate failure result: a text comes back empty, and a list
  // holds one empty entry, just as for an empty folder.
  EXPECT_EQ(ftp.getFileSize("missing.txt"), "");
  EXPECT_THAT(ftp.directoryListSimple("no/such/folder"), ElementsAre(""));
  // A line end would smuggle in a command of its own.
  EXPECT_FALSE(ftp.deleteFile("a\r\nRMD box"));

  KeFTP wrongPassword(server.Host(), FtpServer::kUser, "guess");
  EXPECT_FALSE(wrongPassword.createDirectory("box"));
  EXPECT_FALSE(FileExists(server.root / "box"));
  // Whatever the reason, it never gives the password away.
  EXPECT_EQ(test::ErrorCount("guess"), 0);
  EXPECT_EQ(test::ErrorCount(FtpServer::kPassword), 0);

  KeFTP noScheme("127.0.0.1", FtpServer::kUser, FtpServer::kPassword);
  // Errors have been counted since the start of the test, so only the difference tells that these
  // three calls reported one each.
  const int before = test::ErrorCount("[FTP]");
  EXPECT_FALSE(noScheme.createDirectory("box"));
  EXPECT_EQ(noScheme.getFileCreatedDateTime("up.bin"), "");
  EXPECT_THAT(noScheme.directoryListDetailed(""), ElementsAre(""));
  EXPECT_EQ(test::ErrorCount("[FTP]"), before + 3);
}

}  // namespace
}  // namespace kest
