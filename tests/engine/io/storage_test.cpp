/*
 * Covers what the engine keeps on disk and the formats it is kept in: files, hashes and ciphers,
 * Base64, deflate streams, zip archives, bundles and preferences. Most tests make a round trip
 * first and then damage, shorten or limit the input, expecting an IoError or a reported error
 * instead of partial data. Archives come from one shared sample, and files go to temporary folders
 * or the data folder. The preference tests depend on switching the data folder, which makes values
 * load from disk again.
 */
#include <gmock/gmock.h>

#include <cstdint>

#include "engine/async/main_loop.h"
#include "engine/io/compression.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/io/folder_lock.h"
#include "engine/io/preferences.h"
#include "engine/io/zip.h"
#include "engine/resources/bundle.h"
#include "engine/text/strings.h"
#include "support/expected_errors.h"
#include "support/frames.h"
#include "support/temp_folder.h"

namespace kest {
namespace {

using testing::ElementsAre;

TEST(Files, WritesWholeFilesOrNothing) {
  const test::TempFolder folder;
  WriteFile(folder / "a/b.txt", "old");
  // The three leading bytes are the UTF-8 byte order mark, which ReadTextFile drops.
  WriteFile(folder / "a/b.txt", "\xEF\xBB\xBFnew");
  EXPECT_EQ(ReadTextFile(folder / "a/b.txt"), "new");
  EXPECT_THROW(WriteFile(folder / "a", "over a folder"), IoError);
  EXPECT_THROW(ReadFile(folder / "a"), IoError);
  EXPECT_FALSE(TryReadFile(folder / "missing"));
  // Also shows that neither the rewrite nor the failed write left a stray file behind.
  EXPECT_THAT(ListFilesRecursively(folder.Path()), ElementsAre(folder / "a/b.txt"));
}

TEST(Files, WhatIsWrittenIsTheUsersAlone) {
  namespace fs = std::filesystem;
  const test::TempFolder folder;
  const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
  WriteFile(folder / "old", "");
  // Starts from mode 0744, so the rewrite has to narrow an existing file to 0600 and not just
  // create new ones that way.
  fs::permissions(folder / "old", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  WriteFile(folder / "old", "rewritten");
  WriteFile(folder / "saves/one/file", "kept");
  // Makes both the folder and the lock file whose modes are checked below.
  const FolderLock lock(folder / "locked");
  for (const char* file : {"old", "saves/one/file", "locked/running.lock"}) {
    EXPECT_EQ(mode(folder / file), fs::perms::owner_read | fs::perms::owner_write) << file;
  }
  for (const char* made : {"saves", "saves/one", "locked"})
    EXPECT_EQ(mode(folder / made), fs::perms::owner_all) << made;
}

TEST(Files, RecognisesNamesThatLeaveTheirFolder) {
  // "..b" is an ordinary name: only a part that is exactly ".." climbs. A backslash counts as a
  // separator too, so "..\\b" is refused.
  EXPECT_TRUE(IsSafeRelativePath("a/..b/c"));
  for (const char* name : {"", "/etc/x", "..", "a/../../b", "..\\b"}) EXPECT_FALSE(IsSafeRelativePath(name)) << name;
}

TEST(Crypto, MatchesPublishedVectors) {
  // The second argument carries on from an earlier sum, so the two halves give the checksum of
  // "123456789".
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926);
  EXPECT_EQ(Xxh32(""), 0x02CC5D05u);
  EXPECT_EQ(Xxh32("abc"), 0x32D153FFu);
  EXPECT_EQ(ToHex(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");                                     // RFC 1321
  EXPECT_EQ(ToHex(Pbkdf2Sha1("password", "salt", 2, 20)), "ea600e44311f192490414fa62d3027f05da0c066");  // RFC 6070

  // RFC 3602, followed by a block of padding.
  const std::string key = "\x06\xa9\x21\x40\x36\xb8\xa1\x5b\x51\x2e\x03\xd5\x34\x12" + std::string("\x00\x06", 2);
  const std::string iv = "\x3d\xaf\xba\x42\x9d\x9e\xb4\x30\xb4\x22\xda\x80\x2c\x9f\xac\x41";
  const std::string cipher = AesCbcEncrypt("Single block msg", key, iv);
  EXPECT_EQ(ToHex(cipher.substr(0, 16)), "e353779c1079aeb82708942dbe77181a");
  EXPECT_EQ(AesCbcDecrypt(cipher, key, iv), "Single block msg");
  // The message fills one block and padding adds another, 32 bytes in all. Without the first, 31
  // are left, which is no whole number of blocks.
  EXPECT_THROW(AesCbcDecrypt(cipher.substr(1), key, iv), IoError);
}

TEST(Crypto, Base64IsStrict) {
  for (const auto& [bytes, text] : {std::pair{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(Base64Encode(bytes), text);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
  // Line breaks are skipped, even inside the text.
  EXPECT_EQ(Base64Decode("Zm9v\r\nYg==\n"), "foob");
  // In turn: padding missing, too much padding, a character after padding, a character of the URL
  // alphabet, and more text after the end.
  for (const char* bad : {"Zg", "Z===", "Zg=a", "Zg-_", "Zg==Zg=="}) EXPECT_THROW(Base64Decode(bad), IoError) << bad;
}

TEST(Compression, RefusesDamagedAndOversizedStreams) {
  // Bytes after the end of the stream are ignored, and a limit of exactly the three bytes produced
  // is enough.
  EXPECT_EQ(Inflate(Base64Decode("eJxLTEoGAAJNASc=") + "trailer", 3), "abc");
  const std::string text(100'000, 'x');
  const std::string packed = Deflate(text, DeflateFormat::Raw);
  EXPECT_EQ(Inflate(packed, text.size(), DeflateFormat::Raw), text);
  EXPECT_THROW(Inflate(packed, text.size() - 1, DeflateFormat::Raw), IoError);
  // Half a stream throws, so a caller never takes the part that did unpack for the whole.
  EXPECT_THROW(Inflate(packed.substr(0, packed.size() / 2), text.size(), DeflateFormat::Raw), IoError);
}

// Fed in pieces of any size, text that packs well or not at all, the stream reads back whole.
TEST(Compression, DeflatesATextGivenInPieces) {
  std::string noise(300'000, '\0');
  std::uint32_t state = 1;
  // The state wraps at 32 bits and its top byte is used, as the low bits of such a generator
  // repeat soon. From 1 the state becomes 1015568748, whose top byte is 60. The noise is the same
  // on every run.
  for (char& each : noise) each = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
  for (const std::string& text : {std::string(), std::string(200'000, 'x'), noise}) {
    // The last size hands over the whole text in one write. The added 1 keeps the step above zero
    // for the empty text, which is never written at all.
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{65'536}, text.size() + 1}) {
      Deflater deflater(DeflateFormat::Zlib, 2);
      for (std::size_t at = 0; at < text.size(); at += piece) deflater.Write(std::string_view(text).substr(at, piece));
      // Counts the bytes put in, not the packed ones. It is asked before Finish, which uses up the
      // deflater.
      EXPECT_EQ(deflater.WrittenBytes(), text.size());
      EXPECT_EQ(Inflate(std::move(deflater).Finish(), text.size()), text) << text.size() << " by " << piece;
    }
  }
}

std::string SampleZip(std::string password) {
  ZipWriter writer(std::move(password));
  writer.Add("é/big.txt", std::string(50'000, 'x'));
  // Passing false keeps the bytes unpacked, so without a password they can be found in the archive
  // as plain text. The damage tests rely on that.
  writer.Add("stored", "as it is", false);
  writer.Add("empty", "");
  return writer.Finish();
}

TEST(Zip, NeedsItsPassword) {
  const test::TempFolder folder;
  WriteFile(folder / "a.zip", SampleZip("secret"));
  const ZipReader zip = ZipReader::FromFile(folder / "a.zip", "secret");
  EXPECT_THAT(zip.Names(), ElementsAre("é/big.txt", "stored", "empty"));
  EXPECT_EQ(zip.Read("é/big.txt"), std::string(50'000, 'x'));
  EXPECT_EQ(zip.Read("stored"), "as it is");
  EXPECT_EQ(zip.Read("empty"), "");
  // The same entries and password give the same bytes each time, so an archive can be compared as
  // a whole.
  EXPECT_EQ(ReadFile(folder / "a.zip"), SampleZip("secret"));
  for (const char* wrong : {"", "other"}) {
    // Opening and reading are one expression, so it does not matter which of them notices the
    // wrong password.
    EXPECT_THROW(ZipReader::FromFile(folder / "a.zip", wrong).Read("stored"), IoError);
  }
}

TEST(Zip, RefusesDamagedAndOversizedEntries) {
  std::string bytes = SampleZip("");
  // Changes one letter and no length, so only a check of the content can notice it.
  bytes[bytes.find("as it is")] = 'A';
  const ZipReader zip = ZipReader::FromMemory(bytes);
  EXPECT_THROW(zip.Read("stored"), IoError);
  // One byte less than the entry's 50,000.
  EXPECT_THROW(zip.Read("é/big.txt", 49'999), IoError);
  EXPECT_THROW(zip.Read("missing"), IoError);
  // A zip's directory is at its end, so the cut takes it away.
  EXPECT_THROW(ZipReader::FromMemory(bytes.substr(0, 100)), IoError);
  EXPECT_THROW(ZipReader::FromFile("/no/such.zip"), IoError);
}

// Read ahead on a worker, a bundle gives what it gives the main thread: a damaged entry is refused all the same.
TEST(Bundle, ReadsAheadWhatAReadWouldGive) {
  const test::TempFolder folder;
  std::string bytes = SampleZip("");
  bytes[bytes.find("as it is")] = 'A';
  WriteFile(folder / "a.ab", bytes);
  const Disposable mounted = Resources::Mount(std::make_shared<Bundle>(folder / "a.ab"));
  test::ExpectError("Damaged asset stored");

  test::Await(Resources::ReadAhead({"é/big.txt", "stored", "missing"}));
  // The damage is reported once, during the read ahead. The missing name adds no report of this
  // kind.
  EXPECT_EQ(test::ErrorCount("Damaged asset stored"), 1);
  EXPECT_EQ(Resources::Read("é/big.txt"), std::string(50'000, 'x'));
  // The failure found ahead is handed over without a second report, as the count shows.
  EXPECT_EQ(Resources::Read("stored"), std::nullopt);
  EXPECT_EQ(test::ErrorCount("Damaged asset stored"), 1);
  // Once taken, the bundle is read again.
  EXPECT_EQ(Resources::Read("é/big.txt"), std::string(50'000, 'x'));
  EXPECT_EQ(Resources::Read("stored"), std::nullopt);
  EXPECT_EQ(test::ErrorCount("Damaged asset stored"), 2);

  // What is read ahead is dropped when another source may hold the path.
  test::Await(Resources::ReadAhead({"empty"}));
  std::filesystem::create_directories(folder / "newer");
  WriteFile(folder / "newer" / "empty", "not empty");
  const Disposable newer = Resources::MountFolder(folder / "newer");
  EXPECT_EQ(Resources::Read("empty"), "not empty");
  newer.Dispose();
  mounted.Dispose();
}

TEST(Preferences, KeepsSavedValuesWithTheirTypes) {
  // The line break and the literal "%20" would both be altered by a file format that did not
  // escape them.
  Preferences::SetString("odd key", "two\nlines %20");
  Preferences::SetInt("count", -3);
  Preferences::SetFloat("third", 1.0f / 3);
  // Shutdown writes the file, so the value set after it exists in memory only and is gone once
  // another folder is loaded.
  MainLoop::Shutdown();
  Preferences::SetInt("unsaved", 1);

  const test::TempFolder copy;
  // Only this file is copied, without a last good copy beside it, so the health below is Damaged
  // and not Recovered. The good lines after the bad one must still be read.
  WriteFile(copy / "preferences.txt", "a damaged line of text\n" + ReadFile(DataFolder() / "preferences.txt"));
  SetDataFolder(copy.Path());
  EXPECT_EQ(Preferences::GetString("odd key"), "two\nlines %20");
  EXPECT_EQ(Preferences::GetInt("count"), -3);
  // Compared exactly, so the written text must hold enough digits to give back the same float.
  EXPECT_EQ(Preferences::GetFloat("third"), 1.0f / 3);
  EXPECT_EQ(Preferences::GetString("count", "other type"), "other type");
  EXPECT_FALSE(Preferences::HasKey("unsaved"));
  EXPECT_EQ(Preferences::GetHealth(), Preferences::Health::Damaged);
  EXPECT_THAT(ReadFile(copy / "preferences.damaged.txt"), testing::StartsWith("a damaged line"));
}

// Every save also writes a last good copy, which stands in for a file that was emptied, zeroed, removed or cut.
TEST(Preferences, ADamagedFileIsTakenFromItsLastGoodCopy) {
  namespace fs = std::filesystem;
  const fs::path before = DataFolder();
  // The first three spoil the whole file. The last two touch only the account's line: one shortens
  // "text guest1F" to "te", the other puts in the byte 0xFF, which never occurs in UTF-8.
  const std::pair<const char*, void (*)(const fs::path&)> kDamages[] = {
      {"emptied", [](const fs::path& file) { WriteFile(file, ""); }},
      {"zeroed", [](const fs::path& file) { WriteFile(file, std::string(ReadFile(file).size(), '\0')); }},
      {"removed", [](const fs::path& file) { fs::remove(file); }},
      {"account cut", [](const fs::path& file) { WriteFile(file, Replace(ReadFile(file), "text guest1F", "te")); }},
      {"account garbled",
       [](const fs::path& file) { WriteFile(file, Replace(ReadFile(file), "guest1F", "gu\xffst")); }},
  };
  for (const auto& [name, damage] : kDamages) {
    const test::TempFolder folder;
    const test::TempFolder elsewhere;
    SetDataFolder(folder.Path());
    Preferences::SetString("LocalPlatformAccount", "guest1F");
    Preferences::SetInt("count", 3);
    Preferences::Save();
    damage(folder / "preferences.txt");
    // Read afresh, as at the next start.
    SetDataFolder(elsewhere.Path());
    // Looks something up while the other folder is set, so that the values in memory are replaced.
    // Otherwise the checks below could pass without the damaged file being read.
    Preferences::HasKey("count");
    SetDataFolder(folder.Path());

    EXPECT_EQ(Preferences::GetString("LocalPlatformAccount"), "guest1F") << name;
    EXPECT_EQ(Preferences::GetInt("count"), 3) << name;
    EXPECT_EQ(Preferences::GetHealth(), Preferences::Health::Recovered) << name;
    // Saving after a recovery must write the recovered values to the main file again.
    Preferences::Save();
    EXPECT_THAT(ReadFile(folder / "preferences.txt"), testing::HasSubstr("guest1F")) << name;
  }
  // The loop's folders are temporary, so the data folder is put back for whatever runs next.
  SetDataFolder(before);
}

}  // namespace
}  // namespace kest
