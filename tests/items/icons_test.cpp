/*
 * Puts item icons, party icons, tooltips and speech bubbles under the UI's body root and checks
 * what the screen then shows. The fixture logs in and hands out the player's data and the tables;
 * a test fills an icon or bubble, moves time on with Step or single ticks, and reads back texts,
 * visible nodes and opacity. Many tests fill the same object twice, because icons are pooled and
 * must drop what their last use left on them.
 */
#include "assets/asset_manager.h"
#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "engine/async/main_loop.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/widgets/slider.h"
#include "items/icons/icon_char_party.h"
#include "items/icons/icon_item_equip.h"
#include "items/icons/icon_reward.h"
#include "items/icons/icon_stacks.h"
#include "items/tooltips/char_tooltips.h"
#include "items/tooltips/tooltip_interaction.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/core/battle.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"

namespace kest {
namespace {

using namespace KeUIUtils;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Gt;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Lt;

class Icons : public test::WindowTest {
 protected:
  template <class T>
  Handle<T> Make(std::string_view path) {
    return CreateItemCell<T>(root, path);
  }

  // Members are initialised in the order they are declared, so the login runs before the tables
  // and the UI root are fetched.
  KeDataManager& data = test::LogIn();
  const KeTableSet& tables = KeTableManager::Instance();
  Handle<Node> root = Ui().GetUIRoot(EUIOpenType::Body);
};

TEST_F(Icons, EveryKindOfRewardShowsItsCountAndExplainsItself) {
  using enum RwdType;
  const auto holder = Make<KeUISIconReward>("IconItem/Icon_Item_Reward");
  for (const auto [type, id] :
       {std::pair(DiaFree, 0), {DiaPaid, 0}, {GoldFree, 0}, {Material, 1}, {EquipPiece, 1}, {Jewel, 101}}) {
    SCOPED_TRACE(EnumName(type));
    // Five billion does not fit in 32 bits, so the count must stay wide all the way to the label.
    // The label then serves as the spot to tap.
    holder->SetRewardIcon(type, id, 5'000'000'000, EItemIconOptions::StyleSubInfoRed);
    // The holder is reused for each kind of reward, and one icon under it means the previous
    // kind's icon was taken away.
    EXPECT_EQ(holder->GetNode()->GetAllInChildren<KeUIIcon>().Count(), 1);
    Tap("5,000,000,000");
    Wait("Tooltip_RwdItem");
    Step(0.2);
    EXPECT_THAT(Texts(), Contains(GetItemName(type, id)));
    EXPECT_THAT(Texts(), Contains(GetItemDesc(type, id)));
  }
}

TEST_F(Icons, AReusedIconKeepsNothingOfItsLastOwner) {
  // A count of -1 writes no number at all, while the 0 used further down is written as "0".
  const auto first = CreateItemIcon(RwdType::Material, 1, -1, root)->Get<KeUISIconItemMat>();
  EXPECT_THAT(Texts(), IsEmpty());
  bool clicked = false;
  first->SetOnClick([&](Handle<KeUIIcon> icon) { clicked = icon == first; });
  Tap("Icon_Item_Mat");
  // Reading the flag also resets it, so the check at the end of the test can only see a later
  // click.
  EXPECT_TRUE(std::exchange(clicked, false));
  // Leaves a click handler, a lock, a name and another item on the icon before it goes back to the
  // pool.
  first->SetLock(true);
  first->SetSubInfoActive(EIconActiveOptions::ShowName);
  first->SetItemMat(tables.ItemPieceChar()[1001]);
  first->PutAsset();

  // If the pool handed out another node, the checks below would pass on an icon that was never
  // dirty, so the test stops here.
  ASSERT_EQ(CreateItemIcon(RwdType::Material, 2, 0, root), first->GetNode());
  EXPECT_THAT(Texts(), ElementsAre("0"));
  EXPECT_FALSE(Visible("Lock"));
  EXPECT_TRUE(Visible("Border"));
  first->PutAsset();

  // No row has the id 9999: even the count of 3 stays unwritten, and the tap must not reach the
  // handler set by the first owner.
  CreateItemIcon(RwdType::Material, 9999, 3, root);
  Tap("Icon_Item_Mat");
  EXPECT_THAT(Texts(), IsEmpty());
  EXPECT_FALSE(clicked || Visible("Icon"));
}

// A material that no row has shows nothing on an icon that showed a scroll, and is worth nothing there either.
TEST_F(Icons, AMaterialWithoutARowKeepsNothingOfTheLastOne) {
  const auto scroll = tables.ItemMat()[tables.ItemMat().GetIdByType(ItemMatType::SKILL_SCROLL)];
  // The scroll's value must be above zero, or its fall to 0 below would not show.
  ASSERT_TRUE(scroll && !scroll->Param.empty() && scroll->Param[0] > 0);
  const auto icon = CreateItemIcon(RwdType::Material, scroll->Id, 3, root)->Get<KeUISIconItemMat>();
  EXPECT_EQ(icon->GetItemMatTypeValue(ItemMatType::SKILL_SCROLL), scroll->Param[0]);

  icon->ShowItem(9999, 3);
  EXPECT_EQ(icon->GetItemMatTypeValue(ItemMatType::SKILL_SCROLL), 0);
  EXPECT_EQ(icon->MatItemCount(), 0);
  EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(Icons, EquipmentShowsWhatWasDoneToIt) {
  const auto row = tables.ItemEquip().Find([](auto each) { return each->OverEnct; });
  const auto equip = MakeRef<KeEquipItemData>(row->Id);
  equip->Enchant = 5;
  equip->OverEnchantUpgrade = 3;
  equip->GodOption2 = 1;
  // The first socket is open but empty, the second holds jewel 101, and a third does not exist for
  // this item. Hence the frame of socket 0 is enabled and that of socket 2 is not.
  equip->Jewels = {0, 101};
  const auto icon = Make<KeUISIconItemEquip>(KeDefine::ITEM_ICON_EQUIP);
  const auto auras = icon->GetNode()->Find("Main/Glow")->Children();
  const auto sockets = icon->GetNode()->Find("Main/Jewels")->Children();

  icon->SetItemEquip(equip);
  // Both enchant levels are shown as one sum, 5 + 3.
  EXPECT_THAT(Texts(), Contains("+8"));
  EXPECT_TRUE(!auras[0]->IsActive() && auras[1]->IsActive() && !auras[2]->IsActive());
  EXPECT_EQ(sockets[1]->Child(0)->Get<Image>()->GetSprite(), Sprite::Load("Sprite/Icon/Ruby"));
  EXPECT_TRUE(sockets[0]->Get<Image>()->IsEnabled() && !sockets[2]->Get<Image>()->IsEnabled());
  EXPECT_NE(Visible("Lv")->Get<Text>()->Format().outlineColor, kBlack);

  // A bare table row has no enchants, jewels or options, so the same icon must clear all it drew
  // for the item.
  icon->SetItemEquip(row);
  EXPECT_FALSE(Visible("+8") || Visible("Jewels") || auras[1]->IsActive());
  icon->TouchLock = true;
  Tap("Icon_Item_Equ");
  Step(0.2);
  EXPECT_FALSE(Visible("Tooltip_RwdItem"));
}

TEST_F(Icons, ThePartyIconRunsItsLifeDownInTheDefenseWar) {
  const auto icon = Make<KeUISIconCharParty>(KeDefine::ICON_PARTYCHARSUB);
  const auto bar = icon->GetNode()->Find("HP_Defense")->Get<Slider>();
  const auto character = data.GetCharById(1001);
  character->AwakenLv = 2;
  const auto fill = [&](float life) {
    icon->SetDefenseInfo(nullptr, Share(EntryProto{.life = 200, .life_play = life, .battle_point = 4321}));
    icon->SetIconCollection(character, ECharacterOrderBy::BattlePoint, true, true, true);
  };

  // Life 100 of 200 gives 50, as this bar counts in percent and not as a fraction of 1.
  fill(100);
  EXPECT_EQ(bar->Value(), 50);
  EXPECT_THAT(Texts(), ElementsAre("4,321"));
  fill(0);
  // The bar does not jump to its new value: straight after the call it still stands at 50, and it
  // reaches 0 as time passes.
  EXPECT_EQ(bar->Value(), 50);
  Step(2);
  EXPECT_EQ(bar->Value(), 0);
  EXPECT_TRUE(icon->m_bDefenseEnd && Visible("cancel"));

  // Turning the fallen defender's icon into an enemy must remove both the cancel mark and the life
  // bar.
  icon->SetIconEnemy(Share(EntryProto{.char_id = 5001, .battle_point = 900}), 2, true);
  EXPECT_THAT(Texts(), ElementsAre("900", "Boss"));
  EXPECT_FALSE(Visible("cancel") || Visible("HP_Defense"));
}

TEST_F(Icons, ARaidBossWritesItsLifeWithSeparators) {
  const auto icon = Make<KeUISIconCharParty>(KeDefine::ICON_PARTYCHARSUB);
  icon->SetIconRaidEnemy(Share(GuildRaidEnemyProto{.char_id = 5001, .life = 2'000'000, .life_play = 1'215'400}), 0,
                         true);
  EXPECT_THAT(Texts(), ElementsAre("1,215,400", "Boss"));
}

TEST_F(Icons, ATooltipStaysOnTheScreenUntilTheNextTouchOrItsTargetGoes) {
  const Handle<Node> icon = CreateItemIcon(RwdType::GoldFree, 0, 1, root);
  icon->SetAnchoredPosition({300, 0});
  Tap("Icon_Item_Gold");
  Step(0.5);
  EXPECT_NEAR(Wait("View")->WorldRect().max.x, 355, 0.1);
  EXPECT_NEAR(Wait("View")->WorldRect().min.y, icon->WorldRect().max.y + 10, 0.1);
  PointerDown({10, 10});
  PointerUp();
  EXPECT_FALSE(Visible("View"));

  Tap("Icon_Item_Gold");
  Wait("View");
  // Giving the icon back to its pool takes away the tooltip's target, and the tooltip must close
  // without a touch.
  icon->Get<KeAsset>()->PutAsset();
  Step(0.1);
  EXPECT_FALSE(Visible("View"));
}

TEST_F(Icons, CharacterTooltipsOfferEnchantingAndListSkills) {
  const Handle<Node> anchor = CreateItemIcon(RwdType::GoldFree, 0, -1, root);
  int enchanted = 0;
  Ui().OpenNotice<KeUITooltipAttr>(KeDefine::UI_TOOLTIP_ATTR)->Init(tables.Attr()[1], anchor, [&] { ++enchanted; });
  Step(0.2);
  // A press held for 0.3 s must call back exactly once.
  Hold("OnBtnEnchant", 0.3);
  EXPECT_EQ(enchanted, 1);

  const auto set = tables.BtlSet()[tables.Hunt()[15]->BtlSetBoss];
  const int boss = set->Char.Find([](int id) { return id > 5000; });
  Ui().OpenNotice<KeUISTooltip_SklList>(KeUISTooltip_SklList::kPath)->Init(anchor, set->Id, boss);
  Step(0.2);
  // SkillLv runs parallel to Char, so the boss's place in one list finds its level in the other.
  EXPECT_THAT(Texts(), Contains(HasSubstr(Format("(Lv. {0})", set->SkillLv[set->Char.IndexOf(boss)]))));
}

TEST_F(Icons, ASpeechBubbleLeavesAfterItsTimeAndRestarts) {
  const auto bubble = Make<KeUITooltip_Interaction>(KeDefine::UI_TOOLTIP_INTERACTION);
  bubble->StartTalk(2002333, 3);
  Step(2);
  bubble->StartTalk(2002334, 3);
  // This is 4.4 s after the first call, past its 3 s, yet only 2.4 s after the second, so a full
  // opacity shows that the time began anew. Another 0.7 s makes 3.1 s and ends it.
  Step(2.4);
  EXPECT_EQ(bubble->Opacity(), 1);
  Step(0.7);
  EXPECT_FALSE(bubble->IsActive());
}

// However short its time, a bubble fades only once its whole line is typed and has been read.
TEST_F(Icons, ASpeechBubbleFadesOnlyOnceItsLineIsWholeAndRead) {
  struct Case {
    float seconds;
    double fadesAt;
  };
  const auto bubble = Make<KeUITooltip_Interaction>(KeDefine::UI_TOOLTIP_INTERACTION);
  const Handle<Text> line = bubble->GetNode()->GetInChildren<Text>();
  // 52 letters: typed in 1.3 s, read in 2.1 s.
  for (const Case& c : {Case{1, 2.3}, Case{0, 2.3}, Case{4, 3.5}}) {
    SCOPED_TRACE(c.seconds);
    bubble->StartTalk(2002334, c.seconds);
    Step(1);
    EXPECT_THAT(line->VisibleCharacters(), AllOf(Gt(0), Lt(line->CharacterCount()))) << "typing";
    EXPECT_EQ(bubble->Opacity(), 1);
    // Stops 0.1 s before the fade: for a fade at 2.3 s, 1 + 1.2 = 2.2 s have passed. The 0.7 s
    // that follow reach 2.9 s, when the bubble must be gone.
    Step(c.fadesAt - 1.1);
    // Here -1 means that no limit is left on the letters, so the whole line shows.
    EXPECT_EQ(line->VisibleCharacters(), -1);
    EXPECT_EQ(bubble->Opacity(), 1);
    Step(0.7);
    EXPECT_FALSE(bubble->IsActive());
  }
}

// However slowly frames come, the level-up's bubble types its whole line before it fades, and fades whole.
TEST_F(Icons, ASpeechBubbleFadesWholeHoweverSlowlyFramesCome) {
  const auto bubble = Make<KeUITooltip_Interaction>("Home/Tooltip_GetChar_Talk");
  const Handle<Text> line = bubble->GetNode()->GetInChildren<Text>();
  for (const double frame : {1.0 / 60, 0.25, 0.4, 1.0}) {
    SCOPED_TRACE(frame);
    bubble->StartTalk(2003250, 5);
    bool shown = false;
    double talked = 0;
    // The cap of 30 s makes a bubble that never leaves fail the checks below instead of looping
    // forever.
    for (; bubble->IsActive() && talked < 30; talked += frame) {
      MainLoop::Tick(frame);
      const float alpha = bubble->Opacity();
      // Stays set from the first full opacity on, so a bubble still on its way in is not taken for
      // one that fades.
      shown = shown || alpha == 1;
      if (shown && alpha < 1) ASSERT_EQ(line->VisibleCharacters(), -1) << "faded after " << talked << " s";
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(bubble->IsActive());
    EXPECT_GT(talked, 4.9) << "the bubble kept its time";
  }
}

}  // namespace
}  // namespace kest
