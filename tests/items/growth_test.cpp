/*
 * Plays the windows that improve equipment and jewels from the tap to the server's answer, then
 * compares client data, shown texts and the requests that were sent. Growth logs in and opens the
 * inventory, and the fixtures built on it add the way into their own window and the table rows
 * that price it. Where a test needs a special state, it edits the server's data, restarts, opens
 * the inventory again and finds the piece once more by its Idx, since what was held before belongs
 * to the earlier session. Prices are taken from the tables rather than written down, so most tests
 * survive a change of balance. Tests that expect no request count the hooks instead of waiting for
 * an answer.
 */
#include <algorithm>
#include <map>
#include <regex>

#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/base/enum.h"
#include "engine/records/codec.h"
#include "engine/render/text.h"
#include "engine/widgets/button.h"
#include "items/growth/equip_enchant.h"
#include "items/growth/equip_god_opt.h"
#include "items/growth/equip_jewel.h"
#include "items/growth/equip_opt_reset.h"
#include "items/growth/equip_over_enchant.h"
#include "items/growth/equip_over_enchant_reset.h"
#include "items/growth/equip_reforge.h"
#include "items/growth/jewel_compose.h"
#include "items/growth/jewel_tooltip.h"
#include "items/icons/icon_item_equip.h"
#include "items/inventory/inven_main.h"
#include "items/inventory/item_box.h"
#include "items/inventory/sub_inven.h"
#include "items/tooltips/tooltip_item_equip.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/jewel.h"
#include "protocol/core/character.h"
#include "protocol/core/equip.h"
#include "protocol/core/item.h"
#include "server/handler.h"
#include "server/server_rules/holdings.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/purchase/buy_alert.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

class Growth : public test::GameTest {
 protected:
  // Runs before the constructor of a derived fixture, so that one can rely on the inventory being
  // open with its equipment icons in place.
  Growth() {
    Login();
    Tap("OnBtnInven");
    Wait("IconItem/Icon_Item_Equ");
  }

  static Handle<KeUIInvenMain> Inven() { return Ui().FindByClass<KeUIInvenMain>(); }
  // The row of a level holds the price of reaching it: going from 0 to 3 takes rows 1, 2 and 3.
  // Index 0 of EnctReq is gold, the later ones are materials. A level outside the table must not
  // be asked for, as the row is dereferenced.
  static const KeTableItemEquEnctData& Step(int level) { return *KeTableManager::Instance().ItemEquipEnct()[level]; }
  static int FirstMaterial() { return KeTableManager::Instance().GameConstant()->ItemEqu_Enct_ItemMat1; }

  // Opens the tooltip of the shown piece that passes the test, and from it the window of that button.
  template <class Pred>
  Ref<KeEquipItemData> OpenFrom(std::string_view button, Pred pred) {
    const auto grid = Inven()->GetNode()->GetInChildren<KeUISInvenItemEquip>();
    for (const auto& icon : grid->GetNode()->GetAllInChildren<KeUISIconItemEquip>()) {
      // An icon may hold no piece, so that is checked before the test gets a reference to it.
      if (!icon->m_Equip || !pred(*icon->m_Equip)) continue;
      // The icons share one name and Tap goes by name, so the chosen one is renamed to make the
      // tap land on it and on no other.
      icon->GetNode()->SetName("Chosen");
      Tap("Chosen");
      Tap(button);
      return icon->m_Equip;
    }
    // ADD_FAILURE marks the test as failed but lets it run on; the null is what allows a caller to
    // stop with ASSERT_TRUE.
    ADD_FAILURE() << "no piece fits";
    return nullptr;
  }
  // The over-enchant window of an unworn piece that can be over-enchanted and has not been yet.
  Ref<KeEquipItemData> OpenOverEnchantOfAFreshPiece() {
    const auto& rows = KeTableManager::Instance().ItemEquip();
    const auto piece = Data().Equip->Items.Find([&](const auto& item) {
      // CharId below 1 means nobody wears it. The row is checked before its OverEnct is read, and
      // OverEnchantCount counts tries, so a piece whose tries all gained nothing is not fresh
      // either.
      return item->CharId < 1 && rows[item->Id] && rows[item->Id]->OverEnct && item->OverEnchantCount == 0;
    });
    if (!piece) return nullptr;
    OpenEquipTooltip(piece);
    Tap("OnBtnOverEnchant");
    Wait("Popup_Tooltip_ItemEquOverEnchant");
    return piece;
  }
  // A text of the open window, read even while a line message lies over it.
  template <class Window = KeUITooltip_ItemEquipEnchant>
  static std::string Shown(std::string_view field) {
    // The first text whose node has that name wins, and a name that is not found gives an empty
    // string, which then fails the caller's comparison. The type of GetNode() depends on Window
    // here, so the call needs the word template to parse.
    for (const auto& text : Ui().FindByClass<Window>()->GetNode()->template GetAllInChildren<Text>()) {
      if (text->GetNode()->Name() == field) return std::string(text->GetText());
    }
    return "";
  }
};

TEST_F(Growth, EnchantGainsSeveralLevelsForTheirSummedPrice) {
  const auto piece = OpenFrom("OnBtnEnchant", [](const auto& item) { return item.Enchant == 0 && item.CharId < 1; });
  ASSERT_TRUE(piece);
  Wait("Popup_Tooltip_ItemEquEnchant");
  // The count starts at 1, so two taps make it 3.
  Tap("Plus");
  Tap("Plus");
  EXPECT_EQ(Shown("m_txNextEnchant"), "+3");
  // The first price is widened before the additions, so the whole sum is done in 64 bits.
  const auto needGold = std::int64_t{Step(1).EnctReq[0]} + Step(2).EnctReq[0] + Step(3).EnctReq[0];
  WaitForText("/" + ToNumberString(needGold));
  // Read before the tap, as the gain is applied to the same data the later lines read.
  const auto gold = Data().User->GoldTotal.Value();
  const int held = Data().Material->GetCount(FirstMaterial());
  Tap("Enchant");
  WaitForText("The enchant took hold.");
  EXPECT_EQ(piece->Enchant, 3);
  EXPECT_EQ(Hooks().Last<EquipEnchantReq>()->enchant_count, 3);
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - needGold);
  // The first material costs as many as the level being reached: 1 + 2 + 3 = 6 for these three.
  EXPECT_EQ(Data().Material->GetCount(FirstMaterial()), held - 1 - 2 - 3);
  // The window stays, on the new level with a count of one.
  EXPECT_EQ(Shown("m_txCurrEnchant"), "+3");
  EXPECT_EQ(Ui().FindByClass<KeUITooltip_ItemEquipEnchant>()->PlayCount(), 1);
}

