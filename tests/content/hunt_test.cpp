#include <functional>
#include <iostream>
#include "battle/field/battle_actor.h"
#include "battle/window/actor_info.h"
#include "content/hunt/auto_battle_report.h"
#include "content/hunt/hunt_manager.h"
#include "content/hunt/main_battle.h"
#include "content/hunt/main_battle_manager.h"
#include "core/game_lifecycle_manager.h"
#include "data/items/stackable_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/render/draw_list.h"
#include "engine/render/text.h"
#include "home/rewards/level_openings.h"
#include "items/tooltips/tooltip_interaction.h"
#include "missions/goals/achieve_mission_item.h"
#include "protocol/battle_guild/boss.h"
#include "protocol/core/login.h"
#include "server/handler.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/levels.h"
#include "support/brief_timeout.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/unlock_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "tools/driver/game.h"
#include "ui/messages/message_box.h"

namespace kest {
namespace {

using testing::Contains;
using testing::HasSubstr;
using enum EBattleState;

constexpr int kStayTime = 20;
constexpr int kFastTicket = 11;
constexpr int kTextPartySlotOpens = 2004720;
constexpr int kTextNewLevel = 2000470;

class HuntTest : public test::GameTest {
 protected:
  static Handle<KeUIMainBattle> Hunt() { return Ui().FindByClass<KeUIMainBattle>(); }
  static Handle<KeMainBattleManager> Manager() { return Hunt()->m_BattleManager.As<KeMainBattleManager>(); }
  int Requests() { return Hooks().Count<HuntBattleStartReq>(); }

  void WaitFor(EBattleState state) {
    WaitUntil([&] { return Hunt() && Manager()->CurrentState() == state; }, EnumName(state));
  }
  double SecondsUntil(EBattleState state) {
    const double start = Clock::Time();
    WaitFor(state);
    return Clock::Time() - start;
  }
  void OpenHunt() {
    Login();
    WaitFor(InBattle);
    Tap("OnBtnBattle");
    Wait("Chest");
  }

  // Logs in to the account as edited, and spends a fast battle that rises her a level or more.
  void LevelUpByAFastBattle(const std::function<void(server::Call&)>& edit) {
    LoginWith(edit);
    WaitFor(InBattle);
    Tap("OnBtnBattle");
    Wait("Chest");
    Tap("FastHunt");
    Tap("Use");
    Tap("OnBtnOK");
    Wait("Char_Levelup/Ok");
  }

  void DismissBox() {
    WaitUntil([] { return Ui().ActiveHierarchy<KeUIMessageOK>(); }, "the box");
    Tap("OK");
  }

  // Every battle is one blow of the first enemy, which fells the first ally.
  void ShortenBattles(int playTime) {
    Hooks().Amend<HuntBattleStartReq>([playTime](HuntBattleStartRes& res) {
      const auto fall = Share(BattleTargetProto{.actor_type = KTActorType::Ally1, .life_dmg = 1e6, .dead = true});
      const auto blow = Share(BattleActionProto{KTActorType::Enemy1, 11, 0, {Share(BattleAtkProto{{fall}})}});
      res.battle_start->battle_turns = {Share(BattleTurnProto{1, {blow}})};
      res.battle_start->play_time = playTime;
    });
  }

