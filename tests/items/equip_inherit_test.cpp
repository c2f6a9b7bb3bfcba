/*
 * Covers passing one piece's growth to another: first which pieces the rules offer as targets,
 * then how a target is picked and dropped in the windows. The rule test edits the bag directly and
 * calls CandidatesFor without opening a window. The window test goes from the inventory to the
 * inherit window, on to the list and back, waiting at each change because only one of the two is
 * visible at a time.
 */
#include "items/growth/equip_inherit.h"

#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "support/game_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

class EquipInherit : public test::GameTest {
 protected:
  EquipInherit() { Login(); }

  static Handle<KeUITooltip_ItemEquipInherit> Inherit() { return Ui().FindByClass<KeUITooltip_ItemEquipInherit>(); }
  static Handle<KeUITooltip_ItemEquipInheritList> Listing() {
    return Ui().FindByClass<KeUITooltip_ItemEquipInheritList>();
  }
};

// The three kinds of growth the rule tells apart. The defaults mean none, so a case names just the
// kinds it gives.
struct Growth {
  int enchant = 0;
  int god = 0;
  bool jewels = false;
};

Ref<KeEquipItemData> PieceOf(int id, std::string idx, Growth growth, int wearer = 0) {
  auto piece = Share(KeEquipItemData(id));
  piece->Idx = std::move(idx);
  piece->Enchant = growth.enchant;
  // The blessing goes into the second option here, while the source gets its own in the first. A
  // source with 2 and a candidate with 1 therefore still share the kind, though they fill
  // different options.
  piece->GodOption2 = growth.god;
  // A single empty socket is already growth by jewels, and it clashes with a source that holds a
  // real jewel.
  if (growth.jewels) piece->Jewels = {0};
  piece->CharId = wearer;
  return piece;
}

// Only unworn pieces of the source's type that share no kind of growth with it.
TEST_F(EquipInherit, CandidatesShareNoKindOfGrowthWithTheSource) {
  const auto& rows = KeTableManager::Instance().ItemEquip();
  const auto source = Data().Equip->Items[0];
  const auto row = rows[source->Id];
  int otherType = 0;
  for (const auto& each : rows) {
    // Any other type will do; the last one found is kept.
    if (each->Type != row->Type) otherType = each->Id;
  }
  ASSERT_NE(otherType, 0);
  const struct {
    Growth source;
    Growth candidate;
    bool listed;
  } cases[] = {
      {{.enchant = 3}, {.enchant = 2}, false},     {{.enchant = 3}, {.jewels = true}, true},
      {{.enchant = 3}, {.god = 1}, true},          {{}, {.enchant = 5, .god = 1, .jewels = true}, true},
      {{.jewels = true}, {.jewels = true}, false}, {{.god = 2}, {.god = 1}, false},
      {{.god = 2}, {.enchant = 1}, true},
  };
  for (const auto& c : cases) {
    // The source is a piece from the bag and is reused, so every kind of growth is set again for
    // each case, zeros included.
    source->Enchant = c.source.enchant;
    source->GodOption1 = c.source.god;
    source->Jewels.clear();
    if (c.source.jewels) source->Jewels.push_back(1);
    const auto candidate = PieceOf(source->Id, "candidate", c.candidate);
    // CandidatesFor is given only the source and its row, so the candidate has to be in the bag to
    // be found. It is taken out again so that the next case meets only its own.
    Data().Equip->Items.push_back(candidate);
    EXPECT_EQ(KeUITooltip_ItemEquipInheritList::CandidatesFor(*source, *row).Contains(candidate), c.listed)
        << c.source.enchant << c.source.god << c.source.jewels << " against " << c.candidate.enchant << c.candidate.god
        << c.candidate.jewels;
    Data().Equip->Items.pop_back();
  }
  // Neither of these has any growth, so growth can't be what excludes them: one is left out for
  // being worn, the other for its type.
  const auto worn = PieceOf(source->Id, "worn", {}, Data().MainChar->CharId);
  const auto otherKind = PieceOf(otherType, "other", {});
  Data().Equip->Items.push_back(worn);
  Data().Equip->Items.push_back(otherKind);
  const auto listed = KeUITooltip_ItemEquipInheritList::CandidatesFor(*source, *row);
  EXPECT_FALSE(listed.Contains(worn));
  EXPECT_FALSE(listed.Contains(otherKind));
  EXPECT_FALSE(listed.Contains(source));
}

TEST_F(EquipInherit, APickedTargetShowsUntilTappedAway) {
  Tap("OnBtnInven");
  Tap("IconItem/Icon_Item_Equ");
  Tap("OnBtnInherit");
  Wait("Popup_Tooltip_ItemEqu_Inherit");
  EXPECT_FALSE(Inherit()->Target());
  EXPECT_TRUE(Visible("trNoTarget"));
  Tap("OnBtnTargetList");
  Wait("Popup_Tooltip_ItemEqu_Inherit_List");
  // The list takes the inherit window's place on screen, and that window returns once a target is
  // picked.
  EXPECT_FALSE(Visible("Popup_Tooltip_ItemEqu_Inherit"));
  const auto& candidates = Listing()->Candidates();
  ASSERT_GE(candidates.Count(), 2);
  const auto& rows = KeTableManager::Instance().ItemEquip();
  // Highest level first; equal levels may stand side by side.
  for (int i = 1; i < candidates.Count(); ++i) EXPECT_GE(rows[candidates[i - 1]->Id]->Lv, rows[candidates[i]->Id]->Lv);

  // The first cell is expected to show the first candidate, which is why candidates[0] must become
  // the target.
  const auto cell = Wait("m_ScvEquipInherit")->GetInChildren<KeUISTooltip_ItemEquipInfo>();
  cell->GetNode()->SetName("Candidate");
  Tap("Candidate");
  WaitUntil([] { return !Listing(); });
  Wait("Popup_Tooltip_ItemEqu_Inherit");
  EXPECT_EQ(Inherit()->Target(), candidates[0]);
  EXPECT_FALSE(Visible("trNoTarget"));

  Wait("m_trTragetPos")->GetInChildren<KeUISTooltip_ItemEquipInfo>()->GetNode()->SetName("Target");
  // Tapping the shown target clears it, and the notice for having no target returns.
  Tap("Target");
  WaitUntil([] { return !Inherit()->Target(); });
  EXPECT_FALSE(Visible("Target"));
  EXPECT_TRUE(Visible("trNoTarget"));
}

}  // namespace
}  // namespace kest