TEST_F(Growth, TheEnchantCountStopsAtMaterialsLevelAndTable) {
  OpenFrom("OnBtnEnchant", [](const auto& item) { return item.Enchant == 0 && item.CharId < 1; });
  const auto window = Ui().FindByClass<KeUITooltip_ItemEquipEnchant>();
  ASSERT_TRUE(window);
  // Gives the freshly opened window a frame before its count is driven by hand.
  Frame();
  // The table has 20 steps. The demo holds 200 of the first material: steps 1 to 19 take 190 of it, the last 20 more.
  const struct {
    // What CheckCount is given: a change to the count, not a new count.
    int step;
    int count;
    // The level the piece would end on. It equals the count in these cases because the piece is at
    // 0.
    int target;
    const char* message;
  } cases[] = {{10, 11, 11, nullptr},
               {10, 11, 11, "This is already at its highest level."},
               {9, 19, 19, "That is as far as your gold and materials go."},
               {-10, 9, 9, nullptr},
               {-10, 1, 1, nullptr},
               {-1, 1, 1, nullptr}};
  // The cases share one window, so each starts from the count the one before left: 1 + 10 = 11; 11
  // + 10 = 21 is past the 20 rows and changes nothing; 11 + 9 = 20 is in the table but cannot be
  // paid and becomes 19; 19 - 10 = 9; 9 - 10 and 1 - 1 both end at the floor of 1.
  for (const auto& c : cases) {
    window->CheckCount(c.step);
    EXPECT_EQ(window->PlayCount(), c.count) << c.step;
    EXPECT_EQ(window->NextEnchant(), c.target) << c.step;
    if (c.message) WaitForText(c.message);
  }

  // Only the client's copy of her level changes. From a count of 1, a step of 10 now ends at 3,
  // because an enchant may not go past her level.
  Data().User->Lv.Set(3);
  window->CheckCount(10);
  EXPECT_EQ(window->PlayCount(), 3);
  WaitForText("That would go past her level: level up first.");
  // With level 0 not even one enchant is allowed, yet the count still keeps to its floor of 1. The
  // refusal therefore has to come from the button's handler and not from the count.
  Data().User->Lv.Set(0);
  window->CheckCount(1);
  EXPECT_EQ(window->PlayCount(), 1);
  EXPECT_EQ(window->NextEnchant(), 1);
  // The handler is called directly, and the wait after it gives a request time to show up in the
  // hooks, so that a count of 0 means something.
  window->OnBtnEnchant();
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<EquipEnchantReq>(), 0);
}

// A leap past what she can pay stops at the last level she can, says so without a refusal, and that is what she gets.
TEST_F(Growth, ALeapPastWhatSheCanPayStopsThereAndIsTaken) {
  Edit([](server::Call& call) {
    const auto& constants = *call.tables.GameConstant();
    const int materials[] = {constants.ItemEqu_Enct_ItemMat1, constants.ItemEqu_Enct_ItemMat2,
                             constants.ItemEqu_Enct_ItemMat3};
    // Exactly what the first ten levels take.
    for (int slot = 1; slot <= 3; ++slot) {
      // Slot 0 of a price is gold, so the materials have slots 1 to 3 while their array starts at
      // 0.
      const int id = materials[slot - 1];
      std::int64_t tenSteps = 0;
      for (int level = 1; level <= 10; ++level) {
        // A row may have no entry for a slot, and a negative entry counts as nothing, so it cannot
        // make the sum smaller.
        if (Step(level).EnctReq.HasIndex(slot)) tenSteps += std::max(Step(level).EnctReq[slot], 0);
      }
      // A material that is not set, or that these ten levels do not use, keeps whatever stock it
      // has.
      if (id == 0 || tenSteps == 0) continue;
      // The old stock is emptied first, so the grant below leaves exactly the sum and not the sum
      // on top of what was there. With nothing held there is nothing to spend.
      if (const auto held = server::CountOf(call, RwdType::Material, id); held > 0)
        server::Spend(call, RwdType::Material, id, held);
      server::Grant(call, RwdType::Material, id, tenSteps);
    }
  });
  // The edit was made on the server; the client sees the new stock only after it has logged in
  // again.
  Restart();
  Tap("OnBtnInven");
  const auto piece = OpenFrom("OnBtnEnchant", [](const auto& item) { return item.Enchant == 0 && item.CharId < 1; });
  ASSERT_TRUE(piece);
  Tap("More");
  WaitForText("That is as far as your gold and materials go.");
  // The stock covers ten levels exactly, so level 11 is the first that cannot be paid.
  EXPECT_EQ(Shown("m_txNextEnchant"), "+10");
  Tap("Enchant");
  WaitForText("The enchant took hold.");
  EXPECT_EQ(piece->Enchant, 10);
  EXPECT_THAT(Texts(), testing::Not(testing::Contains("There is not enough gold or material for that.")));
}

TEST_F(Growth, TheLastEnchantLeavesTheWindowAtTheTop) {
  const int top = KeTableManager::Instance().ItemEquipEnct().Count();
  const auto piece = OpenFrom("OnBtnEnchant", [](const auto& item) { return item.Enchant == 0 && item.CharId < 1; });
  ASSERT_TRUE(piece);
  // One level below the top, so that a single enchant reaches it.
  Server().game.Edit([&](server::Call& call) { server::NeedEquip(call, piece->Idx)->enchant = top - 1; });
  Restart();
  Tap("OnBtnInven");
  Wait("IconItem/Icon_Item_Equ");
  // Only the Idx of the old piece is used from here on: the object itself dates from before the
  // restart and does not follow the new session.
  OpenFrom("OnBtnEnchant", [&](const auto& item) { return item.Idx == piece->Idx; });
  Tap("Enchant");
  // Looked up again on every poll for the same reason.
  WaitUntil([&] { return Data().Equip->Get(piece->Idx)->Enchant == top; });
  Frame();
  EXPECT_EQ(Shown("m_txNextEnchant"), "-");
  EXPECT_EQ(Shown("m_txNextOptionStatus"), "-");
  for (const auto& button : Ui().FindByClass<KeUITooltip_ItemEquipEnchant>()->GetNode()->GetAllInChildren<Button>()) {
    // Passes for buttons of other names; one called Enchant must be hidden, since there is no
    // level left to buy.
    EXPECT_TRUE(button->GetNode()->Name() != "Enchant" || !button->GetNode()->IsActiveInHierarchy());
  }
  Ui().FindByClass<KeUITooltip_ItemEquipEnchant>()->CheckCount(1);
  EXPECT_EQ(Ui().FindByClass<KeUITooltip_ItemEquipEnchant>()->PlayCount(), 1);
  // And the tooltip refuses to open it again.
  Ui().CloseIfOpen<KeUITooltip_ItemEquipEnchant>();
  // The enchant window was closed above so that this tap reaches the tooltip behind it, which has
  // to refuse by itself.
  Tap("OnBtnEnchant");
  WaitForText("This is already at its highest level.");
}

