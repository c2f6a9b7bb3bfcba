#include "character/tab/character_tab.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "character/collection/collection_main.h"
#include "character/interaction/swipe_manager.h"
#include "content/hunt/boss_party_setting.h"
#include "core/utils/number_extensions.h"
#include "core/utils/transform_utils.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/equip_data.h"
#include "engine/render/text.h"
#include "items/icons/icon_char_collection.h"
#include "items/icons/icon_char_party.h"
#include "protocol/character_item/equip_upgrade.h"
#include "protocol/character_item/equipping.h"
#include "protocol/core/character.h"
#include "server/call.h"
#include "server/server_rules/characters.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

// The tab of the first character that the book lists as owned.
class CharacterTab : public test::GameTest {
 protected:
  CharacterTab() {
    Login();
    OpenTab(0);
  }

  // From the book, on that character's card, or the first one's.
  void OpenTab(int charId) {
    Tap("OnBtnCharacter");
    Wait("Completed/CharCollection_Icon");
    const auto& owned = Data().CharacterCollection->FilteredCompletedItems;
    first = charId ? Data().GetCharById(charId) : owned.front()->Character;
    for (const auto& card :
         Ui().FindByClass<KeUICharCollectionMain>()->GetNode()->GetAllInChildren<KeUISIconCharCollection>()) {
      if (card->data && card->data->Character == first && card->GetNode()->Parent()->Name() == "Completed") {
        card->GetNode()->SetName("Chosen");
      }
    }
    Tap("Chosen");
    Wait("OnBtnAllEquip");
  }

  static Handle<KeUICharacter> Tab() { return Ui().FindByClass<KeUICharacter>(); }
  static int Shown() { return Tab()->SelectCharInfo() ? Tab()->SelectCharInfo()->CharId : 0; }
  int Swipe(bool leftwards, int fingers = 1) {
    const auto& swipes = KeSwipeManager::Instance();
    (leftwards ? swipes.OnSwipeLeft : swipes.OnSwipeRight).OnNext(fingers);
    Step(0.1);
    return Shown();
  }
  static std::int64_t Power(int charId) { return Data().GetCharById(charId)->Parameters->battle_point; }

  Ref<KeCharData> first;
};

// A shortcut to the training or the awakening opens the open tab again on that page, on the character it shows; one to
// a character's awakening opens her tab on it from another screen.
TEST_F(CharacterTab, ShortcutsOpenTheTabOnTheirPage) {
  KeUIUtils::GoShortcut(ShortCutType::SC_Character_Training);
  Wait("Training_Main");
  EXPECT_EQ(Shown(), first->CharId);
  Back();
  Wait("OnBtnAllEquip");

  KeUIUtils::GoShortcut(ShortCutType::SC_Character_Awaken);
  Wait("Awaken_Main");
  EXPECT_EQ(Shown(), first->CharId);
  // The training's shortcut closes the awakening first.
  KeUIUtils::GoShortcut(ShortCutType::SC_Character_Training);
  Wait("Training_Main");
  EXPECT_FALSE(Visible("Awaken_Main"));

  const int other = Data().CharacterCollection->FilteredCompletedItems[1]->Character->CharId;
  KeUIUtils::GoShortcut(ShortCutType::SC_Home_Main);
  Wait("Home_Main");
  KeUIUtils::GoShortcut(ShortCutType::SC_Character_Awaken, other);
  Wait("Awaken_Main");
  EXPECT_EQ(Shown(), other);
  Back();
  Wait("OnBtnAllEquip");
  Linger(0.5);
  EXPECT_FALSE(Visible("Awaken_Main"));
}

TEST_F(CharacterTab, SwipesGoRoundTheBookInItsOrderThroughTheDaughter) {
  const auto& owned = Data().CharacterCollection->FilteredCompletedItems;
  ASSERT_EQ(Shown(), first->CharId);
  EXPECT_EQ(Swipe(true, 2), first->CharId);  // two fingers do nothing
  EXPECT_EQ(Swipe(true), owned[1]->Character->CharId);
  EXPECT_EQ(Swipe(false), first->CharId);
  EXPECT_EQ(Swipe(false), Data().MainChar->CharId);
  EXPECT_EQ(Swipe(false), owned.back()->Character->CharId);
  EXPECT_EQ(Swipe(true), Data().MainChar->CharId);

  // The daughter's button brings her back from anyone.
  Swipe(true);
  Tap("OnBtnCharMain");
  EXPECT_EQ(Shown(), Data().MainChar->CharId);

  // No swiping while a popup is open.
  Tap("OnBtnPopupState");
  Wait("PopUp_Status");
  EXPECT_EQ(Swipe(true), Data().MainChar->CharId);
}

