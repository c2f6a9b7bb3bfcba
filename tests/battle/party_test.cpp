/*
 * Plays the party and deck windows by taps and drags, and checks the slots on screen, the requests
 * sent and what the next login brings back. The fixture logs in, keeps the main character's id and
 * holds the open party window, whose PartySet has one id for each slot and 0 for an empty one,
 * while PartyMembers leaves the zeros out. Data() is the client's copy and Edit changes the
 * server's account, so a Restart has to follow before the client sees an edit. After a Restart the
 * party window must be opened anew and window set again.
 */
#include "assets/asset_manager.h"
#include "battle/party/deck_info.h"
#include "battle/party/party_setting.h"
#include "content/hunt/boss_party_setting.h"
#include "core/define/asset_paths.h"
#include "core/options/option_manager.h"
#include "core/utils/number_extensions.h"
#include "core/utils/utils.h"
#include "data/characters/char_data.h"
#include "data/characters/party_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/widgets/button.h"
#include "engine/widgets/input_field.h"
#include "items/icons/icon_char_party.h"
#include "protocol/battle_guild/boss.h"
#include "protocol/battle_guild/deck.h"
#include "protocol/battle_guild/hunt.h"
#include "protocol/character_item/alba.h"
#include "protocol/core/battle.h"
#include "server/handler.h"
#include "support/game_test.h"
#include "support/server_test.h"
#include "tables/catalogue/character_rows.h"
#include "ui/utils/screen_rules.h"

namespace kest {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

class Party : public test::GameTest {
 protected:
  Party() {
    Login();
    main = Data().MainChar->CharId;
  }

  // Puts the party into the client's data only, without a request, so the server still holds the
  // one it had. An empty list starts the window with the main character alone.
  void OpenBossParty(const List<int>& stored) {
    Data().Party->PositionSet[PartyType::PARTY_BOSS] = stored;
    OpenBossParty();
  }
  void OpenBossParty() {
    const auto boss = Ui().OpenBody<KeUIBossBattlePartySetting>("Battle/BossBattle_PartySetting");
    boss->InitStage(KeDataManager::ClearHuntID());
    window = boss;
    Wait("Com_PartySetting_Enemy");
    Step(0.5);
  }
  // As a mode that adds nothing to the base window.
  void OpenPlainParty(PartyType type, List<Ref<EntryProto>> defenseAllies = {}) {
    AddTemplate("UI/Battle/Plain", R"(<PartyScreen script="KeUIBattlePartySetting">
        <Button slot="footer" text="Save" on-click="OnBtnApplyPartySetting"/></PartyScreen>)");
    window = Ui().OpenBody<KeUIBattlePartySetting>("Battle/Plain")->Init(type, defenseAllies);
    Step(0.5);
  }
  void OpenDecks() {
    Tap("OnBtnCharacter");
    Tap("MyDeck");
    Wait("Deck 2");
    Step(0.5);
  }

  Ref<KeCharData> Listed(int index) { return Wait(Format("Listed{0}", index))->Get<KeUISIconCharParty>()->data; }
  Vec2 Slot(int index) { return CenterOf(Format("Slot{0}", index)); }
  // Leaves the pointer down, so that a test can look at the party in mid-drag or move on before it
  // lets go.
  void DragOver(Vec2 from, Vec2 to) {
    PointerDown(from);
    for (const float part : {0.3f, 0.6f, 1.0f}) PointerMove(from + (to - from) * part);
  }
  void DragAndDrop(Vec2 from, Vec2 to) {
    DragOver(from, to);
    PointerUp();
  }
  // The account holds no party of that type, as one she never saved.
  void ForgetParty(PartyType type) {
    // Removing the party from the account is not enough, as the client keeps the copy from its
    // login; the Restart fetches the account again.
    Edit([type](server::Call& call) {
      std::erase_if(call.account.party_info, [type](const auto& party) { return party->party_type == type; });
    });
    Restart();
    ASSERT_TRUE(Data().Party->Get(type).IsNull());
  }