class Reforge : public Growth {
 protected:
  static constexpr int kStone = KeUITooltip_ItemEquipReforge::ReforgePresenter::REFORGE_MAT_ID;
  // As with enchanting, the row of a level is the price of reaching it: index 0 is gold and index
  // 1 the reforge stone.
  static const KeTableItemEquReforgeEnctData& Row(int level) {
    return *KeTableManager::Instance().ItemEquipReforge()[level];
  }
  // Finds the window anew on each call, so it stays right after a restart. The window must be
  // open, as the result is dereferenced.
  static const KeUITooltip_ItemEquipReforge::ReforgePresenter& Presenter() {
    return *Ui().FindByClass<KeUITooltip_ItemEquipReforge>()->Presenter();
  }
  // A piece from the worn strip: the main character's, which she can always reforge.
  Ref<KeEquipItemData> OpenWorn() {
    Tap("Icon_Item_Equ");
    // The tap put the piece into the tooltip's data; it is taken from there because the tap does
    // not say which piece it hit.
    const auto piece = Data().TooltipEquipData->m_Equip;
    Tap("OnBtnReforge");
    Wait("Popup_Tooltip_ItemEquReforge");
    return piece;
  }
};

TEST_F(Reforge, AWornPieceGainsLevelsAndItsWearerTheirStat) {
  const auto piece = OpenWorn();
  ASSERT_EQ(piece->Reforge, 0);
  const auto wearer = Data().GetCharById(piece->CharId);
  ASSERT_TRUE(wearer);
  // Encoded to a string, so this is a snapshot that a later change to the same object cannot
  // alter.
  const std::string stats = records::Encode(*wearer->Parameters);
  Tap("Plus");
  EXPECT_EQ(Presenter().UpgradeCount(), 2);
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipReforge>("m_txNextEnchant"), "+2");
  const auto gold = Data().User->GoldTotal.Value();
  const int stones = Data().Material->GetCount(kStone);
  Tap("Upgrade");
  // There was no restart in this test, so the piece at hand is the live one and can be watched
  // directly.
  WaitUntil([&] { return piece->Reforge == 2; });
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - Row(1).ReforgeReq[0] - Row(2).ReforgeReq[0]);
  EXPECT_EQ(Data().Material->GetCount(kStone), stones - Row(1).ReforgeReq[1] - Row(2).ReforgeReq[1]);
  // The wearer's stats have to arrive together with the piece. The test asks only that they
  // differ, not by how much.
  EXPECT_NE(records::Encode(*Data().GetCharById(piece->CharId)->Parameters), stats);
  // After a success the count falls back to 1, as it does for an enchant.
  EXPECT_EQ(Presenter().UpgradeCount(), 1);
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipReforge>("m_txCurrEnchant"), "+2");
}

TEST_F(Reforge, TheCountKeepsToTheTableAndAShortageIsToldNotSent) {
  const int top = KeTableManager::Instance().ItemEquipReforge().Count();
  Tap("Icon_Item_Equ");
  // The tooltip is opened here only to learn which piece will be worn again after the restart.
  const auto piece = Data().TooltipEquipData->m_Equip;
  Server().game.Edit([&](server::Call& call) {
    // Two steps are left, those to top - 1 and to top.
    server::NeedEquip(call, piece->Idx)->reforge = top - 2;
    // Enough gold for the first of the two steps left.
    call.user.gold = 0;
    call.user.gold_free = Row(top - 1).ReforgeReq[0];
  });
  Restart();
  Tap("OnBtnInven");
  OpenWorn();
  // Past the table the count stops at what is left; the shortage is told last, and does not lower it.
  Tap("Plus10");
  WaitForText("There is not enough gold or material for that.");
  // Two, although the gold covers only one. Here the count is bound by the table alone, unlike the
  // enchant count, which also stops at what can be paid.
  EXPECT_EQ(Presenter().UpgradeCount(), 2);
  EXPECT_TRUE(Presenter().LacksMaterial());
  Tap("Upgrade");
  WaitForText("There is not enough gold or material for that.");
  EXPECT_EQ(Hooks().Count<EquipReforgeReq>(), 0);

  // 2 - 10 ends at the floor of 1, which is a step the gold does cover.
  Tap("Minus10");
  EXPECT_EQ(Presenter().UpgradeCount(), 1);
  Tap("Upgrade");
  // Paying for that step leaves the piece one below the top and the gold at zero.
  WaitUntil([&] { return Data().Equip->Get(piece->Idx)->Reforge == top - 1; });
  Frame();
  // One step is left but nothing to pay it with; the step still shows.
  EXPECT_EQ(Presenter().UpgradeCount(), 1);
  EXPECT_TRUE(Presenter().LacksMaterial());
}

class Blessings : public Growth {
 protected:
  // The points are materials found by their type, so no id is written down here.
  static int GodPoints() {
    return Data().Material->GetCount(KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::GOD_POINT));
  }
  static int HonorPoints() {
    return Data().Material->GetCount(KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::HONOR_POINT));
  }
  // Index 0 of both price lists is gold. The first blessing takes its points from index 1 of
  // GodOpt1Req, the second from index 2 of GodOpt2Req.
  static const KeTableItemEquGodEnctData& Row(int level) {
    return *KeTableManager::Instance().ItemEquipGodEnct()[level];
  }
  static bool Unworn(const KeEquipItemData& item) { return item.CharId < 1; }
};

TEST_F(Blessings, EachRaisesOneLevelForItsOwnPrice) {
  const auto piece = OpenFrom("OnBtnGodOpt", Unworn);
  ASSERT_TRUE(piece);
  Wait("Popup_Tooltip_ItemEquGodOpt");
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipGodOpt>("m_txGodOpt1_CurrLv"), "+0");
  const auto gold = Data().User->GoldTotal.Value();
  const int god = GodPoints();
  const int honor = HonorPoints();
  Tap("OnBtnGodOptEnchant1");
  WaitForText("The first blessing grew stronger.");
  EXPECT_EQ(piece->GodOption1, 1);
  EXPECT_EQ(GodPoints(), god - Row(1).GodOpt1Req[1]);
  // The first blessing must leave the other currency alone; only the second one takes honor
  // points.
  EXPECT_EQ(HonorPoints(), honor);
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipGodOpt>("m_txGodOpt1_CurrLv"), "+1");
  // The window has moved on: at level 1 it shows the gold for level 2.
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipGodOpt>("m_txGodOpt1_Gold"), ToNumberString(Row(2).GodOpt1Req[0]));

  Tap("OnBtnGodOptEnchant2");
  WaitForText("The second blessing grew stronger.");
  EXPECT_EQ(piece->GodOption2, 1);
  EXPECT_EQ(HonorPoints(), honor - Row(1).GodOpt2Req[2]);
  // Both taps are counted here, as the gold was read before the first one.
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - Row(1).GodOpt1Req[0] - Row(1).GodOpt2Req[0]);
  // The same request serves both blessings, and this flag says which one is meant: false is the
  // second.
  EXPECT_EQ(Hooks().Last<EquipGodEnchantReq>()->is_god_1, false);
}

