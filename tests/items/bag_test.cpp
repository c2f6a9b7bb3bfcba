/*
 * Drives the bag and the windows opened from it by taps, then compares the client's data, the last
 * recorded request and in places the server's own state. The Bag fixture logs in and opens the
 * window; the fixtures for bulk selling and for sockets build on it, while BagBeneath prepares the
 * account first and so stands apart. Answers arrive some time after a tap, so the tests wait for a
 * condition, or linger where nothing should be sent. Amounts are read before the action and
 * checked as differences, which keeps the tests free of the sample account's exact numbers.
 */
#include <algorithm>

#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/render/display.h"
#include "engine/render/text.h"
#include "engine/widgets/scroll_rect.h"
#include "engine/widgets/toggle.h"
#include "items/icons/icon_item_equip.h"
#include "items/inventory/grade_sell.h"
#include "items/inventory/inven_main.h"
#include "items/inventory/item_box.h"
#include "items/inventory/sub_inven.h"
#include "items/tooltips/jewel_slots.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "items/tooltips/tooltip_item_mat.h"
#include "items/tooltips/tooltip_pieces.h"
#include "protocol/character_item/char_piece.h"
#include "protocol/character_item/inventory.h"
#include "protocol/character_item/jewel.h"
#include "protocol/core/character.h"
#include "server/handler.h"
#include "server/server_rules/holdings.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

// These are ids of rows in ItemMat and of the player's material stacks. The tests open tooltips on
// the stacks directly, so the sample account has to hold them.
constexpr int kRandBox = 81;
constexpr int kLockedBox = 82;
constexpr int kBoxKey = 73;
constexpr int kSelectBox = 83;
constexpr int kScrollOfTheFirstTier = 21;

// Derived fixtures run their constructors after this one, so they can count on an open bag with
// gear cells showing.
class Bag : public test::GameTest {
 protected:
  Bag() {
    Login();
    Tap("OnBtnInven");
    Wait("IconItem/Icon_Item_Equ");
  }

  static Handle<KeUIInvenMain> Inven() { return Ui().FindByClass<KeUIInvenMain>(); }
  static int Held(int materialId) { return Data().Material->GetCount(materialId); }
  static int Unworn() {
    // A CharId below 1 means that nobody wears the piece.
    return static_cast<int>(
        std::ranges::count_if(Data().Equip->Items, [](const auto& item) { return item->CharId < 1; }));
  }
  // This is the grid's own list, not a copy: a caller that keeps the reference sees later
  // refreshes, and must not use it once the window is gone.
  static const List<Ref<KeEquipItemData>>& ShownGear() {
    return Inven()->GetNode()->GetInChildren<KeUISInvenItemEquip>()->Shown();
  }
  // Taps the cell of the grid that shows this piece.
  void TapCell(const Ref<KeEquipItemData>& item) {
    const auto grid = Inven()->GetNode()->GetInChildren<KeUISInvenItemEquip>();
    for (const auto& icon : grid->GetNode()->GetAllInChildren<KeUISIconItemEquip>()) {
      // Compares the piece itself and not its table id, since two pieces of the same kind share
      // that id.
      if (icon->m_Equip != item) continue;
      // The name is copied before the change, because the node is renamed for the tap and has to
      // get its old name back.
      const std::string name{icon->GetNode()->Name()};
      icon->GetNode()->SetName("Chosen");
      Tap("Chosen");
      icon->GetNode()->SetName(name);
      return;
    }
    FAIL() << "no cell shows " << item->Idx;
  }
  // The steppers start at 1, so the amount chosen is one more than the presses: two presses make
  // 3.
  void PressPlus(int times) {
    for (int i = 0; i < times; ++i) Tap("Plus");
  }
};

