/*
 * Edits, applies, upgrades and resets the main character's active skills, comparing the client's
 * sets, the server's sets and the cells drawn. Changes gather in the editor's WorkingSet and reach
 * the stored set only when applied, so the tests look at both. There is a set for each kind of
 * battle; ShownSet tells which one the window shows, and the editor opens on that one. The fixture
 * only logs in, which leaves a test free to edit the server and restart before it calls Open.
 */
#include "character/skills/char_main_skl.h"

#include <gmock/gmock.h>

#include "character/skills/char_main_skl_equip.h"
#include "character/skills/char_main_skl_info.h"
#include "character/skills/char_main_skl_upgrade.h"
#include "core/utils/transform_utils.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "items/inventory/item_box.h"
#include "protocol/character_item/main_char.h"
#include "protocol/core/character.h"
#include "server/handlers/char_skills_state.h"
#include "server/server_rules/characters.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"

namespace kest {
namespace {

using testing::ElementsAreArray;

constexpr int kScroll = 21;
constexpr int kScrollsSpent = 5;
// The expected price is written out here and not read from the tables, so a change of the price
// there has to be followed here.
constexpr int kResetDiamonds = 50;

class MainSkills : public test::GameTest {
 protected:
  MainSkills() { Login(); }
  // For fixtures that need a different account: the edit is handed to the login, so the client
  // starts from the changed data.
  explicit MainSkills(const std::function<void(server::Call&)>& edit) { LoginWith(edit); }