TEST_F(Blessings, TheTopLevelAndAShortageSendNothing) {
  const int top = KeTableManager::Instance().ItemEquipGodEnct().Count();
  const auto piece = OpenFrom("OnBtnGodOpt", Unworn);
  ASSERT_TRUE(piece);
  Server().game.Edit([&](server::Call& call) {
    // Two reasons to refuse are set up at once: the first blessing has no level left, and the
    // second has levels but no honor points to pay with.
    server::NeedEquip(call, piece->Idx)->god_option_1 = top;
    const int honor = call.tables.ItemMat().GetIdByType(ItemMatType::HONOR_POINT);
    server::Spend(call, RwdType::Material, honor, server::CountOf(call, RwdType::Material, honor));
    (void)call.TakeChanges();
  });
  Restart();
  Tap("OnBtnInven");
  Wait("IconItem/Icon_Item_Equ");
  OpenFrom("OnBtnGodOpt", [&](const auto& item) { return item.Idx == piece->Idx; });
  Wait("Popup_Tooltip_ItemEquGodOpt");
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipGodOpt>("m_txGodOpt1_NextLv"), "-");
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipGodOpt>("m_txGodOpt1_Gold"), "-");
  int interactable = 0;
  for (const auto& button : Ui().FindByClass<KeUITooltip_ItemEquipGodOpt>()->GetNode()->GetAllInChildren<Button>()) {
    // Button nodes share this name, so they are told apart only by counting how many can be
    // pressed.
    if (button->GetNode()->Name() == "BtnEnchant") interactable += button->IsInteractable() ? 1 : 0;
  }
  // The top level switches its button off, while a shortage does not: that button stays on, so
  // that tapping it can say what is missing.
  EXPECT_EQ(interactable, 1);
  Tap("OnBtnGodOptEnchant2");
  WaitForText("There is not enough to pay for it.");
  EXPECT_EQ(Hooks().Count<EquipGodEnchantReq>(), 0);
}

class Reroll : public Growth {
 protected:
  static Handle<KeUITooltip_ItemEquipOptReset> Window() { return Ui().FindByClass<KeUITooltip_ItemEquipOptReset>(); }
  // The shown line of that kind on the open page.
  static std::string Line(EquipOptType type) {
    // A line is recognised by its parent, which is named after the kind of stat. Rows that are
    // switched off are passed over, and an empty string means the kind is not shown.
    for (const auto& row : Window()->GetNode()->GetAllInChildren<Text>()) {
      const auto option = row->GetNode()->Parent();
      if (option && option->Name() == EnumName(type) && option->IsActiveInHierarchy()) {
        return std::string(row->GetText());
      }
    }
    return "";
  }
  static int ValueOf(const List<Ref<EquipOptionProto>>& options, EquipOptType type) {
    // A kind that is absent counts as 0, so a stat that a roll has newly brought is compared as a
    // gain of its whole value.
    const auto found = FindBy(options, &EquipOptionProto::opt, type);
    return found ? found->value : 0;
  }
  static std::string StatName(EquipOptType type) {
    // The number of the kind is also the key of its row in the status table.
    return GetString(KeTableManager::Instance().Status()[static_cast<int>(type)]->Name);
  }
  // A piece in the bag with that many options, which the server is told to give it when none has.
  Ref<KeEquipItemData> OpenWith(int options) {
    const auto fits = [options](const KeEquipItemData& item) {
      return item.CharId < 1 && item.Options.Count() == options;
    };
    // The server is edited only if no unworn piece already has the right number of options, which
    // spares the restart otherwise.
    if (std::ranges::none_of(Data().Equip->Items, [&](const auto& item) { return fits(*item); })) {
      // Relies on the bag holding at least one unworn piece, since the result is used without a
      // check.
      const auto any = Data().Equip->Items.Find([](const auto& item) { return item->CharId < 1; });
      Server().game.Edit([&](server::Call& call) {
        auto& list = server::NeedEquip(call, any->Idx)->options;
        list.clear();
        for (int i = 1; i <= options; ++i) {
          // The loop counter serves as the kind, so all kinds differ: for options = 4 the piece
          // gets kinds 1 to 4, each with a value of 5.
          list.push_back(MakeRef<EquipOptionProto>(EquipOptionProto{static_cast<EquipOptType>(i), 5}));
        }
      });
      Restart();
      Tap("OnBtnInven");
      Wait("IconItem/Icon_Item_Equ");
    }
    const auto grid = Inven()->GetNode()->GetInChildren<KeUISInvenItemEquip>();
    // Searched among what the bag shows, after any restart, so the piece belongs to the current
    // session. It need not be the one that was edited, as long as it fits.
    const auto piece = grid->Shown().Find([&](const auto& item) { return fits(*item); });
    if (!piece) return nullptr;
    OpenEquipTooltip(piece);
    Tap("OnBtnOptReset");
    Wait("Popup_Tooltip_ItemEquOptReset");
    return piece;
  }
};

TEST_F(Reroll, APlainRollIsPaidInGoldAndComparedKindByKind) {
  const auto piece = OpenWith(2);
  ASSERT_TRUE(piece);
  List<Ref<EquipOptionProto>> before;
  // Copied one by one: keeping only the references would compare the new values with themselves if
  // the roll writes into the same objects.
  for (const auto& option : piece->Options) before.push_back(MakeRef<EquipOptionProto>(*option));
  const auto gold = Data().User->GoldTotal.Value();
  Tap("Roll");
  WaitForText("The bonus stats were rolled again.");
  Frame();
  EXPECT_FALSE(Hooks().Last<EquipOptResetReq>()->reset_special);
  // Only the direction is checked, so this holds whatever the plain roll costs.
  EXPECT_LT(Data().User->GoldTotal.Value(), gold);
  ASSERT_EQ(piece->Options.Count(), 2);
  for (const auto& option : piece->Options) {
    // A kind that was at 5 and is now at 7 gives 2, and one that was not there before gives its
    // whole value. The change goes through the stat's own format inside the brackets.
    const int change = option->value - ValueOf(before, option->opt);
    EXPECT_EQ(Line(option->opt), StatName(option->opt) + ":" + std::to_string(option->value) + "(" +
                                     KeUIUtils::ConvertFormatString(
                                         KeTableManager::Instance().Status()[static_cast<int>(option->opt)]->Format,
                                         static_cast<float>(change)) +
                                     ")");
  }
  // This piece has two options and keeping needs three, so the tab answers with a message.
  Tap("OnBtn_TabSpecial");
  WaitForText("Keeping stats needs a piece with three bonus stats or more.");
}

