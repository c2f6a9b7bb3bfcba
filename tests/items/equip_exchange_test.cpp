/*
 * Follows a weapon swap from the character screen through the exchange list: the order of
 * candidates, their comparison with the worn piece, the choice, and the request that equips it.
 * The fixture stops where the weapon slot can be tapped. A filled slot leads to the piece's
 * details first and to the list from there, while an empty slot opens the list at once. The
 * helpers find the worn weapon in the bag and read the cells of the open list, so the cell helper
 * needs that list on screen.
 */
#include "items/equip/item_equip_exchange_list.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "character/tab/character_tab.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "engine/render/text.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "protocol/character_item/equipping.h"
#include "support/game_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

class EquipExchange : public test::GameTest {
 protected:
  EquipExchange() {
    Login();
    Tap("OnBtnCharacter");
    Tap("OnBtnDaughter");
    Wait("MAIN_WPN");
  }

  static Handle<KeUISItemEquipExchangeList> List() { return Ui().FindByClass<KeUISItemEquipExchangeList>(); }
  // Goes from the piece to its row and on to its type, and takes the first one worn by the main
  // character whose type belongs to slot 1. A piece without a row or type is passed over; null
  // means the slot is empty.
  static Ref<KeEquipItemData> WornWeapon() {
    for (const auto& item : Data().Equip->Items) {
      const auto row = KeTableManager::Instance().ItemEquip()[item->Id];
      const auto type = row ? KeTableManager::Instance().ItemEquipType()[row->Type] : nullptr;
      if (item->CharId == Data().MainChar->CharId && type && type->Slot == 1) return item;
    }
    return nullptr;
  }
  // The candidate's cell, by the piece it shows.
  static Handle<KeUISItemEquipExchange> CellOf(const Ref<KeEquipItemData>& equip) {
    for (const auto& cell : List()->GetNode()->GetAllInChildren<KeUISItemEquipExchange>()) {
      if (cell->Shown() == equip) return cell;
    }
    return nullptr;
  }
  // What the active change mark of one compared stat says, and which mark it is.
  static std::pair<std::string, std::string> MarkOf(const Handle<KeUISItemEquipExchange>& cell, int row) {
    const auto compare = cell->GetNode()->Find("Column/m_goCompare");
    const auto stat = compare->Child(row);
    for (const char* mark : {"Up", "Down", "Same"}) {
      const auto node = stat->Find(std::string("ValChange/") + mark);
      if (node && node->IsActive()) return {mark, std::string(node->GetInChildren<Text>()->GetText())};
    }
    return {};
  }
};

TEST_F(EquipExchange, TheChosenPieceTakesTheSlotAndTheWornPiecesUpgrades) {
  const auto worn = WornWeapon();
  ASSERT_TRUE(worn);
  // The swap must have an enchant to hand over, or comparing it before and after would only
  // compare zeros.
  ASSERT_GE(worn->Enchant, 1);
  Tap("MAIN_WPN");
  Tap("OnBtnEquExchange");
  Wait("Popup_Tooltip_ItemEqu_ExchangeList");
  const auto list = List();

  // The strongest comes first and is chosen; each compares against the worn piece.
  const auto& candidates = list->Candidates();
  ASSERT_GE(candidates.Count(), 2);
  const auto& rows = KeTableManager::Instance().ItemEquip();
  for (int i = 1; i < candidates.Count(); ++i) {
    // Equal power is allowed between neighbours; only a rise further down the list breaks the
    // order.
    EXPECT_GE(rows[candidates[i - 1]->Id]->Bp, rows[candidates[i]->Id]->Bp);
  }
  const auto best = candidates[0];
  const auto weaker = candidates.back();
  EXPECT_EQ(list->Selected(), best);
  EXPECT_TRUE(CellOf(best)->IsSelected());
  EXPECT_EQ(MarkOf(CellOf(best), 0).first, "Up");
  const int mainDiff = rows[weaker->Id]->BaseStat - rows[worn->Id]->BaseStat;
  ASSERT_LT(mainDiff, 0);
  // The mark's text is the candidate's own stat, not the difference. With 70 worn and 55 offered,
  // the difference of -15 picks Down and the text says 55.
  EXPECT_EQ(MarkOf(CellOf(weaker), 0),
            (std::pair<std::string, std::string>{"Down", std::to_string(rows[weaker->Id]->BaseStat)}));

  // Tapping the worn piece chooses nothing; tapping a candidate moves the mark to it alone.
  Visible("m_EquInfoPos")->GetInChildren<KeUISItemEquipExchange>()->OnBtnSelect();
  EXPECT_EQ(list->Selected(), best);
  // Taps go by node name, so the cell gets a name of its own to make sure this one is hit.
  CellOf(weaker)->GetNode()->SetName("Weaker");
  Tap("Weaker");
  EXPECT_EQ(list->Selected(), weaker);
  EXPECT_FALSE(CellOf(best)->IsSelected());
  CellOf(best)->GetNode()->SetName("Best");
  Tap("Best");

  // Saved before the swap, which resets the worn piece's enchant to 0.
  const int enchant = worn->Enchant;
  Tap("OnBtnEquip");
  WaitUntil(
      [] { return !Ui().FindByClass<KeUISItemEquipExchangeList>() && !Ui().FindByClass<KeUITooltip_ItemEquip>(); });
  EXPECT_TRUE(Hooks().Last<CharEquipReq>()->is_inherit);
  EXPECT_EQ(best->CharId, Data().MainChar->CharId);
  EXPECT_EQ(best->Enchant, enchant);
  EXPECT_EQ(worn->CharId, 0);
  EXPECT_EQ(worn->Enchant, 0);

  Restart();
  // Looked up again by Idx, so the values come from the restarted game and not from the piece held
  // since before.
  EXPECT_EQ(Data().Equip->Get(best->Idx)->Enchant, enchant);
  EXPECT_EQ(Data().Equip->Get(best->Idx)->CharId, Data().MainChar->CharId);
}

