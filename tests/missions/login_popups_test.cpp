#include "core/define/preference_keys.h"
#include "core/game_lifecycle_manager.h"
#include "data/missions/attendance_data.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/async/clock.h"
#include "engine/io/preferences.h"
#include "engine/render/graphic.h"
#include "missions/memorial/memorial_gift.h"
#include "protocol/core/tutorial.h"
#include "protocol/core/user.h"
#include "server/call.h"
#include "support/game_test.h"
#include "support/sample_tables.h"
#include "tools/driver/game.h"

namespace kest::test {
namespace {

constexpr char kBasic[] = "PopUp_Attendance_Basic";
constexpr char kSpecial[] = "PopUp_Attendance_Special";
constexpr char kMission[] = "PopUp_TimeMissionDetail";
constexpr char kGains[] = "PopUp_Com_GetItem";
constexpr int kMostSteps = 600;

// The demo player has three stamps on every card, the last of them today, and her memorial day is tomorrow.
class LoginPopups : public GameTest {
 protected:
  void LoginOn(int year, int month, int day) {
    Clock::SetUtcSeconds(DateTime(year, month, day, 6).ToUnixSeconds());
    Login();
  }

  // Logs in again, to the edited account, and leaves the popups alone.
  void ComeBack(const std::function<void(server::Call&)>& edit) {
    Server().game.Edit(edit);
    KeGameLifecycleManager::QuitGame();
    Frame();
    EnterGame(*this);
  }

  // A day on, one of her guild mates comes online; the banner would take the next back key, so it is let pass.
  void PassDay() {
    Clock::SetUtcSeconds(Clock::UtcSeconds() + server::kSecondsPerDay);
    WaitUntil([&] { return Visible("Notice_Client") != nullptr; }, "the guild banner");
    WaitUntil([&] { return !Visible("Notice_Client"); }, "the guild banner to pass");
  }

  void ReopenLobby() {
    Tap("OnBtnBattle");
    Step(0.5);
    Tap("OnBtnHome");
  }

  void Dismiss(std::string_view popup) {
    Wait(popup);
    Step(0.5);
    Back();
    WaitUntil([&] { return !Visible(popup); }, "the popup to close");
  }

  void ExpectLobbyIsClear() {
    Linger(1);
    EXPECT_EQ(Ui().CurrentWindow(), Ui().Get("Home_Main"));
  }