TEST_F(Bag, ListsTheUnwornGearBestFirstAndRemembersItsTab) {
  const auto& shown = ShownGear();
  EXPECT_EQ(shown.Count(), Unworn());
  EXPECT_TRUE(
      std::ranges::is_sorted(shown, [](const auto& a, const auto& b) { return KeUISInvenItemEquip::Before(*a, *b); }));
  EXPECT_TRUE(std::ranges::none_of(shown, [](const auto& item) { return item->CharId >= 1; }));
  WaitForText(std::to_string(Unworn()) + "/");
  // Pieces alike keep their order when another one changes.
  const Ref<KeEquipItemData> changed = shown.back();
  // Reads the live list anew at each call, leaving out the changed piece, whose own place may
  // rightly move.
  const auto others = [&] {
    std::vector<std::string> order;
    for (const auto& item : shown) {
      if (item != changed) order.push_back(item->Idx);
    }
    return order;
  };
  const std::vector<std::string> before = others();
  // The change is made straight in the client's data, so the grid has to be handed the items again
  // before its order can be compared.
  ++changed->Enchant;
  Inven()->GetNode()->GetInChildren<KeUISInvenItemEquip>()->SetItemEquipData(Data().Equip->Items, false);
  EXPECT_EQ(others(), before);

  Tap("OnBtnTab(3)");
  Wait("IconItem/Icon_Item_Jewel");
  // Leaving for the lobby and opening the bag again shows that the chosen tab outlasts the window.
  Tap("OnBtnHome");
  Tap("OnBtnInven");
  Wait("IconItem/Icon_Item_Jewel");
  EXPECT_EQ(Inven()->CurrentTab(), EInvenTab::Jewel);
}

TEST_F(Bag, AFineGearPieceIsSoldBehindAWarningForWhatTheTablesPay) {
  const auto first = ShownGear()[0];
  // The id is copied as text because it is still needed after the sale, when the piece has left
  // the player's data.
  const std::string idx = first->Idx;
  const auto gold = Data().User->GoldTotal.Value();
  TapCell(first);
  Tap("OnBtnInvenItemSell");
  Tap("OnBtnOK");  // a legendary piece is worth the question
  Tap("OnClickSell");
  Tap("PopUp_Com_GetReward/Ok");
  // The sale has landed once the piece is gone from the client's data; the gold is compared only
  // after that.
  WaitUntil([&] { return !Data().Equip->Get(idx); });

  EXPECT_THAT(Hooks().Last<EquipItemSellReq>()->equip_idx_list, testing::ElementsAre(idx));
  EXPECT_GT(Data().User->GoldTotal.Value(), gold);
  EXPECT_EQ(ShownGear().Count(), Unworn());
  // The client could drop the piece by itself, so the server's own list is searched too.
  Server().game.Edit([&](server::Call& call) { EXPECT_FALSE(FindBy(call.ReadEquips(), &EquipProto::equip_idx, idx)); });
}

TEST_F(Bag, AFilteredListLosesOnlyWhatWasSoldAndKeepsItsPlace) {
  Tap("OnBtnItemFilter");
  Tap("Btn_4");
  const int rare = ShownGear().Count();
  // More than two pieces are needed so that the filtered list still has something to show after
  // one is sold.
  ASSERT_GT(rare, 2);
  EXPECT_TRUE(Inven()->IsEquipFilter());
  // Under a filter the counter counts what the filter shows.
  ASSERT_GT(Unworn(), rare);
  WaitForText(std::to_string(rare) + "/");
  EXPECT_THAT(Texts(), testing::Not(testing::Contains(testing::StartsWith(std::to_string(Unworn()) + "/"))));

  TapCell(ShownGear()[0]);
  Tap("OnBtnInvenItemSell");
  Tap("OnClickSell");
  Tap("PopUp_Com_GetReward/Ok");
  WaitUntil([&] { return ShownGear().Count() == rare - 1; });
  EXPECT_TRUE(Inven()->IsEquipFilter());
  WaitForText(std::to_string(rare - 1) + "/");
  EXPECT_TRUE(std::ranges::all_of(
      ShownGear(), [](const auto& item) { return KeTableManager::Instance().ItemEquip()[item->Id]->Grade == 4; }));

  // Going to another tab and back rebuilds neither the sold piece nor the unfiltered list: the
  // count stays one below the start.
  Tap("OnBtnTab(2)");
  Tap("OnBtnTab(1)");
  EXPECT_EQ(ShownGear().Count(), rare - 1);
  Tap("OnBtnItemFilter");
  Tap("All");
  EXPECT_FALSE(Inven()->IsEquipFilter());
  EXPECT_EQ(ShownGear().Count(), Unworn());
}

