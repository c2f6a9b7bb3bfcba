/*
 * Opens the outfit presentation directly through KeUIUtils after a login, with no pull before it,
 * and checks the name, stars and closing for a companion, then that nothing appears for the
 * daughter.
 */
#include "character/gacha/get_adult_char.h"

#include "engine/render/image.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

constexpr int kBramble = 1003;
constexpr int kDaughter = 1;

class AdultGacha : public test::GameTest {
 protected:
  AdultGacha() { Login(); }
};

// Stars up to the base awakening are lit, the rest dim, all at once.
TEST_F(AdultGacha, ACompanionsOutfitShowsItsNameAndStars) {
  KeUIUtils::GetAdultCharPrefab(kBramble, kBramble, /*ignoreTalk=*/true, EUIOpenType::Body, EUIWindowOption::None);
  Wait("GetAdultChar");
  WaitForText("Bramble");
  const auto& tables = KeTableManager::Instance();
  const int lit = tables.Character()[kBramble]->BaseAwakenLv;
  for (int n = 1; n <= tables.GameConstant()->AwakenLvMax; ++n) {
    const auto star = Wait("Star" + std::to_string(n))->Get<Image>();
    ASSERT_TRUE(star);
    // With a base of 3 and a maximum of 5, Star1 to Star3 must be lit and Star4 and Star5 dim.
    EXPECT_EQ(star->GetSprite()->name, n <= lit ? "Common/Cha_BigStar" : "Common/Cha_BigStar_dis") << n;
  }
  Tap("GetAdultChar/OnBtnClose");
  // Either a vanished or a closed window ends the wait; the null test comes first because the
  // second lookup is dereferenced.
  WaitUntil([] { return !Ui().FindByClass<KeUIAdultGacha>() || !Ui().FindByClass<KeUIAdultGacha>()->IsOpened(); });
}

TEST_F(AdultGacha, TheDaughterHasNoSecondOutfitToShow) {
  KeUIUtils::GetAdultCharPrefab(kDaughter, kBramble, /*ignoreTalk=*/true, EUIOpenType::Body, EUIWindowOption::None);
  // Time must pass before the check, or a window that opens late would go unnoticed.
  Step(1);
  EXPECT_FALSE(Visible("GetAdultChar"));
}

}  // namespace
}  // namespace kest
