#include "character/avatar/avatar.h"

#include <gmock/gmock.h>

#include "character/tab/character_tab.h"
#include "data/shorthands.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "protocol/character_item/main_char.h"
#include "server/call.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"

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
  const int chosen = Ui().Get<KeUIAvatar>()->PreviewedAvatarId();
  ASSERT_NE(chosen, Data().User->AvatarId.Value());
  const auto caption = [&] { return Wait("m_ScvAvatar/m_txLockJob")->Get<Text>()->GetText(); };
  EXPECT_EQ(caption(), "Ready to wear");
  Tap("OnBtnEquip");
  Wait("m_goEquippedBtn");
  EXPECT_EQ(Data().User->AvatarId.Value(), chosen);
  WaitUntil([&] { return caption() == "Wearing"; }, "the worn outfit's cell to say so");
  EXPECT_EQ(Hooks().Last<AvatarUpdateReq>()->avatar_id, chosen);

  // Wearing it already, the button sends nothing more.
  Ui().Get<KeUIAvatar>()->OnBtnEquip();
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<AvatarUpdateReq>(), 1);

  Tap("OnBtnClose");
  Wait("OnBtnAllEquip");
  EXPECT_TRUE(Ui().Get<KeUICharacter>()->GetVisibility());
  Restart();
  EXPECT_EQ(Data().User->AvatarId.Value(), chosen);
}

TEST_F(Avatar, AnOutfitsCellShowsItsFace) {
  const auto outfit = Tables().Avatar()[Ui().Get<KeUIAvatar>()->PreviewedAvatarId()];
  ASSERT_TRUE(outfit);
  const Ref<Sprite> face = Sprite::Load(outfit->Icon);
  ASSERT_TRUE(face);
  EXPECT_EQ(Wait("m_ScvAvatar/m_imgIcon")->Get<Image>()->GetSprite(), face);
}

TEST_F(Avatar, AFailedChangeLeavesTheOutfitAsItWas) {
  const int worn = Data().User->AvatarId.Value();
  const auto refused = Hooks().Fail("AvatarUpdateReq", KTResult::BadParameter);
  Tap("OnBtnEquip");
  Tap("Com_Msg_OkOnly/OnBtnOk");
  EXPECT_EQ(Data().User->AvatarId.Value(), worn);
  EXPECT_TRUE(Ui().Get<KeUIAvatar>()->GetNode()->IsActiveInHierarchy());
}

}  // namespace
}  // namespace kest
