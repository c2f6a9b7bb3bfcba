#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/widgets/list_view.h"
#include "home/rewards/get_reward.h"
#include "home/rewards/level_up.h"
#include "home/rewards/reward_preview.h"
#include "protocol/core/change.h"
#include "protocol/core/notice.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/messages.h"

namespace kest {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::Not;

class Rewards : public test::WindowTest {
 protected:
  static Ref<KeUserDataChangeset> Gains() {
    const auto changes = KeUserDataChangeset::New();
    changes->DiaFreeChanges.AddDelta(100);
    changes->MaterialChanges = {{1, 3}, {1, 4}};
    return changes;
  }
  Handle<KeUILevelUp> OpenLevelUp(int level, Ref<KeUserDataChangeset> ageGains = nullptr) {
    const auto stronger = test::SampleChar(1, 900);
    stronger->char_param->atk = 50;
    stronger->char_param->vit = data.MainChar->Parameters->vit + 5;
    const auto change = Share(LevelChangeLvProto{.lv = level, .main_char_info = stronger, .avatar_id = 1});
    const auto notice = Ui().OpenNotice<KeUILevelUp>(KeDefine::UI_CHAR_LEVELUP);
    notice->Init(level, {Share(LevelChangeBaseProto{.lv_change = change})}, Gains(), ageGains);
    return notice;
  }

