#include "character/profile/char_status.h"

#include <gmock/gmock.h>

#include "support/game_test.h"

namespace kest {
namespace {

TEST(CharStatus, SharesShowADecimalOnlyWhenTheyHaveOne) {
  const std::pair<float, const char*> cases[] = {{0.125f, "12.5%"}, {0.1f, "10%"}, {0, "0%"}, {1.66f, "166%"}};
  for (const auto& [share, shown] : cases) EXPECT_EQ(PercentText(share), shown) << share;
}

class CharStatusPopup : public test::GameTest {
 protected:
  CharStatusPopup() { Login(); }
};

TEST_F(CharStatusPopup, ReopensCollapsedOnTheStats) {
  Tap("OnBtnRank");
  Tap("scv/Com_Icon_User");
  Tap("OnBtnDetailView");
  Tap("OnBtnDetail");
  Tap("OnBtnPopupState");
  Wait("m_goDefaultStatus");
  EXPECT_FALSE(Visible("m_goDetailStatus"));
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

}  // namespace
}  // namespace kest
