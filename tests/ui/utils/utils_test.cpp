/*
 * Checks the helper functions that screens share: texts for times and stats, sprites and item
 * icons, requirement checks, "new" marks, shortcuts and small node utilities. The fixture logs in
 * with sample data, and tests then alter table rows or the player's holdings directly before they
 * ask a helper for its answer. Texts and windows are looked up in the test window, after a step
 * where they need time to appear.
 */
#include <gmock/gmock.h>

#include "core/states/game_state_manager.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "engine/animation/animator.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "protocol/shop_event/pass.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "ui/utils/balance.h"
#include "ui/utils/display.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/new_marks.h"
#include "ui/utils/screen_rules.h"
#include "ui/utils/shortcuts.h"
#include "ui/utils/texts.h"

namespace kest {

// Stands in for a real item icon and writes down the calls it gets. ShowItem starts the notes
// afresh and the others append, so the text also shows the order of the calls.
struct NotingIcon : Component, KeItemIconView {
  void ShowItem(int itemId, std::int64_t count) override { notes = Format("{0}x{1}", itemId, count); }
  void SetSubInfoStyle(int styleIndex) override { notes += Format(" style {0}", styleIndex); }
  void SetSubInfoActive(bool active) override { notes += active ? " shown" : " hidden"; }
  using KeItemIconView::SetSubInfoActive;
  std::string notes;
};
// Registered by name so that a template can ask for it with script="NotingIcon".
KEST_REGISTER(NotingIcon, Component) {}

namespace {

using namespace KeUIUtils;
using testing::ElementsAre;

class UiUtils : public test::WindowTest {
 protected:
  // The list's length before the insertion serves as Idx, which keeps the items made here distinct
  // as long as none is removed. A wearer of 0 means that nobody wears the item.
  Ref<KeEquipItemData> Own(int equipId, int wearer = 0) {
    const auto item = MakeRef<KeEquipItemData>(equipId);
    item->Idx = std::to_string(data.Equip->Items.size());
    item->CharId = wearer;
    data.Equip->Items.push_back(item);
    return item;
  }