  int StampsOn(std::string_view popup) {
    const auto isStamp = [](Handle<Graphic> graphic) { return graphic->GetNode()->Name() == "Stamp"; };
    return Wait(popup)->GetAllInChildren<Graphic>().Where(isStamp).Count();
  }
};

TEST_F(LoginPopups, ANewPlayerChoosesHerDayThenStampsOnNewYearsDayAndTheDayAfter) {
  LoginOn(2027, 1, 1);
  int tutorial = 0;
  ComeBack([&](server::Call& call) {
    tutorial = std::exchange(call.account.tutorial_group_id, 0);
    call.user.memorial_day_type = DayType::DAY_NONE;
    *call.account.attendance_basic_info = {.five_meta_id = 1};
    *call.account.attendance_special_info[0] = {.meta_id = 1};
  });
  Wait("Home_Main");
  Linger(1);
  EXPECT_FALSE(Visible("MemorialDaySelect"));
  ComeBack([&](server::Call& call) { call.account.tutorial_group_id = tutorial; });

  WaitForText("Friday, for stories");
  Tap("Tue");
  int diamonds = Data().User->DiaTotal.Value();
  Tap("OnBtnSelectConfirm");

  for (const int day : {1, 2}) {
    // The first day's card follows the choice at once; the next day's comes with the lobby.
    if (day > 1) ReopenLobby();
    Wait("OnClickEffectSkip");
    EXPECT_EQ(Hooks().Last<MemorialDayUpdateReq>()->memorial_day_type, DayType::DAY_TUE);
    Back();
    EXPECT_TRUE(Visible(kBasic));
    Tap("OnClickEffectSkip");
    Dismiss(kGains);
    Dismiss(kGains);
    EXPECT_EQ(StampsOn(kBasic), 2 * day);
    Tap("PopUp_Attendance_Basic/Close");

    Dismiss(kGains);
    EXPECT_EQ(StampsOn(kSpecial), day);
    // The first day of the seven-day card gives 10 diamonds, and the new-year stamp 50.
    EXPECT_EQ(Data().User->DiaTotal.Value() - diamonds, day == 1 ? 60 : 0);
    Tap("PopUp_Attendance_Special/Close");
    Tap("OnBtnBack");
    ExpectLobbyIsClear();

    ReopenLobby();
    ExpectLobbyIsClear();
    PassDay();
    diamonds = Data().User->DiaTotal.Value();
  }
}

// However slowly the server tells the tutorials' progress, the lobby opens knowing it, and asks for the day.
TEST_F(LoginPopups, ASlowWordOnTheTutorialsStillLeadsToTheChoiceOfADay) {
  LoginOn(2027, 1, 1);
  Server().game.Edit([](server::Call& call) { call.user.memorial_day_type = DayType::DAY_NONE; });
  Disposable held = Hooks().Hold<TutorialListReq>();
  const int asked = Hooks().Count<TutorialListReq>();
  KeGameLifecycleManager::QuitGame();
  Frame();
  for (int step = 0; step < kMostSteps && Hooks().Count<TutorialListReq>() == asked; ++step) StepTowardsLobby(*this);
  Step(3);
  held.Dispose();
  EnterGame(*this);
  WaitForText("Friday, for stories");
}

// Closed without a day, the choice waits for the next login rather than coming back with every return to the lobby.
TEST_F(LoginPopups, TheChoiceOfADayIsOfferedOnceALogin) {
  LoginOn(2027, 1, 1);
  ComeBack([](server::Call& call) { call.user.memorial_day_type = DayType::DAY_NONE; });
  WaitForText("Friday, for stories");
  Back();
  WaitUntil([&] { return !Visible("MemorialDaySelect"); }, "the choice to close");
  ReopenLobby();
  Wait("Home_Main");
  Linger(1);
  EXPECT_FALSE(Visible("MemorialDaySelect"));

  ComeBack([](server::Call&) {});
  WaitForText("Friday, for stories");
}

// Her day left unchosen holds back no stamp card.
TEST_F(LoginPopups, ADayLeftUnchosenHoldsNoStampCardBack) {
  LoginOn(2027, 1, 1);
  ComeBack([](server::Call& call) {
    call.user.memorial_day_type = DayType::DAY_NONE;
    *call.account.attendance_basic_info = {.five_meta_id = 1};
  });
  WaitForText("Friday, for stories");
  Back();
  Tap("OnClickEffectSkip");
  Dismiss(kGains);
  Dismiss(kGains);
  EXPECT_EQ(StampsOn(kBasic), 2);
}

TEST_F(LoginPopups, ADoubleTapChoosesTheDayOnce) {
  LoginOn(2027, 1, 1);
  ComeBack([](server::Call& call) { call.user.memorial_day_type = DayType::DAY_NONE; });
  WaitForText("Friday, for stories");
  const Disposable slow = Hooks().Hold<MemorialDayUpdateReq>();
  Tap("OnBtnSelectConfirm");
  // The second tap meets the overlay that waits for the first.
  Step(0.5);
  PointerDown(CenterOf("OnBtnSelectConfirm"));
  PointerUp();
  slow.Dispose();
  // The day chosen is today, whose present follows.
  Wait("PopUP_Memorial_RewardBase");
  Linger(1);
  EXPECT_FALSE(Visible("MemorialDaySelect"));
  EXPECT_EQ(Hooks().Count<MemorialDayUpdateReq>(), 1);
}

TEST_F(LoginPopups, TheMemorialGiftComesFirstWithItsVipBonusApart) {
  LoginOn(2027, 3, 10);
  Tap("OnBtnMemorialDay");
  WaitForText("Time left: ");
  Tap("OnBtnRewardBox");
  Dismiss("PopUp_RwdPreview");
  PassDay();
  ExpectLobbyIsClear();

  ReopenLobby();
  WaitForText("Happy Thursday");
  EXPECT_TRUE(Visible("m_trChar/Figure"));
  Tap("OnBtnReward");
  EXPECT_EQ(Wait("m_trBonusRoot")->Children().size(), 1u);
  EXPECT_TRUE(Visible("m_trBonusRoot/Icon_Item_Diamond"));
  EXPECT_TRUE(Visible("m_trItemRoot/Icon_Item_Gold"));
  Step(0.5);
  Tap("PopUP_Memorial_Reward/OnBtnClose");
  Wait(kBasic);
  EXPECT_FALSE(Data().AttendanceMemorial->HasUndoneItem());

  // The driver finds its way through the whole chain.
  Clock::SetUtcSeconds(Clock::UtcSeconds() + 7 * server::kSecondsPerDay);
  Restart();
  EXPECT_EQ(Hooks().Count<AttendanceMemorialRewardReq>(), 2);
  ExpectLobbyIsClear();
}

// The lobby stays open across both midnights: her day's cake comes with it and goes with it.
TEST_F(LoginPopups, TheCakeOfHerDayComesAndGoesAtMidnightOnTheOpenLobby) {
  LoginOn(2027, 3, 10);
  ExpectLobbyIsClear();
  EXPECT_FALSE(Visible("IconT"));
  PassDay();
  WaitUntil([&] { return Visible("IconT") != nullptr; }, "Thursday's cake");
  PassDay();
  WaitUntil([&] { return !Visible("IconT"); }, "Thursday's cake to go on Friday");
}

// Stamped yesterday, each card has a present waiting once midnight passes, and the open lobby's buttons say so.
TEST_F(LoginPopups, TheStampCardsMarksComeAtMidnightOnTheOpenLobby) {
  LoginOn(2027, 3, 10);
  ExpectLobbyIsClear();
  EXPECT_FALSE(Visible("m_uiItemAttendance/New"));
  EXPECT_FALSE(Visible("m_uiSepcailMission/New"));
  PassDay();
  WaitUntil([&] { return Visible("m_uiItemAttendance/New") != nullptr; }, "the stamps' mark");
  WaitUntil([&] { return Visible("m_uiSepcailMission/New") != nullptr; }, "the welcome card's mark");
}

TEST_F(LoginPopups, TheGiftOpensThoughItsWindowWasHiddenWhileItCameIn) {
  LoginOn(2027, 3, 10);
  PassDay();
  ReopenLobby();
  const Handle<Node> popup = Wait("PopUP_Memorial_RewardBase");
  popup->SetActive(false);
  Frame();
  popup->SetActive(true);
  Step(2);
  Tap("OnBtnReward");
  Wait("PopUP_Memorial_Reward");
}

// How a player goes for the present: a tap on the box or the back key, as the window comes in or while the box opens,
// and whether the window is hidden meanwhile, as by a window that comes over it.
struct GiftPresses {
  const char* name;
  bool byBack;
  bool againWhileTheBoxOpens;
  bool hiddenWhileTheBoxOpens;
};

class MemorialGiftLeft : public LoginPopups, public testing::WithParamInterface<GiftPresses> {
 protected:
  void Press(std::string_view control) { GetParam().byBack ? Back() : Tap(control); }

