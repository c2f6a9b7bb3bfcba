/*
 * Drives a sub-character's skill list and the upgrade window above it through taps, and checks the
 * outcome in the client's data, in the texts on screen and in the server's account. The fixture
 * logs in, picks a character from the book and swipes to her tab, so its tests start with the list
 * open. Requests are made to fail for one block at a time, after which the same button is pressed
 * again. The last test needs no running game: it calls the functions that compute the displayed
 * values on rows filled in by hand.
 */
#include "character/skills/char_sub_skl.h"

#include <gmock/gmock.h>

#include "character/collection/collection_main.h"
#include "character/interaction/swipe_manager.h"
#include "character/skills/char_sub_skl_info.h"
#include "character/skills/char_sub_skl_upgrade.h"
#include "character/tab/character_tab.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/stackable_data.h"
#include "engine/render/text.h"
#include "items/icons/icon_char_collection.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/character.h"
#include "support/expected_errors.h"
#include "support/game_test.h"
#include "support/sample_tables.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The skill list of an owned sub-character who uses two skills and still has a passive to awaken.
class SubSkillList : public test::GameTest {
 protected:
  SubSkillList() {
    Login();
    Tap("OnBtnCharacter");
    Wait("Completed/CharCollection_Icon");
    // There is no break, so the last match in the book's order wins. When none matches, chosen
    // stays null; a constructor can't use the ASSERT macros, so the tests on this fixture begin
    // with ASSERT_TRUE(chosen).
    for (const auto& item : Data().CharacterCollection->FilteredCompletedItems) {
      const auto& character = item->Character;
      if (character && character->ActiveNormalSkills.Count() == 2 && character->AwakenLv < 4) chosen = character;
    }
    const auto first = Data().CharacterCollection->FilteredCompletedItems.front()->Character;
    for (const auto& card :
         Ui().FindByClass<KeUICharCollectionMain>()->GetNode()->GetAllInChildren<KeUISIconCharCollection>()) {
      // The same character may have a card in another grid, such as the favourites, so the
      // parent's name settles which card gets the name that Tap looks for.
      if (card->data && card->data->Character == first && card->GetNode()->Parent()->Name() == "Completed") {
        card->GetNode()->SetName("Chosen");
      }
    }
    Tap("Chosen");
    Wait("OnBtnAllEquip");
    // The book's order leads to her.
    for (int swipes = 0; swipes < 40 && Ui().FindByClass<KeUICharacter>()->SelectCharInfo() != chosen; ++swipes) {
      KeSwipeManager::Instance().OnSwipeLeft.OnNext(1);
      Step(0.1);
    }
    Tap("SubSkillInfo");
    Wait("Char_SklInfo_CharSub");
  }

  static Handle<KeUICharSubSkl> List() { return Ui().FindByClass<KeUICharSubSkl>(); }
  // Reads the ids from the cells on screen, not from the character's data, and sorts them by
  // sibling index to get their order within the row.
  static std::vector<int> ShownActives() {
    std::vector<int> ids;
    std::vector<Handle<Node>> cells;
    for (const auto& cell : List()->GetNode()->GetAllInChildren<KeUISCharSubSklInfo>()) {
      if (cell->GetNode()->Parent()->Name() == "Actives") cells.push_back(cell->GetNode());
    }
    std::ranges::sort(cells, {}, [](const auto& node) { return node->SiblingIndex(); });
    for (const auto& node : cells) ids.push_back(node->Get<KeUISCharSubSklInfo>()->Skill_ID());
    return ids;
  }
  // Reads the order from the server's account, so a change made in the client alone would show up
  // as a difference. A character that the account lacks gives an empty vector.
  std::vector<int> ServerOrder() {
    const int id = chosen->CharId;
    return Server().game.Read([id](server::Call& call) {
      for (const auto& character : call.account.sub_char_info) {
        if (character->char_id == id)
          return std::vector<int>(character->act_skill_set_normal.begin(), character->act_skill_set_normal.end());
      }
      return std::vector<int>();
    });
  }

  Ref<KeCharData> chosen;
};

TEST_F(SubSkillList, ShowsEverySkillWithWhatOpensItAndTurnsTheOrderRound) {
  ASSERT_TRUE(chosen);
  // A copy, because the character's own list is what the button turns round.
  const std::vector<int> before(chosen->ActiveNormalSkills.begin(), chosen->ActiveNormalSkills.end());
  EXPECT_EQ(ShownActives(), before);
  WaitForText("Opens at awakening 4");
  WaitForText("Mana ");

  Tap("OnBtnSklOrderChange");
  WaitUntil([&] { return chosen->ActiveNormalSkills[0] == before[1]; });
  EXPECT_THAT(ShownActives(), ElementsAre(before[1], before[0]));
  EXPECT_THAT(ServerOrder(), ElementsAre(before[1], before[0]));
  EXPECT_FALSE(List()->IsWaitingSkillOrder());

  Restart();
  // Looked up afresh by id, as chosen was taken from the data before the restart.
  EXPECT_THAT(Data().GetCharById(chosen->CharId)->ActiveNormalSkills, ElementsAre(before[1], before[0]));
}

