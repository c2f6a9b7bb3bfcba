#include "core/options/option_manager.h"
#include "data/new_mark_data.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "engine/animation/skeleton.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/resources/resources.h"
#include "engine/widgets/button.h"
#include "engine/widgets/input_field.h"
#include "protocol/core/user.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

class Profile : public GameTest {
 protected:
  Profile() { Login(); }

  void OpenProfile() {
    Tap("OnBtnUserInfo");
    Wait("PopUp_UserInfo_Main");
  }
  void OpenSettings() {
    OpenProfile();
    Tap("PopUp_UserInfo_Main/Settings");
    Wait("Setting_Main");
  }
  void Retype(std::string_view field, std::string_view text) {
    Tap(field);
    // A tap puts the caret where it lands; the keyboard's select-all is not driven.
    Visible(field)->Get<InputField>()->SelectAll();
    Type(text);
  }
  int MailCount() {
    return Server().game.Read([](server::Call& call) { return call.account.mail_list.Count(); });
  }
};

TEST_F(Profile, ANameIntroductionAndCouponAreKeptAfterARestart) {
  OpenProfile();
  Tap("OnBtnChangeUserName");
  Retype("m_inputName", "admin2");
  Tap("OnBtnChangeName");
  EXPECT_FALSE(Visible("PopUp_BuyAlert"));

  Retype("m_inputName", "Marigold42");
  Tap("OnBtnChangeName");
  Tap("PopUp_BuyAlert/Buy");
  WaitUntil([] { return Data().User->Name.Value() == "Marigold42"; }, "the new name");
  EXPECT_FALSE(Visible("PopUp_UserInfo_NameChange"));
  WaitForText("Marigold42");

  // The back key ends the edit and closes the window, and what was written is saved all the same.
  Retype("m_inputProfile", "Collecting acorns.");
  Back();
  WaitUntil([] { return Data().User->Introduce.Value() == "Collecting acorns."; }, "the introduction");
  OpenProfile();

  const int mails = MailCount();
  Tap("OnBtnCoupon");
  Tap("OnBtnRequestCoupon");
  EXPECT_TRUE(Visible("PopUp_UserInfo_Coupon"));
  Retype("m_inputCode", "NOSUCHCODE");
  Tap("OnBtnRequestCoupon");
  WaitForText("There is no such coupon, or it has been used already.");
  Tap("Com_Msg_OkOnly/Ok");
  Tap("OnBtnCoupon");
  Retype("m_inputCode", "HELLOVALLEY");
  Tap("OnBtnRequestCoupon");
  WaitUntil([&] { return MailCount() == mails + 1; }, "the coupon's mail");
  EXPECT_FALSE(Visible("PopUp_UserInfo_Coupon"));
  WaitUntil([] { return Data().NewMark->IsDirty.Value(); }, "the badges to be asked for again");

  Restart();
  EXPECT_EQ(Data().User->Name.Value(), "Marigold42");
  OpenProfile();
  WaitForText("Collecting acorns.");
}

// Her portrait is the face of the look she wears, in the header and the profile: as the far-grown player first logs
// in, as a fast battle takes her into a new age, and after a restart.
TEST_F(Profile, HerPortraitIsTheFaceOfTheLookSheWears) {
  const KeTableSet& tables = KeTableManager::Instance();
  const auto wornFace = [&] { return Sprite::Load(tables.Avatar()[Data().User->AvatarId.Value()]->Icon); };
  const auto expectWornFace = [&](std::string_view when) {
    SCOPED_TRACE(when);
    const auto faceIn = [&](std::string_view image) { return Wait(image)->Get<Image>()->GetSprite(); };
    ASSERT_TRUE(wornFace());
    EXPECT_EQ(faceIn("Com_Header/m_imgMainCharIcon"), wornFace());
    OpenProfile();
    EXPECT_EQ(faceIn("PopUp_UserInfo_Main/m_imgMainCharIcon"), wornFace());
    Tap("PopUp_UserInfo_Main/Close");
  };
  expectWornFace("grown up");

  // A level short of her second age, in the look and portrait of her first.
  const auto secondAge = tables.UserLv().Find([](const auto& row) { return row->OpenAge > 1; });
  ASSERT_TRUE(secondAge);
  Edit([&](server::Call& call) {
    const auto firstLook = call.tables.Avatar().Find(
        [&](const auto& row) { return row->ReqAge == 1 && row->ReqJobType == call.user.main_job_type; });
    call.user.lv = secondAge->Id - 1;
    call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1;
    call.user.avatar_id = firstLook->Id;
    call.user.portrait_id =
        call.tables.Portrait().Find([&](const auto& row) { return row->Show == firstLook->CharShow; })->Id;
  });
  Restart();
  expectWornFace("in her first age");
  const int firstLook = Data().User->AvatarId.Value();

  Tap("OnBtnBattle");
  Tap("FastHunt");
  Tap("Use");
  Tap("OnBtnOK");
  Tap("Char_Levelup/Ok");
  // The battle's hours take her past the level of the age itself, and its grow-up story still comes first.
  ASSERT_GT(Data().User->Lv.Value(), secondAge->Id);
  Tap("Hooray!");
  Tap("Com_Msg_OkOnly/Ok");
  Wait("Fast battle report");
  Tap("OnBtnOK");
  Tap("Com_Adventure/Close");
  Tap("OnBtnHome");
  ASSERT_NE(Data().User->AvatarId.Value(), firstLook);
  expectWornFace("grown into her second age");

  Restart();
  expectWornFace("after a restart");
}

