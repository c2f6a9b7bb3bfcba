/*
 * Drives the outfit window through a logged-in game and compares a change of outfit in the
 * client's user data, in the request sent and in what the screen draws. Both fixtures navigate in
 * their constructors, so a test body starts with the window already open. They differ in the
 * avatar_id given to the account at login, which decides whether the equip button or the equipped
 * one is waited for.
 */
#include "character/avatar/avatar.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "character/tab/character_tab.h"
#include "data/characters/char_data.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "engine/resources/resources.h"
#include "protocol/character_item/main_char.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "ui/utils/screen_rules.h"

namespace kest {
namespace {

class Avatar : public test::GameTest {
 protected:
  Avatar() {
    // She has not put on an outfit yet, so the one shown is hers to wear.
    LoginWith([](server::Call& call) { call.user.avatar_id = 0; });
    Tap("OnBtnCharacter");
    Tap("OnBtnDaughter");
    Tap("OnBtnAvatar");
    Wait("m_goEquipBtn");
  }
};

TEST_F(Avatar, TheOutfitPutOnIsWornByTheTabAndKept) {
  // Read before the tap, because the data, the request and the restarted game are all compared
  // with it. Were it already the worn id, equipping would prove nothing, hence the assertion.
  const int chosen = Ui().FindByClass<KeUIAvatar>()->PreviewedAvatarId();
  ASSERT_NE(chosen, Data().User->AvatarId.Value());
  // Finds the cell again on every call, so that the wait below sees the text change.
  const auto caption = [&] { return Wait("m_ScvAvatar/m_txLockJob")->Get<Text>()->GetText(); };
  EXPECT_EQ(caption(), "Ready to wear");
  Tap("OnBtnEquip");
  Wait("m_goEquippedBtn");
  EXPECT_EQ(Data().User->AvatarId.Value(), chosen);
  WaitUntil([&] { return caption() == "Wearing"; }, "the worn outfit's cell to say so");
  EXPECT_EQ(Hooks().Last<AvatarUpdateReq>()->avatar_id, chosen);

  // Wearing it already, the button sends nothing more.
  Ui().FindByClass<KeUIAvatar>()->OnBtnEquip();
  // A stray request needs time to go out before the count is read.
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<AvatarUpdateReq>(), 1);

  Tap("OnBtnClose");
  Wait("OnBtnAllEquip");
  EXPECT_TRUE(Ui().FindByClass<KeUICharacter>()->GetVisibility());
  Restart();
  EXPECT_EQ(Data().User->AvatarId.Value(), chosen);
}

TEST_F(Avatar, AnOutfitsCellShowsItsFace) {
  const auto outfit = Tables().Avatar()[Ui().FindByClass<KeUIAvatar>()->PreviewedAvatarId()];
  ASSERT_TRUE(outfit);
  const Ref<Sprite> face = Sprite::Load(outfit->Icon);
  // Without this, a missing icon and an empty cell would compare equal as two nulls.
  ASSERT_TRUE(face);
  EXPECT_EQ(Wait("m_ScvAvatar/m_imgIcon")->Get<Image>()->GetSprite(), face);
}

TEST_F(Avatar, AFailedChangeLeavesTheOutfitAsItWas) {
  const int worn = Data().User->AvatarId.Value();
  const auto refused = Hooks().Fail("AvatarUpdateReq", KTResult::BadParameter);
  Tap("OnBtnEquip");
  Tap("Com_Msg_OkOnly/OnBtnOk");
  EXPECT_EQ(Data().User->AvatarId.Value(), worn);
  EXPECT_TRUE(Ui().FindByClass<KeUIAvatar>()->GetNode()->IsActiveInHierarchy());
}

// She wears her first age's outfit when the tab and the outfits open over it.
class AvatarOverTheTab : public test::GameTest {
 protected:
  static constexpr int kFirstAgeOutfit = 1;
  AvatarOverTheTab() {
    LoginWith([](server::Call& call) { call.user.avatar_id = kFirstAgeOutfit; });
    Tap("OnBtnCharacter");
    Tap("OnBtnDaughter");
    Tap("OnBtnAvatar");
    Wait("m_goEquippedBtn");
  }
};

// The tab below the outfits draws her in the one put on: only the data tells it, as nothing in the bag moved.
TEST_F(AvatarOverTheTab, TheTabBelowDrawsHerInTheOutfitPutOn) {
  // Goes from the outfit's row to its CharShow row, takes the illustration's resource name and
  // adds the suffix an instantiated copy carries.
  const auto figureOf = [](int avatarId) {
    const auto show = Tables().CharShow()[Tables().Avatar()[avatarId]->CharShow];
    return std::string(Resources::NameOf(show->IllustChar)) + "(Clone)";
  };
  const auto tabDraws = [](const std::string& figure) {
    // Inactive nodes count too, so the negated check at the end means the old figure is gone, not
    // just hidden.
    return std::ranges::any_of(
        Ui().FindByClass<KeUICharacter>()->GetNode()->GetAllInChildren<Component>(Include::Inactive),
        [&](const auto& part) { return part->GetNode()->Name() == figure; });
  };
  const int grown = KeUIUtils::FindMainAvatarData(Data().MainChar->CharId, false)->Id;
  // With one name for both outfits, the last wait could not come true: it wants one figure present
  // and the other absent.
  ASSERT_NE(figureOf(grown), figureOf(kFirstAgeOutfit));
  WaitUntil([&] { return tabDraws(figureOf(kFirstAgeOutfit)); }, "the tab in her first outfit");
  Ui().FindByClass<KeUIAvatar>()->OnBtnSelect(grown);
  Tap("OnBtnEquip");
  WaitUntil([&] { return Data().User->AvatarId.Value() == grown; }, "the outfit put on");
  Tap("OnBtnClose");
  WaitUntil([&] { return tabDraws(figureOf(grown)) && !tabDraws(figureOf(kFirstAgeOutfit)); },
            "the tab to draw the outfit put on");
}

}  // namespace
}  // namespace kest