  // From the lobby by taps, the party setting of the hunt's boss, or of the hunt.
  void TapToBossParty() {
    Tap("Hunt");
    Tap("OnBtnTryBoss");
    Wait("BossBattle_PartySetting");
    window = Ui().FindByClass<KeUIBossBattlePartySetting>();
  }
  void TapToHuntParty() {
    Tap("Hunt");
    Tap("Party");
    Wait("Hunt_PartySetting");
    window = Ui().FindByClass<KeUIBattlePartySetting>();
  }

  void WaitUntilGone(std::string_view name) {
    WaitUntil([&] { return !Visible(name); }, name);
  }

  Handle<Button> DeckButton(std::string_view deckName, std::string_view name) {
    // The title's node sits two levels below the part that holds the whole deck, so the search
    // stays within this one deck.
    const auto buttons = Wait(deckName)->Parent()->Parent()->GetAllInChildren<Button>();
    return buttons.Find([&](const auto& button) { return button->GetNode()->Name() == name; });
  }
  void TapOnDeck(std::string_view deckName, std::string_view name) {
    Step(0.5);
    // Every deck has a button of that name.
    const Handle<Node> button = DeckButton(deckName, name)->GetNode();
    button->SetName("Chosen");
    Tap("Chosen");
    // DeckButton looks the button up by its own name, so that name has to be back before the next
    // call.
    button->SetName(std::string(name));
  }
  void EnterName(std::string_view name) {
    Tap("m_inputName");
    // With the old name selected, the typed one replaces it instead of being added to it.
    Wait("m_inputName")->Get<InputField>()->SelectAll();
    Type(name);
    Tap("OnClickChange");
  }
  // Group and deck both count from 1, so Deck(1, 2) is Deck 2 of the first group.
  static List<int> Deck(int group, int deck) { return Data().Deck->GetDeck(group, deck)->char_id_list; }