  // Members are initialised in the order declared, so the log-in runs before the tables are
  // fetched.
  KeDataManager& data = test::LogIn();
  KeTableManager& tables = KeTableManager::Instance();
};

TEST_F(UiUtils, TimesChangeUnitsAtTheirThresholds) {
  // The larger unit takes over at exactly 24 hours, not after it.
  EXPECT_EQ(ConvertRemainDateTime(TimeSpan(24, 0, 0)), "1d 00h");
  EXPECT_EQ(ConvertRemainDateTime(TimeSpan(1, 0, 0)), "01h 00m");
  EXPECT_EQ(ConvertRemainDateTime(TimeSpan(0, 1, 1)), "01m 01s");
  // The red warning starts at exactly one minute; one second more is still plain.
  EXPECT_EQ(ConvertRemainDateTime(TimeSpan(0, 1, 0)), "<color=#ff0000>01m 00s</color>");
  EXPECT_EQ(ConvertRemainDateTime(TimeSpan()), "");
  // Ages within half an hour are not told apart, so none of them claims to be just now.
  EXPECT_EQ(ConvertElapsedDateTime(TimeSpan(0, 12, 0)), "In the last 30m");
  EXPECT_EQ(ConvertElapsedDateTime(TimeSpan(0, 30, 0)), "In the last 30m");
  EXPECT_EQ(ConvertElapsedDateTime(TimeSpan(0, 31, 0)), "31m ago");
  // Here a full minute is still told in seconds.
  EXPECT_EQ(ConvertExpireDateTime(TimeSpan(0, 1, 0)), "60s left");
  EXPECT_EQ(ConvertExpireDateTime(TimeSpan(0, 0, -1)), "Expired");
  // Hours are not carried over into days.
  EXPECT_EQ(ConvertColonRemainDateTime(TimeSpan(100, 4, 5)), "100:04:05");
  EXPECT_EQ(ConvertTime(-5), "00:00:00");
  // 3700 seconds are 61 minutes 40 seconds, and the whole hour is dropped from the text.
  EXPECT_EQ(ConvertTime_Minite(3700), "01:40");
  // The calendar's days, Sunday first; one out of the week reads as Monday.
  for (const auto& [day, name] :
       std::vector<std::pair<int, std::string>>{{0, "Sun"}, {1, "Mon"}, {6, "Sat"}, {7, "Mon"}, {-1, "Mon"}}) {
    EXPECT_EQ(ConvertDayForWeekToString(day), name) << day;
  }
}

TEST_F(UiUtils, AStageLineRunsFromOneStageToTheNextAsClearedOrAhead) {
  const auto line = Node::Create("Line");
  Node::Create("Clear", line);
  Node::Create("Ready", line);
  // The line is centred halfway between its ends, as long as the distance between them, and turned
  // towards the second: 50 - 10 = 40 units straight up is 90 degrees.
  PlaceStageLine(line, {10, 10}, {10, 50}, false);
  EXPECT_EQ(line->AnchoredPosition(), (Vec2{10, 30}));
  EXPECT_FLOAT_EQ(line->Size().x, 40);
  EXPECT_FLOAT_EQ(line->Rotation(), 90);
  EXPECT_FALSE(line->Find("Clear")->IsActive());
  EXPECT_TRUE(line->Find("Ready")->IsActive());
  // Running to the left shows in the angle, while the length stays positive.
  PlaceStageLine(line, {0, 0}, {-30, 0}, true);
  EXPECT_FLOAT_EQ(line->Size().x, 30);
  EXPECT_FLOAT_EQ(line->Rotation(), 180);
  EXPECT_TRUE(line->Find("Clear")->IsActive());
  EXPECT_FALSE(line->Find("Ready")->IsActive());
}

TEST_F(UiUtils, StatsRoundAsDecimals) {
  // Exact halves are rounded differently by format. Format 1 takes them up, 0.25 to 0.3, while
  // formats 3 and 4 take them to the even digit: 12.5 becomes 12, 13.5 becomes 14 and 12.345
  // becomes 12.34. An unlisted format such as 9 prints the value unscaled with a percent sign.
  const std::tuple<int, float, const char*> cases[] = {
      {1, 0.25f, "0.3"},  {1, 1234.5f, "1,235"}, {2, 0.12345f, "12.3%"},  {2, 0.1f, "10%"},     {3, 0.125f, "12%"},
      {3, 0.135f, "14%"}, {4, 0.07f, "7.00%"},   {4, 0.12345f, "12.34%"}, {4, 0.29f, "29.00%"}, {9, 0.5f, "0.5%"}};
  for (const auto& [format, value, text] : cases) EXPECT_EQ(ConvertFormatString(format, value), text);
}

TEST_F(UiUtils, EveryMarkHasItsSprite) {
  const auto image = Build<Image>("<Image/>");
  const auto expectSprites = [&](int count, auto set) {
    for (int value = 1; value <= count; ++value) {
      // Cleared before each value, or the sprite of the previous one would hide a missing one.
      image->SetSprite(nullptr);
      set(value, image);
      EXPECT_TRUE(image->GetSprite()) << value << " of " << count;
    }
  };
  for (const auto set : {&SetCharBorderIcon, &SetBorderIconEx, &SetAttrTypeBorderIconEx}) expectSprites(7, set);
  expectSprites(4, &SetAttrTypeIcon);
  for (const bool big : {false, true}) expectSprites(5, [&](int attr, auto to) { SetAttrTypeIconEx(attr, to, big); });
  for (const auto set : {&SetJobTypeIcon, &SetJobTypeIconEx, &SetJobTypeRoundIcon}) {
    expectSprites(4, [&](int job, auto to) { set(static_cast<JobType>(job), to); });
  }
  // Tested apart because the loop above covers just the numbers 1 to 4.
  expectSprites(1, [](int, auto to) { SetJobTypeRoundIcon(JobType::JT_NONE, to); });
  for (const CostType type : {CostType::Gold, CostType::DiaPaidOnly, CostType::GuildCrystal}) {
    expectSprites(1, [&](int, auto to) { SetCostTypeIcon(to, type); });
  }

  SetIconCharSubBg(7, image);
  SetTableItemImage(RwdType::Material, -1, image);
  // An item id of -1 must not leave the image blank.
  EXPECT_TRUE(image->GetSprite());
  SetIconCharSubBg(2, image);
  // The image held a sprite a moment ago, so this call has to remove it and not merely skip
  // setting one.
  EXPECT_FALSE(image->GetSprite());
}

TEST_F(UiUtils, ItemIconsAreFilledAndStyledByKind) {
  using enum EItemIconOptions;
  for (const char* path : {"UI/IconItem/Icon_Item_Gold", "UI/IconItem/Icon_Item_Equ"}) {
    AddTemplate(path, R"(<Node script="NotingIcon"/>)");
  }
  // The count is larger than 32 bits can hold, so it must travel to the icon as a 64-bit number.
  const auto notesOf = [&](RwdType type, EItemIconOptions options) {
    return CreateItemIcon(type, 7, 5'000'000'000, Stage(), options)->Get<NotingIcon>()->notes;
  };
  EXPECT_EQ(notesOf(RwdType::GoldFree, StyleSubInfoRed), "7x5000000000 style 1 shown");
  // When options contradict each other, gray wins over red, and hiding wins over the showing that
  // a style brings.
  EXPECT_EQ(notesOf(RwdType::GoldFree, StyleSubInfoRed | StyleSubInfoGray | HideSubInfo),
            "7x5000000000 style 0 hidden");
  // Equipment icons are given neither a style nor a visibility, whatever the options say.
  EXPECT_EQ(notesOf(RwdType::Equip, HideSubInfo), "7x5000000000");
  EXPECT_FALSE(CreateItemIcon(RwdType::Unknown, 0, 1, Stage()));
}

TEST_F(UiUtils, WornEquipmentTakesNoInventorySlot) {
  tables.InvenEquSlot()[1]->Slot = 3;
  Own(101), Own(101), Own(101, 1);
  // The piece worn by character 1 is left out unless the last argument is false.
  EXPECT_EQ(GetItemCount(RwdType::Equip, 101), "2");
  EXPECT_EQ(GetItemCount(RwdType::Equip, 101, false), "3");
  EXPECT_TRUE(ReqCheckEquSlot());
  // Two unworn pieces stay under the capacity of 3, but one more reaches it, and that is already
  // refused.
  EXPECT_FALSE(ReqCheckEquSlot(1));
}

TEST_F(UiUtils, AShortfallIsExplainedByItsCurrency) {
  EXPECT_TRUE(ReqCheckUserData(CostType::DiaFreeFirst, 0, 600));
  EXPECT_TRUE(ReqCheckUserData(CostType::GuildCrystal, 0, 1));
  // The low 32 bits of this amount are zero, so a price cut to 32 bits would look free and pass.
  // The last argument turns the message off, which the empty screen below confirms.
  EXPECT_FALSE(ReqCheckUserData(CostType::Material, 1, std::int64_t{1} << 32, false));
  Step(0.2);
  EXPECT_TRUE(Texts().empty());

  EXPECT_FALSE(ReqCheckUserData(CostType::Gold, 0, 10'001));
  Wait("You do not have enough to pay for this.");

  // A missing gacha ticket brings up a question, and accepting it leads on to another screen.
  EXPECT_FALSE(ReqCheckUserData(CostType::Material, tables.ItemMat().GetIdByType(ItemMatType::GACHA_TICKET), 1));
  Tap("OK");
  Wait("keVipName");

  Ui().VisibleGachaUIRoot(true);
  EXPECT_FALSE(ReqCheckUserData(CostType::DiaPaidOnly, 0, 101));
  // While the gacha screen is up, the popup must open under its root.
  EXPECT_TRUE(Wait("Cancel")->IsWithin(Ui().UIRootGacha()));
}

TEST_F(UiUtils, BetterEquipmentMustBeFreeAndFitJobAndLevel) {
  for (const auto& [id, bp] : {std::pair{101, 40}, {102, 50}, {103, 80}, {104, 900}, {201, 900}}) {
    // Items 104 and 201 are by far the strongest, so they would win if level or job were ignored.
    tables.ItemEquip()[id]->Bp = bp;
    tables.ItemEquip()[id]->Lv = id == 104 ? 999 : 1;
  }
  const auto worn = Own(101, 1);
  data.MainChar->Equipments = {Share(CharEquipProto{.slot = EquipSlotType::MAIN_WPN, .equip_idx = worn->Idx})};
  // None of these is an upgrade: an equal of the worn piece, one above the level, one for another
  // job, and a stronger one that somebody else wears.
  Own(101), Own(104), Own(201), Own(103, 1001);
  EXPECT_FALSE(IsNewEquipCharIcon(data.MainChar));

  Own(102);
  const auto best = Own(103);
  Own(103);
  EXPECT_TRUE(IsNewEquipCharIcon(data.MainChar));
  // Of two equally strong pieces the first is picked, and the weaker 102 is not listed beside it.
  EXPECT_TRUE(GetNewEquip(data.MainChar) == List<Ref<KeEquipItemData>>{best});
  EXPECT_FALSE(IsNewCharEquipSlot(best, data.MainChar->TableChar, EquipSlotType::MAIN_WPN));
}

TEST_F(UiUtils, MarksFollowTheHoldings) {
  EXPECT_FALSE(IsNewEquip());
  // Grants exactly the amount that the first level costs, so the mark must appear at equality.
  data.Material->UpdateInternal(tables.Education()[3]->ItemMat, tables.EducationLevel()[1]->MatCount);
  EXPECT_TRUE(IsNewEquip());

  EXPECT_FALSE(IsNewUpgradeJob());
  // Lifts the education requirement, so that the player's level is what decides.
  tables.Job()[4]->ReqEdu = {};
  data.User->Lv.Set(20);
  EXPECT_TRUE(IsNewUpgradeJob());
  EXPECT_FALSE(IsNewUpgradeJob(2));

  data.User->PvpTicket.Set(1);
  data.User->BossTicket.Set(1);
  EXPECT_TRUE(IsNewPvp());
  EXPECT_FALSE(IsNewBossRetry()) << "locked";
}

TEST_F(UiUtils, ThePassIsMarkedForAReachedStepOnEitherTrack) {
  const auto pass = tables.Pass().Get(0);
  // The period is made wide so that the result does not hang on the day of the run.
  pass->StartAt = "2020-01-01 00:00:00";
  pass->EndAt = "2099-12-31 23:59:59";
  const auto first =
      tables.PassStep().Find([&](const auto& row) { return row->Group == pass->Group && row->Step == 1; });
  // Takes the progress by value because it fills in the id, then makes it the player's sole pass
  // before asking for the mark.
  const auto isMarked = [&](PassProto progress) {
    progress.meta_id = pass->Id;
    data.ShopPass->ShopPassUserDataList = {Share(progress)};
    return IsNewBattlePass();
  };
  EXPECT_FALSE(isMarked({.pass_point = first->ReqPoint - 1}));
  EXPECT_TRUE(isMarked({.pass_point = first->ReqPoint}));
  // The free reward of the reached step is taken, and without premium there is no second track to
  // claim from.
  EXPECT_FALSE(isMarked({.pass_point = first->ReqPoint, .free_step = 1}));
  EXPECT_TRUE(isMarked({.pass_point = first->ReqPoint, .is_premium = true, .free_step = 1}));
}

TEST_F(UiUtils, ShortcutsThatLeadNowhereLeaveThePlayerBe) {
  EXPECT_FALSE(GoShortcut(ShortCutType::SC_Event_Roulette));
  EXPECT_TRUE(GoShortcut(static_cast<ShortCutType>(30)));
  data.User->Lv.Set(1);
  GoShortcut(ShortCutType::SC_Arena_Main);
  Step(0.2);
  // The one text on screen is the refusal, which names the level needed.
  EXPECT_THAT(Texts(), ElementsAre(testing::HasSubstr("6")));
  // A refused shortcut must not even bring the state manager into being.
  EXPECT_FALSE(KeGameStateManager::Existing());

  // The template exists, so an empty window list means that the call declined and not that loading
  // failed.
  AddTemplate("UI/Gacha/GetAdultChar", R"(<Node script="KeUIWindow"/>)");
  GetAdultCharPrefab(1, 1);
  EXPECT_TRUE(Ui().Windows().empty()) << "the main character has no second outfit";

  bool continued = false;
  ShowTriggerShop([&] { continued = true; });
  // With no offer to show, the action runs within the call, before any frame passes.
  EXPECT_TRUE(continued);
}

TEST_F(UiUtils, ANodeSortedOnItsOwnHasOneCanvasWithTheLastOrder) {
  const Handle<Node> node = Build(R"(<Node/>)");
  SetCanvasSortOrder(node, 5);
  SetCanvasSortOrder(node, -2);
  ASSERT_EQ(node->GetAll<Canvas>().Count(), 1);
  EXPECT_EQ(node->Get<Canvas>()->SortingOrder(), -2);
  // A null node is accepted and ignored.
  SetCanvasSortOrder(nullptr, 1);
}

TEST_F(UiUtils, AnAnimationCompletesAfterItsClipOrAtOnceWithoutOne) {
  const auto animator = Build<Animator>(R"(<Animator clips="PopIn"/>)");
  std::string notes;
  animator->StartRoutine(CoPlayAnimation(animator, 0, [&] { notes += "played "; }));
  animator->StartRoutine(CoPlayAnimation(animator, "Unknown", [&] { notes += "skipped "; }));
  // Without an animator the action is dropped, unlike with an unknown clip, where it runs at once.
  animator->StartRoutine(CoPlayAnimation(nullptr, 0, [&] { notes += "never "; }));
  Step(0.2);
  // After 0.2 seconds the clip is still playing, so its action has to wait for the second step.
  EXPECT_EQ(notes, "skipped ");
  Step(0.2);
  EXPECT_EQ(notes, "skipped played ");
}

}  // namespace
}  // namespace kest
