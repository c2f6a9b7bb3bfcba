/*
 * Checks two results worked out from a single piece and the tables, without opening a window: the
 * name line of its tooltip and its power. Both tests run through a table of cases, building a new
 * piece for each one so that no upgrade carries over. One sword kind allows over-enchanting and
 * the other does not, which separates upgrades that count from those that don't.
 */
#include "data/items/equip_data.h"
#include "data/items/equip_power.h"
#include "items/tooltips/tooltip_item_equip_base.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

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
  // In the expected text {0} is the name of the over-enchantable sword and {1} that of the plain
  // one, filled in from the tables. The level 30 sword can be worn from level 25, so 25 and 24 sit
  // on either side of the limit. At level 1 with +3, only the level notice appears.
  const Case cases[] = {
      {kOverEnchantableSword, 0, 25, "{0}"},
      {kOverEnchantableSword, 0, 24, "{0} <color=#FB4B4B>(Lv. 25 to wear)</color>"},
      // The level comes first, whatever the upgrade.
      {kOverEnchantableSword, 3, 1, "{0} <color=#FB4B4B>(Lv. 25 to wear)</color>"},
      {kOverEnchantableSword, 3, 25, "{0} (+3) · up to +20"},
      {kPlainSword, 2, 1, "{1} <color=#E0E0E0>(+2) · up to +20</color>"},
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

// The sword's kind has 420 power and attack 70, and 7 more for each enchant; attack counts twice.
TEST_F(EquipInfo, APiecesPowerGrowsWithEachUpgrade) {
  constexpr int kAttackJewel = 101;  // attack +6
  struct Case {
    const char* what;
    std::function<void(KeEquipItemData&)> upgrade;
    std::int64_t power;
  };
  // Enchants and over-enchants add alike: +5 and +3 make eight steps of 7 attack, each worth 14
  // power, so 420 becomes 532. The jewel's 6 attack counts twice and gives 432, while 4 strength
  // counts once and gives 424.
  const Case cases[] = {
      {"as it drops", [](KeEquipItemData&) {}, 420},
      {"enchanted to +5", [](KeEquipItemData& e) { e.Enchant = 5; }, 420 + 5 * 7 * 2},
      {"+5 and over-enchanted +3", [](KeEquipItemData& e) { e.Enchant = 5, e.OverEnchantUpgrade = 3; }, 420 + 8 * 14},
      {"with a jewel", [](KeEquipItemData& e) { e.Jewels = {kAttackJewel, 0}; }, 420 + 6 * 2},
      {"blessed once, for attack +1%", [](KeEquipItemData& e) { e.GodOption1 = 1; }, 420 + 10},
      {"with an extra stat of strength 4",
       [](KeEquipItemData& e) { e.Options = {Share(EquipOptionProto{EquipOptType::EOT_STR, 4})}; }, 420 + 4},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Built from the id, so each case starts at the kind's bare 420.
    KeEquipItemData equip(kOverEnchantableSword);
    each.upgrade(equip);
    EXPECT_EQ(EquipPower(KeTableManager::Instance(), equip), each.power);
  }
  KeEquipItemData plain(kPlainSword);
  plain.OverEnchantUpgrade = 3;
  EXPECT_EQ(EquipPower(KeTableManager::Instance(), plain), KeTableManager::Instance().ItemEquip()[kPlainSword]->Bp)
      << "over-enchanting counts only where the kind allows it";
}

}  // namespace
}  // namespace kest
