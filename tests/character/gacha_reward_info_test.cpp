#include "character/gacha/gacha_reward_info.h"

#include "core/define/asset_paths.h"
#include "engine/render/text.h"
#include "engine/widgets/list_view.h"
#include "items/icons/icon.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

using testing::ElementsAre;

constexpr char kPiece[] = "Icon_Item_CharPiece";
constexpr char kJewel[] = "Icon_Item_Jewel";
constexpr char kGold[] = "Icon_Item_Gold";

class GachaRewardInfo : public test::WindowTest {
 protected:
  // The kinds of icon on the grid, in its order.
  std::vector<std::string> ShownIcons() {
    Step(0.3);
    std::vector<std::string> shown;
    for (const auto& item : popup->GetNode()->GetInChildren<GridView>()->ShownItems()) {
      const std::string& path = item.node->GetInChildren<KeUIIcon>()->GetNode()->Name();
      const std::string name = path.substr(path.rfind('/') + 1);
      shown.push_back(name.substr(0, name.find('(')));
    }
    return shown;
  }

  KeDataManager& data = test::LogIn();
  Handle<KeUIGachaRewardInfo> popup = Ui().OpenPopup<KeUIGachaRewardInfo>(KeDefine::UI_GACHA_REWARD_PREVIEW);
};

TEST_F(GachaRewardInfo, ShowsThePoolsInOrderThenTheFixedRewards) {
  auto group = Share(KeTableRwdGrpData{});
  // Pool 3 twice: what two pools share shows twice.
  group->Rwd = {3, 2, 3};
  group->RwdFix = {2};
  popup->InitRwd(group, GachaType::GachaRegular, 1);
  EXPECT_THAT(ShownIcons(), ElementsAre(kPiece, kJewel, kJewel, kJewel, kJewel, kPiece, kGold));
  EXPECT_TRUE(Visible("m_goDesc"));

  // Scrolled away and used for another gacha, the popup starts from the first reward.
  group->Rwd = List<int>(10, 2);
  popup->InitRwd(group, GachaType::GachaRegular, 1);
  const auto grid = popup->GetNode()->GetInChildren<GridView>();
  grid->MoveToEnd();
  Step(0.3);
  ASSERT_GT(grid->ShownItems().front().index, 0);
  popup->InitRwd(group, GachaType::GachaRegular, 2);
  Step(0.3);
  EXPECT_EQ(grid->ShownItems().front().index, 0);

  auto roulette = Share(KeTableRwdRouletteData{});
  roulette->RwdElement = 2;
  popup->InitRouletteRwd({roulette, roulette});
  EXPECT_THAT(ShownIcons(), ElementsAre(kGold, kGold));
  EXPECT_FALSE(Visible("m_goDesc"));
  EXPECT_TRUE(Visible("m_goPercentBtn"));
}

// Each reward's chance of a pull: its pool's share of the group times its share of the pool; a fixed one always.
TEST_F(GachaRewardInfo, TheRatesButtonShowsEachChanceFromTheTables) {
  auto group = Share(KeTableRwdGrpData{});
  group->Rwd = {3, 2};
  group->Pro = {6000, 4000};
  group->RwdFix = {2};
  popup->InitRwd(group, GachaType::GachaRegular, 1);
  const auto rates = [&] {
    Step(0.3);
    std::vector<std::string> shown;
    for (const auto& item : popup->GetNode()->GetInChildren<GridView>()->ShownItems()) {
      const auto rate = item.node->Find("Rate");
      shown.push_back(rate && rate->IsActiveInHierarchy() ? rate->Get<Text>()->GetText() : "");
    }
    return shown;
  };
  EXPECT_THAT(rates(), ElementsAre("", "", "", "", "", ""));
  popup->OnBtnRewardRatio();
  EXPECT_THAT(rates(), ElementsAre("60%", "10%", "10%", "10%", "10%", "100%"));
  // A chance sits clear of every name, those of the row above on two lines too.
  const auto grid = popup->GetNode()->GetInChildren<GridView>();
  for (const auto& rate : grid->GetNode()->GetAllInChildren<Text>()) {
    if (rate->GetNode()->Name() != "Rate" || !rate->GetNode()->IsActiveInHierarchy()) continue;
    for (const auto& name : grid->GetNode()->GetAllInChildren<Text>()) {
      if (name->GetNode()->Name() != "Name" || !name->GetNode()->IsActiveInHierarchy()) continue;
      EXPECT_TRUE(rate->GetNode()->WorldRect().Intersection(name->GetNode()->WorldRect()).IsEmpty())
          << rate->GetText() << " over " << name->GetText();
    }
  }
  popup->OnBtnRewardRatio();
  EXPECT_THAT(rates(), ElementsAre("", "", "", "", "", ""));

  auto often = Share(KeTableRwdRouletteData{.RwdElement = 2, .Pro = 995});
  auto rarely = Share(KeTableRwdRouletteData{.RwdElement = 2, .Pro = 5});
  popup->InitRouletteRwd({often, rarely});
  popup->OnBtnRewardRatio();
  EXPECT_THAT(rates(), ElementsAre("99.5%", "0.5%"));
}

// A name may take two lines under its icon; the chance and the icon of the reward below must leave it room.
TEST_F(GachaRewardInfo, ANameLeavesRoomForTheRewardBelowIt) {
  constexpr int kColumns = 4;
  auto group = Share(KeTableRwdGrpData{});
  group->Rwd = {2, 2};
  popup->InitRwd(group, GachaType::GachaRegular, 1);
  popup->OnBtnRewardRatio();
  Step(0.3);
  const auto items = popup->GetNode()->GetInChildren<GridView>()->ShownItems();
  ASSERT_GT(items.size(), static_cast<std::size_t>(kColumns));
  for (std::size_t below = kColumns; below < items.size(); ++below) {
    const Handle<Node> name = items[below - kColumns].node->GetInChildren<KeUIIcon>()->GetNode()->Find("Sub/Name");
    ASSERT_TRUE(name);
    const Rect room = name->WorldRect();
    const Handle<Node> cell = items[below].node;
    for (const Handle<Node> lower : {cell->GetInChildren<KeUIIcon>()->GetNode()->Find("Main"), cell->Find("Rate")}) {
      SCOPED_TRACE(below);
      ASSERT_TRUE(lower);
      EXPECT_TRUE(room.Intersection(lower->WorldRect()).IsEmpty()) << lower->Name();
    }
  }
}

}  // namespace
}  // namespace kest