  Handle<KeUIBattlePartySetting> window;
  int main = 0;
};

TEST_F(Party, ATappedAndDraggedPartyFightsTheBossAndIsKept) {
  Data().Party->PositionSet[PartyType::PARTY_BOSS] = {};
  TapToBossParty();
  const int a = Listed(0)->CharId, b = Listed(1)->CharId, c = Listed(2)->CharId;
  // From main alone, the first three taps give main, a, b, c. The fourth adds a hero that the
  // fifth takes out again, Slot2 takes out b, and Slot0 changes nothing, as the main character
  // cannot leave.
  for (const char* name : {"Listed0", "Listed1", "Listed2", "Listed3", "Listed3", "Slot2", "Slot0"}) Tap(name);
  EXPECT_THAT(window->PartySet(), ElementsAre(main, a, 0, c, 0, 0));
  Tap("Listed1");

  // The tap before this put b into the gap, for main, a, b, c. While main is held over slot 3, c
  // shows in slot 0 and slot 3 is empty; letting go puts main there.
  DragOver(Slot(0), Slot(3));
  EXPECT_THAT(window->PartySet(), ElementsAre(c, a, b, 0, 0, 0));
  PointerUp();
  DragAndDrop(Slot(1), Slot(5));
  EXPECT_THAT(window->PartySet(), ElementsAre(c, 0, b, main, 0, a));
  std::int64_t total = 0;
  for (const int id : {main, a, b, c}) total += Data().GetCharById(id)->Parameters->battle_point;
  EXPECT_THAT(Texts(), Contains(ToNumberString(total)));
  Tap("Com_PartySetting_Enemy");
  Wait("Char_Skl_Tooltip");
  Back();

  // Two of the six slots are empty, so the start asks first, and Cancel must send nothing.
  Tap("OnBtnBattleStart");
  Tap("Cancel");
  EXPECT_EQ(Hooks().Count<BossBattleStartReq>(), 0);
  Tap("OnBtnBattleStart");
  Tap("OK");
  Wait("BossBattle_Main");

  Restart();
  OpenBossParty();
  // The party is kept without its gaps: c, 0, b, main, 0, a comes back as c, b, main, a, then the
  // empty slots.
  EXPECT_THAT(window->PartySet(), ElementsAre(c, b, main, a, 0, 0));
}

// A mode she has never set a party for starts with her strongest in every open slot, so its first fight asks nothing.
TEST_F(Party, AModeWithoutAPartyStartsWithHerStrongest) {
  ForgetParty(PartyType::PARTY_BOSS);
  TapToBossParty();
  Wait("Com_PartySetting_Enemy");

  List<Ref<KeCharData>> strongest = Data().SubChars;
  std::ranges::sort(strongest, [](const auto& x, const auto& y) { return KeUIUtils::SortBattlePoint(x, y) < 0; });
  const List<int> members = PartyMembers(window->PartySet());
  ASSERT_GT(members.Count(), 1);
  EXPECT_EQ(members.front(), main);
  // members[0] is the main character, who is not among SubChars, so member i is compared with
  // strongest[i - 1].
  for (int i = 1; i < members.Count(); ++i) EXPECT_EQ(members[i], strongest[i - 1]->CharId) << i;
  EXPECT_FALSE(Data().IsEmptyPartySet(window->PartySet()));

  Tap("OnBtnBattleStart");
  Wait("BossBattle_Main");
  EXPECT_EQ(Hooks().Last<BossBattleStartReq>()->char_id_list, members);
}

// A hunting party she never saved is her strongest on its screen, and the hunt fights with just those.
TEST_F(Party, AnUnsavedHuntPartyFightsAsItsScreenShowsIt) {
  ForgetParty(PartyType::PARTY_NORMAL);
  TapToHuntParty();
  const List<int> shown = PartyMembers(window->PartySet());
  ASSERT_GT(shown.Count(), 1);
  Back();
  WaitUntilGone("Hunt_PartySetting");

  // The count is taken after the window has closed, so the request waited for is one sent later
  // and not an earlier battle's.
  const int battles = Hooks().Count<HuntBattleStartReq>();
  WaitUntil([&] { return Hooks().Count<HuntBattleStartReq>() > battles; }, "the hunt's next battle", kLongestFight);
  // The request is counted when it goes out, but the allies come with its answer.
  WaitForAnswers();
  List<int> fighters;
  for (const auto& ally : Data().MainBattleRes->battle_start->ally_list) fighters.push_back(ally->char_id);
  EXPECT_EQ(fighters, shown);
}

TEST_F(Party, LockedSlotsTakeNobody) {
  // Level 3 is below all three levels shown on the locks, which leaves slots 0 to 2 open.
  Data().User->Lv.Set(3);
  OpenBossParty({});
  EXPECT_THAT(Texts(), IsSupersetOf({"Lv. 8", "Lv. 15", "Lv. 25"}));
  const List<int> strongest{main, Listed(0)->CharId, Listed(1)->CharId, 0, 0, 0};
  Tap("OnBtnAutoSetting");
  Tap("Listed2");
  EXPECT_EQ(window->PartySet(), strongest);

  DragAndDrop(Slot(1), Slot(4));
  // Ends over the list instead of a slot: the swap shown on the way over slot 2 has to be taken
  // back.
  DragOver(Slot(0), Slot(2));
  PointerMove(CenterOf("Listed8"));
  PointerUp();
  EXPECT_EQ(window->PartySet(), strongest);
  EXPECT_FALSE(Visible("DragIcon"));
}

// The marks come from the window's pattern only when shown, each in its place among the icon's parts.
TEST_F(Party, ATappedEnemyMarksWhoIsStrongOrWeakAgainstIt) {
  OpenBossParty({});
  Tap("OnBtnAutoSetting");
  const Handle<Node> enemy = Wait("Com_PartySetting_Enemy/Com_Icon_PartyCharSub");
  const int attr = enemy->Get<KeUISIconCharParty>()->GetCharacterAttr();
  Tap("Com_PartySetting_Enemy/Com_Icon_PartyCharSub");
  Wait("Char_Skl_Tooltip");
  EXPECT_TRUE(enemy->Find("FocusBG") && enemy->Find("FocusBG")->IsActiveInHierarchy());
  // A part that was never made gives a null handle, which counts as not shown just like a hidden
  // one.
  const auto shown = [](Handle<Node> part) { return part && part->IsActiveInHierarchy(); };
  int marked = 0, joined = 0;
  for (int index = 0; Visible(Format("Listed{0}", index)); ++index) {
    const Handle<Node> icon = Visible(Format("Listed{0}", index));
    const int info = icon->Find("Info")->SiblingIndex();
    const bool isIn = window->PartySet().Contains(Listed(index)->CharId);
    EXPECT_EQ(shown(icon->Find("check")), isIn) << index;
    EXPECT_EQ(shown(icon->Find("IsBattle")), isIn) << index;
    if (isIn) {
      ++joined;
      EXPECT_LT(icon->Find("check")->SiblingIndex(), info) << index;
      EXPECT_GT(icon->Find("IsBattle")->SiblingIndex(), info) << index;
    }
    const float edge = KeUtils::GetStrongAttrValue(Listed(index)->TableChar->Attr, attr);
    const Handle<Node> strong = icon->Find("Strong"), weak = icon->Find("Weak");
    EXPECT_EQ(shown(strong), edge > 0) << index;
    EXPECT_EQ(shown(weak), edge < 0) << index;
    if (edge == 0) continue;
    // Above the picture and the figure, below the tags.
    ++marked;
    const Handle<Node> mark = edge > 0 ? strong : weak;
    EXPECT_GT(mark->SiblingIndex(), info) << index;
    if (isIn) EXPECT_LT(mark->SiblingIndex(), icon->Find("IsBattle")->SiblingIndex()) << index;
  }
  // If no icon had been marked or in the party, the order checks above would never have run.
  EXPECT_GT(marked, 0);
  EXPECT_GT(joined, 0);
}

TEST_F(Party, ARefreshDuringADragLeavesTheStoredParty) {
  const int other = Data().SubChars[0]->CharId;
  OpenBossParty({main, other});
  // Fills the slots without saving, so the window differs from the stored party when the Refresh
  // resets it in mid-drag. Letting go afterwards must not put the dragged hero back in.
  Tap("OnBtnAutoSetting");
  DragOver(Slot(3), Slot(0));
  window->Refresh();
  PointerUp();
  EXPECT_THAT(window->PartySet(), ElementsAre(main, other, 0, 0, 0, 0));
}

TEST_F(Party, SortAndFilterOutlastTheWindowUnlessBackedOutOf) {
  OpenBossParty({});
  Tap("OnBtnOrderBy");
  Tap("OnBtnOrderField(Hp)");
  Tap("OnBtnClose");
  Tap("OnBtnOrderDirection");
  Tap("OnBtnFilterBy");
  // Fire is tapped twice and so is off again, which leaves Water alone.
  for (const char* name : {"OnBtnAttribute(Fire)", "OnBtnAttribute(Water)", "OnBtnAttribute(Fire)"}) Tap(name);
  Tap("OnBtnClose");
  Tap("OnBtnFilterBy");
  Tap("OnBtnJob(Guard)");
  // Leaves the filter box without Close, which drops the Guard choice; the second Back leaves the
  // party window.
  Back();
  Back();

  Restart();
  OpenBossParty();
  EXPECT_EQ(KeOptionManager::Instance().GetData().CharacterCollectionFilterBy, ECharacterFilterBy::Water);
  EXPECT_THAT(Texts(), IsSupersetOf({"HP", "Lowest first"}));
  for (const int index : {0, 1, 2}) EXPECT_EQ(Listed(index)->TableChar->Attr, 3);
  EXPECT_LT(Listed(0)->Parameters->life, Listed(2)->Parameters->life);
}

// Each mode starts from a party of its own: the hunt's is kept apart from the boss's.
TEST_F(Party, TheHuntsPartyIsItsOwn) {
  const List<int> boss = Data().Party->Get(PartyType::PARTY_BOSS);
  TapToHuntParty();
  EXPECT_EQ(PartyMembers(window->PartySet()), Data().Party->Get(PartyType::PARTY_NORMAL));
  Tap("Slot1");
  const List<int> hunting = PartyMembers(window->PartySet());
  Tap("Save");
  // A friend is left out while a slot is empty.
  Tap("OnBtnOK");
  WaitUntilGone("Hunt_PartySetting");

  Restart();
  EXPECT_EQ(Data().Party->Get(PartyType::PARTY_NORMAL), hunting);
  EXPECT_EQ(Data().Party->Get(PartyType::PARTY_BOSS), boss);
  TapToBossParty();
  Wait("Com_PartySetting_Enemy");
  EXPECT_EQ(PartyMembers(window->PartySet()), boss);
}

// A level that opens a slot gives it to her strongest hero not in the party yet and not away at a job, in each party
// she has set: the hunt's screen and the next login find them there. A slot she had left empty before stays so.
TEST_F(Party, ASlotThatOpensTakesHerStrongestNotYetInItNorAtAJob) {
  List<int> heroes;
  Edit([&](server::Call& call) {
    // One level short of the sixth slot and one point of experience short of that level, so what
    // the chest gives is enough to open it.
    call.user.lv = call.constants.PartySlot_Btl_ReqLv_6 - 1;
    call.user.exp = call.tables.UserLv()[call.user.lv]->Exp - 1;
    List<Ref<CharProto>> byPower = call.account.sub_char_info;
    std::ranges::sort(byPower, std::greater{},
                      [](const auto& hero) { return std::pair(hero->char_param->battle_point, hero->char_id); });
    for (const auto& hero : byPower) heroes.push_back(hero->char_id);
    const auto setParty = [&](PartyType type, List<int> members) {
      FindOrAdd(call.account.party_info, &PartyProto::party_type, type)->char_id_list = std::move(members);
    };
    // One hero joins each of the first two. The hunt party passes over heroes[0], away at a job,
    // and heroes[2], already in, and takes heroes[1]; the arena party has heroes 0, 3 and 4 and
    // also takes heroes[1]. The party of the main character alone gets nobody.
    setParty(PartyType::PARTY_NORMAL, {main, heroes[2]});
    setParty(PartyType::PARTY_PVP, {main, heroes[0], heroes[3], heroes[4]});
    setParty(PartyType::PARTY_LAND_WAR_ATTACK, {main});
    // Her strongest is away at a job; the next ones work nowhere.
    for (const auto& job : call.account.alba_list) {
      std::erase_if(job->char_id_list, [&](int id) { return heroes.IndexOf(id) >= 0 && heroes.IndexOf(id) < 5; });
    }
    const auto& job = call.account.alba_list.front();
    job->is_run = true;
    // The job has to be still running when the level comes, so it ends a whole day later.
    job->alba_end_at = call.now + server::kSecondsPerDay;
    job->char_id_list = {heroes[0]};
  });
  ASSERT_GE(heroes.Count(), 5);
  Restart();
  Tap("Hunt");
  Tap("Chest");
  Tap("Char_Levelup/Ok");
  Tap("PopUp_LevelOpenings/Ok");
  Tap("OnBtnOK");
  const List<int> hunting{main, heroes[2], heroes[1]};
  const List<int> arena{main, heroes[0], heroes[3], heroes[4], heroes[1]};
  Tap("Party");
  Wait("Hunt_PartySetting");
  window = Ui().FindByClass<KeUIBattlePartySetting>();
  EXPECT_EQ(PartyMembers(window->PartySet()), hunting);
  EXPECT_EQ(Data().Party->Get(PartyType::PARTY_PVP), arena);

  Restart();
  EXPECT_EQ(Data().Party->Get(PartyType::PARTY_NORMAL), hunting);
  EXPECT_EQ(Data().Party->Get(PartyType::PARTY_PVP), arena);
  EXPECT_EQ(Data().Party->Get(PartyType::PARTY_LAND_WAR_ATTACK), List<int>{main});
}

// Her power is one figure: the header follows a new hunt party at once, wherever she goes next, and her row in her
// guild's members list, which the server counts, reads the same.
TEST_F(Party, TheHeaderAndHerGuildRowFollowANewHuntPartyAtOnce) {
  const auto shownPower = [this] { return Wait("m_txBattlePoint")->Get<Text>()->PlainText(); };
  const std::string before = ToNumberString(Data().GetPartyBattlePoint(PartyType::PARTY_NORMAL));
  EXPECT_EQ(shownPower(), before);
  Tap("Hunt");
  Tap("Party");
  Wait("Hunt_PartySetting");
  Tap("Slot1");
  Tap("Save");
  Tap("OnBtnOK");
  WaitUntilGone("Hunt_PartySetting");
  const std::string after = ToNumberString(Data().GetPartyBattlePoint(PartyType::PARTY_NORMAL));
  ASSERT_NE(after, before);

  Tap("Guild");
  Tap("OnBtnMemberList");
  WaitUntil([&] { return shownPower() == after; }, "the header's new power");
  const std::string& name = Data().User->Name.Value();
  WaitUntil(
      [&] {
        // Her cell reads her level, her name, then her power.
        const auto texts = Wait("m_ScvMember")->GetAllInChildren<Text>();
        // Stops one short of the end, as the text after the name is read too. While her row is not
        // there yet the answer is false and the wait goes on.
        for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
          if (texts[i]->PlainText() == name) return texts[i + 1]->PlainText() == after;
        }
        return false;
      },
      "her row with the same power");
}

