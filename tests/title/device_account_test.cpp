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
  Tap("Platform_Dialog/Confirm");
}

}  // namespace
}  // namespace kest
