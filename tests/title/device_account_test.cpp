#include <functional>
#include <map>
#include <set>

#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/text/strings.h"
#include "support/window_test.h"
#include "title/platform/stand_in.h"

namespace kest {
namespace {

class DeviceAccount : public test::WindowTest {
 protected:
  // Read afresh, as at the next start.
  static void Reload(const std::string& text) {
    const std::filesystem::path folder = DataFolder();
    WriteFile(folder / "preferences.txt", text);
    SetDataFolder(folder / "elsewhere");
    Preferences::HasKey("");
    SetDataFolder(folder);
  }
};

// A first start makes an account quietly; one whose saved account cannot be read says that the account is new.
TEST_F(DeviceAccount, ANewAccountInPlaceOfAnUnreadableOneIsAnnounced) {
  const std::string first = StandIn::DeviceAccountId();
  Step(0.5);
  EXPECT_FALSE(Visible("Platform_Dialog"));
  EXPECT_EQ(StandIn::DeviceAccountId(), first);

  std::filesystem::remove(DataFolder() / "preferences.last.txt");
  Reload(Replace(ReadFile(DataFolder() / "preferences.txt"), first, std::string(first.size(), '\0')));
  EXPECT_NE(StandIn::DeviceAccountId(), first);
  Wait("Platform_Dialog");
  EXPECT_THAT(Join(Texts(), " "), testing::HasSubstr("could not be read"));
  // The news that the title shows next waits until she has read the box, however long she takes.
  StandIn::Tell(9007025, "Today's news");
  Step(2);
  EXPECT_THAT(Join(Texts(), " "), testing::HasSubstr("could not be read"));
  EXPECT_THAT(Join(Texts(), " "), testing::Not(testing::HasSubstr("Today's news")));
  Tap("Platform_Dialog/Confirm");
  WaitUntil([&] { return Join(Texts(), " ").find("Today's news") != std::string::npos; }, "the news");
  Tap("Platform_Dialog/Confirm");
}

// Each guest who played here stays for her player, the latest first, under the names of the game she played last;
// a typed account is none of them, and nothing but a kept guest is taken in place of this computer's.
TEST_F(DeviceAccount, GuestsAreKeptByTheirGamesAndComeBack) {
  const std::string first = StandIn::DeviceAccountId();
  StandIn::NameGame("typed", "Tom", "Ann");
  EXPECT_TRUE(StandIn::Guests().empty());
  StandIn::NameGame(first, "Tom", "Ann");
  StandIn::UseNewGuest();
  const std::string second = StandIn::DeviceAccountId();
  EXPECT_NE(second, first);
  StandIn::NameGame(second, "Bram", "Ivy");
  StandIn::NameGame(second, "Bram", "Wren");

  Reload(ReadFile(DataFolder() / "preferences.txt"));
  const auto guests = StandIn::Guests();
  ASSERT_EQ(guests.Count(), 2);
  EXPECT_EQ(guests[0].id, second);
  EXPECT_EQ(guests[0].daughterName, "Wren");
  EXPECT_EQ(guests[1].id, first);
  EXPECT_EQ(guests[1].fatherName, "Tom");
  StandIn::UseGuest("typed");
  EXPECT_EQ(StandIn::DeviceAccountId(), second);
  StandIn::UseGuest(first);
  EXPECT_EQ(StandIn::DeviceAccountId(), first);
  Step(0.5);
  EXPECT_FALSE(Visible("Platform_Dialog"));
}

// Whatever befalls both preference files, an account lost or changed with them is not replaced in silence; a
// damaged or missing check alone costs nothing.
TEST_F(DeviceAccount, BothFilesDamagedOrRemovedAnnounceTheNewAccount) {
  namespace fs = std::filesystem;
  using Damage = std::function<void(const fs::path&)>;
  const Damage removed = [](const fs::path& file) { fs::remove(file); };
  const Damage zeroed = [](const fs::path& file) { WriteFile(file, std::string(ReadFile(file).size(), '\0')); };
  const auto replaced = [](std::string from, std::string to) {
    return [=](const fs::path& file) { WriteFile(file, Replace(ReadFile(file), from, to)); };
  };
  const fs::path folder = DataFolder();
  const std::string first = StandIn::DeviceAccountId();
  const std::string hexDigit = first.substr(5, 1) == "0" ? "1" : "0";
  struct Case {
    const char* name;
    Damage file;
    Damage copy;
    bool isKept;
  };
  const Case cases[] = {
      {"both removed", removed, removed, false},
      {"both emptied", [](const fs::path& file) { WriteFile(file, ""); }, [](const fs::path& f) { WriteFile(f, ""); },
       false},
      {"both zeroed", zeroed, zeroed, false},
      {"removed and zeroed", removed, zeroed, false},
      {"zeroed and removed", zeroed, removed, false},
      {"both cut short", [](const fs::path& file) { WriteFile(file, ReadFile(file).substr(0, 30)); },
       [](const fs::path& file) { WriteFile(file, ReadFile(file).substr(0, 30)); }, false},
      {"the account's line taken out of both", replaced("LocalPlatformAccount text " + first + "\n", ""),
       replaced("LocalPlatformAccount text " + first + "\n", ""), false},
      {"a hex digit of the id changed in both", replaced(first, "guest" + hexDigit + first.substr(6)),
       replaced(first, "guest" + hexDigit + first.substr(6)), false},
      {"the check removed", [](const fs::path&) {},
       [](const fs::path& file) { fs::remove(file.parent_path() / "account.check"); }, true},
      {"the check zeroed", [](const fs::path&) {},
       [&](const fs::path& file) { zeroed(file.parent_path() / "account.check"); }, true},
  };
  std::map<std::string, std::string> saved;
  for (const char* name : {"preferences.txt", "preferences.last.txt", "account.check"})
    saved[name] = ReadFile(folder / name);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    for (const auto& [name, text] : saved) WriteFile(folder / name, text);
    each.file(folder / "preferences.txt");
    each.copy(folder / "preferences.last.txt");
    // Read afresh, as at the next start.
    SetDataFolder(folder / "elsewhere");
    Preferences::HasKey("");
    SetDataFolder(folder);

    EXPECT_EQ(StandIn::DeviceAccountId() == first, each.isKept);
    Step(0.5);
    EXPECT_EQ(Visible("Platform_Dialog") != nullptr, !each.isKept);
    if (!each.isKept) {
      EXPECT_THAT(Join(Texts(), " "), testing::HasSubstr("a new one has been made"));
      Tap("Platform_Dialog/Confirm");
    }
  }
}

// The id is all that the local server asks for at the login, so a new one is 128 bits of chance; one made from the
// clock, as ids once were, stays hers.
TEST_F(DeviceAccount, ANewIdCannotBeGuessedAndAnOldOneStays) {
  constexpr char kKey[] = "LocalPlatformAccount";
  std::set<std::string> made;
  for (int i = 0; i < 3; ++i) {
    Preferences::DeleteKey(kKey);
    made.insert(StandIn::DeviceAccountId());
  }
  EXPECT_EQ(made.size(), 3u);
  for (const std::string& id : made) EXPECT_THAT(id, testing::MatchesRegex("guest[0-9a-f]{32}"));

  // As on a computer where it was made before its check was kept.
  std::filesystem::remove(DataFolder() / "account.check");
  Preferences::SetString(kKey, "guest8DE4A0B1C2D3E4F");
  EXPECT_EQ(StandIn::DeviceAccountId(), "guest8DE4A0B1C2D3E4F");
}

}  // namespace
}  // namespace kest