TEST_F(Party, ApplyingSavesOnlyWhatChangedAndWhatTheServerTook) {
  const List<int> before = Data().Party->Get(PartyType::PARTY_GUILD_WAR);
  OpenPlainParty(PartyType::PARTY_GUILD_WAR);
  Tap("OnBtnAutoSetting");
  DragAndDrop(Slot(0), Slot(1));
  const List<int> party = window->PartySet();
  // Refuses the next save only: the window stays open with its party, the client's data stays as
  // it was, and the same button saves at the second try.
  Hooks().Fail<PartyUpdateReq>(KTResult::KTR_LAND_WAR_BAD_BATTLE_COUNT);
  Tap("Save");
  WaitForText("cannot be changed");
  EXPECT_EQ(Data().Party->Get(PartyType::PARTY_GUILD_WAR), before);
  Tap("Save");
  WaitUntilGone("Plain");

  Restart();
  OpenPlainParty(PartyType::PARTY_GUILD_WAR);
  EXPECT_EQ(window->PartySet(), party);
  Tap("Save");
  WaitUntilGone("Plain");
  // The refused save and the one that was taken; the last Save changed nothing and sent nothing.
  EXPECT_EQ(Hooks().Count<PartyUpdateReq>(), 2);
}

TEST_F(Party, TheFallenOfTheDefenseWarAreLeftOut) {
  const int fallen = Data().SubChars[0]->CharId, standing = Data().SubChars[1]->CharId;
  Data().Party->PositionSet[PartyType::PARTY_DEFENSE_WAR] = {main, fallen, standing};
  // The first entry has no life_play and so counts as fallen; the one with 1 stays and moves up
  // into the gap.
  OpenPlainParty(PartyType::PARTY_DEFENSE_WAR,
                 {Share(EntryProto{.char_id = fallen}), Share(EntryProto{.char_id = standing, .life_play = 1})});
  EXPECT_THAT(window->PartySet(), ElementsAre(main, standing, 0, 0, 0, 0));
}