TEST_F(Reroll, KeptKindsSurviveAndEachRaisesTheDiamondPrice) {
  const auto piece = OpenWith(4);
  ASSERT_TRUE(piece);
  const auto& constants = *KeTableManager::Instance().GameConstant();
  Tap("OnBtn_TabSpecial");
  Tap("Lock_EOT_STR");
  Tap("Lock_EOT_WIS");
  Tap("Lock_EOT_VIT");
  // Three taps but two locks: on a piece with four options the third is not taken. The request
  // checked below names only EOT_STR, so the refused lock did not slip in when another was
  // released.
  EXPECT_EQ(Window()->LockCount(), 2);
  Tap("Lock_EOT_WIS");
  EXPECT_EQ(Window()->LockCount(), 1);
  // The base price plus one surcharge for each lock, here one.
  EXPECT_EQ(Window()->ReqDiamond(), constants.EquipSubOp_Reset_Dia + constants.EquipSubOp_Reset_Dia_AddSlot);
  const int strength = ValueOf(piece->Options, EquipOptType::EOT_STR);
  const auto diamonds = Data().User->DiaTotal.Value();
  Tap("Roll");
  // The request is recorded before its answer has been applied, so the drop in diamonds is waited
  // for as well.
  WaitUntil([&] { return Hooks().Count<EquipOptResetReq>() == 1 && Data().User->DiaTotal.Value() < diamonds; });
  EXPECT_EQ(Hooks().Last<EquipOptResetReq>()->lock_types, List<EquipOptType>{EquipOptType::EOT_STR});
  EXPECT_EQ(ValueOf(Data().Equip->Get(piece->Idx)->Options, EquipOptType::EOT_STR), strength);
  // The window still asks the same price after the roll, because the lock is still set.
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - Window()->ReqDiamond());

  // The lock stays, and still prices diamonds, but a plain roll keeps nothing.
  Tap("OnBtn_TabNormal");
  Tap("Roll");
  WaitUntil([&] { return Hooks().Count<EquipOptResetReq>() == 2; });
  EXPECT_TRUE(Hooks().Last<EquipOptResetReq>()->lock_types.empty());
  // Going over to the plain page does not clear the lock; it is only left out of the request.
  EXPECT_EQ(Window()->LockCount(), 1);
}

class JewelWindow : public Growth {
 protected:
  // The worn piece, which has its first socket open and empty.
  Ref<KeEquipItemData> OpenWorn() {
    Tap("Icon_Item_Equ");
    const auto piece = Data().TooltipEquipData->m_Equip;
    Tap("OnBtnJewel");
    Wait("Popup_Tooltip_ItemEquJewel");
    return piece;
  }
  // Counts jewels in the bag. One that sits in a socket is not among them.
  static int HeldJewels(int id) { return Data().Jewel->GetCount(id); }
};

TEST_F(JewelWindow, AJewelGoesInFromTheListAndComesOutAgain) {
  const auto piece = OpenWorn();
  // One entry of 0: a socket that is open and empty. An empty list would mean no open socket at
  // all.
  ASSERT_EQ(piece->Jewels, List<int>{0});
  Tap("OnBtnJewelEquip");
  Wait("Popup_Tooltip_ItemEquJewelList");
  const auto& listed = Ui().FindByClass<KeUITooltip_ItemEquipJewelList>()->Listed();
  ASSERT_FALSE(listed.empty());
  const auto& jewels = KeTableManager::Instance().ItemJewel();
  // Sockets are numbered from 0 here.
  const auto allowed = AllowedJewelTypes(*piece, 0);
  for (int i = 0; i < listed.Count(); ++i) {
    EXPECT_TRUE(allowed.Contains(jewels[listed[i]->Id]->Type));
    if (i == 0) continue;
    // The list runs from high to low by level, then by id: (3, 20) comes before (3, 10), which
    // comes before (2, 99). The comparison is strict, so no jewel may be listed twice either.
    const auto before = std::pair{jewels[listed[i - 1]->Id]->Lv, listed[i - 1]->Id};
    EXPECT_GT(before, std::pair(jewels[listed[i]->Id]->Lv, listed[i]->Id));
  }
  std::map<int, int> held;
  // All counts are noted, because it is not known beforehand which listed jewel the tap will put
  // in.
  for (const auto& stack : listed) held[stack->Id] = HeldJewels(stack->Id);
  Tap("OnBtnEquJewel");
  WaitUntil([&] { return piece->Jewels.Count() == 1 && piece->Jewels[0] > 0; });
  const int chosen = piece->Jewels[0];
  ASSERT_TRUE(held.contains(chosen));
  Frame();
  EXPECT_FALSE(Ui().FindByClass<KeUITooltip_ItemEquipJewelList>());
  EXPECT_EQ(HeldJewels(chosen), held[chosen] - 1);
  WaitForText(GetString(jewels[chosen]->Name));
  // Putting it in tells what it added to her stats; taking it out tells nothing.
  const auto statLines = [&](char sign) {
    // Matches lines such as "Attack +1,234". The sign is escaped because a bare plus is an
    // operator in a regex.
    const std::regex line(std::string("[A-Za-z ]+ \\") + sign + "[0-9][0-9,]*");
    const Handle<Node> messages = Visible("Popup_Common_LineMsg");
    // The type has to be the one count_if returns, or the lambda would have two different return
    // types.
    if (!messages) return std::ptrdiff_t{0};
    return std::ranges::count_if(messages->GetAllInChildren<Text>(), [&](const Handle<Text>& text) {
      return text->IsActiveAndEnabled() && std::regex_match(text->GetText(), line);
    });
  };
  WaitUntil([&] { return statLines('+') > 0; }, "the stat lines of the jewel put in");
  // Waits until the plus lines are gone, so that the jewel comes out with no earlier message still
  // on screen.
  WaitUntil([&] { return statLines('+') == 0; }, "those lines to go");

  Tap("OnBtnJewelUnEquip");
  // Taking the jewel out leaves a 0, not an empty list: the socket stays open.
  WaitUntil([&] { return piece->Jewels == List<int>{0}; });
  // A second of waiting, so that a late line would be seen. Checking at once would prove nothing.
  Linger(1);
  EXPECT_EQ(statLines('-'), 0);
  EXPECT_EQ(HeldJewels(chosen), held[chosen]);
  EXPECT_TRUE(Ui().FindByClass<KeUITooltip_ItemEquipJewel>());
  EXPECT_EQ(Ui().FindByClass<KeUITooltip_ItemEquipJewel>()->GetJewelSlot(), 1);
}