TEST_F(Bag, PartOfAStackIsSoldAndTheStepperStaysAboveNothing) {
  Tap("OnBtnTab(2)");
  Wait("IconItem/Icon_Item_Mat");
  // The tap below takes the first cell found, while the checks follow the highest id. The test
  // therefore relies on the list putting the highest id first.
  const int top = std::ranges::max(Data().Material->Items, {}, [](const auto& item) { return item->Id; })->Id;
  ASSERT_TRUE(KeTableManager::Instance().ItemMat()[top]->IsSell);
  const int before = Held(top);
  Tap("IconItem/Icon_Item_Mat");
  Tap("OnBtnSell");
  // The stepper starts at 1 and has to stay there through both taps, so two presses of Plus end at
  // 3. Had it sunk to -1, the same presses would end at 1.
  Tap("Minus");
  Tap("Minus");
  PressPlus(2);
  Tap("OnClickSell");
  WaitUntil([&] { return Held(top) == before - 3; });
  EXPECT_EQ(Hooks().Last<MaterialSellReq>()->count, 3);
}

TEST_F(Bag, SellingAllOfAStackSellsWhatIsHeldWhenThePlayerConfirms) {
  Tap("OnBtnTab(2)");
  Wait("IconItem/Icon_Item_Mat");
  const int top = std::ranges::max(Data().Material->Items, {}, [](const auto& item) { return item->Id; })->Id;
  Tap("IconItem/Icon_Item_Mat");
  Tap("OnBtnSell");
  Tap("OnClickSellMax");
  Wait("Popup_ItemSellMax/Confirm");
  // More comes in while the question shows.
  constexpr int kArrived = 5;
  // The arrivals are added on both sides by hand, to the server's holdings and to the client's
  // stack, so that the two agree when the sale is made.
  Server().game.Edit([&](server::Call& call) { server::Grant(call, RwdType::Material, top, kArrived); });
  const auto stack = Data().Material->Get(top);
  stack->Count.Set(stack->Count.Value() + kArrived);
  const int held = Held(top);
  Tap("Popup_ItemSellMax/Confirm");
  WaitUntil([&] { return Held(top) == 0; });
  // The amount is settled at the confirmation and not when the question opened, so the five that
  // came in between are sold as well.
  EXPECT_EQ(Hooks().Last<MaterialSellReq>()->count, held);
}

TEST_F(Bag, MaterialsComposeOneStepUpAtTheirPrice) {
  // The row is found by the source material; Rwd is the id of the result and ItemCnt the number of
  // sources that one result takes.
  const auto rule = KeTableManager::Instance().ItemMatCompose()[kScrollOfTheFirstTier];
  const int sources = Held(kScrollOfTheFirstTier);
  const int results = Held(rule->Rwd);
  OpenMaterialTooltip(Data().Material->Get(kScrollOfTheFirstTier));
  Tap("OnBtnCompose");
  // One press raises the stepper from 1 to 2, so two results are made and twice ItemCnt is spent.
  PressPlus(1);
  Tap("Compose");
  Tap("OnBtnOk");
  WaitUntil([&] { return Held(rule->Rwd) == results + 2; });
  EXPECT_EQ(Held(kScrollOfTheFirstTier), sources - 2 * rule->ItemCnt);
}

TEST_F(Bag, BoxesOpenWithTheirKeysAndAChosenPrize) {
  const int keys = Held(kBoxKey);
  OpenMaterialTooltip(Data().Material->Get(kLockedBox));
  Tap("OpenTen");
  // Each locked box takes one key, so opening ten lowers the keys by ten.
  WaitUntil([&] { return Held(kBoxKey) == keys - 10; });
  EXPECT_EQ(Hooks().Last<RandBoxOpenReq>()->count, 10);
  Tap("PopUp_Com_GetReward/Ok");

  OpenMaterialTooltip(Data().Material->Get(kSelectBox));
  Tap("OnBtnUsedFunc1");
  Wait("Popup_SelectOpenBox");
  // Each choice is named under its picture.
  for (const int group : KeTableManager::Instance().ItemMat()[kSelectBox]->Param) {
    // The box's Param holds groups, not items; ChoiceOf turns a group into the reward whose name
    // the window should show.
    const auto choice = KeUIItemSelectOpenBox::ChoiceOf(group);
    ASSERT_TRUE(choice);
    WaitForText(KeUIUtils::GetItemName(choice->Type, choice->Par));
  }
  const int boxes = Held(kSelectBox);
  Tap("m_tgItem");
  Tap("OnBtn_Pick");
  WaitUntil([&] { return Held(kSelectBox) == boxes - 1; });
  // Which prize was picked is left open. An index of zero or more shows that some choice went
  // along with the request.
  EXPECT_GE(Hooks().Last<SelectBoxOpenReq>()->select_func_val_index, 0);
}

