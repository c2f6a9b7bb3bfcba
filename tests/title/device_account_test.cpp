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

  Preferences::SetString(kKey, "guest8DE4A0B1C2D3E4F");
  EXPECT_EQ(StandIn::DeviceAccountId(), "guest8DE4A0B1C2D3E4F");
}

}  // namespace
}  // namespace kest
