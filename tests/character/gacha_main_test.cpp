#include "character/gacha/gacha_main.h"

#include <iostream>
#include <set>

#include "character/gacha/gacha_btn_pick.h"
#include "character/gacha/gacha_cell.h"
#include "character/gacha/gacha_effect.h"
#include "character/gacha/gacha_gem_effect.h"
#include "character/gacha/gacha_reward.h"
#include "character/gacha/gacha_reward_info.h"
#include "character/gacha/get_char.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/shop/gacha_data.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "protocol/character_item/sub_char.h"
#include "protocol/core/change.h"
#include "protocol/shop_event/gacha.h"
#include "server/server_rules/holdings.h"
#include "shop/currency/shop_main.h"
#include "support/game_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/gacha_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "title/platform/stand_in.h"

namespace kest {
namespace {

using Info = KeUIGachaMain::GachaInfo;

constexpr int kRegular = 1;
constexpr int kSsrCharacter = 1010;
constexpr int kUrCharacter = 1012;

Ref<ItemChangeBaseProto> PieceChange(int pieceId, int added, int total) {
  return Share(ItemChangeBaseProto{.char_piece_change = Share(CharPieceChangeProto{pieceId, added, total})});
}

class GachaMain : public test::GameTest {
 protected:
  GachaMain() {
    Login();
    Tap("OnBtnGacha");
    Wait("Cells");
    WaitUntil([] { return !Gacha()->GachaInfos().empty(); }, "the gachas to be listed");
  }

  static Handle<KeUIGachaMain> Gacha() { return KeUIManager::Instance().FindByClass<KeUIGachaMain>(); }
  static Handle<KeUIGachaReward> Reward() { return KeUIManager::Instance().FindByClass<KeUIGachaReward>(); }

  // Through the arrows, as a player would.
  void Select(GachaType type, int id) {
    for (int i = 0; i <= Gacha()->GachaInfos().Count(); ++i) {
      if (Gacha()->Selected() == Info{type, id}) {
        Wait("Cells");
        return;
      }
      Tap("ArrowRight");
      WaitUntil([this] { return !Visible("ScreenLock"); });
    }
    FAIL() << "the gacha is not listed";
  }

  // A confirmed pick, its cut-scene skipped and its gems opened.
  void Pull(std::string_view button) {
    Tap(std::string(button) + "/BtnPick");
    Tap("Buy");
    Tap("BtnSkip");
    OpenEverything();
  }

  // Ends once the window offers its way on. A character that the pull completes is presented on the way.
  void OpenEverything() {
    WaitUntil(
        [this] {
          // Whether gems are left to open, or a character is completed, depends on the draw.
          if (Reward() && Visible("BtnOpenAll")) TryTap("BtnOpenAll");
          if (Visible("GetChar")) TryTap("GetChar/OnBtnClose");
          return Reward() && Reward()->IsAllowedBackNavigation() && !Reward()->IsLocked();
        },
        "the rewards to be shown");
  }

  // A gem whose pieces complete a character presents her before the window takes taps again.
  void CloseAnyPresentation() {
    WaitUntil(
        [this] {
          if (Visible("GetChar")) TryTap("GetChar/OnBtnClose");
          return Reward() && !Reward()->IsLocked() && !Visible("GetChar");
        },
        "the window to take taps after the gem");
  }

  void CloseRewards() {
    Tap("Ok");
    Step(1);
  }