// An archer who grows up is shown in an archer's clothes of her new age, whatever the job she started in.
TEST_F(Profile, TheGrownUpStoryShowsHerInHerOwnJob) {
  const KeTableSet& tables = KeTableManager::Instance();
  const auto secondAge = tables.UserLv().Find([](const auto& row) { return row->OpenAge > 1; });
  ASSERT_TRUE(secondAge);
  Edit([&](server::Call& call) {
    call.user.main_job_type = JobType::JT_ARCHER;
    call.user.avatar_id =
        call.tables.Avatar()
            .Find([](const auto& row) { return row->ReqAge == 1 && row->ReqJobType == JobType::JT_ARCHER; })
            ->Id;
    call.user.lv = secondAge->Id - 1;
    call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1;
  });
  Restart();
  ASSERT_EQ(Data().User->MainJobType, JobType::JT_ARCHER);

  Tap("OnBtnBattle");
  Tap("FastHunt");
  Tap("Use");
  Tap("OnBtnOK");
  Tap("Char_Levelup/Ok");
  const auto figure = Wait("StoryMode_GrowUp/m_trFigure")->GetInChildren<Skeleton>();
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->Data(), Resources::Load<SkeletonData>("Figures/Bow2"));
  EXPECT_TRUE(Visible("m_goAge13"));
  Tap("Hooray!");
  Tap("Com_Msg_OkOnly/Ok");
}

// What the server refuses stays in the field, to be tried again; what is saved is unchanged.
TEST_F(Profile, AnIntroductionOfTwoLinesIsKeptAndARefusedOneStaysInTheField) {
  OpenProfile();
  Retype("m_inputProfile", "Acorns: 12!\nBest friend: Pip.");
  Tap("m_txUserName");
  WaitUntil([] { return Data().User->Introduce.Value() == "Acorns: 12!\nBest friend: Pip."; }, "the introduction");

  const Disposable refused = Hooks().Fail<IntroduceUpdateReq>(KTResult::BadParameter);
  Retype("m_inputProfile", "Something else");
  Tap("m_txUserName");
  WaitForText("That has words or symbols that are not allowed.");
  const auto field = Visible("m_inputProfile")->Get<InputField>();
  EXPECT_EQ(field->GetText(), "Something else");
  EXPECT_TRUE(field->IsFocused());
  EXPECT_EQ(Data().User->Introduce.Value(), "Acorns: 12!\nBest friend: Pip.");
}

// The field stops at the sixty letters an introduction may have. One with a symbol it may not have keeps the profile
// open over what was typed, whether OK or the back key is pressed, until it is mended.
TEST_F(Profile, AnIntroductionStopsAtItsLimitAndARefusedOneKeepsTheProfileOpen) {
  OpenProfile();
  Retype("m_inputProfile", std::string(70, 'a'));
  const auto field = Visible("m_inputProfile")->Get<InputField>();
  EXPECT_EQ(field->GetText(), std::string(60, 'a'));
  Tap("OnBtnClose");
  WaitUntil([] { return Data().User->Introduce.Value() == std::string(60, 'a'); }, "the sixty letters");
  WaitUntil([this] { return !Visible("PopUp_UserInfo_Main"); }, "the profile to close");

  OpenProfile();
  constexpr std::string_view kRefused = "Tea \u2615 by the well";
  Retype("m_inputProfile", kRefused);
  Tap("OnBtnClose");
  WaitForText("That has words or symbols that are not allowed.");
  Back();
  Linger(0.5);
  EXPECT_TRUE(Visible("PopUp_UserInfo_Main"));
  EXPECT_EQ(field->GetText(), kRefused);
  EXPECT_TRUE(field->IsFocused());
  EXPECT_EQ(Hooks().Count<IntroduceUpdateReq>(), 1);

  Retype("m_inputProfile", "Tea by the well");
  Tap("OnBtnClose");
  WaitUntil([] { return Data().User->Introduce.Value() == "Tea by the well"; }, "the mended introduction");
  WaitUntil([this] { return !Visible("PopUp_UserInfo_Main"); }, "the profile to close");
}