TEST_F(CharacterTab, BestGearGoesOnAndComesOffAndIsKept) {
  const int charId = first->CharId;
  const auto powerBefore = Power(charId);
  const auto wornBefore = Data().GetCharById(charId)->Equipments.Count();
  const CharParamProto paramsBefore = *Data().GetCharById(charId)->Parameters;
  Tap("OnBtnAllEquip");
  WaitUntil([&] { return Data().GetCharById(charId)->Equipments.Count() > wornBefore; });
  const auto worn = Data().GetCharById(charId)->Equipments.Count();
  EXPECT_GT(WaitForAttributeLines(paramsBefore, *Data().GetCharById(charId)->Parameters), 0);
  EXPECT_GT(Power(charId), powerBefore);
  for (const auto& item : Data().Equip->Items) {
    if (item->CharId == charId) EXPECT_TRUE(Tab()->GetCharEquip().Contains(item));
  }

  // Nothing better is left, so a second press sends nothing.
  Tap("OnBtnAllEquip");
  WaitForText("There is no better gear to put on.");
  EXPECT_EQ(Hooks().Count<CharAutoEquipReq>(), 1);

  Restart();
  ASSERT_EQ(Data().GetCharById(charId)->Equipments.Count(), worn);
  OpenTab(charId);
  Tap("OnBtnAllUnEquip");
  WaitUntil([&] { return Data().GetCharById(charId)->Equipments.empty(); });
  EXPECT_LT(Power(charId), powerBefore);
  for (const auto& item : Data().Equip->Items) EXPECT_NE(item->CharId, charId);
  Tap("OnBtnAllUnEquip");
  WaitForText("Nothing is worn.");
}

TEST_F(CharacterTab, UpgradeAllRaisesWhatTheDaughterWearsAfterAsking) {
  Tap("OnBtnCharMain");
  const auto main = Data().MainChar;
  ASSERT_FALSE(Tab()->GetCharEquip().empty());
  int before = 0;
  for (const auto& item : Tab()->GetCharEquip()) before += item->Enchant;
  const auto enchants = [&] {
    int sum = 0;
    for (const auto& item : Data().Equip->Items) {
      if (item->CharId == main->CharId) sum += item->Enchant;
    }
    return sum;
  };
  Tap("OnBtnAllEnchant");
  Tap("OnBtnOK");
  WaitUntil([&] { return enchants() > before; }, "the raised enchantments");
  EXPECT_EQ(Hooks().Count<EquipAutoEnchantReq>(), 1);
  EXPECT_EQ(Hooks().Last<EquipAutoEnchantReq>()->char_id, main->CharId);
}

// A window above the tab that makes the shown character stronger: the tab shows her new battle point while that
// window is still open, though nothing but the data tells it.
TEST_F(CharacterTab, AWindowAboveThatChangesHerRedrawsTheTab) {
  struct Change {
    std::string_view name;
    bool daughter;
    std::vector<std::string> taps;
  };
  const Change changes[] = {
      {"an attribute enchant", false, {"OnBtnAttr", "OnBtnEnchant", "PopUp_AttrEnchant/Enchant"}},
      {"a lesson", true, {"Education", "Edu3", "Learn"}},
  };
  // The tab's own texts, not the popup's above it.
  const auto tabShows = [](std::int64_t power) {
    return std::ranges::any_of(Tab()->GetNode()->GetAllInChildren<Text>(),
                               [&](const auto& text) { return text->GetText() == ToNumberString(power); });
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const auto shown = change.daughter ? Data().MainChar : first;
    if (change.daughter) Tap("OnBtnCharMain");
    ASSERT_EQ(Shown(), shown->CharId);
    const auto before = Power(shown->CharId);
    ASSERT_TRUE(tabShows(before));
    for (const auto& tap : change.taps) Tap(tap);
    WaitUntil([&] { return Power(shown->CharId) > before; }, "her new battle point");
    WaitUntil([&] { return tabShows(Power(shown->CharId)) && !tabShows(before); }, "the tab to show it");
    EXPECT_TRUE(Tab()->IsOpened());
    Back();
    WaitUntil([] { return Tab()->GetVisibility() && Ui().CurrentWindow() == Handle<KeUIWindow>(Tab()); },
              "the tab again");
  }
}