TEST_F(Bag, AnAnswerThatComesAfterItsWindowClosedStillLands) {
  const int boxes = Held(kRandBox);
  OpenMaterialTooltip(Data().Material->Get(kRandBox));
  // The hold must be in place before the tap, or the answer could arrive while the tooltip is
  // still open. It is released only after the window has closed.
  const Disposable held = Hooks().Hold<RandBoxOpenReq>();
  Tap("OpenOne");
  Ui().CloseIfOpen<KeUITooltip_ItemMat>();
  held.Dispose();
  WaitUntil([&] { return Held(kRandBox) == boxes - 1; });
}

// A set piece's details hold every section, the set's bonuses last, inside their scroll's view as they open.
TEST_F(Bag, AGearPiecesDetailsShowItsSetWithoutScrolling) {
  Tap("IconItem/Icon_Item_Equ");
  const auto scroll = Wait("Popup_Tooltip_ItemEqu")->GetInChildren<ScrollRect>();
  ASSERT_TRUE(scroll);
  const Rect view = scroll->Viewport()->WorldRect();
  int setRows = 0;
  for (const auto& section : scroll->content->Children()) {
    // Sections that do not apply are switched off, and where they lie says nothing about what the
    // player sees.
    if (!section->IsActiveInHierarchy()) continue;
    const std::string name{section->Name()};
    // The set's rows come under two names, for bonuses in force and for those that are not. Either
    // counts, as the piece is not worn.
    if (name == "m_goEnableSetOtp" || name == "m_goDisableSetOtp") ++setRows;
    const Rect rect = section->WorldRect();
    EXPECT_EQ(rect.Intersection(view), rect) << name << " reaches past the view";
  }
  EXPECT_GT(setRows, 0) << "the first piece of the bag belongs to no set";
  const Rect sell = Wait("Popup_Tooltip_ItemEqu/Sell")->WorldRect();
  EXPECT_EQ(sell.Intersection(kCanvasRect), sell) << "the grown details push their buttons off the screen";
}

// Putting a piece on says so, and names each stat it moved, up or down.
TEST_F(Bag, PuttingOnAPieceSaysWhatItChanged) {
  const auto piece = ShownGear().front();
  // Taken by value, so that the old stats remain for the comparison even if the character's
  // parameters are changed in place.
  const CharParamProto before = *Data().MainChar->Parameters;
  Tap("IconItem/Icon_Item_Equ");
  Tap("Popup_Tooltip_ItemEqu/Equip");
  WaitUntil([&] { return piece->CharId == Data().MainChar->CharId; }, "the piece worn");
  WaitForText("Equipped!");
  EXPECT_GT(WaitForAttributeLines(before, *Data().MainChar->Parameters), 0)
      << "the piece moved none of the four attributes";
}

// Swapping picks from the character screen, so a worn piece seen from the bag offers only taking it off.
TEST_F(Bag, AWornPieceSeenFromTheBagOffersNoSwap) {
  const auto wearer = Data().MainChar;
  ASSERT_FALSE(wearer->Equipments.empty());
  // The tooltip is opened with the wearer's id, just as for a worn piece, since the bag's grid
  // lists no worn gear to tap.
  OpenEquipTooltip(Data().Equip->Get(wearer->Equipments[0]->equip_idx), wearer->CharId);
  Wait("Popup_Tooltip_ItemEqu/UnEquip");
  EXPECT_FALSE(Visible("Popup_Tooltip_ItemEqu/Exchange"));
}