// Ten slots can hold more pieces of one set than make it whole; the count stops at the whole set, on the worn
// piece's details and in the swap list alike.
TEST_F(EquipExchange, ASetWornBeyondItsWholeCountsOnlyTheWholeSet) {
  const auto& tables = KeTableManager::Instance();
  const auto setOf = [&](const Ref<KeEquipItemData>& item) {
    const auto row = tables.ItemEquip()[item->Id];
    return row ? row->Set : 0;
  };
  const auto before = WornWeapon();
  Tap("OnBtnAllEquip");
  // The slot may be empty for a moment during the change, so the wait wants a weapon that is both
  // present and different.
  WaitUntil([&] { return WornWeapon() && WornWeapon() != before; }, "the best weapon put on");
  const int set = setOf(WornWeapon());
  const auto row = tables.ItemEquipSet()[set];
  ASSERT_TRUE(row) << "the best weapon belongs to no set";
  int whole = 0;
  for (const int pieces : row->Count) {
    // Zeros are unused steps, so the last non-zero entry is the whole set. Steps of 2, 4, 6 and 0
    // give 6, and with eight pieces worn the text must still end in 6/6.
    if (pieces != 0) whole = pieces;
  }
  const auto worn = std::ranges::count_if(Data().Equip->Items, [&](const auto& item) {
    return item->CharId == Data().MainChar->CharId && setOf(item) == set;
  });
  // Without more pieces worn than the whole set needs, a count that is never capped would look the
  // same.
  ASSERT_GT(worn, whole) << "the demo wears no more than a whole set";
  const std::string count = std::to_string(whole) + "/" + std::to_string(whole);

  Tap("MAIN_WPN");
  const auto details = Wait("Popup_Tooltip_ItemEqu/m_txSetItemName")->GetInChildren<Text>();
  // The leading space matters: without it, a wrong 16/6 would also end in 6/6.
  EXPECT_THAT(std::string(details->GetText()), testing::EndsWith(" " + count));
  Tap("OnBtnEquExchange");
  const auto listed = Wait("m_EquInfoPos/m_txSetItemName")->GetInChildren<Text>();
  EXPECT_THAT(std::string(listed->GetText()), testing::EndsWith(" " + count));
}

TEST_F(EquipExchange, AnEmptySlotListsWithoutComparingAndAFailureClosesTheList) {
  Tap("OnBtnAllUnEquip");
  WaitUntil([] { return !WornWeapon(); });
  Tap("MAIN_WPN");
  Wait("Popup_Tooltip_ItemEqu_ExchangeList");
  const auto list = List();
  ASSERT_FALSE(list->Candidates().empty());
  EXPECT_FALSE(Visible("m_EquInfoPos"));
  const auto first = CellOf(list->Candidates()[0]);
  // With nothing worn there is nothing to compare against, so the cell shows its base stats in
  // place of the comparison.
  EXPECT_FALSE(first->GetNode()->Find("Column/m_goCompare")->IsActive());
  EXPECT_TRUE(first->GetNode()->Find("Column/m_goBase")->IsActive());

  // Set up before the tap so that the equip request meets the refusal. The message is then
  // confirmed, the list closes and the slot is still empty.
  const auto refused = Hooks().Fail("CharEquipReq", KTResult::BadParameter);
  Tap("OnBtnEquip");
  Tap("OnBtnOk");
  WaitUntil([] { return !Ui().FindByClass<KeUISItemEquipExchangeList>(); });
  EXPECT_FALSE(WornWeapon());
}

}  // namespace
}  // namespace kest
