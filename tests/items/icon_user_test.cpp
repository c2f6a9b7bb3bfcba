/*
 * Drives one simple user icon built from its template, through a table of battle types and
 * remaining life and, in a second test, through SetLockIcon. The bar and the lock node are looked
 * up once and the same icon serves all the rows, so each update must also undo what the row before
 * it left.
 */
#include "items/icons/icon_user.h"

#include <gmock/gmock.h>

#include "engine/render/image.h"
#include "engine/widgets/slider.h"
#include "protocol/battle_guild/land_war.h"
#include "support/ui_test.h"

namespace kest {
namespace {

class IconUserSimple : public test::UiTest {};

TEST_F(IconUserSimple, DefendersHealthShowsOnlyInGuildBattlesAndLocksTheFallen) {
  const auto icon = Build<KeUISIconUserSimple>(R"(<Use template="Common/Com_Icon_User_Simple"/>)");
  const auto slider = icon->GetNode()->GetInChildren<Slider>(Include::Inactive);
  const auto lock = icon->GetNode()->Find("m_goIsLock");
  ASSERT_TRUE(slider && lock);
  const Color green{36 / 255.f, 172 / 255.f, 11 / 255.f, 1};
  const Color red{248 / 255.f, 55 / 255.f, 78 / 255.f, 1};

  struct Case {
    BATTLE_TYPE type;
    float lifePlay;
    bool showsBar;
    Color fill;
    bool locked;
  };
  // Life is 100 throughout: 50 is still green and 49 already red, so exactly half counts as
  // healthy. Zero locks the icon in PVP too, where no bar is shown.
  const Case cases[] = {
      {BATTLE_TYPE::GUILD_LANDWAR, 50, true, green, false},
      {BATTLE_TYPE::GUILD_LANDWAR, 49, true, red, false},
      {BATTLE_TYPE::GUILD_LANDWAR, 0, true, red, true},
      // Shown although the fill for this kind of battle hid it.
      {BATTLE_TYPE::GUILD_BATTLE, 100, true, green, false},
      {BATTLE_TYPE::PVP, 100, false, {}, false},
      {BATTLE_TYPE::PVP, 0, false, {}, true},
  };
  for (const Case& each : cases) {
    icon->battleType = each.type;
    icon->UpdateHPSlider(LandWarBattleCharProto{.life = 100, .life_play = each.lifePlay});
    EXPECT_EQ(slider->GetNode()->IsActive(), each.showsBar) << each.lifePlay;
    EXPECT_EQ(lock->IsActive(), each.locked) << each.lifePlay;
    // The PVP rows carry an empty colour as filler, so a hidden bar's value and fill are not
    // compared.
    if (!each.showsBar) continue;
    EXPECT_FLOAT_EQ(slider->Value(), each.lifePlay / 100);
    EXPECT_EQ(slider->Fill()->GetColor(), each.fill) << each.lifePlay;
  }
}

TEST_F(IconUserSimple, AnEmptySlotShowsTheLockWithoutAPowerMark) {
  const auto icon = Build<KeUISIconUserSimple>(R"(<Use template="Common/Com_Icon_User_Simple"/>)");
  const auto power = icon->GetNode()->Find("BP");
  // The mark must be on beforehand, or finding it off after SetLockIcon would prove nothing.
  ASSERT_TRUE(power && power->IsActive());
  icon->SetLockIcon();
  EXPECT_TRUE(icon->GetNode()->Find("m_goIsLock")->IsActive());
  EXPECT_FALSE(power->IsActive());
}

}  // namespace
}  // namespace kest