TEST_F(Bag, CharacterPiecesBreakIntoTickets) {
  Tap("OnBtnTab(5)");
  Wait("IconItem/Icon_Item_CharPiece");
  const auto piece = Data().CharPiece->Items[0];
  const int id = piece->Id;
  const auto count = piece->Count.Value();
  OpenCharPieceTooltip(Data().CharPiece->Get(id));
  Tap("OnBtnDecompose");
  Wait("Popup_Tooltip_ItemPieceChar_Decompose");
  // Two presses make three pieces, the number expected in the question, in the request and in the
  // counts.
  PressPlus(2);
  // The preview names what the server pays: the piece ticket, whatever its table calls it.
  const int ticket = KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::CHAR_PIECE_TICKET);
  // A stack of pieces carries the id of its character, so its grade comes from the Character
  // table, and the grade picks the rule.
  const int grade = KeTableManager::Instance().Character()[id]->Grade;
  const auto rule = KeTableManager::Instance().ItemPieceCharDecomposition().Find(
      [&](const auto& row) { return row->Grade == grade; });
  ASSERT_TRUE(rule);
  const std::string name = GetString(KeTableManager::Instance().ItemMat()[ticket]->Name);
  WaitForText("Turn 3 of these pieces into " + name + " ×" + std::to_string(3 * rule->RwdTicketCnt) + "?");
  const auto tickets = Held(ticket);
  Tap("Decompose");
  WaitUntil([&] { return Data().CharPiece->GetCount(id) == count - 3; });
  EXPECT_EQ(Hooks().Last<CharPieceDecomposeReq>()->count, 3);
  // The pay grows with the pieces: under a rule of 10 tickets a piece, three pieces bring 30.
  EXPECT_EQ(Held(ticket), tickets + 3 * rule->RwdTicketCnt);
}

// Another window spends from the bag while it shows: the list follows.
class BagBeneath : public test::GameTest {
 protected:
  static int ListedMaterials() {
    const auto bag = Ui().FindByClass<KeUIInvenMain>();
    return bag->GetNode()->GetInChildren<KeUISInvenItemMat>()->GetNode()->GetInChildren<KeUIScView>()->TotalCount();
  }
};

TEST_F(BagBeneath, ATicketRefillTakesTheLastTicketOutOfTheList) {
  constexpr int kBossTicket = 12;
  // Brings the stack to exactly one, whatever the account holds: of 7 tickets 6 are spent, at 0
  // one is granted, and 1 is left alone. Bag's constructor would already have logged in by now.
  LoginWith([](server::Call& call) {
    const auto held = server::CountOf(call, RwdType::Material, kBossTicket);
    if (held > 1) server::Spend(call, RwdType::Material, kBossTicket, held - 1);
    if (held < 1) server::Grant(call, RwdType::Material, kBossTicket, 1);
  });
  ASSERT_EQ(KeTableManager::Instance().ItemMat()[kBossTicket]->Type, ItemMatType::BOSS_TICKET);
  Tap("OnBtnInven");
  Tap("OnBtnTab(2)");
  Wait("IconItem/Icon_Item_Mat");
  const int listed = ListedMaterials();
  ASSERT_EQ(Data().Material->GetCount(kBossTicket), 1);

  OpenMaterialTooltip(Data().Material->Get(kBossTicket));
  Tap("OnBtnUsedFunc1");
  Wait("Hunt_BossTicketRefill");
  Tap("OnBtnUse");
  WaitUntil([] { return Data().Material->GetCount(kBossTicket) == 0; }, "the ticket used");
  // The refill window changes the data while the bag lies beneath it. A stack that reaches zero
  // must leave the list, not stay as an empty cell.
  WaitUntil([&] { return ListedMaterials() == listed - 1; }, "the bag without the ticket");
}

class GradeSell : public Bag {
 protected:
  GradeSell() {
    Tap("GradeSell");
    Wait("Popup_ItemEqu_GradeSell");
  }
  // The handle is empty when no such window is open, which is how the tests learn that it has
  // closed.
  static Handle<KeUISItemEquipGradeSell> Window() { return Ui().FindByClass<KeUISItemEquipGradeSell>(); }
  // Collects the ids in the order of the player's data; the test of plain grades compares the
  // request with that order.
  static List<std::string> UnwornOf(int grade) {
    List<std::string> idx;
    for (const auto& item : Data().Equip->Items) {
      if (item->CharId < 1 && KeTableManager::Instance().ItemEquip()[item->Id]->Grade == grade)
        idx.push_back(item->Idx);
    }
    return idx;
  }
  void Tick(int grade) { Tap("Grade" + std::to_string(grade) + "/Tick"); }
};