  // By the list button, or by a tap on one of the skills, which the row below them takes.
  void Open(std::string_view through = "MainSkillInfo") {
    Tap("OnBtnCharacter");
    Tap("OnBtnDaughter");
    Tap(through);
    Wait("Char_SklInfo_CharMain");
  }
  static Handle<KeUICharMainSkl> Window() { return Ui().FindByClass<KeUICharMainSkl>(); }
  static Handle<KeUICharMainSklEquip> Editor() { return Ui().FindByClass<KeUICharMainSklEquip>(); }
  void RemoveFirstSlot() {
    Wait("Char_SklInfo_EquEdit");
    for (const auto& slot : Editor()->GetNode()->GetAllInChildren<KeUISCharMainSklEquEdit>()) {
      // The first slot is told by its place among its siblings, not by the order in which the
      // search returns it. It is renamed so that the tap can reach its own Remove button.
      if (slot->GetNode()->SiblingIndex() == 0) slot->GetNode()->SetName("FirstSlot");
    }
    Tap("FirstSlot/Remove");
  }
  // The cells under a list, in their order.
  static std::vector<Handle<KeUISCharMainSklInfo>> Cells(std::string_view list) {
    std::vector<Handle<KeUISCharMainSklInfo>> cells;
    for (const auto& cell : Window()->GetNode()->GetAllInChildren<KeUISCharMainSklInfo>()) {
      // Only direct children of the named list count, as the window holds the same kind of cell
      // under other parents too.
      if (cell->GetNode()->Parent()->Name() == list) cells.push_back(cell);
    }
    return cells;
  }
  // The free slots shown under a list of this window or of the editor.
  static int FreeSlots(const Handle<KeUIWindow>& window, std::string_view list, std::string_view slot) {
    const Handle<Node> root = KeTransformUtils::FindDeepChild(window->GetNode(), list);
    return static_cast<int>(std::ranges::count_if(root->Children(), [&](const Handle<Node>& child) {
      // Hidden slots left out and names matched by their beginning, so a copy with a suffix still
      // counts as a free slot.
      return child->IsActiveInHierarchy() && child->Name().starts_with(slot);
    }));
  }
  // Takes a pointer to the member, so one helper reads whichever set of the server's main
  // character a test names.
  List<int> ServerSet(List<int> CharProto::* set) {
    return Server().game.Read([set](server::Call& call) { return (*server::MainChar(call)).*set; });
  }
};

TEST_F(MainSkills, TheBossSetIsEditedOnItsOwnTabAndKept) {
  Open();
  Tap("m_tgSpecial");
  WaitUntil([] { return Window()->ShownSet() == ActiveSkillSetType::Boss; });
  const List<int> before = Data().MainChar->ActiveSpecialSkills;
  // One skill is removed and the last two of the rest are swapped, which takes at least three.
  ASSERT_GE(before.Count(), 3);
  EXPECT_EQ(Cells("Equipped").size(), static_cast<std::size_t>(before.Count()));

  Tap("OnBtnSklEquEdit");
  Wait("Char_SklInfo_EquEdit");
  EXPECT_EQ(Editor()->WorkingSet(), before);
  RemoveFirstSlot();
  Tap("OnBtnMoveUp");  // the last slot's, which drew last
  WaitUntil([&] { return Editor()->WorkingSet().Count() == before.Count() - 1; });
  // Builds the expected order by hand: {1, 2, 3, 4} loses its first to become {2, 3, 4}, and
  // moving the last one up gives {2, 4, 3}.
  List<int> edited(before.begin() + 1, before.end());
  std::swap(edited[edited.Count() - 2], edited[edited.Count() - 1]);
  EXPECT_EQ(Editor()->WorkingSet(), edited);
  Tap("OnBtnEquip");
  WaitUntil([&] { return Editor()->WorkingSet().Count() == before.Count(); });
  // Which skill the equip button adds is the editor's affair, so the expected set is taken from
  // the editor from here on.
  edited = Editor()->WorkingSet();

  Tap("OnBtnEquSklApply");
  WaitUntil([] { return !Editor(); });
  EXPECT_EQ(Data().MainChar->ActiveSpecialSkills, edited);
  EXPECT_EQ(ServerSet(&CharProto::act_skill_set_boss), edited);
  EXPECT_EQ(Window()->ShownSet(), ActiveSkillSetType::Boss);
  EXPECT_EQ(Cells("Equipped").front()->SkillId(), edited[0]);

  // Applying what is stored sends nothing.
  Tap("OnBtnSklEquEdit");
  Tap("OnBtnEquSklApply");
  // The count stays at 1, from the first apply, once a second request has had time to show.
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<CharMainActSkillSetUpdateReq>(), 1);
}

TEST_F(MainSkills, OneSetGoesToEveryKindOfBattle) {
  Open("m_trCharMainSkillRoot/Com_Icon_Skill");
  Tap("OnBtnSklEquEdit");
  RemoveFirstSlot();
  // One fewer than the stored set: the removal has happened in the editor but is not applied yet.
  WaitUntil([] { return Editor()->WorkingSet().Count() + 1 == Data().MainChar->ActiveNormalSkills.Count(); });
  const List<int> edited = Editor()->WorkingSet();
  Tap("OnBtnEquSklApplyAll");
  Tap("Com_Msg_OkOnly/Ok");
  WaitUntil([] { return !Editor(); });
  const auto& main = *Data().MainChar;
  for (const auto* set : {&main.ActiveNormalSkills, &main.ActiveSpecialSkills, &main.ActiveSiegeSkills}) {
    EXPECT_EQ(*set, edited);
  }
  EXPECT_EQ(ServerSet(&CharProto::act_skill_set_player), edited);
  const auto sent = Hooks().Last<CharMainActSkillSetUpdateReq>();
  EXPECT_TRUE(sent->is_all_type);
  // A request for all the sets names no single one, so its type stays Unknown.
  EXPECT_EQ(sent->skill_set_type, ActiveSkillSetType::Unknown);
  // The slot left free opens the editor of that set.
  Tap("Equipped/Char_SklInfo_CharMain_Empty");
  Wait("Char_SklInfo_EquEdit");
}

TEST_F(MainSkills, AResetShowsWhatComesBackAndGivesIt) {
  Open();
  Tap("OnBtnSklInitPreview");
  WaitForText("There is nothing to reset yet.");
  Tap("Com_Msg_OkOnly/Ok");

  Server().game.Edit([](server::Call& call) {
    // The level and the record of spent scrolls are planted separately. The first must fall from 3
    // to 1, and the second must come back as 5 scrolls.
    server::MainChar(call)->act_skill_list.front()->skill_lv = 3;
    call.State<server::CharSkillsState>().main_spent.push_back(
        Share(server::SpentScroll{.mat_id = kScroll, .count = kScrollsSpent}));
  });
  Restart();
  // Both amounts are read after the restart, when the client has loaded the edited account.
  const int diamonds = Data().User->DiaTotal.Value();
  const int scrolls = Data().Material->GetCount(kScroll);
  Open();
  Tap("OnBtnSklInitPreview");
  Wait("Popup_ItemList_Desc");
  Tap("Popup_ItemList_Desc/Reset");
  Tap("PopUp_BuyAlert/Buy");
  Wait("Popup_ItemList");
  WaitUntil([] { return !Ui().FindByClass<KeUIItemListDesc>(); });
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - kResetDiamonds);
  EXPECT_EQ(Data().Material->GetCount(kScroll), scrolls + kScrollsSpent);
  for (const auto& level : Data().MainChar->ActiveSkillLevels) EXPECT_EQ(level->skill_lv, 1);
}