// The stat tree waits for enough awakening, for a collectible only.
TEST_F(CharacterTab, TheStatTreeAsksForAwakeningFirst) {
  const int grade = KeTableManager::Instance().GameConstant()->CharStatTreeGrade;
  const auto shown = Tab()->SelectCharInfo();
  shown->AwakenLv = grade - 1;
  Tab()->OnBtnCharStatTree();
  WaitForText("Awaken this hero further");
  shown->AwakenLv = grade;
  Step(3);
  Tab()->OnBtnCharStatTree();
  Step(0.5);
  for (const auto& text : Texts()) EXPECT_THAT(text, testing::Not(testing::HasSubstr("Awaken this hero further")));
}

class CharacterTabAlone : public test::GameTest {};

// From a party screen a long press shows that character's tab alone, and the party screen is there after it.
TEST_F(CharacterTabAlone, ALongPressInAPartyScreenShowsTheCharacterAlone) {
  Login();
  const auto boss = Ui().OpenBody<KeUIBossBattlePartySetting>("Battle/BossBattle_PartySetting");
  boss->InitStage(KeDataManager::ClearHuntID());
  Wait("Listed0");
  const auto party = KeTransformUtils::FindDeepChild(boss->GetNode(), "Listed0")->Get<KeUISIconCharParty>();
  const int charId = party->data->CharId;
  party->OnLongPress();
  Wait("OnBtnAllEquip");
  const auto tab = Ui().FindByClass<KeUICharacter>();
  EXPECT_TRUE(tab->IsSingleMode());
  EXPECT_EQ(tab->SelectCharInfo()->CharId, charId);
  KeSwipeManager::Instance().OnSwipeLeft.OnNext(1);
  Step(0.2);
  EXPECT_EQ(tab->SelectCharInfo()->CharId, charId);
  Tap("OnBtnClose");
  Wait("Listed0");
  EXPECT_FALSE(tab->IsSingleMode());
}

// Hiding her controls takes the footer along until they come back; the book, and the tab opened from it again, show
// it and them.
TEST_F(CharacterTab, HiddenControlsHideTheFooterUntilTheyComeBack) {
  const auto hideControls = [this] {
    Tap("OnBtnRemoveUI");
    WaitUntil([this] { return !Visible("Com_Footer/Home"); }, "the footer to go");
  };
  hideControls();
  Tap("OnBtnShowUI");
  Wait("Com_Footer/Home");
  hideControls();
  Tap("OnBtnClose");
  Wait("Completed/CharCollection_Icon");
  Wait("Com_Footer/Home");
  Tap("Chosen");
  Wait("OnBtnAllEquip");
  EXPECT_TRUE(Visible("Com_Footer/Home"));
  EXPECT_FALSE(Visible("OnBtnShowUI"));
}

// A main character with fewer skills than slots shows the open slots and, past what her job allows, the locked ones.
class CharacterTabFewSkills : public test::GameTest {};

// Drawn again, as after a swipe away and back or her best gear, the row still ends in the same free and locked slots.
TEST_F(CharacterTabFewSkills, EmptySkillSlotsShowWhetherTheyAreOpen) {
  LoginWith([](server::Call& call) { server::MainChar(call)->act_skill_set_normal = {201}; });
  Tap("OnBtnCharacter");
  Tap("OnBtnDaughter");
  const Handle<Node> slots = Wait("m_trCharMainSkillRoot");
  // The row as the player reads it: S for a skill, + for a free slot, L for a locked one.
  const auto row = [&] {
    std::string kinds;
    for (const Handle<Node>& slot : slots->Children()) {
      if (!slot->IsActiveInHierarchy()) continue;
      const auto cap = slot->Find("Cap");
      const auto lock = slot->Find("Lock");
      kinds += cap && cap->IsActiveInHierarchy() ? '+' : lock && lock->IsActiveInHierarchy() ? 'L' : 'S';
    }
    return kinds;
  };
  const std::string first = row();
  EXPECT_EQ(std::ranges::count(first, '+') + std::ranges::count(first, 'L'), 3);
  EXPECT_THAT(first, testing::MatchesRegex("S+\\+*L*"));
  for (int round = 0; round < 2; ++round) {
    KeSwipeManager::Instance().OnSwipeLeft.OnNext(1);
    WaitUntil([] { return Ui().FindByClass<KeUICharacter>()->SelectCharInfo() != Data().MainChar; });
    KeSwipeManager::Instance().OnSwipeRight.OnNext(1);
    WaitUntil([] { return Ui().FindByClass<KeUICharacter>()->SelectCharInfo() == Data().MainChar; });
    EXPECT_EQ(row(), first);
  }
}

}  // namespace
}  // namespace kest