TEST_F(Party, DecksAreEditedNamedCopiedKeptAndLoaded) {
  OpenDecks();
  TapOnDeck("Deck 2", "btnSetting");
  const int member = Listed(4)->CharId;
  Tap("Listed4");
  Tap("OnBtnApplyPartySetting");
  TapOnDeck("Deck 2", "RenameDeck");
  // These 19 characters are refused and the box stays open, so the next name goes into the same
  // field.
  EnterName("Far too long a name");
  WaitForText("too long");
  EnterName("Hunters");
  Wait("Hunters");
  TapOnDeck("Hunters", "btnCopy");
  Tap("Group 2");
  TapOnDeck("Deck 3", "btnPaste");
  WaitUntil([&] { return !DeckButton("Deck 3", "btnPaste")->IsInteractable(); });
  Tap("RenameGroup");
  EnterName("Bosses");
  Wait("Bosses");

  Restart();
  EXPECT_EQ(Data().Deck->GetDeck(1, 2)->deck_name, "Hunters");
  OpenBossParty({});
  Tap("OnBtnMyDeck");
  Tap("Bosses");
  // In the second group just Deck 3 was filled, and an empty deck cannot be loaded.
  EXPECT_FALSE(DeckButton("Deck 2", "btnLoad")->IsInteractable());
  TapOnDeck("Deck 3", "btnLoad");
  EXPECT_THAT(window->PartySet(), ElementsAre(main, member, 0, 0, 0, 0));

  // The pooled window is for editing again.
  Tap("BossBattle_PartySetting/Close");
  Tap("OnBtnCharacter");
  Tap("MyDeck");
  Wait("Hunters");
  TapOnDeck("Hunters", "btnRemove");
  Tap("OK");
  Wait("Deck 2");
  Restart();
  EXPECT_THAT(Deck(1, 2), IsEmpty());
  EXPECT_EQ(Data().Deck->GetDeck(1, 2)->deck_name, "");
}

