/*
 * Plays a sub-character's awakening and her attribute enchant from the tap to the answer,
 * comparing the client's record of her, the server's record and the stock of materials. A
 * predicate picks the hero from the book's completed list, and the fixture keeps her in chosen.
 * The helpers for the server's level, the piece row and the enchant material all read chosen, so
 * her tab has to be opened before they are used. The awakening window is then opened from that
 * tab, while the enchant fixture goes straight to its popup in its constructor.
 */
#include "character/awakening/char_awaken.h"

#include "character/attribute/attr_enchant.h"
#include "character/awakening/awaken_anim.h"
#include "character/awakening/awaken_result.h"
#include "character/collection/collection_main.h"
#include "character/tab/character_tab.h"
#include "core/states/game_state_manager.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/input/input.h"
#include "engine/widgets/button.h"
#include "items/icons/icon_char_collection.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "server/server_rules/characters.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "ui/effects/spine_tint.h"

namespace kest {
namespace {

// The tab of an owned sub-character, reached from her card in the book.
class Awakening : public test::GameTest {
 protected:
  Awakening() { Login(); }

  // The first in the book's order that `fits`.
  template <class Fits>
  void OpenTabOf(Fits fits) {
    Tap("OnBtnCharacter");
    Wait("Completed/CharCollection_Icon");
    for (const auto& item : Data().CharacterCollection->FilteredCompletedItems) {
      // The first match stays, since chosen is filled only while it is null. A second call in the
      // same test would therefore reopen the earlier hero.
      if (!chosen && item->Character && fits(*item->Character)) chosen = item->Character;
    }
    // A fatal assertion leaves only this function, which is why the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(chosen);
    for (const auto& card :
         Ui().FindByClass<KeUICharCollectionMain>()->GetNode()->GetAllInChildren<KeUISIconCharCollection>()) {
      // The cards share one node name and taps go by name, so the card found through its data is
      // renamed to be reachable. The parent is checked because a card for her outside the
      // completed list must not be taken.
      if (card->data && card->data->Character == chosen && card->GetNode()->Parent()->Name() == "Completed") {
        card->GetNode()->SetName("Chosen");
      }
    }
    Tap("Chosen");
    Wait("OnBtnAllEquip");
  }
  void OpenReady() {
    OpenTabOf([](const KeCharData& c) { return c.StarLevel >= 10 && c.AwakenLv < Constants().AwakenLvMax; });
  }
  void OpenAwakening() {
    Tap("Awaken");
    Wait("BtnAwaken");
  }

  static const KeTableGameConstData& Constants() { return *KeTableManager::Instance().GameConstant(); }
  static Handle<KeUICharAwaken> Window() { return Ui().FindByClass<KeUICharAwaken>(); }
  bool AwakenEnabled() {
    return Window()->GetNode()->Find("Page/Body/trMainPanel/BtnAwaken")->Get<Button>()->IsInteractable();
  }
  bool Shown(std::string_view path) {
    // The path is relative to the main panel. One that leads to no node counts as not shown, so a
    // false answer does not tell hidden from absent.
    const auto node = Window()->GetNode()->Find(std::string("Page/Body/trMainPanel/") + std::string(path));
    return node && node->IsActiveInHierarchy();
  }
  int ServerAwakenLv() {
    const int id = chosen->CharId;
    // Asks the server's own record, which can differ from chosen->AwakenLv until the answer has
    // been applied.
    return Server().game.Read([id](server::Call& call) { return server::NeedChar(call, id)->awaken_lv; });
  }
  int PieceId() const {
    // Searches backwards, for the piece whose MixResult is this hero.
    return KeTableManager::Instance()
        .ItemPieceChar()
        .Find([&](const auto& row) { return row->MixResult == chosen->CharId; })
        ->Id;
  }