  bool IsBoxOpening() {
    const Handle<Node> box = Visible("Gift");
    return box && box->GetInChildren<Animator>()->IsPlaying("UI_Memorial_BoxIOpen");
  }
};

TEST_P(MemorialGiftLeft, ByWhatThePlayerPresses) {
  const GiftPresses presses = GetParam();
  LoginOn(2027, 3, 10);
  PassDay();
  ReopenLobby();
  const Handle<Node> popup = Wait("PopUP_Memorial_RewardBase");
  Press("OnBtnReward");
  if (presses.againWhileTheBoxOpens || presses.hiddenWhileTheBoxOpens) {
    WaitUntil([&] { return IsBoxOpening(); }, "the box to open");
  }
  if (presses.hiddenWhileTheBoxOpens) {
    popup->SetActive(false);
    Frame();
    popup->SetActive(true);
  }
  if (presses.againWhileTheBoxOpens || presses.hiddenWhileTheBoxOpens) Press("OnBtnReward");

  Wait("PopUP_Memorial_Reward/m_trItemRoot/Icon_Item_Gold");
  Step(0.5);
  Press("PopUP_Memorial_Reward/OnBtnClose");
  Wait(kBasic);
  EXPECT_FALSE(Visible("PopUP_Memorial_RewardBase"));
  EXPECT_FALSE(Data().AttendanceMemorial->HasUndoneItem());
  EXPECT_EQ(Hooks().Count<AttendanceMemorialRewardReq>(), 1);
}

INSTANTIATE_TEST_SUITE_P(, MemorialGiftLeft,
                         testing::Values(GiftPresses{"ATapAsItComesIn", false, false, false},
                                         GiftPresses{"TheBackKeyAsItComesIn", true, false, false},
                                         GiftPresses{"ATapWhileTheBoxOpens", false, true, false},
                                         GiftPresses{"TheBackKeyWhileTheBoxOpens", true, true, false},
                                         GiftPresses{"ATapOnceShownAgain", false, false, true},
                                         GiftPresses{"TheBackKeyOnceShownAgain", true, false, true}),
                         [](const auto& info) { return info.param.name; });

// A refused claim leaves the player to the day's other popups, and the gift comes at the next login.
TEST_F(LoginPopups, TheGiftComesAfterARefusedClaim) {
  LoginOn(2027, 3, 10);
  Disposable refusing = Hooks().Fail<AttendanceMemorialRewardReq>(KTResult::BadTime);
  PassDay();
  ReopenLobby();
  Tap("Com_Msg_OkOnly/Ok");
  Wait(kBasic);
  EXPECT_FALSE(Visible("PopUP_Memorial_RewardBase"));
  EXPECT_TRUE(Data().AttendanceMemorial->HasUndoneItem());

  refusing.Dispose();
  Restart();
  EXPECT_EQ(Hooks().Count<AttendanceMemorialRewardReq>(), 2);
  EXPECT_FALSE(Data().AttendanceMemorial->HasUndoneItem());
  ExpectLobbyIsClear();
}

TEST(MemorialGiftTest, TellsCurrenciesApartThoughTheyShareAnItemId) {
  LoadSampleTables();
  const auto gold = Share(RwdItemProto{RwdType::GoldFree, 0, 500});
  const auto diamonds = Share(RwdItemProto{RwdType::DiaFree, 0, 20});

  const MemorialGift gift = MemorialGift::Split({gold, diamonds}, 2);
  EXPECT_EQ(gift.rewards, List<Ref<RwdItemProto>>{gold});
  EXPECT_EQ(gift.vipRewards, List<Ref<RwdItemProto>>{diamonds});
  EXPECT_FALSE(MemorialGift::Split({gold, diamonds}, 6).hasVipBonus);
}

TEST_F(LoginPopups, TheStampCardNeverStaysLocked) {
  LoginOn(2027, 3, 10);
  Tap("OnBtnAttendance");
  Wait(kBasic);
  EXPECT_EQ(Hooks().Count<AttendanceBasicRewardReq>(), 0);

  // Left open over midnight it claims the new day, here in vain.
  const Disposable failing = Hooks().Fail<AttendanceBasicRewardReq>(KTResult::BadTime);
  PassDay();
  Tap("Com_Msg_OkOnly/Ok");
  EXPECT_EQ(StampsOn(kBasic), 6);
  Dismiss(kBasic);
  ExpectLobbyIsClear();

  const Disposable offTheCard = Hooks().Amend<AttendanceBasicRewardReq>([](AttendanceBasicRewardRes& res) {
    res.attendance_basic_info->five_attend_cnt = 6;
    res.attendance_basic_info->seven_attend_cnt = 0;
  });
  Tap("OnBtnAttendance");
  // With no stamp to wait for, the second reward follows the first at once.
  Wait(kGains);
  Step(0.5);
  Back();
  Dismiss(kGains);
  Dismiss(kBasic);
  ExpectLobbyIsClear();
}

TEST_F(LoginPopups, TimeMissionsShowTheClaimableFirstAndLeaveAsTheyEnd) {
  // Long enough to claim it first, however slowly the claim is answered.
  constexpr int kSecondsLeft = 20;
  LoginOn(2027, 3, 10);
  Server().game.Edit([](server::Call& call) {
    const auto add = [&](int id, int goal, int progress, int secondsLeft) {
      const auto mission = Share(*call.account.time_mission_data_list[0]);
      mission->meta_id = id;
      mission->total_cnt = goal;
      mission->end_at = call.now + secondsLeft;
      call.account.time_mission_data_list.push_back(mission);
      call.account.time_mission_list.push_back(Share(TimeMissionProto{.meta_id = id, .total_cnt = progress}));
    };
    add(2, 8, 8, -1);
    add(3, 9, 9, kSecondsLeft);
  });
  const int diamonds = Data().User->DiaTotal.Value();

  Tap("OnBtnEventMission");
  WaitForText("9/9");
  Tap("OnBtnGetReward");
  Dismiss("PopUp_Com_GetReward");
  EXPECT_TRUE(Visible("Claimed"));
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds + 100);

  PassTime(kSecondsLeft);
  WaitForText("This event has ended.");
  WaitForText("3/5");
  EXPECT_FALSE(Visible("Claimed"));
  Tap("OnBtnAllItems");
  Dismiss("PopUp_Com_PreviewReward");
  // The claim may have changed the lobby's marks: back in front, it asks for them again.
  const int asked = Hooks().Count("HomeInfoReq");
  Tap("OnBtnBack");
  ExpectLobbyIsClear();
  EXPECT_FALSE(Visible(kMission));
  WaitUntil([&] { return Hooks().Count("HomeInfoReq") == asked + 1; }, "the lobby's marks");
}

// A fight since the login counts towards the week's missions: the lobby's first showing of them says so.
TEST_F(LoginPopups, TheDaysFirstTimeMissionsShowWhatWasDoneSinceTheLogin) {
  LoginOn(2027, 3, 10);
  Server().game.Edit([](server::Call& call) { call.account.time_mission_list[0]->total_cnt = 4; });
  Preferences::SetInt(KeDefine::PrefKey_TimeMissionOpenAt, 0);
  ReopenLobby();
  Wait(kMission);
  WaitForText("4/5");
}

}  // namespace
}  // namespace kest::test