// A link made while the account window is open shows on its buttons at once; the window and the box say in a
// player's words that it stays on this computer.
TEST_F(Profile, ALinkShowsOnItsButtonAtOnce) {
  OpenSettings();
  Tap("Setting_Main/Account");
  Wait("m_goBtnGoogle");
  WaitForText("Your game is saved on this computer only.");
  EXPECT_FALSE(Visible("m_goBtnGoogleDim"));
  Tap("m_goBtnGoogle");
  WaitForText("Linked. The link is remembered on this computer only");
  EXPECT_THAT(Texts(), testing::Not(testing::Contains(testing::HasSubstr("stand-in"))));
  Tap("Com_Msg_OkOnly/Ok");
  Wait("m_goBtnGoogleDim");
  EXPECT_FALSE(Visible("m_goBtnGoogle"));
  EXPECT_TRUE(Visible("m_goBtnFacebook"));
}

TEST_F(Profile, EverySettingIsKeptAfterARestart) {
  OpenSettings();
  Tap("Setting_Main/Sound");
  Tap("m_Master/m_tgMute");
  Tap("OnBtn_Save");
  WaitUntil([] { return KeOptionManager::Instance().GetData().SoundMasterMute; }, "the saved mute");

  Tap("OnBtnPushSetting");
  Tap("PopUp_Setting_Push/m_uiListPushOff/Off");
  Tap("OnBtnOnSave");
  WaitUntil([] { return Data().UserSetting->PushOff == List<int>{12}; }, "a notification off");

  Tap("OnBtnGameAlarmSetting");
  Tap("PopUp_Setting_GameAlarm/All/Off");
  EXPECT_TRUE(Visible("goDim"));
  Tap("OnBtnOnSave");
  WaitUntil([] { return !Ui().Get("PopUp_Setting_GameAlarm"); }, "the alarms to close on saving");

  Tap("Setting_Main/Equipment");
  Tap("Setting_Equ/m_goEquSellList");
  Tap("OnBtnSave");
  WaitUntil([] { return !Data().UserSetting->AutoSellGradeList.empty(); }, "an auto-sell grade");

  Restart();
  EXPECT_TRUE(KeOptionManager::Instance().GetData().SoundMasterMute);
  EXPECT_EQ(Data().UserSetting->PushOff, List<int>{12});
  EXPECT_TRUE(Data().UserSetting->GetIsNotiOff(NotiType::All));
  EXPECT_EQ(Data().UserSetting->AutoSellGradeList, List<EquipGradeType>{EquipGradeType::GRADE_1});
  const auto setting = Server().game.Read([](server::Call& call) { return call.account.user_setting_info; });
  EXPECT_EQ(setting->push_off_list, List<int>{12});
}

TEST_F(Profile, TheHiddenTapsOpenTheLanguagesAndAStrayTapStartsThemAgain) {
  OpenSettings();
  // The spots lie clear of the window's own buttons, which would lose the taps they cover.
  const Handle<Node> window = Wait("Setting_Main");
  for (const char* spot : {"Spot1", "Spot2", "Spot3", "Spot4", "Spot5"}) {
    const Rect hidden = Wait(std::string("Setting_Main/") + spot)->WorldRect();
    for (const auto& button : window->GetAllInChildren<Button>()) {
      const Handle<Node> node = button->GetNode();
      if (node->Name().starts_with("Spot") || !node->IsActiveInHierarchy()) continue;
      EXPECT_TRUE(node->WorldRect().Intersection(hidden).IsEmpty()) << spot << " covers " << node->Name();
    }
  }
  const auto tapAll = [&](std::initializer_list<std::pair<const char*, int>> taps) {
    for (const auto& [spot, count] : taps) {
      for (int i = 0; i < count; ++i) Tap(spot);
    }
  };
  // The fourth spot comes too early, and the count starts over.
  tapAll({{"OnClick1", 3},
          {"OnClick2", 2},
          {"OnClick3", 1},
          {"OnClick4", 1},
          {"OnClick3", 2},
          {"OnClick4", 2},
          {"OnClick5", 1}});
  Step(1);
  EXPECT_FALSE(Visible("Popup_Setting_Locale"));

  tapAll({{"OnClick1", 3}, {"OnClick2", 2}, {"OnClick3", 3}, {"OnClick4", 2}, {"OnClick5", 1}});
  Wait("Popup_Setting_Locale");
  EXPECT_TRUE(Visible("OnBtnEnglish/Select"));
  EXPECT_FALSE(Visible("OnBtnKorean/Select"));
  // The language in force, chosen again, neither saves nor restarts.
  Tap("OnBtnEnglish");
  Tap("Popup_Setting_Locale/Close");
  Step(1);
  EXPECT_TRUE(KeOptionManager::Instance().GetData().Language.empty());
  EXPECT_TRUE(Visible("Setting_Main"));
}

}  // namespace
}  // namespace kest::test