  KeDataManager& data = test::LogIn();
  const KeTableSet& tables = KeTableManager::Instance();
};

TEST_F(Rewards, ThePopupListsGainsInOrderAndIsEmptyWhenReused) {
  const auto open = [] { return Ui().OpenPopup<KeUIGetReward>(KeDefine::UI_GET_REWARD_LIST); };
  const auto changes = Gains();
  changes->VipExpChanges.AddDelta(500);
  open()->Init(changes, false)->SetTitle("Spoils");
  Wait("Ok");
  EXPECT_THAT(Texts(), ElementsAre("Spoils", "500", "100", "7", "OK"));
  Tap("Ok");

  open()->Init({Share(RwdItemProto{RwdType::Unknown, 21, 1})}, 30, EIconActiveOptions::None);
  Wait("Ok");
  EXPECT_THAT(Texts(), ElementsAre("You received", "30", "OK"));
  Tap("Ok");

  open()->InitPreviewReward(83);
  Wait("Ok");
  EXPECT_THAT(Texts(), ElementsAre("You received", "300", "10,000", "OK"));
}

TEST_F(Rewards, PreviewsListAGroupAndAChance) {
  const auto group = Share(*tables.RewardGroup().Get(0));
  group->Rwd = {tables.RewardRnd().Get(0)->Id};
  group->RwdFix = {83, 9999};
  Ui().OpenPopup<KeUIRewardPreview>(KeDefine::UI_REWARD_PREVIEW)->InitRwd(group, true);
  EXPECT_EQ(Wait("m_RwdGrid")->Get<GridView>()->Count(),
            tables.RewardRnd().Get(0)->Rwd.Count() + tables.RewardFix()[83]->Rwd.Count());

  const auto equip = tables.RewardElement().Find([](auto row) { return row->Type == RwdType::Equip; });
  const auto cell = KeUIUtils::CreateItemCell<KeUIPreRwdCell>(Stage(), KeUIPreRwdCell::kPath);
  cell->SetItemCell(equip->Id, 33.333f);
  EXPECT_THAT(Texts(), Contains("33.33%"));
  // Small, but still framed like every other piece of equipment.
  std::vector<std::string> shown;
  for (const Handle<Image> image : cell->GetNode()->GetAllInChildren<Image>()) {
    if (image->IsActiveAndEnabled()) shown.push_back(image->GetNode()->Name());
  }
  EXPECT_THAT(shown, IsSupersetOf({"Border", "Icon"}));
}

TEST_F(Rewards, TheLevelUpNoticeRevealsStepByStep) {
  OpenLevelUp(11);
  Wait("Level 11");
  EXPECT_EQ(data.User->Lv.Value(), 10);
  Step(1);
  EXPECT_EQ(data.User->Lv.Value(), 11);
  EXPECT_FALSE(Visible("Ok"));

  Tap("Icon_Item_Diamond");
  Wait("Tooltip_RwdItem");
  Wait("m_txTalk");
  Tap("Ok");
  EXPECT_FALSE(Visible("Char_Levelup"));
}

// The bubble says its whole line, and keeps its whole time, whatever opens over the level-up while it talks: a
// banner leaves the notice showing, and a window that hides it only holds the talk up.
TEST_F(Rewards, TheLevelUpBubbleSaysItsWholeLineWhateverOpensOverIt) {
  OpenLevelUp(11);
  Handle<Text> talk = Wait("m_txTalk")->Get<Text>();
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  KeUIUtils::ShowRealTimeNotice(
      Share(NoticeProto{.start_at = now,
                        .end_at = now + 100,
                        .content_list = {Share(NoticeContentProto{.lang_code = "en", .message = "Maintenance"})}}));
  Wait("Maintenance");
  EXPECT_TRUE(Visible("m_txTalk")) << "under a banner";
  WaitUntil([&] { return talk->VisibleCharacters() < 0; }, "the whole line under a banner");
  Tap("Maintenance");
  Tap("Char_Levelup/Ok");

  // A window that hides the notice for a while, as one exclusive in its layer does.
  const auto notice = OpenLevelUp(12);
  Wait("Level 12");
  talk = Wait("m_txTalk")->Get<Text>();
  notice->SetVisibility(false);
  Step(6);
  notice->SetVisibility(true);
  Wait("m_txTalk");
  WaitUntil([&] { return talk->VisibleCharacters() < 0; }, "the whole line once shown again");
  Step(1);
  EXPECT_TRUE(Visible("m_txTalk")) << "the bubble kept its time";
}

// The next level can come while the bubble speaks, as when fights end close together: the line goes on to its end.
TEST_F(Rewards, TheNextLevelLetsTheBubbleFinishItsLine) {
  OpenLevelUp(11);
  const Handle<Text> talk = Wait("m_txTalk")->Get<Text>();
  Step(0.2);
  ASSERT_GE(talk->VisibleCharacters(), 0) << "typing";
  OpenLevelUp(12);
  Wait("Level 12");
  WaitUntil(
      [&] {
        EXPECT_TRUE(talk->IsActiveAndEnabled()) << "hidden at " << talk->VisibleCharacters();
        return talk->VisibleCharacters() < 0 || !talk->IsActiveAndEnabled();
      },
      "the whole line");
  EXPECT_TRUE(Visible("m_txTalk"));

  // Closed while it speaks, the notice opens later without the old line, which waits for its turn.
  Tap("Char_Levelup/Ok");
  OpenLevelUp(13);
  Wait("m_txTalk");
  Tap("Char_Levelup/Ok");
  Step(1);
  OpenLevelUp(14);
  Wait("Level 14");
  EXPECT_FALSE(Visible("m_txTalk"));
  Wait("m_txTalk");
}

TEST_F(Rewards, ALevelThatMakesHerOlderIsFollowedByTheGrowUpPopup) {
  const auto ageGains = Gains();
  ageGains->MaterialChanges = {{1, 3}, {38, 1}, {39, 1}, {40, 1}};
  OpenLevelUp(20, ageGains);
  const auto waitForStats = [this] {
    WaitUntil([this] { return std::ranges::count(Texts(), "Vitality +5") > 0; }, "her new stats");
  };
  waitForStats();
  Tap("Char_Levelup/Ok");
  Wait("m_goAge13");
  EXPECT_FALSE(Visible("m_goAge18"));
  EXPECT_EQ(Wait("m_trRewardTop")->ChildCount(), 3);
  EXPECT_EQ(Wait("m_trRewardBottom")->ChildCount(), 2);
  // Her new stats wait for the grow-up screen, rather than stand over it.
  EXPECT_THAT(Texts(), Not(Contains("Vitality +5")));
  Tap("Hooray!");
  waitForStats();
  Tap("Com_Msg_OkOnly/Ok");

  OpenLevelUp(40);
  Tap("Char_Levelup/Ok");
  Wait("m_goAge18");
  EXPECT_FALSE(Visible("m_trRewardTop/Icon_Item_Diamond"));
}

// Many levels at once that pass the level of an age still tell of it; those within one age do not.
TEST_F(Rewards, ManyLevelsAtOnceThatPassAnAgeAreFollowedByItsGrowUp) {
  data.User->Lv.Set(18);
  OpenLevelUp(23);
  Tap("Char_Levelup/Ok");
  Wait("m_goAge13");
  Tap("Hooray!");
  Tap("Com_Msg_OkOnly/Ok");

  OpenLevelUp(27);
  Tap("Char_Levelup/Ok");
  Step(1);
  EXPECT_FALSE(Visible("StoryMode_GrowUp"));
}

TEST_F(Rewards, ALevelIsAppliedOnceWhenTheNoticeClosesEarly) {
  const auto notice = OpenLevelUp(11);
  Wait("Level 11");
  notice->Close();
  EXPECT_EQ(data.User->Lv.Value(), 11);

  data.User->Lv.Set(12);
  Step(3);
  EXPECT_EQ(data.User->Lv.Value(), 12);
}

}  // namespace
}  // namespace kest