TEST_F(SubSkillList, ARefusedOrderChangesNothingAndTheButtonStillWorks) {
  ASSERT_TRUE(chosen);
  const std::vector<int> before(chosen->ActiveNormalSkills.begin(), chosen->ActiveNormalSkills.end());
  {
    // The refusal is tied to this object's scope, so the tap after the closing brace is answered
    // normally.
    const auto failing = Hooks().Fail<CharSubActSkillOrderReq>(KTResult::BadParameter);
    Tap("OnBtnSklOrderChange");
    Wait("Com_Msg_OkOnly");
    EXPECT_EQ(ShownActives(), before);
    EXPECT_FALSE(List()->IsWaitingSkillOrder());
    Tap("Com_Msg_OkOnly/Ok");
  }
  Tap("OnBtnSklOrderChange");
  WaitUntil([&] { return chosen->ActiveNormalSkills[0] == before[1]; });
}

TEST_F(SubSkillList, ScrollsRaiseASkillAndARefusalLeavesTheButtonsWorking) {
  ASSERT_TRUE(chosen);
  constexpr int kScroll = 21;  // worth half the first level
  const int skillId = ShownActives().back();
  const int scrolls = Data().Material->GetCount(kScroll);
  // What the list below says of the skill, which it draws again for each level.
  const auto listed = [&] {
    // Joins the texts of the skill's cells, hidden ones included, so that a change in whichever
    // line depends on the level makes the string differ.
    std::string texts;
    for (const auto& cell : List()->GetNode()->GetAllInChildren<KeUISCharSubSklInfo>(Include::Inactive)) {
      if (cell->Skill_ID() != skillId) continue;
      for (const auto& text : cell->GetNode()->GetAllInChildren<Text>(Include::Inactive)) texts += text->PlainText();
    }
    return texts;
  };
  const std::string atFirstLevel = listed();
  Tap("OnBtnUpgrade");  // the last cell's, which drew last
  Wait("CharSub_SklInfo_SklGrow");
  const auto upgrade = Ui().FindByClass<KeUICharSubSklUpgrade>();
  EXPECT_EQ(upgrade->SelectedMaterial(), kScroll);
  // One scroll is worth half the first level, so two fill it exactly and the bar then reads 0/200.
  // A single further scroll brings it to 50/200, which leaves the level at 2.
  EXPECT_EQ(upgrade->ScrollsForNextLevel(), 2);

  {
    const auto failing = Hooks().Fail<CharSubActSkillUpgradeReq>(KTResult::BadParameter);
    Tap("UpMulti");
    Wait("Com_Msg_OkOnly");
    Tap("Com_Msg_OkOnly/Ok");
    EXPECT_FALSE(upgrade->IsBusy());
  }
  Tap("UpMulti");
  const auto level = [&] {
    // Searched again at each call, so the wait sees the new level whether the record is changed or
    // replaced. A skill without a record counts as level 0.
    const auto record = chosen->ActiveSkillLevels.Find([&](const auto& each) { return each->skill_id == skillId; });
    return record ? record->skill_lv : 0;
  };
  WaitUntil([&] { return level() == 2 && !upgrade->IsBusy(); });
  EXPECT_EQ(Data().Material->GetCount(kScroll), scrolls - 2);
  EXPECT_NE(listed(), atFirstLevel) << "the list below follows the rise at once";
  WaitForText("0/200");

  Tap("Up");
  WaitUntil([&] { return !upgrade->IsBusy(); });
  WaitForText("50/200");
  EXPECT_EQ(level(), 2);
}

// The values a description shows, at the first level and further up.
TEST(SubSkillValues, ScaleWithTheLevelAndSkipEmptyStats) {
  // No fixture loads the tables here, and the status row read further down comes from them.
  test::LoadSampleTables();
  KeTableSklActData active;
  active.Atk = {1.5f, 0.25f};
  active.AddAtk2 = 0.1f;
  active.Mana = 30;
  active.AddMana = 2;
  // Each value grows by the AddAtk2 share of itself per level above the first and is shown as a
  // percentage: at level 3, 1.5 * (1 + 0.1 * 2) = 1.8 gives 180, and 0.25 * 1.2 = 0.3 gives 30.
  // Mana grows by a fixed step instead: 30 + 2 * 3 = 36 at level 4.
  EXPECT_THAT(ActiveSkillValues(active, 1), ElementsAre("150", "25"));
  EXPECT_THAT(ActiveSkillValues(active, 3), ElementsAre("180", "30"));
  EXPECT_EQ(ActiveSkillMana(active, 1), 30);
  EXPECT_EQ(ActiveSkillMana(active, 4), 36);

  const auto stat = KeTableManager::Instance().Status().Get(0);
  KeTableSklPasData passive;
  // The second stat id is 0, an empty slot, so its 99 must not appear and one value is left. The
  // first rises by 5 a level: 10 + 5 * 2 = 20 at level 3.
  passive.Stat2 = {stat->Id, 0};
  passive.BaseVal = {10.0f, 99.0f};
  passive.AddVal = {5.0f, 1.0f};
  const auto atLevel1 = PassiveSkillValues(passive, 1);
  ASSERT_EQ(atLevel1.Count(), 1);
  EXPECT_EQ(atLevel1[0], KeUIUtils::ConvertFormatString(stat->Format, 10.0f));
  EXPECT_EQ(PassiveSkillValues(passive, 3)[0], KeUIUtils::ConvertFormatString(stat->Format, 20.0f));
}

}  // namespace
}  // namespace kest
