/*
 * Walks from the lobby to the credits and tries the staff roll, the intro movie and the artist
 * list as a player would. The last test calls BuildGroups directly with rows made by Row and
 * checks how they fall into groups.
 */
#include "missions/credits/credits.h"

#include "engine/async/clock.h"
#include "support/game_test.h"
#include "tables/catalogue/presentation_rows.h"

namespace kest {
namespace {

using Group = KeUICreditStaffRoll::StaffRollData;

// A name2 of 0 stands for no second name and comes out of BuildGroups as an empty string.
Ref<KeTableStaffRollData> Row(std::string type, int name1, int name2 = 0) {
  return Share(KeTableStaffRollData{.Type = std::move(type), .name1 = name1, .name2 = name2});
}

class Credits : public test::GameTest {
 protected:
  void SetUp() override {
    Login();
    Tap("OnBtnUserInfo");
    Tap("Settings");
    Tap("Credits");
  }
};

TEST_F(Credits, TheStaffRollRisesTwiceAsFastWhilePressedThenThanksAndClosesByItself) {
  Tap("StaffRoll");
  Wait("txtTitle", 1);
  const auto height = [&] { return CenterOf("txtTitle").y; };
  // Three heights, a second apart each, give one stretch run freely and one run under the finger.
  // Their lengths are compared, with a tenth of the free stretch as tolerance.
  Step(1);
  const float start = height();
  Step(1);
  const float free = height();
  PointerDown(CenterOf("Credit_StaffRoll"));
  Step(1);
  const float pressed = height();
  PointerUp();
  EXPECT_NEAR(std::abs(pressed - free), 2 * std::abs(free - start), 0.1 * std::abs(free - start));

  WaitUntil(
      [&] {
        // Checked at each poll of the wait, so an overlap at any polled moment is reported while
        // the wait goes on.
        EXPECT_FALSE(Visible("Person") && Visible("Thanks")) << "the thanks came over the names";
        return !Visible("Credit_StaffRoll");
      },
      "the end of the roll", 90);
  EXPECT_TRUE(Visible("Credit_Main"));
}

TEST_F(Credits, TheMovieReplaysUprightAndMayBeTurned) {
  Tap("OnClickIntroMovie");
  Wait("TrVideoPortrait");
  EXPECT_FALSE(Visible("TrVideoLandscape"));
  Tap("btnFull");
  Wait("TrVideoLandscape");
}

TEST_F(Credits, EachArtistRowNamesTheCharactersIllustratorAndVoice) {
  Tap("Artist");
  WaitForText("Stick Squire");
  WaitForText("Illustration: The Kest team");
  WaitForText("Voice: Synthesised voice");
}

TEST_F(Credits, StaffRollHeadingsOpenAGroupAndARunOfPersonsClosesIt) {
  // The title and the part share the first group, since no person came between them. The heading
  // after the persons starts the second group, and "PERSON" counts as a person whatever its case.
  const auto groups =
      KeUICreditStaffRoll::BuildGroups({Row("Title", 1000000), Row("part", 1500132), Row("Person", 1500131),
                                        Row("PERSON", 9034106, 9034107), Row("Roll", 9034102), Row("Person", 9034103)});
  ASSERT_EQ(groups.Count(), 2);
  EXPECT_EQ(groups[0].title, "Kest");
  EXPECT_EQ(groups[0].part, "Made by");
  EXPECT_EQ(groups[0].name1, (List<std::string>{"The Kest team", "Synthesised voices"}));
  // Runs parallel to name1, with an empty entry holding the place of a missing second name.
  EXPECT_EQ(groups[0].name2, (List<std::string>{"", "Made on this machine"}));
  EXPECT_EQ(groups[1].title, "");
  EXPECT_EQ(groups[1].role, "Special thanks");
  EXPECT_EQ(groups[1].name1, (List<std::string>{"Everyone who played"}));

  // A person without a heading gets a group of its own. The unknown type opens another, but its
  // text, which was "Kest" as a title above, is not used.
  const auto headless = KeUICreditStaffRoll::BuildGroups({Row("Person", 1500131), Row("Sparkle", 1000000)});
  ASSERT_EQ(headless.Count(), 2) << "an unknown heading still opens a group, empty";
  EXPECT_EQ(headless[0].title, "");
  EXPECT_EQ(headless[0].name1.Count(), 1);
  EXPECT_EQ(headless[1].title, "");
}

}  // namespace
}  // namespace kest
