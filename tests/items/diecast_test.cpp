/*
 * Drives the breaking down of equipment through its windows: the choice made for the player, the
 * list that changes it, and the window that takes whole grades. The fixture leaves the main window
 * open, so tests begin with a selection already made. They tap, wait for a window to open or
 * close, then compare the last request with the bag and the god points. The rules on which pieces
 * count as grown, valuable or fit to go are also asked directly, through static methods.
 */
#include "items/diecast/diecast_main.h"

#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "home/rewards/get_reward.h"
#include "items/diecast/diecast_lists.h"
#include "items/diecast/great_success.h"
#include "protocol/character_item/inventory.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

class Diecast : public test::GameTest {
 protected:
  Diecast() {
    Login();
    Tap("OnBtnInven");
    Tap("OnBtnDieCase");
    Wait("Popup_Diecast_Main");
  }

  static Handle<KeUIDieCastMain> Main() { return Ui().FindByClass<KeUIDieCastMain>(); }
  static const KeTableItemEquData& RowOf(const KeEquipItemData& equip) {
    return *KeTableManager::Instance().ItemEquip()[equip.Id];
  }
  static int GodPoints() {
    return Data().Material->GetCount(KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::GOD_POINT));
  }
  // The piece of the bag that passes the test.
  template <class Pred>
  static Ref<KeEquipItemData> Find(Pred pred) {
    // Returns the first match in bag order, or null, so callers assert the result before using it.
    // Worn pieces are in this list too, which is why the predicates test CharId themselves.
    for (const auto& item : Data().Equip->Items) {
      if (pred(*item)) return item;
    }
    return nullptr;
  }
};

TEST_F(Diecast, TheSafeChoiceGoesForItsGodPointsAndIsGoneAfterARestart) {
  // Copied out of the window, which closes once the pieces are cast. The references also keep each
  // Idx readable after the bag has dropped the piece.
  const auto chosen = Main()->Selected();
  ASSERT_EQ(chosen.Count(), 6);
  const auto& constants = *KeTableManager::Instance().GameConstant();
  int expected = 0;
  for (const auto& item : chosen) {
    const auto& row = RowOf(*item);
    EXPECT_LT(item->CharId, 1);
    EXPECT_FALSE(KeUIDieCastMain::IsGrown(*item));
    EXPECT_EQ(item->Reforge, 0);
    EXPECT_LE(row.Grade, 6);
    // The limit is the player's level plus an allowance from the constants: at level 20 with an
    // allowance of 5, a piece of level 25 may be chosen and one of 26 may not.
    EXPECT_LE(row.Lv, Data().User->Lv.Value() + constants.ItemEqu_ReqLv);
    expected += KeTableManager::Instance().ItemEquipGrade()[row.Grade]->GodPoint;
  }
  const int before = GodPoints();
  Tap("OnBtnDieCast");
  // Either reward window may end the cast, so the wait accepts both.
  WaitUntil([] { return Ui().FindByClass<KeUIGetReward>() || Ui().FindByClass<KeUIGetRewardGreatSuccess>(); });
  EXPECT_FALSE(Main());
  EXPECT_EQ(Hooks().Last<EquipDiecastReq>()->equip_idxs.Count(), 6);
  // A lower bound, not an exact sum, because the cast may also end in a great success.
  EXPECT_GE(GodPoints(), before + expected);
  for (const auto& item : chosen) EXPECT_FALSE(Data().Equip->Get(item->Idx)) << item->Idx;

  // The pieces are looked up again after a restart to show that their removal was kept, not just
  // dropped from the running game's bag.
  Restart();
  for (const auto& item : chosen) EXPECT_FALSE(Data().Equip->Get(item->Idx)) << item->Idx;
}

