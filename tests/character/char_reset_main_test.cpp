/*
 * Resets a hero through the preview list and the purchase prompt, then checks her level, her
 * pieces, the diamonds charged and the cleared selection. The fixture opens the window with no
 * hero selected, and the preview button takes taps only while one is.
 */
#include "character/reset/char_reset_main.h"

#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "data/items/stackable_data.h"
#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/widgets/button.h"
#include "protocol/character_item/sub_char.h"
#include "support/game_test.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/item_tables.h"
#include "tables/client/table_manager.h"

namespace kest::test {
namespace {

class HeroReset : public GameTest {
 protected:
  HeroReset() {
    Login();
    Tap("OnBtnCharacter");
    Tap("OnBtnReset");
    Wait("CharReset_Main");
  }
  static Handle<KeUICharResetMain> Window() { return Ui().FindByClass<KeUICharResetMain>(); }
  bool CanPreview() { return Visible("OnBtnResetPreview")->Get<Button>()->IsInteractable(); }
};

TEST_F(HeroReset, AResetGivesBackItsAwakeningAndLeavesNothingSelected) {
  EXPECT_FALSE(CanPreview());
  // The demo's second strongest hero has been awakened.
  Tap("Hero2");
  ASSERT_TRUE(CanPreview());
  // Kept now, because the reset clears the window's selection.
  const int charId = Window()->SelectedCharId();
  const auto hero = Data().GetCharById(charId);
  const auto& tables = KeTableManager::Instance();
  // The hero's piece is the one whose MixResult is her id.
  const auto piece = tables.ItemPieceChar().Find([&](const auto& row) { return row->MixResult == charId; });
  const int pieces = Data().CharPiece->GetCount(piece->Id);
  const int diamonds = Data().User->DiaTotal.Value();

  Tap("OnBtnResetPreview");
  Wait("Popup_ItemList");
  // The hero's pieces lead the list.
  EXPECT_EQ(Hooks().Count<CharSubResetPreviewReq>(), 1);
  // The button carries its price, as the tables set it.
  EXPECT_EQ(Visible("Popup_ItemList/Reset/Face/Cap")->Get<Text>()->GetText(),
            ToNumberString(tables.GameConstant()->CharResetCostDia));
  Tap("Popup_ItemList/Reset");
  Tap("PopUp_BuyAlert/Buy");
  // She returns to the base level of her own table row, which need not be zero. The client's
  // record changes in place, so hero can be watched.
  WaitUntil([&] { return hero->AwakenLv == tables.Character()[charId]->BaseAwakenLv; }, "the reset");
  // The exact refund is left open; the price in diamonds is checked to the unit.
  EXPECT_GT(Data().CharPiece->GetCount(piece->Id), pieces);
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds - tables.GameConstant()->CharResetCostDia);
  Tap("Popup_ItemList/Ok");
  EXPECT_FALSE(CanPreview());
  EXPECT_FALSE(Visible("m_goTargetIcon"));
}

TEST_F(HeroReset, AHeroWithNothingToResetIsToldSo) {
  Tap("Hero10");
  Tap("OnBtnResetPreview");
  WaitForText("There is nothing to reset yet");
  Tap("Com_Msg_OkOnly/Ok");
  // The refusal comes before the preview list opens, and no reset has been requested.
  EXPECT_FALSE(Visible("Popup_ItemList"));
  EXPECT_EQ(Hooks().Count<CharSubResetReq>(), 0);
}

}  // namespace
}  // namespace kest::test
