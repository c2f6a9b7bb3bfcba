#include <gmock/gmock.h>

#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/text/strings.h"
#include "support/game_test.h"

namespace kest {
namespace {

// Her daughter is called by her name wherever she stands, not by her job: in the hunt's log and over her worn set.
class HerName : public test::GameTest {
 protected:
  HerName() { Login(); }

  void WaitForLineOf(std::string_view part, double patience) {
    WaitUntil([&] { return Contains(Join(Texts(), "\n"), part); }, part, patience);
  }
};

TEST_F(HerName, TheHuntsLogAndTheBagCallHerDaughterByName) {
  const std::string name = Data().User->DaughterName.Value();
  ASSERT_FALSE(name.empty());
  Tap("OnBtnBattle");
  Tap("OnBtnBattleLog");
  WaitForLineOf(name + " uses ", kLongestFight);
  EXPECT_THAT(Texts(), testing::Not(testing::Contains(testing::HasSubstr("Archer uses"))));

  Tap("OnBtnInven");
  WaitForText(name + " wears");
}

}  // namespace
}  // namespace kest