TEST_F(GradeSell, AGradeWithoutPiecesOrNothingTickedSendsNothing) {
  ASSERT_TRUE(UnwornOf(2).empty());
  Tick(2);
  // A grade with nothing to sell does not take the tick at all, so the sell button finds nothing
  // chosen.
  EXPECT_TRUE(Window()->SelectedGrades().empty());
  Tap("SellGrades");
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<EquipItemSellReq>(), 0);
  EXPECT_TRUE(Window());
}

TEST_F(GradeSell, PlainGradesSellAtOnceForThePreviewedGold) {
  const auto common = UnwornOf(1);
  const auto rare = UnwornOf(4);
  ASSERT_FALSE(common.empty());
  ASSERT_FALSE(rare.empty());
  EXPECT_TRUE(Visible("trNothing"));
  // Grade 4 is ticked three times, on, off and on again, with grade 1 in between, so both end up
  // chosen.
  Tick(4);
  Tick(1);
  Tick(4);
  Tick(4);
  EXPECT_THAT(Window()->SelectedGrades(), testing::ElementsAre(1, 4));
  EXPECT_FALSE(Visible("trNothing"));
  // The request is compared as a whole list: the pieces of grade 1 first, then those of grade 4,
  // each in the order of the data.
  List<NullableString> all(common.begin(), common.end());
  all.insert(all.end(), rare.begin(), rare.end());
  // The gold is added up as a fraction and cut once at the end. Three pieces at 10.5 make 31.5 and
  // pay 31, where cutting each one would pay 30.
  float preview = 0;
  for (const auto& idx : all) {
    const auto& row = *KeTableManager::Instance().ItemEquip()[Data().Equip->Get(idx)->Id];
    preview += KeTableManager::Instance().ItemEquipGrade()[row.Grade]->GoldRate *
               static_cast<float>(KeTableManager::Instance().ItemEquipLv()[row.Lv]->Gold);
  }
  const auto gold = Data().User->GoldTotal.Value();
  Tap("SellGrades");
  WaitUntil([&] { return !Window(); });
  EXPECT_EQ(Hooks().Last<EquipItemSellReq>()->equip_idx_list, all);
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold + static_cast<std::int64_t>(preview));
  EXPECT_TRUE(UnwornOf(1).empty());
  EXPECT_EQ(ShownGear().Count(), Unworn());
}

TEST_F(GradeSell, AFineGradeAsksFirstAndCancellingKeepsIt) {
  const auto fine = UnwornOf(9);
  ASSERT_FALSE(fine.empty());
  Tick(9);
  Tap("SellGrades");
  Tap("OnBtnCancel");
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<EquipItemSellReq>(), 0);
  // The cancelled window is still open with its tick in place, so the same button asks again
  // without a new choice.
  Tap("SellGrades");
  Tap("OnBtnOK");
  WaitUntil([&] { return !Window(); });
  EXPECT_TRUE(UnwornOf(9).empty());
}

class PieceGradeSell : public Bag {
 protected:
  PieceGradeSell() {
    Tap("OnBtnTab(5)");
    Wait("IconItem/Icon_Item_CharPiece");
    Tap("OnBtnItemGradeSell");
    Wait("Popup_ItemPieceChar_GradeSell");
  }
  static List<int> HeldOf(std::initializer_list<int> grades) {
    List<int> ids;
    for (const auto& stack : Data().CharPiece->Items) {
      // The grade belongs to the character that the stack's id names, so it is looked up there.
      if (std::ranges::find(grades, KeTableManager::Instance().Character()[stack->Id]->Grade) != grades.end()) {
        ids.push_back(stack->Id);
      }
    }
    return ids;
  }
};