// Valuable is upgraded, above her level, or better than what a character of a fitting job wears in its slot.
TEST_F(Diecast, ValuablePiecesAreWarnedAbout) {
  const auto plain = Main()->Selected()[0];
  EXPECT_FALSE(KeUIDieCastMain::IsHighQualityToDiecast({plain}));
  const struct {
    const char* what;
    void (*make)(KeEquipItemData&);
  } cases[] = {
      {"enchanted", [](KeEquipItemData& item) { item.Enchant = 1; }},
      {"blessed", [](KeEquipItemData& item) { item.GodOption2 = 1; }},
      {"with an empty socket", [](KeEquipItemData& item) { item.Jewels = {0}; }},
  };
  for (const auto& c : cases) {
    // Each case changes a fresh copy in one respect, so the bag's piece stays plain and the
    // warning can have only one cause.
    KeEquipItemData changed = *plain;
    c.make(changed);
    EXPECT_TRUE(KeUIDieCastMain::IsHighQualityToDiecast({Share(changed)})) << c.what;
  }
  const int level = Data().User->Lv.Value();
  // At level 0 a piece of level above 10 is above her level. The real level is put back before the
  // power comparisons.
  Data().User->Lv.Set(0);
  const auto high = Find([](const auto& item) { return item.CharId < 1 && RowOf(item).Lv > 10; });
  ASSERT_TRUE(high);
  EXPECT_TRUE(KeUIDieCastMain::IsHighQualityToDiecast({high}));
  Data().User->Lv.Set(level);

  // A better piece than the one worn in its slot; an equal power is no upgrade.
  const auto& main = *Data().MainChar;
  const auto worn = Data().Equip->Get(main.Equipments[0]->equip_idx);
  const auto better = Find([&](const auto& item) {
    return item.CharId < 1 && RowOf(item).Type == RowOf(*worn).Type && RowOf(item).Bp > RowOf(*worn).Bp;
  });
  ASSERT_TRUE(better);
  // True means the piece may go. The stronger one is held back, while the worn piece measured
  // against itself has equal power and passes.
  EXPECT_FALSE(KeUIDieCastMain::CheckDieCast(main, *better));
  EXPECT_TRUE(KeUIDieCastMain::CheckDieCast(main, *worn));

  // The warning names them, and its Cancel sends nothing.
  KeEquipItemData enchanted = *plain;
  enchanted.Enchant = 1;
  Main()->StartDiecast({Share(enchanted)});
  Wait("Popup_Msg_YesNoToggle");
  Tap("Popup_Msg_YesNoToggle/Cancel");
  // Leaves time for a request to go out; counting at once could pass merely because nothing had
  // been sent yet.
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<EquipDiecastReq>(), 0);
}

TEST_F(Diecast, TheListTakesSixAtMostAndTheGradesTakeOnlyBarePieces) {
  Tap("OnBtnSlot");
  Wait("Popup_Diecast_EquSelect");
  const auto list = Ui().FindByClass<KeUIDieCastEquList>();
  ASSERT_EQ(list->Selection().Count(), 6);
  // The spare is unworn and of a permitted grade, so the full list of six is what refuses it. Once
  // one piece is dropped and five remain, the same spare is accepted.
  const auto spare =
      Find([&](const auto& item) { return item.CharId < 1 && RowOf(item).Grade <= 6 && !list->IsSelected(item); });
  ASSERT_TRUE(spare);
  EXPECT_FALSE(list->SetSelectEqu(spare, true));
  EXPECT_EQ(list->Selection().Count(), 6);
  const auto dropped = list->Selection()[0];
  EXPECT_TRUE(list->SetSelectEqu(dropped, false));
  EXPECT_TRUE(list->SetSelectEqu(spare, true));
  // The changed selection reaches the main window through Save, so it is read there only after the
  // list has closed.
  Tap("OnBtnSave");
  WaitUntil([] { return !Ui().FindByClass<KeUIDieCastEquList>(); });
  EXPECT_TRUE(Main()->Selected().Contains(spare));
  EXPECT_FALSE(Main()->Selected().Contains(dropped));

  const auto byGrade = KeUIDieCastGrade::PiecesByGrade();
  for (const auto& [grade, idxs] : byGrade) {
    for (const auto& idx : idxs) {
      const auto item = Data().Equip->Get(idx);
      EXPECT_FALSE(KeUIDieCastMain::IsGrown(*item)) << idx;
      EXPECT_LT(item->CharId, 1) << idx;
      EXPECT_EQ(RowOf(*item).Grade, grade) << idx;
    }
  }
}

TEST_F(Diecast, AWholeGradeGoesFromItsWindow) {
  // Taken before the cast, as the grouping would no longer hold these pieces afterwards. Grade 1
  // must have some, or the cast would prove nothing.
  const auto plain = KeUIDieCastGrade::PiecesByGrade()[1];
  ASSERT_FALSE(plain.empty());
  Tap("OnBtnGradeDieCast");
  Wait("Popup_ItemEqu_GradeDieCast");
  Tap("OnBtnDieCastGrade(1)");
  EXPECT_EQ(Ui().FindByClass<KeUIDieCastGrade>()->SelectedGrades(), List<int>{1});
  Tap("OnBtnStartDieCast");
  WaitUntil([] { return Ui().FindByClass<KeUIGetReward>() || Ui().FindByClass<KeUIGetRewardGreatSuccess>(); });
  EXPECT_FALSE(Ui().FindByClass<KeUIDieCastGrade>());
  // The request carries the entire grade, however many pieces that is, unlike the list's limit of
  // six.
  EXPECT_EQ(Hooks().Last<EquipDiecastReq>()->equip_idxs.Count(), plain.Count());
  for (const auto& idx : plain) EXPECT_FALSE(Data().Equip->Get(idx)) << idx;
}

}  // namespace
}  // namespace kest