TEST_F(Party, ARefusedDeckStaysAsItWas) {
  OpenDecks();
  Tap("OnClickSort");
  TapOnDeck("Deck 5", "btnSetting");
  Hooks().Fail<DeckUpdateReq>(KTResult::BadParameter);
  Tap("OnBtnApplyPartySetting");
  Tap("OK");
  EXPECT_THAT(Deck(1, 5), IsEmpty());
  // Only one request was made to fail, so the same window saves now. The deck opened with the main
  // character alone, which is enough for a deck to keep.
  Tap("OnBtnApplyPartySetting");
  Wait("Deck 5");
  EXPECT_THAT(Deck(1, 5), ElementsAre(main));
  EXPECT_TRUE(DeckButton("Deck 5", "btnCopy")->IsInteractable());
}

TEST_F(Party, ARefilledCardRunsOnlyItsLastAction) {
  const auto card = KeAssetManager::Instance().GetAsset<KeUISDeckInfo>(EAssetType::UI, KeDefine::ITEM_ICON_DECK_INFO,
                                                                       Ui().GetUIRoot(EUIOpenType::Notice));
  List<int> tapped;
  // A card is used over again, so filling it must undo the lock and replace the first action
  // rather than add a second.
  card->SetLock();
  card->SetDeckInfo(Data().MainChar, 1, [&] { tapped.push_back(1); });
  card->SetDeckInfo(Data().SubChars[0], 1, [&] { tapped.push_back(2); });
  Tap("Com_Icon_Deck_Info/Details");
  EXPECT_THAT(tapped, ElementsAre(2));
}

using PartyServer = test::ServerTest;

// Refused in turn: group 4, deck 0, an unknown character, a deck name of 11 characters, an empty
// group name and a party update with nothing set.
TEST_F(PartyServer, RefusesDecksBeyondTheLimits) {
  EXPECT_EQ(Send(DeckUpdateReq{4, 1, {}}).result, KTResult::BadParameter);
  EXPECT_EQ(Send(DeckUpdateReq{1, 0, {}}).result, KTResult::BadParameter);
  EXPECT_EQ(Send(DeckUpdateReq{1, 1, {987654}}).result, KTResult::KTR_INVALID_CHAR_ID);
  EXPECT_EQ(Send(DeckNameUpdateReq{1, 1, "Eleven long"}).result, KTResult::BadParameter);
  EXPECT_EQ(Send(DeckGroupNameUpdateReq{1, ""}).result, KTResult::BadParameter);
  EXPECT_EQ(Send(PartyUpdateReq{}).result, KTResult::BadParameter);
}

}  // namespace
}  // namespace kest