TEST_F(PieceGradeSell, LowGradesBreakDownAtOnceForThePreviewedTickets) {
  const auto ids = HeldOf({2, 3});
  ASSERT_FALSE(ids.empty());
  // The ticks named R and SR stand for the grades 2 and 3 gathered above; the two must match for
  // the lists to agree.
  Tap("GradeR/Tick");
  Tap("GradeSR/Tick");
  const int ticket = KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::CHAR_PIECE_TICKET);
  std::int64_t preview = 0;
  for (const int id : ids) {
    const int grade = KeTableManager::Instance().Character()[id]->Grade;
    const auto rule = KeTableManager::Instance().ItemPieceCharDecomposition().Find(
        [&](const auto& row) { return row->Grade == grade; });
    // A grade without a rule adds nothing to the preview. The count is widened first, so the
    // product is formed in 64 bits.
    preview += std::int64_t{Data().CharPiece->GetCount(id)} * (rule ? rule->RwdTicketCnt : 0);
  }
  const auto tickets = Held(ticket);
  // The stacks of the other grades are noted before the breakdown, to show afterwards that none of
  // them was touched.
  const auto kept = HeldOf({1, 4, 5});
  Tap("BreakDown");
  WaitUntil([] { return !Ui().FindByClass<KeUISItemPieceCharGradeSell>(); });
  EXPECT_EQ(Hooks().Last<CharPieceDecomposeAllReq>()->char_piece_id_list, ids);
  EXPECT_EQ(Held(ticket), tickets + preview);
  EXPECT_TRUE(HeldOf({2, 3}).empty());
  EXPECT_EQ(HeldOf({1, 4, 5}), kept);
}

TEST_F(PieceGradeSell, TheHighestTickedGradeWithPiecesDecidesTheQuestion) {
  ASSERT_FALSE(HeldOf({4}).empty());
  // The higher grade is ticked first and the lower one last. Grade R alone breaks down at once, so
  // a window that went by the last tick would skip the question.
  Tap("GradeSSR/Tick");
  Tap("GradeR/Tick");
  Tap("BreakDown");
  Tap("OnBtnCancel");
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<CharPieceDecomposeAllReq>(), 0);
  // Cancelling closes the question but leaves the grade window open.
  EXPECT_TRUE(Ui().FindByClass<KeUISItemPieceCharGradeSell>());
}

class SetPieceSell : public Bag {
 protected:
  SetPieceSell() {
    Tap("OnBtnTab(4)");
    Tap("OnBtnGradeSell");
    Wait("Popup_ItemPieceEqu_GradeSell");
  }
  static Handle<KeUISItemPieceEquipGradeSell> Window() { return Ui().FindByClass<KeUISItemPieceEquipGradeSell>(); }
  // Ticks the set of this record, by a tap on its cell's box.
  void TickSet(const PieceEquipGradeData& record) {
    for (const auto& cell : Window()->GetNode()->GetAllInChildren<KeUISGradeSellItem>()) {
      // The cell points at its record in the window's list, so the match is by address. A copy of
      // a record would find no cell.
      if (cell->Record() != &record) continue;
      cell->Tick()->GetNode()->SetName("Chosen");
      Tap("Chosen");
      cell->Tick()->GetNode()->SetName("Tick");
      return;
    }
    FAIL() << "no cell shows " << record.name;
  }
};

TEST_F(SetPieceSell, AFineSetIsSoldBehindTheQuestionForThePreviewedMedals) {
  // Kept by reference because TickSet needs the window's own records.
  const auto& records = Window()->Records();
  ASSERT_EQ(records.Count(), KeTableManager::Instance().ItemEquipSet().Count());
  EXPECT_GE(records[0].grade, records[records.Count() - 1].grade);
  const auto paying = std::ranges::find_if(records, [](const auto& one) { return one.totalSellRuneMedal > 0; });
  ASSERT_NE(paying, records.end());
  const auto& record = *paying;
  // Every set is ticked, yet the checks below expect the ids and medals of the one paying set. The
  // sample account must therefore hold sellable pieces of no other set.
  for (const auto& one : records) TickSet(one);
  Tap("SellSets");
  Tap("OnBtnCancel");
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<EquipPieceSellAllReq>(), 0);

  const int medal = KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::RUNE_MEDAL);
  const auto medals = Held(medal);
  // The total and the ids are copied now, because the record belongs to the window and the window
  // is gone by the time they are compared.
  const auto expected = record.totalSellRuneMedal;
  const auto ids = record.ownEquipPieceIdList;
  Tap("SellSets");
  Tap("OnBtnOK");
  WaitUntil([] { return !Window(); });
  EXPECT_EQ(Hooks().Last<EquipPieceSellAllReq>()->equip_piece_id_list, ids);
  EXPECT_EQ(Held(medal), medals + expected);
  for (const int id : ids) EXPECT_EQ(Data().EquipPiece->GetCount(id), 0);
}