TEST_F(JewelWindow, AnotherSocketsKindIsNotOfferedButItsOwnIs) {
  const auto piece = OpenWorn();
  const auto allowed = AllowedJewelTypes(*piece, 0);
  ASSERT_GE(allowed.Count(), 2);
  const auto& jewels = KeTableManager::Instance().ItemJewel();
  // The first jewel in the table of the first allowed kind; at least one has to exist, as the
  // result is dereferenced.
  const int first = jewels.Find([&](const auto& row) { return row->Type == allowed[0]; })->Id;
  // Socket 0 holds that jewel and socket 1 is open and empty.
  Server().game.Edit([&](server::Call& call) { server::NeedEquip(call, piece->Idx)->jewels = {first, 0}; });
  Restart();
  Tap("OnBtnInven");
  const auto worn = OpenWorn();
  const auto window = Ui().FindByClass<KeUITooltip_ItemEquipJewel>();
  for (const int slot : {0, 1}) {
    // A fresh copy for each socket, since the call removes kinds from the list it is given.
    List<int> types = allowed;
    window->RemoveOverLabJewelType(types, slot);
    // Socket 0 may still be offered the kind it holds itself, so its jewel can be replaced by
    // another of that kind. Socket 1 may not, as the kind is already in use on this piece.
    EXPECT_EQ(types.Contains(allowed[0]), slot == 0) << slot;
  }
  // This number counts from 1, unlike the slot passed above: the window has chosen the second
  // socket, the empty one.
  EXPECT_EQ(window->GetJewelSlot(), 2);
  EXPECT_EQ(worn->Jewels.Count(), 2);
}

TEST_F(JewelWindow, ASocketedJewelComposesInPlaceAndAllAtThePreviewedPrice) {
  const auto piece = OpenWorn();
  Tap("OnBtnJewelEquip");
  Tap("OnBtnEquJewel");
  WaitUntil([&] { return piece->Jewels.Count() == 1 && piece->Jewels[0] > 0; });
  const auto& jewels = KeTableManager::Instance().ItemJewel();
  const int socketed = piece->Jewels[0];
  // The id of the jewel that composing leads to; 0 means it cannot be composed further.
  const int next = jewels[socketed]->CompJewel;
  ASSERT_NE(next, 0);
  // Read after the jewel went in, so it counts only those left in the bag.
  const int held = HeldJewels(socketed);
  Tap("OnBtnJewelCompose");
  Wait("Popup_Tooltip_ItemJewel_Compose");
  Tap("Compose");
  WaitUntil([&] { return piece->Jewels == List<int>{next}; });
  // The socketed jewel is one of the pair, so only one more leaves the bag.
  EXPECT_EQ(HeldJewels(socketed), held - 1);
  // Naming the piece is what makes the server compose in the socket. A compose from the bag sends
  // an empty string.
  EXPECT_EQ(Hooks().Last<JewelComposeReq>()->equip_idx, piece->Idx);

  Tap("OnBtnJewelCompose");
  Wait("Popup_Tooltip_ItemJewel_Compose");
  const auto window = Ui().FindByClass<KeUITooltip_ItemEquipJewelCompose>();
  ASSERT_TRUE(window->IsMaxCompose());
  // Works out the results and the price without sending anything, so both can be noted before the
  // tap that pays.
  window->SetDataForComposeMax();
  const auto price = window->MaxComposeGold();
  std::map<int, std::int64_t> preview;
  // These counts are what she will hold afterwards, not what she gains, as the comparison at the
  // end shows.
  for (const auto& item : window->Results()) preview[item->meta_id] = item->count;
  const auto gold = Data().User->GoldTotal.Value();
  Tap("ComposeMax");
  Tap("OnClickConfirm");
  WaitUntil([&] { return Data().User->GoldTotal.Value() == gold - price; });
  Wait("Popup_ItemList");
  for (const auto& [id, count] : preview) {
    // The preview includes the jewel in the socket, while the bag's count does not, so it is added
    // back: 4 in the bag and 1 in the socket match a preview of 5.
    const int inSocket = piece->Jewels.Count() == 1 && piece->Jewels[0] == id ? 1 : 0;
    EXPECT_EQ(HeldJewels(id) + inSocket, count) << id;
  }
}

class JewelTooltip : public Growth {
 protected:
  // The base constructor has already opened the inventory on its equipment; this only moves on to
  // the tab with the jewels.
  JewelTooltip() {
    Tap("OnBtnTab(3)");
    Wait("IconItem/Icon_Item_Jewel");
  }
  // A stack of the first level, which composes and has plenty; its tooltip as the bag opens it.
  Ref<KeJewelItemData> Open() {
    const auto& rows = KeTableManager::Instance().ItemJewel();
    const auto stack = Data().Jewel->Items.Find(
        [&](const auto& item) { return rows[item->Id] && rows[item->Id]->Lv == 1 && item->Count.Value() >= 3; });
    if (!stack) return nullptr;
    // Opened by a call for this very stack, so its icon need not be found and tapped.
    Ui().OpenPopup<KeUITooltip_ItemJewel>(KeDefine::UI_TOOLTIP_ITEM_JEWEL, Inven())->SetTooltip(stack);
    Wait("Popup_Tooltip_ItemJewel");
    return stack;
  }
  static int Medals() {
    return Data().Material->GetCount(KeTableManager::Instance().ItemMat().GetIdByType(ItemMatType::RUNE_MEDAL));
  }
};

TEST_F(JewelTooltip, JewelsBreakIntoMedalsForGoldAndTheCountKeepsToWhatIsHeld) {
  const auto stack = Open();
  ASSERT_TRUE(stack);
  Tap("Decompose");
  Wait("Popup_Tooltip_ItemJewel_Decompose");
  const auto window = Ui().FindByClass<KeUITooltip_ItemJewelDecompose>();
  window->CheckCount(-1);
  // The decompose count may go down to 0, while the enchant count stops at 1.
  EXPECT_EQ(window->DecomposeCount(), 0);
  window->CheckCount(100000);
  EXPECT_EQ(window->DecomposeCount(), stack->Count.Value());
  // Back to 0, so that the two taps below make exactly 2.
  window->CheckCount(-100000);
  Tap("Plus");
  Tap("Plus");
  const auto row = KeTableManager::Instance().ItemJewel()[stack->Id];
  // The numbers are copied now, because the stack changes once the jewels are broken.
  const int held = stack->Count.Value();
  const int medals = Medals();
  const auto gold = Data().User->GoldTotal.Value();
  // The same name as the button that opened this window; the tap now has to reach the one inside
  // it, which sends the request.
  Tap("Decompose");
  WaitUntil([&] { return Data().Jewel->GetCount(row->Id) == held - 2; });
  // Medals gained and gold paid both grow with the count: twice the row's values for two jewels.
  EXPECT_EQ(Medals(), medals + 2 * row->DecomposeMat);
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - 2 * row->DecomposeCostGold);
  // The tooltip closes even though at least one jewel of the stack is left.
  EXPECT_FALSE(Ui().FindByClass<KeUITooltip_ItemJewel>());
}

