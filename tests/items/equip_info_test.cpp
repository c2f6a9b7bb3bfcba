#include "data/items/equip_data.h"
#include "items/tooltips/tooltip_item_equip_base.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/table_manager.h"
#include "tables/text.h"

namespace kest {
namespace {

constexpr int kPlainSword = 101;            // level 1, cannot be over-enchanted
constexpr int kOverEnchantableSword = 107;  // level 30

class EquipInfo : public test::WindowTest {
 protected:
  KeDataManager& data = test::LogIn();
};

TEST_F(EquipInfo, TheNameSaysWhatKeepsAPieceOffOrHowFarItIsOverEnchanted) {
  struct Case {
    int equipId;
    int upgrade;
    int playerLevel;
    const char* expected;
  };
  const auto& items = KeTableManager::Instance().ItemEquip();
  const std::string sword = GetString(items[kOverEnchantableSword]->Name);
  const std::string plain = GetString(items[kPlainSword]->Name);
  const Case cases[] = {
      {kOverEnchantableSword, 0, 25, "{0}"},
      {kOverEnchantableSword, 0, 24, "{0} <color=#FB4B4B>(Lv. 25 to wear)</color>"},
      // The level comes first, whatever the upgrade.
      {kOverEnchantableSword, 3, 1, "{0} <color=#FB4B4B>(Lv. 25 to wear)</color>"},
      {kOverEnchantableSword, 3, 25, "{0} (+3) of 20"},
      {kPlainSword, 2, 1, "{1} <color=#E0E0E0>(+2) of 20</color>"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.expected);
    KeEquipItemData equip;
    equip.Id = each.equipId;
    equip.OverEnchantUpgrade = each.upgrade;
    EXPECT_EQ(KeUISTooltip_ItemEquipInfo::NameLine(equip, *items[each.equipId], each.playerLevel),
              Format(each.expected, sword, plain));
  }
}

}  // namespace
}  // namespace kest