  static int LogLinesWith(std::string_view part) {
    const auto labels = Hunt()->GetNode()->GetAllInChildren<Text>(Include::Inactive);
    return labels.Where([&](const auto& label) { return label->GetText().find(part) != std::string::npos; }).Count();
  }
};

TEST_F(HuntTest, BattlesFollowEachOtherAtTheStagesPaceBehindOtherScreens) {
  ShortenBattles(14);
  Login();
  WaitFor(InBattle);
  WaitFor(BattleEnd);
  EXPECT_FALSE(Hunt()->GetVisibility());
  const int before = Requests();
  EXPECT_NEAR(SecondsUntil(Load), kStayTime - 14 + 0.5, 0.05);

  WaitFor(InBattle);
  EXPECT_EQ(Requests(), before + 1);
  KeHuntManager::Instance().SeeStageCleared();
  WaitFor(BattleEnd);
  EXPECT_NEAR(SecondsUntil(Load), 1.5, 0.05);

  // The short wait is used up, and a long battle still gets the least one.
  WaitFor(InBattle);
  Manager()->BattleInfo()->play_time = kStayTime - 1;
  WaitFor(BattleEnd);
  EXPECT_NEAR(SecondsUntil(Load), 3.5, 0.05);
}

TEST_F(HuntTest, TheFallenGetUpAndOnlyNewcomersEnter) {
  ShortenBattles(kStayTime);
  OpenHunt();
  const Handle<KeBattleActor> second = Manager()->AllyActors()[1];
  WaitFor(BattleEnd);
  EXPECT_TRUE(Manager()->AllyActors()[0]->isDead());
  WaitUntil([] { return !Manager()->AllyActors()[0]->isDead(); }, "the fallen to get up");
  EXPECT_TRUE(Manager()->UIAllyInfo()[0]->isVisibility());
  EXPECT_EQ(Manager()->UIAllyInfo()[0]->GetHP(), Manager()->UIAllyInfo()[0]->GetMaxHP());

  // With no battle asked for meanwhile, the next one is the first to meet the new party.
  Edit([&](server::Call& call) {
    SetParty(call, PartyType::PARTY_NORMAL, {MainChar(call)->char_id, second->CharId(), 1001});
  });
  const int asked = Requests();
  WaitUntil([&] { return Requests() > asked && Manager()->CurrentState() == Ready; }, "a battle of the new party");
  EXPECT_EQ(Manager()->AllyActors()[1], second);
  EXPECT_TRUE(second->GetVisiblity());
  EXPECT_EQ(Manager()->AllyActors()[2]->CharId(), 1001);
  EXPECT_FALSE(Manager()->AllyActors()[2]->GetVisiblity());
  EXPECT_FALSE(Manager()->GetBattleActor(KTActorType::Ally4));
  EXPECT_FALSE(Manager()->UIAllyInfo()[3]->isVisibility());
}

TEST_F(HuntTest, AFailedRequestIsRepeatedWithOneBoxAndNoReplay) {
  ShortenBattles(kStayTime);
  OpenHunt();
  WaitFor(BattleEnd);
  const int before = Requests(), victories = LogLinesWith("Victory");
  const Disposable failing = Hooks().Fail<HuntBattleStartReq>(KTResult::BadMetaId, 100);
  DismissBox();
  WaitUntil([&] { return Requests() == before + 3; });
  Linger(0.5);
  EXPECT_FALSE(Ui().ActiveHierarchy<KeUIMessageOK>());

  failing.Dispose();
  WaitFor(InBattle);
  EXPECT_EQ(LogLinesWith("Victory"), victories);
}

TEST_F(HuntTest, AResultThatEndsTheSessionEndsTheHunt) {
  ShortenBattles(kStayTime);
  OpenHunt();
  const int before = Requests();
  Hooks().Fail<HuntBattleStartReq>(KTResult::KTR_DUPLICATED_SESSION, 100);
  WaitFor(Load);
  WaitUntil([&] { return Requests() == before + 1; }, "the refused battle");
  WaitForAnswers();
  // Longer than the hunt would wait before it asked again.
  Step(10);
  EXPECT_EQ(Requests(), before + 1);
}

TEST_F(HuntTest, ComingBackEndsOnlyABattleThatWouldBeOver) {
  Hooks().Amend<HuntBattleStartReq>([](HuntBattleStartRes& res) { res.battle_start->play_time = 2; });
  OpenHunt();
  Manager()->ResetBattleStartTime();
  // While the game is away no frame runs, so the battle does not play on; only the clock moves.
  const auto pauseFor = [&](double seconds) {
    MainLoop::SetPaused(true);
    Clock::Advance(seconds);
    MainLoop::SetPaused(false);
  };
  pauseFor(1.5);
  pauseFor(1.5);
  EXPECT_EQ(Manager()->CurrentState(), InBattle);
  pauseFor(2.5);
  EXPECT_EQ(Manager()->CurrentState(), BattleEnd);
}

TEST_F(HuntTest, CollectingPaysOnceAlsoOnADoubleTap) {
  Hooks().Amend<HuntRewardReq>([](HuntRewardRes& res) {
    res.sell_equip_list = {Share(HuntAutoSellEquipProto{2, 7, 3'000'000'000}), Share(HuntAutoSellEquipProto{3, 1, 5})};
    res.level_change_list.front()->lv_change = nullptr;
  });
  OpenHunt();
  EXPECT_THAT(Texts(), Contains(testing::StartsWith("02:00:")));
  const std::int64_t gold = Data().User->GoldTotal.Value();
  const Disposable held = Hooks().Hold<HuntRewardReq>();
  Tap("Chest");
  // A chest that hides while the first tap is answered is as good as one that ignores the second.
  TryTap("Chest");
  held.Dispose();
  Wait("02h00m");
  EXPECT_THAT(Texts(), Contains("3,000,000,005"));
  Server().game.Edit([&](server::Call& call) { EXPECT_EQ(Data().User->GoldTotal.Value(), call.user.gold_free); });
  EXPECT_GT(Data().User->GoldTotal.Value(), gold);

  Tap("OnClickDetail");
  WaitForText(" X 7");
  EXPECT_THAT(Texts(), Contains("3,000,000,000"));
  Tap("PopUp_AutoBattle_Sell/Close");
  Tap("OnBtnOK");
  Wait("AutoRewardGold");
  // The boxes fly to the bag's tab, which glitters as they land.
  Wait("Com_Footer/m_goInvenEffect");
  WaitUntil([&] { return !Visible("AutoBattleRewardEffect"); }, "the shower's end");

  Tap("Chest");
  WaitForText("nothing to collect");
  EXPECT_EQ(Hooks().Count<HuntRewardReq>(), 1);
}

TEST_F(HuntTest, ALevelGainedEitherWayIsCelebratedAndKept) {
  OpenHunt();
  const auto gainLevelBy = [&](std::initializer_list<const char*> taps) {
    const int level = Data().User->Lv.Value();
    Server().game.Edit([](server::Call& call) { call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1; });
    for (const char* name : taps) Tap(name);
    Wait("Char_Levelup");
    Tap("Char_Levelup/Ok");
    Tap("OnBtnOK");
    EXPECT_GT(Data().User->Lv.Value(), level);
    Server().game.Edit([](server::Call& call) { EXPECT_EQ(Data().User->Lv.Value(), call.user.lv); });
  };
  gainLevelBy({"Chest"});
  gainLevelBy({"FastHunt", "Use", "OnBtnOK"});
}

// The chest after a long day away brings several levels at once. The level-up's bubble is never seen as an empty box:
// a letter comes with it, and its letters stay as plain as the box under them while it fades in and out.
TEST_F(HuntTest, TheLevelUpBubbleNeverShowsAnEmptyBox) {
  OpenHunt();
  Server().game.Edit([](server::Call& call) {
    call.user.exp = call.tables.UserLv()[call.user.lv + 3]->Exp - 1;
    call.user.last_hunt_reward_at -= 8 * 60 * 60;
  });
  Tap("Chest");
  const Handle<KeUITooltip_Interaction> bubble = Wait("Char_Levelup/m_txTalk")->GetInParents<KeUITooltip_Interaction>();
  const Handle<Text> line = bubble->GetNode()->GetInChildren<Text>();
  const auto drawnAlpha = [](const Graphic* graphic) {
    const auto& items = DrawList();
    const auto item = std::ranges::find(items, graphic, &DrawItem::graphic);
    return item == items.end() ? 0 : item->alpha * graphic->GetColor().a;
  };
  bool faded = false;
  WaitUntil(
      [&] {
        if (!bubble->IsActiveAndEnabled()) return true;
        const float box = drawnAlpha(bubble->GetNode()->Find("Txt")->Get<Graphic>().Get());
        faded = faded || (box > 0 && box < 1);
        if (box > 0) {
          EXPECT_NE(line->VisibleCharacters(), 0) << "an empty box";
          EXPECT_GE(drawnAlpha(line.Get()), 1) << "letters fainter than their box, at " << box;
        }
        return false;
      },
      "the bubble's end", kLongestFight);
  EXPECT_TRUE(faded) << "the box fades";
  EXPECT_GT(Data().User->Lv.Value(), 2);
}

// The chest applies its levels before the notice opens, and may pass the level of an age without landing on it: she is
// seen growing up all the same, once.
TEST_F(HuntTest, AChestThatPassesAnAgeShowsHerGrowingUp) {
  LoginWith([](server::Call& call) {
    call.user.lv = 10;
    call.user.exp = 0;
  });
  WaitFor(InBattle);
  Tap("OnBtnBattle");
  Wait("Chest");
  Server().game.Edit([](server::Call& call) {
    call.user.exp = call.tables.UserLv()[call.user.lv + 20]->Exp - 1;
    call.user.last_hunt_reward_at -= 8 * 60 * 60;
  });
  Tap("Chest");
  Tap("Char_Levelup/Ok");
  Wait("StoryMode_GrowUp/m_goAge13");
  EXPECT_GT(Data().User->Lv.Value(), 20);
  Tap("Hooray!");
  Tap("Com_Msg_OkOnly/Ok");
  Linger(1);
  EXPECT_FALSE(Visible("StoryMode_GrowUp"));
}

// A fast battle that brings many levels at once tells, as its level-up notice closes, each feature and party slot
// that they opened, once: the next level-up tells only what it opened itself. Every feature whose button waits for
// her has its line.
TEST_F(HuntTest, AFastBattlesLevelsTellWhatTheyOpenedOnce) {
  LoginWith([](server::Call& call) {
    call.user.lv = 7;
    call.user.exp = 0;
  });
  for (const auto& row : Tables().ContentsOpen()) {
    if (!row->Prefab.empty()) EXPECT_NE(KeLevelOpenings::TextOf(static_cast<EContentsOpen>(row->Id)), 0) << row->Id;
  }
  WaitFor(InBattle);
  Tap("OnBtnBattle");
  Wait("Chest");
  Tap("FastHunt");
  const auto fastBattleToNextLevel = [&] {
    const int level = Data().User->Lv.Value();
    Tap("Use");
    Tap("OnBtnOK");
    Tap("Char_Levelup/Ok");
    EXPECT_GT(Data().User->Lv.Value(), level);
  };
  fastBattleToNextLevel();
  Wait("PopUp_LevelOpenings/Ok");
  const std::vector<std::string> told = Texts();
  const auto times = [&](const std::string& line) { return std::ranges::count(told, line); };
  EXPECT_EQ(times(GetString(KeLevelOpenings::TextOf(EContentsOpen::Guild))), 1);
  EXPECT_EQ(times(GetString(KeLevelOpenings::TextOf(EContentsOpen::TrialTower))), 1);
  EXPECT_EQ(times(GetString(kTextPartySlotOpens, 4)), 1);
  EXPECT_EQ(times(GetString(kTextPartySlotOpens, 5)), 1);
  EXPECT_EQ(times(GetString(kTextPartySlotOpens, 3)), 0) << "open before";
  EXPECT_EQ(times(GetString(KeLevelOpenings::TextOf(EContentsOpen::PVP))), 0) << "open before";
  Tap("PopUp_LevelOpenings/Ok");
  Wait("Fast battle report");
  Tap("OnBtnOK");

  // Her levels from 19 into the twenties open nothing that a button waits for, nor a slot.
  fastBattleToNextLevel();
  Wait("Fast battle report");
  Linger(1);
  EXPECT_FALSE(Visible("PopUp_LevelOpenings"));
}

// The daily mission's Go opens the fast battles' box in the frame that leaves the lobby, before the hunt has ever
// opened. The hunt comes up behind the box, and from then on the bars are the hunt's: neither the lobby's player bar
// nor its chat, which would cover the hunt's row, through the fight, its level-up and its report, however hastily
// "Lovely!" is tapped. Closed, the box gives the hunt back.
TEST_F(HuntTest, AFastBattleFromTheMissionsLeavesTheLobbysBarsBehind) {
  Login();
  const auto lobbyBarShows = [] {
    return Ui().Get("Com_Header").GetNode()->IsActive() || Ui().Get("Chat_Only").GetNode()->IsActive();
  };
  ASSERT_TRUE(lobbyBarShows());
  Tap("OnBtnAchieveMission");
  Wait("AchieveMission/AchieveMission_Cell");
  for (const Handle<Text> label : Ui().Get("AchieveMission_Main").GetNode()->GetAllInChildren<Text>()) {
    if (label->GetText() == "In a Hurry")
      label->GetNode()->GetInParents<KeUISAchieveMissionItem>()->GetNode()->SetName("Chosen");
  }
  Tap("Chosen/OnBtnGo");
  Wait("Com_Adventure");
  EXPECT_FALSE(lobbyBarShows());

  Server().game.Edit([](server::Call& call) { call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1; });
  Tap("Use");
  Tap("OnBtnOK");
  Wait("Char_Levelup");
  EXPECT_FALSE(lobbyBarShows());
  Tap("Char_Levelup/Ok");
  Wait("Fast battle report");
  EXPECT_FALSE(lobbyBarShows());
  const Vec2 lovely = CenterOf("OnBtnOK");
  Tap("OnBtnOK");
  PointerDown(lovely);
  PointerUp();
  // The second tap lands on the box's backdrop, which closes it.
  Linger(0.5);
  EXPECT_FALSE(Visible("Com_Adventure"));
  EXPECT_TRUE(Visible("FastHunt"));
  EXPECT_FALSE(lobbyBarShows());
  EXPECT_EQ(Ui().CurrentWindow(), Ui().Get("Battle_Main"));
}

// What her levels opened is told even when the game ends before she has read it: the next login tells it once,
// whether the game ended over the level-up notice or over the popup, and no login tells it again once it is closed.
// The answer's level list holds her experience alone first, and the notice and the popup go by her level record.
TEST_F(HuntTest, WhatLevelsOpenedIsToldAtTheNextLoginUntilItIsSeen) {
  const Disposable expFirst = Hooks().Amend<FastHuntRewardReq>([](FastHuntRewardRes& res) {
    const auto& levelUp = res.level_change_list.front()->lv_change;
    ASSERT_TRUE(levelUp);
    auto expAlone = Share(LevelChangeExpProto{.delta = levelUp->delta_exp, .exp = levelUp->exp});
    res.level_change_list.insert(res.level_change_list.begin(), Share(LevelChangeBaseProto{.exp_change = expAlone}));
  });
  LevelUpByAFastBattle([](server::Call& call) {
    call.user.lv = 7;
    call.user.exp = 0;
  });
  const int level = Server().game.Read([](server::Call& call) { return call.user.lv; });
  ASSERT_GT(level, 7);
  WaitForText(GetString(kTextNewLevel, level));
  EXPECT_EQ(Data().User->Lv.Value(), level);

  const std::string guildOpens = GetString(KeLevelOpenings::TextOf(EContentsOpen::Guild));
  const auto startAgain = [&] {
    KeGameLifecycleManager::QuitGame();
    Frame();
    EnterGame(*this);
  };
  for (const char* endedOver : {"the level-up notice", "the popup"}) {
    SCOPED_TRACE(endedOver);
    startAgain();
    Wait("PopUp_LevelOpenings/Ok");
    EXPECT_EQ(std::ranges::count(Texts(), guildOpens), 1);
  }
  Tap("PopUp_LevelOpenings/Ok");
  WaitUntil([&] { return !Visible("PopUp_LevelOpenings"); }, "the popup closed");

  startAgain();
  Wait("Home_Main");
  Linger(2);
  EXPECT_FALSE(Visible("PopUp_LevelOpenings"));
}

// Levels left untold above her level, as when her account is set back, tell nothing and give way: the levels she
// rises by next are told.
TEST_F(HuntTest, LevelsUntoldAboveHerLevelGiveWayToHerNextRises) {
  constexpr int kHigh = 30;
  LevelUpByAFastBattle([](server::Call& call) {
    call.user.lv = kHigh;
    call.user.exp = call.tables.UserLv()[kHigh]->Exp - 1;
  });
  ASSERT_GT(Data().User->Lv.Value(), kHigh);

  // The game ends over the notice, and her account is set back.
  Server().game.Edit([](server::Call& call) {
    call.user.lv = 7;
    call.user.exp = 0;
  });
  KeGameLifecycleManager::QuitGame();
  Frame();
  EnterGame(*this);
  Tap("OnBtnBattle");
  Wait("Chest");
  Tap("FastHunt");
  Tap("Use");
  Tap("OnBtnOK");
  Tap("Char_Levelup/Ok");
  Wait("PopUp_LevelOpenings/Ok");
  EXPECT_EQ(std::ranges::count(Texts(), GetString(KeLevelOpenings::TextOf(EContentsOpen::Guild))), 1);
}

TEST_F(HuntTest, AFailedCollectCanBeTriedAgain) {
  OpenHunt();
  const Disposable failing = Hooks().Fail<HuntRewardReq>(KTResult::BadMetaId);
  Tap("Chest");
  DismissBox();
  failing.Dispose();
  Tap("Chest");
  Wait("02h00m");
}

TEST_F(HuntTest, AFastBattleTakesATicketAndLeavesTheTimerAlone) {
  Hooks().Amend<FastHuntRewardReq>([](FastHuntRewardRes& res) { res.level_change_list.front()->lv_change = nullptr; });
  OpenHunt();
  const DateTime collectedAt = Data().User->LastHuntRewardAt.Value();
  Tap("FastHunt");
  Wait("5/5");
  Tap("Use");
  Tap("OnBtnOK");
  Wait("Fast battle report");
  EXPECT_FALSE(Visible("VipBuff"));
  Tap("OnBtnOK");
  Wait("4/5");
  EXPECT_EQ(Data().Material->GetCount(kFastTicket), 199);
  EXPECT_EQ(Data().User->LastHuntRewardAt.Value(), collectedAt);

  Data().User->FastHuntCount.Set(0);
  Tap("Use");
  WaitForText("no fast battles left");
}

// A VIP level reached during the day brings that level's extra fast battles at once, on both sides: the count left
// is the day's full number before any is fought.
TEST_F(HuntTest, AVipLevelReachedTodayAddsItsFastBattles) {
  const auto fastBattlesOnServer = [&] {
    return Server().game.Read([](server::Call& call) { return server::TokenCount(call, TokenType::FastHunt); });
  };
  Login();
  Server().game.Edit([](server::Call& call) {
    call.user.vip_lv = 1;
    call.user.vip_exp = 0;
    call.user.token_refresh_at = call.now;
    FindBy(call.account.tokens, &TokenProto::token_id, call.tables.ItemToken().GetIdByType(TokenType::FastHunt))
        ->count = 3;
  });
  Restart();
  // A purchase settled meanwhile takes her to VIP 3, whose day has two more; the mail's answer tells of the level.
  Server().game.Edit([](server::Call& call) { server::GrantVipExp(call, 500); });
  EXPECT_EQ(fastBattlesOnServer(), 5);
  Tap("OnBtnMail");
  Tap("OnBtnAllReward");
  Wait("Popup_Common_LineMsgVip");
  Tap("PopUp_Com_GetReward/Ok");
  Tap("OnBtnClose");
  WaitUntil([] { return Data().User->VipLv.Value() == 3; }, "the new VIP level");

  Tap("OnBtnBattle");
  Tap("FastHunt");
  Wait("5/5");
  EXPECT_EQ(Data().User->FastHuntCount.Value(), fastBattlesOnServer());
}

// The server has paid by the time the answer goes astray, so the resend must not pay again.
TEST_F(HuntTest, AFastBattleWhoseAnswerIsLostOrLateIsPaidOnce) {
  Hooks().Amend<FastHuntRewardReq>([](FastHuntRewardRes& res) { res.level_change_list.front()->lv_change = nullptr; });
  OpenHunt();
  test::ExpectError("ResponseError Msg=FastHuntRewardReq");
  test::ExpectError("Network Error=");
  const auto heldOnServer = [&] {
    return Server().game.Read([](server::Call& call) {
      const auto tickets = FindBy(call.account.materials, &MaterialProto::material_id, kFastTicket);
      return std::pair(call.user.gold_free, tickets->count);
    });
  };

  // The wait for a held answer is given up soon; its resend, as every other request, has the usual time.
  constexpr double kHeldAnswerTimeout = 1;
  const std::tuple<const char*, std::function<Disposable()>, bool, const char*> cases[] = {
      {"lost", [&] { return Hooks().LoseAnswer<FastHuntRewardReq>(); }, false, "4/5"},
      {"later than the time-out", [&] { return Hooks().HoldAnswer<FastHuntRewardReq>(); }, true, "3/5"},
  };
  int tickets = Data().Material->GetCount(kFastTicket);
  Tap("FastHunt");
  for (const auto& [name, meddle, isHeld, usesLeft] : cases) {
    SCOPED_TRACE(name);
    const int sent = Hooks().Count<FastHuntRewardReq>();
    const std::int64_t gold = Data().User->GoldFree.Value();
    const Disposable meddling = meddle();
    {
      std::optional<test::BriefTimeout> brief;
      if (isHeld) brief.emplace(kHeldAnswerTimeout);
      Tap("Use");
      Tap("OnBtnOK");
      WaitUntil([&] { return Hooks().Count<FastHuntRewardReq>() > sent; }, "the fast battle to be asked for");
    }
    Wait("Fast battle report");
    Tap("OnBtnOK");
    Wait(usesLeft);
    meddling.Dispose();

    EXPECT_EQ(Hooks().Count<FastHuntRewardReq>(), sent + 2);
    EXPECT_EQ(Data().Material->GetCount(kFastTicket), --tickets);
    EXPECT_GT(Data().User->GoldFree.Value(), gold);
    EXPECT_EQ(heldOnServer(), std::pair(Data().User->GoldFree.Value(), tickets));
    EXPECT_FALSE(Ui().ActiveHierarchy<KeUIMessageOK>());
  }
}

TEST_F(HuntTest, BeatingTheBossMovesTheHuntOn) {
  Hooks().Amend<UserLoginReq>([](UserLoginRes& res) { res.sub_char_info.clear(); });
  Hooks().Amend<BossBattleStartReq>([](BossBattleStartRes& res) { res.level_change_list.clear(); });
  Hooks().Amend<HuntBattleStartReq>([](HuntBattleStartRes& res) { res.battle_start->play_time = kStayTime; });
  OpenHunt();
  // Back to the first stage, whose boss she beats alone.
  Server().game.Edit([](server::Call& call) { call.user.hunt_id = 0; });
  Data().User->ClearHuntId.Set(0);
  Tap("OnBtnTryBoss");
  // The server's dice decide how many turns the fight lasts, up to far more than a wait's patience.
  Tap("OnBtnBossSkip");
  Tap("Com_BattleResult/Ok");
  Wait("Chest");
  WaitForText("1-2");
  EXPECT_EQ(Manager()->BattleInfo()->meta_id, 2);
}

// The boss try and the collect are the hunt's, not its window's: from the lobby, with the window never opened, a boss
// beaten for the first time moves the hunt on, and a collect's report ends in the rewards' flight.
TEST_F(HuntTest, TheHuntMovesOnAndPaysWithItsWindowNeverOpened) {
  Hooks().Amend<UserLoginReq>([](UserLoginRes& res) { res.sub_char_info.clear(); });
  Hooks().Amend<BossBattleStartReq>([](BossBattleStartRes& res) { res.level_change_list.clear(); });
  Hooks().Amend<HuntBattleStartReq>([](HuntBattleStartRes& res) { res.battle_start->play_time = kStayTime; });
  Hooks().Amend<HuntRewardReq>([](HuntRewardRes& res) { res.level_change_list.front()->lv_change = nullptr; });
  Login();
  WaitFor(InBattle);
  ASSERT_FALSE(Ui().WindowOf<KeUIMainBattle>().IsOpened());
  Server().game.Edit([](server::Call& call) { call.user.hunt_id = 0; });
  Data().User->ClearHuntId.Set(0);
  int flights = 0;
  CompositeDisposable counting;
  KeHuntManager::Instance().RewardReported.Subscribe([&] { ++flights; }).AddTo(counting);

  KeHuntManager::Instance().TryBoss(0);
  Tap("OnBtnBossSkip");
  Tap("Com_BattleResult/Ok");
  WaitUntil([] { return Manager()->BattleInfo()->meta_id == 2; }, "a battle on the next stage");
  EXPECT_EQ(Data().User->ClearHuntId.Value(), 1);

  const std::int64_t gold = Data().User->GoldTotal.Value();
  KeHuntManager::Instance().CollectRewardAsync();
  Wait("02h00m");
  EXPECT_GT(Data().User->GoldTotal.Value(), gold);
  EXPECT_EQ(flights, 0);
  Tap("OnBtnOK");
  Wait("AutoRewardGold");
  EXPECT_EQ(flights, 1);
  EXPECT_FALSE(Ui().WindowOf<KeUIMainBattle>().IsOpened());
}

TEST_F(HuntTest, TheStagesDropsAreListedWithTheirChances) {
  OpenHunt();
  Tap("Drops");
  Wait("Com_Cell_PreRwd");
  double total = 0;
  for (const std::string& text : Texts()) total += text.size() > 1 && text.ends_with('%') ? std::stod(text) : 0;
  EXPECT_GT(total, 0);
  EXPECT_LE(total, 100.1);
  Tap("OnBtnBoss");
  EXPECT_GT(Wait("trBossBattleFixed")->ChildCount(), 0);

  for (const auto& [seconds, text] :
       {std::pair{7384, "02h03m"}, {125, "02m05s"}, {59, "59s"}, {0, "00s"}, {360'000, "100h00m"}}) {
    EXPECT_EQ(HuntDurationText(seconds), text);
  }
}

}  // namespace
}  // namespace kest
