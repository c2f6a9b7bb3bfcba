#include "character/jobs/job_change.h"

#include "character/tab/character_tab.h"
#include "data/characters/char_data.h"
#include "data/user_data.h"
#include "engine/widgets/button.h"
#include "protocol/character_item/job.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest::test {
namespace {

class JobChange : public GameTest {
 protected:
  void Open() {
    Tap("OnBtnCharacter");
    Tap("OnBtnDaughter");
    Tap("OnBtnJobChange");
    Wait("Char_JobChange");
  }
  static Handle<KeUICharJobChange> Window() { return Ui().FindByClass<KeUICharJobChange>(); }
  bool Shown(std::string_view name) { return Visible(name) != nullptr; }
  static Ref<KeCharData> EntryOf(JobType type) {
    return Data().MainCharAllList.Find([&](const auto& entry) { return entry->JobType == type; });
  }
  static int ChainOf(JobType type, int step) {
    return KeTableManager::Instance().JobType()[static_cast<int>(type)]->Job[step];
  }
};

// The demo's daughter is a swordsman at the top of her chain, with the archer's path open and the magician's not.
TEST_F(JobChange, SheOpensAJobTypeSwitchesToItAndAdvances) {
  Login();
  Open();
  EXPECT_FALSE(Shown("OnBtnJobUpgradeOpen"));  // the top of the chain
  EXPECT_FALSE(Shown("OnBtnJobTypeOpen"));

  Tap("Job3");
  EXPECT_TRUE(Shown("OnBtnJobTypeOpen"));
  EXPECT_FALSE(Shown("OnBtnJobTypeChange"));
  const int diamonds = Data().User->DiaTotal.Value();
  const int price = KeTableManager::Instance().Job()[ChainOf(JobType::JT_MAGICIAN, 0)]->ReqDia;
  Tap("OnBtnJobTypeOpen");
  // With two job types open, the magician's row asks for its second VIP level, which the demo has.
  EXPECT_TRUE(Shown("m_goJobChangeReqVIP/Req_Yes"));
  Tap("OnBtnJobTypeBuy");
  Tap("PopUp_BuyAlert/Buy");
  Wait("Char_NewJob");
  // Opened, not yet taken: she is still a swordsman.
  const auto opened = KeTableManager::Instance().Job()[ChainOf(JobType::JT_MAGICIAN, 0)];
  WaitForText("The " + GetString(opened->Name) + " path is open!");
  EXPECT_THAT(Texts(), testing::Not(testing::Contains(GetString(opened->FxString))));
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - price);
  EXPECT_FALSE(EntryOf(JobType::JT_MAGICIAN)->ForceMake);
  EXPECT_EQ(Data().MainCharJobList.Count(), 3);
  Tap("Char_NewJob/OnBtnClose");
  // A new job type goes straight to the question of switching to it.
  EXPECT_TRUE(Shown("m_goJobChangeConfirm"));
  Tap("OnBtnJobTypeChangeComfirmBack");

  Tap("Job2");
  Tap("OnBtnJobTypeChange");
  Tap("Switch");
  WaitUntil([] { return Data().MainChar->JobType == JobType::JT_ARCHER; }, "the switch");
  EXPECT_EQ(Data().User->MainJobType, JobType::JT_ARCHER);
  EXPECT_EQ(Ui().FindByClass<KeUICharacter>()->SelectCharInfo(), Data().MainChar);

  Tap("OnBtnJobUpgradeOpen");
  Tap("Advance");
  Tap("AdvanceConfirm");
  Wait("Char_NewJob");
  WaitForText(GetString(KeTableManager::Instance().Job()[ChainOf(JobType::JT_ARCHER, 1)]->FxString));
  EXPECT_EQ(Data().MainChar->Job, ChainOf(JobType::JT_ARCHER, 1));
  // What the advance added is told once its celebration has been closed, not over it.
  Step(0.5);
  EXPECT_FALSE(Visible("Notice_Common_LineMsg"));
  Tap("Char_NewJob/OnBtnClose");
  Wait("Notice_Common_LineMsg");
  Restart();
  EXPECT_EQ(Data().MainChar->JobType, JobType::JT_ARCHER);
  EXPECT_EQ(Data().MainChar->Job, ChainOf(JobType::JT_ARCHER, 1));
}

// Her data follows the server even when the window has closed before the answer.
TEST_F(JobChange, ASwitchAnsweredAfterTheCloseStillChangesHerWholly) {
  Login();
  const auto sword = EntryOf(JobType::JT_SWORDMAN);
  const int swordJob = sword->Job;
  Open();
  Tap("Job2");
  Tap("OnBtnJobTypeChange");
  Disposable held = Hooks().HoldAnswer<CharMainJobSwitchReq>();
  Tap("Switch");
  WaitUntil([this] { return Hooks().Count<CharMainJobSwitchReq>() == 1; }, "the request");
  Window()->Close();
  held.Dispose();
  WaitUntil([] { return Data().User->MainJobType == JobType::JT_ARCHER; }, "the switch");
  EXPECT_EQ(Data().MainChar, EntryOf(JobType::JT_ARCHER));
  // An outfit of the new job, or of any.
  const auto avatar = KeTableManager::Instance().Avatar()[Data().User->AvatarId.Value()];
  ASSERT_TRUE(avatar);
  EXPECT_NE(avatar->ReqJobType, JobType::JT_SWORDMAN);
  // The swordsman's entry keeps her own job.
  EXPECT_EQ(sword->Job, swordJob);
  EXPECT_EQ(sword->JobType, JobType::JT_SWORDMAN);
}

TEST_F(JobChange, AnAdvanceWaitsForHerEducation) {
  Login();
  Server().game.Edit([](server::Call& call) {
    for (const auto& held : call.account.main_job_list) held->job = call.tables.JobType()[held->job_type]->Job.front();
    call.account.edu_info->affection = 0;
  });
  Restart();
  Open();
  Tap("OnBtnJobUpgradeOpen");
  EXPECT_TRUE(Shown("m_goBtnJobUpgrade_Inact"));
  EXPECT_FALSE(Shown("m_goBtnJobUpgrade_Act"));
  // Kindness is short.
  EXPECT_TRUE(Shown("m_goJobUpgradeReqEdu/Req_No"));
  Tap("OnBtnBack");
  EXPECT_FALSE(Shown("m_goJobUpgrade"));
  Tap("OnBtnBack");
  WaitUntil([] { return !Ui().FindByClass<KeUICharJobChange>(); }, "the close");
  EXPECT_TRUE(Ui().FindByClass<KeUICharacter>()->m_goCharMainCmd->IsActive());
  EXPECT_EQ(Hooks().Count<CharMainJobUpgradeReq>(), 0);
}

}  // namespace
}  // namespace kest::test