TEST_F(JewelTooltip, AHeldStackComposesAsManyTimesAsItsPairs) {
  const auto stack = Open();
  ASSERT_TRUE(stack);
  Tap("Compose");
  Wait("Popup_Tooltip_ItemJewel_Compose");
  const auto window = Ui().FindByClass<KeUITooltip_ItemEquipJewelCompose>();
  const int held = stack->Count.Value();
  window->CheckCount(100000);
  // Two jewels make one, and the division drops the odd one: 7 held compose 3 times.
  EXPECT_EQ(window->ComposeCount(), held / 2);
  // Already at the limit, so one more is answered with a message.
  window->CheckCount(1);
  WaitForText("There are not enough jewels to compose.");
  // Copied before composing, as the stack may be used up by it.
  const int id = stack->Id;
  Tap("Compose");
  // What is left is 0 or 1: with 7 held, 7 - 2 * 3 = 1.
  WaitUntil([&] { return Data().Jewel->GetCount(id) == held - 2 * (held / 2); });
  // No piece is involved when a stack from the bag is composed.
  EXPECT_EQ(Hooks().Last<JewelComposeReq>()->equip_idx, "");
}

TEST_F(Growth, OverEnchantSpendsTriesAtTheirSummedPriceAndStopsAtTheLast) {
  const auto piece = OpenOverEnchantOfAFreshPiece();
  ASSERT_TRUE(piece);
  const auto window = Ui().FindByClass<KeUITooltip_ItemEquipOverEnchant>();
  const int tries = KeTableManager::Instance().GameConstant()->OverEnct_TryMax;
  window->CheckCount(100);
  // A count past the limit is cut down to the tries that are left, here all of them, since the
  // piece is fresh.
  EXPECT_EQ(window->PlayCount(), tries);
  EXPECT_EQ(window->NextOverEnchant(), tries);
  WaitForText("This is already at its highest level.");
  // Back to the floor of 1, so the tap below makes it 2.
  window->CheckCount(-100);
  Tap("Plus");
  const auto& costs = KeTableManager::Instance().ItemEquipOverEnct();
  const auto gold = Data().User->GoldTotal.Value();
  Tap("OverEnchant");
  WaitUntil([&] { return piece->OverEnchantCount == 2; });
  // Rows are keyed by the number of the try, so the first two tries cost rows 1 and 2, whatever
  // they gain.
  EXPECT_EQ(Data().User->GoldTotal.Value(), gold - costs[1]->OverEnctReq[0] - costs[2]->OverEnctReq[0]);
  // The server rolls the gain, so only its bound can be checked: two tries add at most 4.
  EXPECT_LE(piece->OverEnchantUpgrade, 4);
  WaitForText("Over-enchant +" + std::to_string(piece->OverEnchantUpgrade));
}

// The server's roll is replaced, so that both outcomes of one try are seen.
TEST_F(Growth, AnOverEnchantTryThatRollsNothingSaysSo) {
  const auto piece = OpenOverEnchantOfAFreshPiece();
  ASSERT_TRUE(piece);
  const auto says = [this](std::string_view part) {
    return std::ranges::any_of(Texts(), [&](const std::string& text) { return text.find(part) != std::string::npos; });
  };
  // The gain comes first: the second pass then has a bonus of 2 to stay at, which its message has
  // to name.
  for (const int gain : {2, 0}) {
    SCOPED_TRACE(gain);
    // Read again in each pass, since the pass before has moved both numbers.
    const int tries = piece->OverEnchantCount;
    const int bonus = piece->OverEnchantUpgrade + gain;
    // Rewrites the answer before the client sees it. The hook is held for one pass only, so the
    // next pass does not meet the old value, and the bonus is captured by value for the same
    // reason.
    const Disposable rolled =
        Hooks().Amend<EquipOverEnchantReq>([bonus](EquipOverEnchantRes& res) { res.equip_info->over_enchant = bonus; });
    Tap("OverEnchant");
    // The try is spent whether or not it gained anything.
    WaitUntil([&] { return piece->OverEnchantCount == tries + 1; });
    const std::string noLuck = "No luck this time: the bonus stays at +" + std::to_string(bonus) + ".";
    if (gain == 0) WaitForText(noLuck);
    if (gain > 0) {
      WaitForText("Over-enchant +" + std::to_string(bonus));
      // Checked only after the success text has appeared, when a wrong message would be there as
      // well.
      EXPECT_FALSE(says("No luck"));
    }
  }
}

class OverEnchantReset : public Growth {
 protected:
  // Puts the first over-enchantable piece in the bag at these values and opens its start-over window.
  Ref<KeEquipItemData> OpenAt(int tries, int bonus, int kept) {
    const auto& rows = KeTableManager::Instance().ItemEquip();
    const auto fits = [&](const KeEquipItemData& item) { return rows[item.Id] && rows[item.Id]->OverEnct; };
    const auto first = Data().Equip->Items.Find([&](const auto& item) { return fits(*item); });
    if (!first) return nullptr;
    // Copied out, because the piece it comes from does not outlast the restart below.
    const auto idx = first->Idx;
    Server().game.Edit([&](server::Call& call) {
      const auto equip = server::NeedEquip(call, idx);
      equip->over_enchant_count = tries;
      equip->over_enchant = bonus;
      equip->over_enchant_save = kept;
    });
    Restart();
    Tap("OnBtnInven");
    Wait("IconItem/Icon_Item_Equ");
    Tap("OnBtnItemFilter");
    Tap("Btn_9");
    const auto piece = OpenFrom("OnBtnOverEnchant", [&](const auto& item) { return item.Idx == idx; });
    Wait("Popup_Tooltip_ItemEquOverEnchant");
    // The start-over window opens on top of the over-enchant window, which stays open behind it,
    // so a test can read both.
    Tap("Reset");
    Wait("Popup_Tooltip_ItemEquOverEnchantReset");
    return piece;
  }
  static int Ticket() {
    return KeTableManager::Instance()
        .ItemMat()
        .Find([](const auto& row) { return row->Type == ItemMatType::OVER_ENCHANT_TICKET; })
        ->Id;
  }
};