  Ref<KeCharData> chosen;
};

TEST_F(Awakening, AReadyHeroAwakensWatchesItAndSeesWhatItGave) {
  ASSERT_NO_FATAL_FAILURE(OpenReady());
  // Copied as a number because chosen is the live record: its AwakenLv rises in place once the
  // answer arrives.
  const int level = chosen->AwakenLv;
  const int pieces = Data().CharPiece->GetCount(PieceId());
  OpenAwakening();
  WaitUntil([] { return Window()->GetNode()->Find("Page/Body/trMainPanel/m_statCompare")->IsActive(); },
            "the next level's stats");
  EXPECT_FALSE(Ui().FindByClass<KeUICharacter>()->GetVisibility());
  WaitForText("10/10");
  ASSERT_TRUE(AwakenEnabled());

  Tap("m_statCompare/Btn_Open");
  WaitForText("Critical");
  Tap("BtnAwaken");
  Wait("PopUp_AwakenResult");
  const auto result = Ui().FindByClass<KeUICharAwakenResult>();
  EXPECT_EQ(chosen->AwakenLv, level + 1);
  EXPECT_EQ(ServerAwakenLv(), level + 1);
  EXPECT_LT(Data().CharPiece->GetCount(PieceId()), pieces);
  WaitForText("Skill level cap");

  // Not at once: the player first sees the rows come in.
  EXPECT_FALSE(result->IsClosable());
  // This tap comes too early and must be ignored. The same tap after 2.1 seconds closes the popup.
  Tap("PopUp_AwakenResult/Ok");
  EXPECT_TRUE(result->IsOpened());
  Step(2.1);
  Tap("PopUp_AwakenResult/Ok");
  WaitUntil([&] { return !result->IsOpened() && !Window()->IsAwakening(); }, "the awakening to end");
  EXPECT_FALSE(Shown("m_statCompare"));
  // The line now points one level further. Going from 1 to 2, for example, mark 3 is lit under
  // NextAwakenLv and not under PrevAwakenLv.
  EXPECT_TRUE(Shown("ItemMenu/Win/AwakenLine/NextAwakenLv/" + std::to_string(level + 2) + "/On"));
  EXPECT_FALSE(Shown("ItemMenu/Win/AwakenLine/PrevAwakenLv/" + std::to_string(level + 2) + "/On"));
  // The stars start again, so she cannot awaken twice in a row.
  WaitForText("0/10");
  EXPECT_FALSE(AwakenEnabled());

  Tap("OnClickBackBtn");
  WaitUntil([] { return Ui().FindByClass<KeUICharacter>()->GetVisibility(); }, "the tab");
  Restart();
  // Looked up again by id, as chosen still refers to the record from before the restart.
  EXPECT_EQ(Data().GetCharById(chosen->CharId)->AwakenLv, level + 1);
}

// The silhouettes, turned on and off over the open window, show on its figure too.
TEST_F(Awakening, TheFigureFollowsTheSilhouettes) {
  Data().EnableSubwayModeSetting = true;
  ASSERT_NO_FATAL_FAILURE(OpenReady());
  OpenAwakening();
  // Searched for on each call, and allowed to be missing: silhouette then answers false instead of
  // reading through null.
  const auto figure = [] { return Window()->GetNode()->GetInChildren<KeSpineSubway>(Include::Inactive); };
  const auto silhouette = [&] { return figure() && figure()->SubwayOn(); };
  ASSERT_FALSE(silhouette());
  // The same gesture switches on and then off, so the awakening below starts without the
  // silhouette.
  for (const bool on : {true, false}) {
    Send({InputEvent::Kind::ThreeFingerTap, CenterOf("Title")});
    WaitUntil([&] { return silhouette() == on; }, on ? "the silhouette" : "the figure again");
  }

  // Turned on while the awakening plays, they show on its figure and on the illustration it gives back.
  Tap("BtnAwaken");
  // The show may not be active yet, so inactive nodes are searched. The gesture has to wait until
  // it is active, as it is aimed at the centre of the show's own node.
  const auto show = Window()->GetNode()->GetInChildren<KeUICharAwakenAnim>(Include::Inactive)->GetNode();
  WaitUntil([&] { return show->IsActiveInHierarchy(); }, "the show");
  Send({InputEvent::Kind::ThreeFingerTap, CenterOf("m_trAnim")});
  WaitUntil(
      [&] {
        const auto shown = show->GetInChildren<KeSpineSubway>(Include::Inactive);
        return shown && shown->SubwayOn();
      },
      "the show's silhouette");
  Wait("PopUp_AwakenResult");
  const auto result = Ui().FindByClass<KeUICharAwakenResult>();
  // Waits for the popup to become closable, because an earlier tap on Ok would be ignored.
  WaitUntil([&] { return result->IsClosable(); }, "the result's rows");
  Tap("PopUp_AwakenResult/Ok");
  WaitUntil([&] { return !result->IsOpened() && !Window()->IsAwakening(); }, "the awakening to end");
  EXPECT_TRUE(silhouette());
  EXPECT_TRUE(figure()->GetNode()->IsActiveInHierarchy());
}

TEST_F(Awakening, AHeroShortOfStarsIsToldSoAndNothingIsSent) {
  // Nine stars is exactly one short of the ten needed.
  ASSERT_NO_FATAL_FAILURE(OpenTabOf([](const KeCharData& c) { return c.StarLevel == 9; }));
  OpenAwakening();
  WaitForText("9/10");
  EXPECT_FALSE(AwakenEnabled());
  EXPECT_FALSE(Shown("ItemMenu/Win/Lay/ItemTrainingLv/Check/Icon"));
  // Gold is ticked while the training line is not, so the stars alone hold her back.
  EXPECT_TRUE(Shown("ItemMenu/Win/Lay/ItemGold/Check/Icon"));
  EXPECT_FALSE(Window()->ReqCheck());
  // The disabled button takes no tap, so the handler is called directly to show that it refuses by
  // itself.
  Window()->OnBtnAwaken();
  WaitForText("There are not enough of them.");
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<CharSubAwakenUpgradeReq>(), 0);
}

TEST_F(Awakening, AnAnswerAfterTheWindowClosedStillAwakensHer) {
  ASSERT_NO_FATAL_FAILURE(OpenReady());
  const int level = chosen->AwakenLv;
  OpenAwakening();
  {
    // The order matters: the request must have left before the window closes, and the answer is
    // released only after that. It then arrives with no window to receive it, and her level must
    // still rise.
    Disposable held = Hooks().HoldAnswer<CharSubAwakenUpgradeReq>();
    Tap("BtnAwaken");
    WaitUntil([this] { return Hooks().Count<CharSubAwakenUpgradeReq>() == 1; }, "the request");
    Window()->Close();
    held.Dispose();
  }
  WaitUntil([&] { return chosen->AwakenLv == level + 1; }, "her new level");
  // Gives a result popup time to appear before its absence is checked.
  Step(1);
  EXPECT_FALSE(Ui().FindByClass<KeUICharAwakenResult>());
}

TEST_F(Awakening, AtTheTopTheWindowOnlyShowsItAndLeadsBackToTheTab) {
  Server().game.Edit([](server::Call& call) {
    // Raises every hero on the server, and the restart brings that to the client. Any hero then
    // fits, so the predicate below accepts the first.
    for (const auto& c : call.account.sub_char_info) c->awaken_lv = call.constants.AwakenLvMax;
  });
  Restart();
  ASSERT_NO_FATAL_FAILURE(OpenTabOf([](const KeCharData&) { return true; }));
  OpenAwakening();
  WaitForText("She has awakened as far as she can.");
  EXPECT_TRUE(Shown("MaxRank"));
  EXPECT_FALSE(Shown("ItemMenu"));
  EXPECT_FALSE(AwakenEnabled());
  Back();
  // The tab may not exist while the state changes, so it is tested for null before its visibility
  // is read.
  WaitUntil([] { return Ui().FindByClass<KeUICharacter>() && Ui().FindByClass<KeUICharacter>()->GetVisibility(); },
            "the tab");
  EXPECT_EQ(Ui().FindByClass<KeUICharacter>()->SelectCharInfo(), chosen);
  // The change of state takes the awakening's window away with it.
  WaitUntil([] { return !Window() || !Window()->IsOpened(); }, "the window to go");
}

// The attribute's popup, from the tooltip of the tab's attribute icon.
class AttributeEnchant : public Awakening {
 protected:
  AttributeEnchant() {
    // Starting from enchant level 0 makes the level reached equal to the count chosen.
    OpenTabOf([](const KeCharData& c) { return c.AttrEnchantLv == 0; });
    Tap("OnBtnAttr");
    Tap("OnBtnEnchant");
    Wait("PopUp_AttrEnchant");
  }
  static Handle<KeUICharAttrEnchant> Popup() { return Ui().FindByClass<KeUICharAttrEnchant>(); }
  int Material() const {
    const auto& tables = KeTableManager::Instance();
    // The material depends on the hero's attribute, so its id comes from the table row of that
    // attribute.
    return tables.Attr()[chosen->TableChar->Attr]->AttrEnctReqMatId;
  }
};

TEST_F(AttributeEnchant, RaisesSeveralLevelsAtOnceAndStartsAgainFromOne) {
  const int held = Data().Material->GetCount(Material());
  // CheckCount adds to the count, which starts at 1: two calls give 3, and from level 0 the popup
  // aims at level 3.
  Popup()->CheckCount(1);
  Popup()->CheckCount(1);
  EXPECT_EQ(Popup()->NextEnchantLv(), 3);
  // Read before the tap, because success sets the popup back to a count of 1, now aiming at 3 + 1
  // = 4, with another cost.
  const auto needed = Popup()->Required(KeUICharAttrEnchant::kMaterialSlot);
  Tap("PopUp_AttrEnchant/Enchant");
  WaitUntil([&] { return chosen->AttrEnchantLv == 3; }, "the new level");
  EXPECT_EQ(Data().Material->GetCount(Material()), held - needed);
  WaitUntil([] { return Popup()->PlayCount() == 1 && Popup()->NextEnchantLv() == 4; }, "the popup anew");
  WaitForText("+3");
}

TEST_F(AttributeEnchant, TheCountStaysWithinTheTableAndHerLevel) {
  // Past the last row: nothing moves.
  Popup()->CheckCount(KeTableManager::Instance().AttrEnct().Count());
  EXPECT_EQ(Popup()->PlayCount(), 1);
  WaitForText("This is already at its highest level.");

  Server().game.Edit([](server::Call& call) { call.user.lv = 4; });
  // Set on both sides, so that client and server agree without a restart.
  Data().User->Lv.Set(4);
  // Her level does cut the count down: 1 + 5 = 6 becomes 4. Downwards, 4 - 10 = -6 is raised to 1.
  Popup()->CheckCount(5);
  EXPECT_EQ(Popup()->PlayCount(), 4);
  EXPECT_EQ(Popup()->NextEnchantLv(), 4);
  Popup()->CheckCount(-10);
  EXPECT_EQ(Popup()->PlayCount(), 1);
  EXPECT_EQ(Popup()->NextEnchantLv(), 1);
}

TEST_F(AttributeEnchant, AnAnswerWithoutTheCharacterStillCharges) {
  const int held = Data().Material->GetCount(Material());
  // The answer arrives without her record, so the test looks for the success message and the spent
  // material and expects nothing of her level.
  const auto dropped =
      Hooks().Amend<CharSubAttrEnchantReq>([](CharSubAttrEnchantRes& res) { res.char_info = nullptr; });
  Tap("PopUp_AttrEnchant/Enchant");
  WaitForText("The enchant took hold.");
  WaitUntil([&] { return Data().Material->GetCount(Material()) < held; }, "the material spent");
}

}  // namespace
}  // namespace kest
