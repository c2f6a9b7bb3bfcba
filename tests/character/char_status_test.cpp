/*
 * Covers the status popup and its close relative, the info popup: how shares are written, which
 * tab and size the popup reopens with, what it tells of the main character and how a hero's
 * awakening marks light up. Some tests reach the popup by taps, others open it directly and pass
 * the character to Init, which is what fills it.
 */
#include "character/profile/char_status.h"

#include <gmock/gmock.h>

#include "character/profile/char_info.h"
#include "data/characters/char_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/text/format.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/screen_rules.h"

namespace kest {
namespace {

using testing::IsEmpty;
using testing::Not;

TEST(CharStatus, SharesShowADecimalOnlyWhenTheyHaveOne) {
  // The last case checks the rounding: 1.66f is stored as slightly less than 1.66 and must still
  // read 166%, without a decimal.
  const std::pair<float, const char*> cases[] = {{0.125f, "12.5%"}, {0.1f, "10%"}, {0, "0%"}, {1.66f, "166%"}};
  for (const auto& [share, shown] : cases) EXPECT_EQ(PercentText(share), shown) << share;
}

class CharStatusPopup : public test::GameTest {
 protected:
  CharStatusPopup() { Login(); }

  // The fifth of the profile's lines, some of which stand in captioned rows.
  std::string BloodTypeShown(const std::string& popup) {
    Wait(popup + "/m_txInfomation");
    List<Handle<Text>> lines;
    for (const Handle<Text> text : Wait(popup)->GetAllInChildren<Text>(Include::Inactive)) {
      if (text->GetNode()->Name() == "m_txInfomation") lines.push_back(text);
    }
    // Index 4 is the fifth line. With fewer lines the answer is empty, which the caller's check
    // for a non-empty text turns into a failure.
    return lines.HasIndex(4) ? lines[4]->PlainText() : "";
  }
};

TEST_F(CharStatusPopup, ReopensCollapsedOnTheStats) {
  Tap("OnBtnRank");
  Tap("scv/Com_Icon_User");
  Tap("OnBtnDetailView");
  Tap("OnBtnDetail");
  Tap("OnBtnPopupState");
  Wait("m_goDefaultStatus");
  EXPECT_FALSE(Visible("m_goDetailStatus"));
  // Expanding and changing the tab first makes the reopening meaningful: both must be undone, not
  // merely never done.
  Tap("OnBtnExpand");
  Wait("m_goDetailStatus");
  Tap("OnBtnChangeTab(1)");
  Wait("m_txDesc");
  Tap("PopUp_Status/OnBtnClose");
  Tap("OnBtnPopupState");
  Wait("m_goDefaultStatus");
  EXPECT_FALSE(Visible("m_goDetailStatus"));
  EXPECT_FALSE(Visible("m_txDesc"));
}

TEST_F(CharStatusPopup, OnlyTheInfoPopupTellsTheMainCharactersBloodType) {
  const int mainId = Data().MainChar->CharId;
  const auto info = Ui().OpenPopup<KeUICharInfo>("Character/PopUp_CharInfo");
  info->Init(mainId);
  Tap("OnBtnChangeTab(1)");
  Wait("m_trPassiveRoot/Char_SklInfo_CharSub_Skl");
  Tap("OnBtnChangeTab(0)");
  const std::string bloodType = BloodTypeShown("PopUp_CharInfo");
  EXPECT_THAT(bloodType, Not(IsEmpty()));
  // This text is what the status popup shows on the same line for her, as checked below, so the
  // info popup must show something else.
  EXPECT_NE(bloodType, GetString(2000488));
  info->Close();

  const auto status = Ui().OpenPopup<KeUICharStatus>("Character/PopUp_Status");
  // Any outfit serves here, so the first row of the table is taken.
  const auto avatar = *KeTableManager::Instance().Avatar().begin();
  status->Init(Data().MainChar, avatar->Id, true);
  Tap("PopUp_Status/OnBtnChangeTab(1)");
  EXPECT_EQ(BloodTypeShown("PopUp_Status"), GetString(2000488));
  EXPECT_EQ(Wait("PopUp_Status/m_txName")->Get<Text>()->PlainText(), Data().User->DaughterName.Value());
}

TEST_F(CharStatusPopup, AHerosAwakeningLightsHerMarksUpToItAndNoFurther) {
  // An empty list gives null, so the test stops at the assertion instead of calling front on
  // nothing.
  const auto hero = Data().SubChars.empty() ? nullptr : Data().SubChars.front();
  ASSERT_TRUE(hero);
  // Changed in the client's record alone, and before Init, which reads it to set the marks.
  hero->AwakenLv = 2;
  Ui().OpenPopup<KeUICharStatus>("Character/PopUp_Status")->Init(hero, 0, true);
  const auto marks = Wait("PopUp_Status/m_goAwakenLv");
  for (int n = 1; n <= KeTableManager::Instance().GameConstant()->AwakenLvMax; ++n) {
    // Both halves of a mark are checked: at level 2, marks 1 and 2 show On and hide Off, and from
    // 3 upwards it is the reverse.
    EXPECT_EQ(marks->Find(Format("{0}/On", n))->IsActive(), n <= 2) << n;
    EXPECT_EQ(marks->Find(Format("{0}/Off", n))->IsActive(), n > 2) << n;
  }
}

// An account that wears no outfit yet, as one made before new accounts were given one, still tells her age.
class CharStatusWithoutOutfit : public test::GameTest {};

TEST_F(CharStatusWithoutOutfit, ShowsTheAgeOfHerLevel) {
  LoginWith([](server::Call& call) { call.user.avatar_id = 0; });
  Tap("OnBtnCharacter");
  Tap("OnBtnDaughter");
  Tap("OnBtnPopupState");
  // The age is worked out from the user's age type, so the expected text does not need an outfit.
  WaitForText(GetString(2002323, KeUIUtils::ReqCharAge(Data().User->AgeTypeVar)));
}

}  // namespace
}  // namespace kest