TEST_F(OverEnchantReset, KeepsABetterBonusAndRefusesOneNoBetter) {
  const int done = KeTableManager::Instance().GameConstant()->OverEnct_TryMax;
  // All tries are spent, which saving and loading require. The current 6 beats the kept 3, so
  // loading is refused and saving goes through.
  const auto piece = OpenAt(done, 6, 3);
  ASSERT_TRUE(piece);
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipOverEnchantReset>("currentOverEnchantSave"), "Over-enchant +3");
  Tap("Load");
  WaitForText("The current bonus is already as good as the kept one.");
  EXPECT_EQ(Hooks().Count<EquipOverEnchantLoadReq>(), 0);
  Tap("Save");
  WaitUntil([&] { return piece->OverEnchantSave == 6; });
  WaitForText("The bonus is kept.");
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipOverEnchantReset>("currentOverEnchantSave"), "Over-enchant +6");
  // Now it is 6 against 6: an equal bonus is refused as well, and the request count stays at 1.
  Tap("Save");
  WaitForText("The kept bonus is already as good as this one.");
  EXPECT_EQ(Hooks().Count<EquipOverEnchantSaveReq>(), 1);
}

TEST_F(OverEnchantReset, SavingOrLoadingWithTriesLeftSendsNothing) {
  // Three tries leave some over. The kept 5 would be worth loading, and the current 2 would not be
  // worth saving, yet Save complains about the tries, so that check comes before the comparison.
  const auto piece = OpenAt(3, 2, 5);
  ASSERT_TRUE(piece);
  Tap("Save");
  WaitForText("Spend every try first");
  Tap("Load");
  Linger(0.5);
  // Both kinds are added up, so one request of either would fail the test.
  EXPECT_EQ(Hooks().Count<EquipOverEnchantSaveReq>() + Hooks().Count<EquipOverEnchantLoadReq>(), 0);
}

TEST_F(OverEnchantReset, TakesTheKeptBonusBackThenStartsOverForATicket) {
  const int done = KeTableManager::Instance().GameConstant()->OverEnct_TryMax;
  const auto piece = OpenAt(done, 2, 7);
  ASSERT_TRUE(piece);
  const auto& constants = *KeTableManager::Instance().GameConstant();
  const auto& refund = *KeTableManager::Instance().ItemEquipOverEnctReset()[done];
  // The refund row has an amount for each material, and only those above 0 get an icon.
  const int shown = static_cast<int>(std::ranges::count_if(refund.Rwd, [](int amount) { return amount > 0; }));
  EXPECT_EQ(Ui().FindByClass<KeUITooltip_ItemEquipOverEnchantReset>()->RefundIconCount(), shown);
  Tap("Load");
  // The kept 7 replaces the current 2. No try is given back by this.
  WaitUntil([&] { return Data().Equip->Get(piece->Idx)->OverEnchantUpgrade == 7; });
  WaitForText("The kept bonus is current again.");
  // The over-enchant window behind shows the piece as it now is.
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipOverEnchant>("m_txCurrOverEnchant"), "7");

  // Both stocks are read just before starting over, so the differences below come from that step
  // alone.
  const auto tickets = Data().Material->GetCount(Ticket());
  const auto cheapest = Data().Material->GetCount(constants.OverEnct_ItemMatC);
  Tap("ResetTicket");
  Tap("OnBtnOK");
  Wait("Popup_ItemList");
  // Only the refund is listed, not the piece that was started over.
  EXPECT_EQ(Ui().FindByClass<KeUIItemList>()->GetNode()->GetAllInChildren<KeUISIconItemEquip>().Count(), 0);
  // Looked up again after the reset rather than trusting the reference taken when the window was
  // opened.
  const auto after = Data().Equip->Get(piece->Idx);
  EXPECT_EQ(after->OverEnchantCount, 0);
  EXPECT_EQ(after->OverEnchantUpgrade, 0);
  EXPECT_EQ(Data().Material->GetCount(Ticket()), tickets - 1);
  // The first amount of the refund row belongs to this material.
  EXPECT_EQ(Data().Material->GetCount(constants.OverEnct_ItemMatC), cheapest + refund.Rwd[0]);
  EXPECT_FALSE(Ui().FindByClass<KeUITooltip_ItemEquipOverEnchantReset>());
  // No try is spent any more and the text has the full number in both places, so what it counts is
  // the tries left, not those used.
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipOverEnchant>("m_txOverEnchantCurrentCount"),
            GetString(2002111, std::to_string(done), std::to_string(done)));
}

TEST_F(OverEnchantReset, WithoutABonusTheTicketIsRefusedAndDiamondsDoNothing) {
  // One try was spent and gained nothing. The diamond button then opens no purchase, the ticket
  // button answers with a message, and neither sends a request.
  const auto piece = OpenAt(1, 0, 0);
  ASSERT_TRUE(piece);
  Tap("ResetDia");
  // A frame in which a purchase window could open, so that its absence means something.
  Frame();
  EXPECT_FALSE(Ui().FindByClass<KeUIBuyAlert>());
  Tap("ResetTicket");
  WaitForText("You do not have enough to pay for this.");
  EXPECT_EQ(Hooks().Count<EquipOverEnchantResetReq>(), 0);
}

TEST_F(OverEnchantReset, DiamondsPayTheRowOfTheTriesSpent) {
  const auto piece = OpenAt(4, 3, 0);
  ASSERT_TRUE(piece);
  // The row is chosen by the 4 tries spent, not by the bonus of 3.
  const int price = KeTableManager::Instance().ItemEquipOverEnctReset()[4]->ReqDia;
  EXPECT_EQ(Shown<KeUITooltip_ItemEquipOverEnchantReset>("requestDia"), std::to_string(price));
  const auto dia = Data().User->DiaTotal.Value();
  Tap("ResetDia");
  // Diamonds are spent only after this second tap; the first one just opens the purchase question.
  Tap("Buy");
  WaitUntil([&] { return Data().Equip->Get(piece->Idx)->OverEnchantCount == 0; });
  EXPECT_EQ(Data().User->DiaTotal.Value(), dia - price);
  EXPECT_TRUE(Hooks().Last<EquipOverEnchantResetReq>()->use_dia);
}

// A plain test without the fixture: the function works on the two rows it is handed, so neither
// login nor tables are needed.
TEST(ReforgeStat, GrowsWithTheEnchantedMainStat) {
  const KeTableItemEquData row{.BaseStat = 100, .AddStat = 10};
  const KeTableItemEquTypeData type{.ReforgeAdd = 0.05F};
  // At reforge level 0 there is no bonus, however high the enchant is.
  EXPECT_FLOAT_EQ(KeUITooltip_ItemEquipReforge::ReforgePresenter::CalcReforgeStat(0, 5, row, &type), 0);
  // Enchant 5 raises the main stat to 100 + 5 * 10 = 150, and three reforge levels of 0.05 give
  // 150 * 0.15 = 22.5. The comparison allows for rounding, as 0.05 has no exact float.
  EXPECT_FLOAT_EQ(KeUITooltip_ItemEquipReforge::ReforgePresenter::CalcReforgeStat(3, 5, row, &type), 22.5F);
}

}  // namespace
}  // namespace kest