class Sockets : public Bag {
 protected:
  // Runs after Bag has opened the gear grid, which FirstBare needs to choose from.
  Sockets() : piece(FirstBare()) {}

  // The best pieces come with a jewel in; the first shown without a socket.
  static Ref<KeEquipItemData> FirstBare() {
    for (const auto& shown : ShownGear()) {
      if (shown->Jewels.empty()) return shown;
    }
    // With no bare piece in the grid the first one is taken, so a test that needs bare gear has to
    // check for it.
    return ShownGear()[0];
  }

  // Puts a single socket cell straight under the bag, without the jewel window that would normally
  // surround it. Slots count from 0 here, while the rows of ItemJewelSlot used below count from 1.
  Handle<KeUISTooltip_ItemEquipJewelSlot> Socket(int slot) {
    const auto cell = KeAssetManager::Instance().GetAsset<KeUISTooltip_ItemEquipJewelSlot>(
        EAssetType::UI, KeDefine::UI_TOOLTIP_ITEM_EQUIP_JEWELSLOT, Inven()->GetNode());
    cell->SetEquip(piece);
    cell->InitJewelSlot({.m_EJewelState = EJewelState::Lock, .m_iSlot = slot}, nullptr);
    Frame();
    return cell;
  }

  Ref<KeEquipItemData> piece;
};

TEST_F(Sockets, OnlyTheNextSocketOpensAndItOpensWithNoJewelWindowAround) {
  ASSERT_TRUE(piece->Jewels.empty());
  // The piece has no open socket, so the next in order is slot 0 and slot 2 must be refused.
  const auto far = Socket(2);
  Tap("OnBtnOpenSlot");
  WaitForText("Open the sockets in order.");
  // The refused cell is put away first, since the next one has a button of the same name and the
  // tap should find that.
  far->PutAsset();

  Socket(0);
  const auto gold = Data().User->GoldTotal.Value();
  Tap("OnBtnOpenSlot");
  Tap("OnBtnOK");
  WaitUntil([&] { return piece->Jewels.Count() == 1; });
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - KeTableManager::Instance().ItemJewelSlot()[1]->ReqCnt);
  // One request in all shows that the refused tap on slot 2 sent nothing.
  EXPECT_EQ(Hooks().Count<JewelSlotOpenReq>(), 1);
}

TEST_F(Sockets, TheCostTurnsRedWhenThePlayerCannotPayIt) {
  // Row 2 belongs to slot 1, the second socket, which costs a material and not gold.
  const auto stone = KeTableManager::Instance().ItemJewelSlot()[2];
  ASSERT_EQ(stone->CostType, CostType::Material);
  Socket(1);
  const auto count = Visible("m_txReqCount")->Get<Text>();
  // The colour is kept as a value, because the restart below takes this cell away.
  const Color affordable = count->GetColor();
  // Spends the whole stack of the stone on the server; the client learns of the empty stack
  // through the restart.
  Server().game.Edit([&](server::Call& call) {
    Spend(call, RwdType::Material, stone->CostItem, CountOf(call, RwdType::Material, stone->CostItem));
    (void)call.TakeChanges();
  });
  Restart();
  Tap("OnBtnInven");
  // A worn piece has its first socket open already.
  piece = Data().Equip->Items.Find([](const auto& item) { return item->Jewels.Count() == 1; });
  // The restart loads the data afresh, so the piece is chosen anew. It needs exactly one open
  // socket for slot 1 to be the next.
  ASSERT_TRUE(piece);
  Socket(1);
  EXPECT_NE(Visible("m_txReqCount")->Get<Text>()->GetColor(), affordable);
  Tap("OnBtnOpenSlot");
  WaitForText("There is not enough to pay for it.");
  // The shortage is noticed before anything is sent, so no request reaches the server.
  EXPECT_EQ(Hooks().Count<JewelSlotOpenReq>(), 0);
}

}  // namespace
}  // namespace kest