TEST_F(MainSkills, ScrollsSpentOnASkillComeBackWithAReset) {
  Open();
  // The whole round is measured from here: the upgrade takes 2 scrolls, and the reset must bring
  // the count back to this number.
  const int scrolls = Data().Material->GetCount(kScroll);
  Tap("OnBtnUpgrade");
  Wait("CharMain_SklInfo_SklGrow");
  const auto upgrade = Ui().FindByClass<KeUICharMainSklUpgrade>();
  const int skillId = upgrade->SkillId();
  ASSERT_EQ(upgrade->SelectedMaterial(), kScroll);
  ASSERT_EQ(upgrade->ScrollsForNextLevel(), 2);
  Tap("UpMulti");
  // Finds the skill by its id on each call, so the same check serves after the upgrade and after
  // the reset.
  const auto level = [skillId] {
    return Data()
        .MainChar->ActiveSkillLevels.Find([&](const auto& each) { return each->skill_id == skillId; })
        ->skill_lv;
  };
  // The new level alone is not enough: the popup must also have finished its work before it is
  // closed.
  WaitUntil([&] { return level() == 2 && !upgrade->IsBusy(); });
  EXPECT_EQ(Data().Material->GetCount(kScroll), scrolls - 2);
  Tap("OnBtnClose");

  Tap("OnBtnSklInitPreview");
  Wait("Popup_ItemList_Desc");
  Tap("Popup_ItemList_Desc/Reset");
  Tap("PopUp_BuyAlert/Buy");
  Wait("Popup_ItemList");
  WaitUntil([&] { return level() == 1; });
  EXPECT_EQ(Data().Material->GetCount(kScroll), scrolls);
}

// Her everyday set holds one skill, so that the rest of her slots are free.
class MainSkillsOneInTheSet : public MainSkills {
 protected:
  MainSkillsOneInTheSet()
      : MainSkills([](server::Call& call) { server::MainChar(call)->act_skill_set_normal = {201}; }) {}
};

// However often a set is shown again, in the window or in its editor, each free slot is drawn once.
TEST_F(MainSkillsOneInTheSet, FreeSlotsAreDrawnOnceHoweverOftenASetIsShown) {
  Open();
  const auto& main = *Data().MainChar;
  // The number of slots comes from the character's stat row, so the counts below hold whatever the
  // table says.
  const int slots = KeDataManager::GetCharStat(main.CharId, main.Job)->SklActSlotQty;
  ASSERT_GE(slots, 3);
  constexpr std::string_view kFree = "Char_SklInfo_CharMain_Empty";
  EXPECT_EQ(FreeSlots(Window(), "Equipped", kFree), slots - 1);
  // The second round is there to catch slots left over from an earlier showing. With 5 slots and
  // one skill, 4 free ones must still be 4 after each return, not 8.
  for (int round = 0; round < 2; ++round) {
    Tap("m_tgSpecial");
    WaitUntil([] { return Window()->ShownSet() == ActiveSkillSetType::Boss; });
    EXPECT_EQ(FreeSlots(Window(), "Equipped", kFree), slots - Data().MainChar->ActiveSpecialSkills.Count());
    Tap("m_tgNormal");
    WaitUntil([] { return Window()->ShownSet() == ActiveSkillSetType::Normal; });
    EXPECT_EQ(FreeSlots(Window(), "Equipped", kFree), slots - 1);
  }

  Tap("OnBtnSklEquEdit");
  Wait("Char_SklInfo_EquEdit");
  constexpr std::string_view kEditorFree = "Char_SklInfo_EquEdit_Empty";
  EXPECT_EQ(FreeSlots(Editor(), "Slots", kEditorFree), slots - 1);
  RemoveFirstSlot();
  WaitUntil([] { return Editor()->WorkingSet().empty(); });
  // With nothing equipped, every slot is free. Adding one skill must then take exactly one free
  // slot away.
  EXPECT_EQ(FreeSlots(Editor(), "Slots", kEditorFree), slots);
  Tap("OnBtnEquip");
  WaitUntil([] { return Editor()->WorkingSet().Count() == 1; });
  EXPECT_EQ(FreeSlots(Editor(), "Slots", kEditorFree), slots - 1);
}

}  // namespace
}  // namespace kest