  // The tutorial's event summon, then the preview of its mileage's first reward.
  void OpenMileagePreviewAfterASummon() {
    Select(GachaType::GachaEvent, KeTableManager::Instance().GameConstant()->TutoGachaEventId);
    Pull("BtnPickLeft");
    CloseRewards();
    Tap("Mileage/Points/Point");
  }
};

TEST_F(GachaMain, EveryKindIsListedInItsOrderAndTheArrowsGoRound) {
  const auto& tables = KeTableManager::Instance();
  const List<Info> expected = {{GachaType::GachaOnce, tables.GachaOnce().Get(0)->Id},
                               {GachaType::GachaAd, 1},
                               {GachaType::GachaAd, 2},
                               {GachaType::GachaEvent, tables.GameConstant()->TutoGachaEventId},
                               {GachaType::GachaRegular, kRegular},
                               {GachaType::GachaEquip, tables.GachaEquip().Get(0)->GachaEquGrp}};
  EXPECT_EQ(Gacha()->GachaInfos(), expected);
  EXPECT_EQ(Gacha()->Selected(), expected[0]);
  Tap("ArrowLeft");
  WaitUntil([&] { return Gacha()->Selected() == expected.back(); });
  Wait("Cells/Gacha_Cell_Equip/BtnPickMulti");
  Tap("ArrowRight");
  WaitUntil([&] { return Gacha()->Selected() == expected[0]; });
  Wait("Cells/Gacha_Cell_Once/BtnPickOnce");
}

// The welcome's banner shows her own daughter, whatever she carries, and swiping away and back keeps her.
TEST_F(GachaMain, TheWelcomeBannerShowsHerOwnDaughter) {
  const auto& data = KeDataManager::Instance();
  const auto show = KeDataManager::GetCharShow(data.MainChar->CharId, data.MainChar->Job, data.User->AvatarId.Value());
  ASSERT_TRUE(show);
  ASSERT_FALSE(show->IllustPartyRaid.ends_with("_Bow1")) << "the banner's own figure would pass";
  const auto figure = [this] { return Wait("Gacha_Banner_Once1/imgInfo")->Get<Image>()->GetSprite(); };
  EXPECT_EQ(figure(), Sprite::Load(show->IllustPartyRaid));
  Tap("ArrowRight");
  WaitUntil([] { return Gacha()->Selected().type != GachaType::GachaOnce; });
  Tap("ArrowLeft");
  WaitUntil([] { return Gacha()->Selected().type == GachaType::GachaOnce; });
  EXPECT_EQ(figure(), Sprite::Load(show->IllustPartyRaid));
}

TEST_F(GachaMain, ASummonPlaysItsCutSceneOpensItsGemsAndOffersToPickAgain) {
  Select(GachaType::GachaRegular, kRegular);
  const auto row = KeTableManager::Instance().GachaRegular()[kRegular];
  const auto dia = Data().User->DiaTotal.Value();
  Tap("BtnPickLeft/BtnPick");
  Tap("Buy");
  const Handle<Node> root = Ui().UIRootGacha();
  WaitUntil([&] { return root->IsActive(); }, "the cut-scene");
  ASSERT_TRUE(root->IsActive());
  EXPECT_TRUE(root->Get<KeUIGachaEffect>()->IsPlaying());
  EXPECT_TRUE(Visible("BtnSkip"));
  EXPECT_EQ(Hooks().Last<GachaRegularPickReq>()->pick_type, GachaPickType::SalePick);
  EXPECT_EQ(Data().User->DiaTotal.Value(), dia - row->SaleCostVal);
  // The cell's balance follows at once, not only once the results have gone.
  const auto shownFree = [] {
    const auto cell = Gacha()->GetNode()->GetInChildren<KeUISGachaCellRegular>(Include::Inactive)->GetNode();
    for (const auto& label : cell->GetAllInChildren<Text>(Include::Inactive)) {
      if (label->GetNode()->Name() == "txtDiaFree") return label->PlainText();
    }
    return std::string();
  };
  EXPECT_EQ(shownFree(), ToNumberString(Data().User->DiaFree.Value()));
  // The clip ends by itself, then the window's one gem opens by itself too.
  WaitUntil([] { return Reward() && Reward()->IsAllowedBackNavigation(); }, "the rewards", 30);
  EXPECT_EQ(Reward()->PendingGems(), 0);
  // Nothing is left to skip behind the results.
  EXPECT_FALSE(Visible("BtnSkip"));

  // Picking again replaces the window with the next pull's.
  CloseAnyPresentation();
  ASSERT_TRUE(Visible("BtnPickAgain"));
  Tap("BtnPickAgain/BtnPick");
  Tap("Buy");
  WaitUntil([&] { return root->Get<KeUIGachaEffect>()->IsPlaying(); }, "the next cut-scene");
  EXPECT_EQ(Hooks().Count<GachaRegularPickReq>(), 2);
  EXPECT_FALSE(Reward() && Reward()->IsOpened());
  EXPECT_TRUE(Visible("BtnSkip"));
  Tap("BtnSkip");
  OpenEverything();
  // The gacha draws itself afresh as the results close, though the pick again opened them: the record that its sale
  // counts changes behind its back meanwhile.
  Data().Gacha->GetUserGachaRegularData(kRegular)->sale_buy_cnt = 0;
  CloseRewards();
  EXPECT_FALSE(root->IsActive());
  const Handle<Node> cell = Wait("Cells/Gacha_Cell_Regular");
  const auto sale = cell->GetAllInChildren<KeUISGachaBtnPick>().Find(
      [](const auto& button) { return button->GetNode()->Name() == "BtnPickLeft"; });
  ASSERT_TRUE(sale);
  WaitUntil([&] { return sale->Data().ownBuyCount == 0; }, "the sale's count redrawn");
}

// Without its cut-scene a pull is still shown: what it gave opens over the gacha window.
TEST_F(GachaMain, APullWhoseCutSceneIsMissingIsShownAsGains) {
  Select(GachaType::GachaRegular, kRegular);
  Ui().UIRootGacha()->Get<KeUIGachaEffect>()->DestroyNow();
  const auto dia = Data().User->DiaTotal.Value();
  Tap("BtnPickLeft/BtnPick");
  Tap("Buy");
  Wait("PopUp_Com_GetReward");
  EXPECT_LT(Data().User->DiaTotal.Value(), dia);
  EXPECT_FALSE(Ui().UIRootGacha()->IsActive());
  Tap("PopUp_Com_GetReward/Ok");
  Wait("Cells/Gacha_Cell_Regular");
}

TEST_F(GachaMain, TenGemsOpenOneByOneOrAllAtOnce) {
  Select(GachaType::GachaRegular, kRegular);
  Server().game.Edit([](server::Call& call) {
    const int ticket = call.tables.GachaRegular()[kRegular]->CostMaterial;
    FindOrAdd(call.account.materials, &MaterialProto::material_id, ticket)->count = 0;
  });
  Restart();
  Tap("OnBtnGacha");
  Select(GachaType::GachaRegular, kRegular);
  Tap("BtnPickRight/BtnPick");
  Tap("Buy");
  Tap("BtnSkip");
  Wait("BtnOpenAll");
  EXPECT_EQ(Hooks().Last<GachaRegularPickReq>()->pick_type, GachaPickType::MultiPick);
  const int gems = Reward()->PendingGems();
  ASSERT_GT(gems, 1);
  Tap("Slot1/Gacha_Gem_Effect");
  WaitUntil([&] { return Reward()->PendingGems() == gems - 1; });
  EXPECT_FALSE(Reward()->IsAllowedBackNavigation());
  CloseAnyPresentation();
  Tap("BtnOpenAll");
  OpenEverything();
  EXPECT_EQ(Reward()->PendingGems(), 0);
  // A name may take two lines under its icon, clear of the row below and inside the grid.
  constexpr int kColumns = 4;
  constexpr int kSlots = 10;
  const float gridBottom = Wait("Slot1")->Parent()->WorldRect().min.y;
  for (int slot = 1; slot <= kSlots; ++slot) {
    SCOPED_TRACE(slot);
    // A reward without a name of its own, such as gold, shows none.
    const Handle<Node> name = Visible(Format("Slot{0}/Name", slot));
    if (!name) continue;
    EXPECT_GE(name->WorldRect().min.y, gridBottom);
    const Handle<Node> below = Visible(Format("Slot{0}/Main", slot + kColumns));
    if (!below) continue;
    EXPECT_TRUE(name->WorldRect().Intersection(below->WorldRect()).IsEmpty());
  }
  Back();
  Step(1);
  EXPECT_FALSE(Reward());
}

TEST_F(GachaMain, TicketsReplaceThePriceWhileThereAreEnough) {
  Select(GachaType::GachaRegular, kRegular);
  const auto row = KeTableManager::Instance().GachaRegular()[kRegular];
  const auto tickets = Data().Material->GetCount(row->CostMaterial);
  ASSERT_GE(tickets, row->MultiCostMatVal);
  Pull("BtnPickCenter");
  EXPECT_EQ(Hooks().Last<GachaRegularPickReq>()->pick_type, GachaPickType::TicketPick);
  EXPECT_EQ(Data().Material->GetCount(row->CostMaterial), tickets - 1);
}

TEST_F(GachaMain, ARefusedPickIsNotOneToRepeat) {
  Select(GachaType::GachaRegular, kRegular);
  const auto refused = Hooks().Fail<GachaRegularPickReq>(KTResult::NeedDia);
  Tap("BtnPickLeft/BtnPick");
  Tap("Buy");
  Tap("OnBtnOk");
  EXPECT_FALSE(Ui().UIRootGacha()->IsActive());
  Pull("BtnPickCenter");
  EXPECT_EQ(Hooks().Count<GachaRegularPickReq>(), 2);
}

// The best character grade drawn, in the main or the bonus list, chooses the cut-scene's effects.
TEST_F(GachaMain, TheBestCharacterDrawnChoosesTheEffects) {
  Select(GachaType::GachaRegular, kRegular);
  struct Case {
    int character;
    bool inBonus;
    CharGradeType grade;
    const char* flare;
  };
  for (const Case& drawn : {Case{kSsrCharacter, true, CharGradeType::CGT_SSR, "FlareSSR"},
                            Case{kUrCharacter, false, CharGradeType::CGT_UR, "FlareUR"}}) {
    SCOPED_TRACE(drawn.flare);
    const int had = Data().CharPiece->GetCount(drawn.character);
    // The server's own draw could hold a better character by its dice: only this one's pieces are drawn.
    const auto amended = Hooks().Amend<GachaRegularPickReq>([&](GachaRegularPickRes& res) {
      for (auto* list : {&res.item_change_list, &res.multi_bonus_item_change_list}) {
        std::erase_if(*list, [](const auto& change) { return change && change->char_piece_change; });
      }
      (drawn.inBonus ? res.multi_bonus_item_change_list : res.item_change_list)
          .push_back(PieceChange(drawn.character, 1, had + 1));
    });
    Tap("BtnPickCenter/BtnPick");
    Tap("Buy");
    WaitUntil([] { return KeUIManager::Instance().UIRootGacha()->Get<KeUIGachaEffect>()->IsPlaying(); });
    EXPECT_EQ(Ui().UIRootGacha()->Get<KeUIGachaEffect>()->ShowGradeType(), drawn.grade);
    EXPECT_TRUE(Ui().UIRootGacha()->Find(std::string("Flares/") + drawn.flare)->IsActive());
    Tap("BtnSkip");
    OpenEverything();
    CloseRewards();
  }
}

// A pull that brings the pieces of a missing character makes it there and then, and presents it.
TEST_F(GachaMain, APullThatCompletesAMissingCharacterPresentsIt) {
  Select(GachaType::GachaRegular, kRegular);
  const auto piece = KeTableManager::Instance().ItemPieceChar().Find(
      [](const auto& row) { return row->MixResult != 0 && !Data().GetCharById(row->MixResult); });
  ASSERT_TRUE(piece);
  const int had = Data().CharPiece->GetCount(piece->Id);
  Server().game.Edit([&](server::Call& call) { server::Grant(call, RwdType::CharPiece, piece->Id, piece->MixCount); });
  GachaRegularPickRes pulled;
  pulled.item_change_list.push_back(PieceChange(piece->Id, piece->MixCount, had + piece->MixCount));
  const auto faked = Hooks().Override<GachaRegularPickReq>(pulled);
  Tap("BtnPickCenter/BtnPick");
  Tap("Buy");
  Tap("BtnSkip");
  Wait("OnClickShare");
  EXPECT_EQ(Hooks().Last<CharSubSummonReq>()->char_id, piece->MixResult);
  EXPECT_TRUE(Data().GetCharById(piece->MixResult));
  EXPECT_TRUE(Reward()->IsLocked());
  Tap("GetChar/OnBtnClose");
  OpenEverything();
  EXPECT_EQ(Hooks().Count<CharSubSummonReq>(), 1);
  CloseRewards();
  EXPECT_FALSE(Reward());
}

// Two missing characters in one pull are presented one after the other, each alone on the screen.
TEST_F(GachaMain, APullThatCompletesTwoCharactersPresentsThemInTurn) {
  Select(GachaType::GachaRegular, kRegular);
  const auto missing = KeTableManager::Instance().ItemPieceChar().FindAll(
      [](const auto& row) { return row->MixResult != 0 && !Data().GetCharById(row->MixResult); });
  ASSERT_GE(missing.Count(), 2);
  GachaRegularPickRes pulled;
  for (const auto& piece : {missing[0], missing[1]}) {
    Server().game.Edit(
        [&](server::Call& call) { server::Grant(call, RwdType::CharPiece, piece->Id, piece->MixCount); });
    pulled.item_change_list.push_back(
        PieceChange(piece->Id, piece->MixCount, Data().CharPiece->GetCount(piece->Id) + piece->MixCount));
  }
  const auto faked = Hooks().Override<GachaRegularPickReq>(pulled);
  const auto presentations = [] {
    return Ui()
        .Windows()
        .Where([](const KeUIWindowRef& window) {
          return window.IsActiveInHierarchy() && window.GetNode()->Name().starts_with("GetChar");
        })
        .Count();
  };
  Tap("BtnPickCenter/BtnPick");
  Tap("Buy");
  Tap("BtnSkip");
  TryTap("BtnOpenAll");  // a pull of one gem opens it by itself
  // Each presentation shows her figure alone, not over the ones before.
  std::set<std::string> expectedFigures;
  for (const auto& piece : {missing[0], missing[1]}) {
    expectedFigures.insert(KeTableManager::Instance().Character()[piece->MixResult]->Prefab);
  }
  std::set<std::string> figuresShown;
  for (int presented = 0; presented < 2; ++presented) {
    SCOPED_TRACE(presented);
    Wait("OnClickShare");
    Step(3);
    EXPECT_EQ(presentations(), 1);
    const auto figures = Wait("GetChar/trSpine")->Children().Where([](const auto& child) { return child->IsActive(); });
    ASSERT_EQ(figures.Count(), 1);
    figuresShown.insert(Replace(figures[0]->Name(), "(Clone)", ""));
    Tap("GetChar/OnBtnClose");
  }
  EXPECT_EQ(figuresShown, expectedFigures);
  OpenEverything();
  EXPECT_EQ(Hooks().Count<CharSubSummonReq>(), 2);
}

// A refused summon leaves the reward as pieces, and the window goes on to its end.
TEST_F(GachaMain, ARefusedSummonLeavesThePiecesAndAWayOut) {
  Select(GachaType::GachaRegular, kRegular);
  const auto piece = KeTableManager::Instance().ItemPieceChar().Find(
      [](const auto& row) { return row->MixResult != 0 && !Data().GetCharById(row->MixResult); });
  ASSERT_TRUE(piece);
  GachaRegularPickRes pulled;
  pulled.item_change_list.push_back(PieceChange(piece->Id, piece->MixCount, piece->MixCount));
  const auto faked = Hooks().Override<GachaRegularPickReq>(pulled);
  const auto refused = Hooks().Fail<CharSubSummonReq>(KTResult::BadParameter);
  Tap("BtnPickCenter/BtnPick");
  Tap("Buy");
  Tap("BtnSkip");
  Tap("OnBtnOk");
  OpenEverything();
  EXPECT_FALSE(Data().GetCharById(piece->MixResult));
  EXPECT_FALSE(Ui().FindByClass<KeUIGacha>());
  Wait("Slot1/Icon_Item_CharPiece");
  CloseRewards();
  EXPECT_FALSE(Reward());
}

// Without a period it goes once bought. Its page stays, sold out and with its mark lit, while the screen is open; the
// next opening leaves it out.
TEST_F(GachaMain, AOneTimeGachaIsBoughtOnce) {
  const int once = KeTableManager::Instance().GachaOnce().Get(0)->Id;
  const List<Info> offered = Gacha()->GachaInfos();
  Pull("BtnPickOnce");
  EXPECT_EQ(Hooks().Last<GachaOncePickReq>()->meta_id, once);
  EXPECT_FALSE(Visible("BtnPickAgain"));
  CloseRewards();
  WaitForText("Sold out");
  EXPECT_EQ(Gacha()->GachaInfos(), offered);
  EXPECT_TRUE(Visible("Marks/Mark1/Select"));
  Tap("ArrowRight");
  Wait("Marks/Mark2/Select");
  Tap("ArrowLeft");
  Wait("Marks/Mark1/Select");
  WaitForText("Sold out");

  Back();
  Tap("OnBtnGacha");
  WaitUntil([&] { return Gacha() && Gacha()->GachaInfos().Count() == offered.Count() - 1; }, "the list without it");
  EXPECT_FALSE(Gacha()->GachaInfos().Contains(Info{GachaType::GachaOnce, once}));
  Wait("Marks/Mark1/Select");
  EXPECT_FALSE(Visible("Marks/Mark" + std::to_string(offered.Count())));
}

TEST_F(GachaMain, TheAdvertGachaPaysAfterTheAdvertAndThenWaits) {
  StandIn::TheScript().advert = StandIn::Outcome::Succeed;
  Select(GachaType::GachaAd, 2);
  Tap("BtnWatchAd");
  Tap("BtnSkip");
  OpenEverything();
  EXPECT_EQ(Hooks().Last<GachaAdPickReq>()->meta_id, 2);
  EXPECT_FALSE(Visible("BtnPickAgain"));
  CloseRewards();
  Wait("Cells/Gacha_Cell_Ad/Buttons/Refresh");
  EXPECT_TRUE(Data().Gacha->GetUserGachaAdData(2)->last_buy_at > 0);
}

TEST_F(GachaMain, AnEventPullAddsMileageAndPaysItsBoxes) {
  const int event = KeTableManager::Instance().GameConstant()->TutoGachaEventId;
  Select(GachaType::GachaEvent, event);
  const auto definition = Data().Gacha->GetGachaEventData(event);
  ASSERT_TRUE(definition);
  const int before = Data().Gacha->GetUserGachaEventData(event)->mileage;
  Pull("BtnPickRight");
  const int pulls = definition->multi_mat_cnt;
  EXPECT_EQ(Data().Gacha->GetUserGachaEventData(event)->mileage, before + definition->mileage * pulls);
  WaitForText("+" + std::to_string(definition->mileage * pulls));
  // The first box lies within this pull's reach, and says how much it holds.
  Wait("Mileage/Icon_Item_Diamond");
  const auto count = Visible("Mileage/Icon_Item_Diamond/Sub/Count");
  ASSERT_TRUE(count);
  EXPECT_FALSE(count->Get<Text>()->GetText().empty());
}

// What the reveal shows later (the bonus, the mileage, the pick again or the hint to go back) has its room from the
// start: the popup keeps its size, so its OK never moves under her finger.
TEST_F(GachaMain, TheResultsKeepTheirSizeAsTheyAreRevealed) {
  const struct {
    GachaType type;
    int id;
    std::string_view button;
  } pulls[] = {{GachaType::GachaRegular, kRegular, "BtnPickLeft"},
               {GachaType::GachaEvent, KeTableManager::Instance().GameConstant()->TutoGachaEventId, "BtnPickRight"}};
  for (const auto& pull : pulls) {
    SCOPED_TRACE(pull.button);
    Select(pull.type, pull.id);
    Tap(std::string(pull.button) + "/BtnPick");
    Tap("Buy");
    Tap("BtnSkip");
    WaitUntil([] { return Reward() && Reward()->IsOpened(); }, "the results");
    const Handle<Node> panel = Wait("Ok")->Parent()->Parent();
    // The layout takes its first frame; the bonus comes well after it.
    Step(0.1);
    const Vec2 size = panel->Size();
    OpenEverything();
    EXPECT_EQ(panel->Size(), size);
    CloseRewards();
  }
}

// The names under the pieces, on up to two lines, stay inside their well and clear of the lines that follow.
TEST_F(GachaMain, PieceNamesKeepClearOfTheLinesBelow) {
  const int event = KeTableManager::Instance().GameConstant()->TutoGachaEventId;
  const struct {
    GachaType type;
    int id;
    std::string_view button;
  } pulls[] = {{GachaType::GachaEvent, event, "BtnPickCenter"},
               {GachaType::GachaEvent, event, "BtnPickRight"},
               {GachaType::GachaOnce, KeTableManager::Instance().GachaOnce().Get(0)->Id, "BtnPickOnce"}};
  for (const auto& pull : pulls) {
    SCOPED_TRACE(pull.button);
    Select(pull.type, pull.id);
    Pull(pull.button);
    List<Handle<Node>> names;
    for (int slot = 1; slot <= 10; ++slot) {
      if (const auto name = Visible(Format("Slot{0}/Name", slot))) names.push_back(name);
    }
    const int inGrid = names.Count();
    for (int bonus = 1; bonus <= 2; ++bonus) {
      if (const auto name = Visible(Format("Bonus{0}/Name", bonus))) names.push_back(name);
    }
    ASSERT_GT(inGrid, 0);
    const float gridBottom = Wait("Slot1")->Parent()->WorldRect().min.y;
    for (int i = 0; i < names.Count(); ++i) {
      SCOPED_TRACE(i);
      if (i < inGrid) EXPECT_GE(names[i]->WorldRect().min.y, gridBottom);
      for (const auto& after : {Visible("MileageGained"), Visible("CloseDesc")}) {
        if (after) EXPECT_TRUE(names[i]->WorldRect().Intersection(after->WorldRect()).IsEmpty());
      }
    }
    CloseRewards();
  }
}

// Coming back to the event draws its mileage marks again, from the same hidden mark.
TEST_F(GachaMain, TheEventsMileageIsDrawnAgainOnEachVisit) {
  const int event = KeTableManager::Instance().GameConstant()->TutoGachaEventId;
  const auto marks = [this] { return static_cast<int>(Wait("Mileage/Points")->ChildCount()); };
  Select(GachaType::GachaEvent, event);
  const int first = marks();
  ASSERT_GT(first, 1);
  Tap("ArrowRight");
  Step(1);
  Select(GachaType::GachaEvent, event);
  Step(1);
  EXPECT_EQ(marks(), first);
  Wait("Mileage/Points/Point(Clone)");
}

TEST_F(GachaMain, TheChosenEquipmentGachaIsTheOnePulled) {
  const auto& rows = KeTableManager::Instance().GachaEquip();
  const auto second = rows.Get(1);
  Select(GachaType::GachaEquip, second->GachaEquGrp);
  Tap("GachaEquip" + std::to_string(second->Id));
  EXPECT_EQ(Data().Gacha->GetLastSelectedGachaEquipId(second->GachaEquGrp), second->Id);
  Pull("BtnPickMulti");
  EXPECT_EQ(Hooks().Last<GachaEquipPickReq>()->meta_id, second->Id);
  EXPECT_EQ(Ui().UIRootGacha()->Get<KeUIGachaEffect>()->ShowGradeType(), CharGradeType::CGT_N);
}

TEST_F(GachaMain, TheRatesOfTheGachaOnScreenOpen) {
  Select(GachaType::GachaRegular, kRegular);
  Tap("Gacha_Cell_Regular/BtnReward");
  Wait("OnBtnRewardRatio");
  const auto preview = Ui().FindByClass<KeUIGachaRewardInfo>();
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GachaType, GachaType::GachaRegular);
  EXPECT_EQ(preview->GachaId, kRegular);
}

// The results' icons go back to the pool on the summons' own layer; the preview that takes them again is an ordinary
// window, so its tooltip must open where the player sees it.
TEST_F(GachaMain, AnIconReusedAfterASummonOpensItsTooltipInSight) {
  OpenMileagePreviewAfterASummon();
  const Handle<Node> icon = Wait("PopUp_Com_PreviewReward/Icon_Item_CharPiece");
  EXPECT_EQ(icon->Layer(), Ui().FindByClass<KeUIGachaMain>()->GetNode()->Layer());
  Tap("PopUp_Com_PreviewReward/Icon_Item_CharPiece");
  Wait("Tooltip_RwdItem");
}

// After a summon and the mileage's item tooltip, the window that the footer opens hangs below the summons, never below
// the tooltip, and so it opens again later without a complaint.
TEST_F(GachaMain, AWindowOpenedOverAnItemTooltipTakesTheTooltipsPlace) {
  OpenMileagePreviewAfterASummon();
  Tap("PopUp_Com_PreviewReward/Icon_Item_CharPiece");
  Step(0.5);
  Tap("PopUp_Com_PreviewReward/Ok");
  Step(0.5);

  Tap("Menu/Place/Shop");
  Wait("Shop_Main");
  const auto shop = Ui().FindByClass<KeUIShopMain>();
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->PrevWindow(), Ui().WindowOf<KeUIGachaMain>());
  Tap("Menu/Place/Home");
  Tap("m_uiItemShop");
  Wait("Shop_Main");
}

TEST_F(GachaMain, RandomTapsBreakNothingAndLeaveAWayBack) {
  Monkey(300, 7);
  Execute("lobby", std::cout);
}

}  // namespace
}  // namespace kest
