/*
 * Two widgets are made straight from their prefabs under the Body root and then read back through
 * their texts, active nodes, sprites and effect modes. A test calls the widget's setter, steps the
 * clock so that the change reaches the screen, and only then looks. The login comes first because
 * the character card takes its pieces and awakening from the login's data, which the tests change
 * before or after the card is filled. The equipment row gets its data by hand instead, so its
 * numbers are known in full.
 */
#include "assets/asset_manager.h"
#include "character/relation/char_relation_item.h"
#include "data/characters/char_data.h"
#include "data/items/equip_data.h"
#include "data/items/stackable_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "items/equip/item_equip_opt_reset.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/effects/ui_effect.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

using testing::Contains;
using testing::Not;

constexpr int kAttackStat = 12;
constexpr int kOwnedChar = 1001;
constexpr int kMissingChar = 1003;
constexpr int kMissingCharPiece = 1003;

class EquipSummary : public test::WindowTest {
 protected:
  // Inactive children are searched too, so a widget that its prefab keeps switched off is still
  // found.
  template <class T>
  Handle<T> Make(std::string_view path) {
    return KeAssetManager::Instance().GetAsset(EAssetType::UI, path, root)->GetInChildren<T>(Include::Inactive);
  }
  // Asks for the whole chain of parents, so a node inside a hidden frame counts as not shown even
  // if it is itself switched on.
  bool Shows(Handle<Node> node, std::string_view path) { return node->Find(path)->IsActiveInHierarchy(); }

  // Members are initialised in the order they are declared: the login has to stay above the root,
  // which is asked of the UI only afterwards.
  KeDataManager& data = test::LogIn();
  Handle<Node> root = Ui().GetUIRoot(EUIOpenType::Body);
};

TEST_F(EquipSummary, TheRowSumsUpEnchantGodOptionsAndSockets) {
  const auto row = Make<KeUISItemEquip_OptReset>("ItemEqu/ItemEqu_OptReset");
  auto type = Share(KeTableItemEquTypeData{});
  // GodOption1 is set to 3 below, so the stat comes to 2 + 3 * 1.5 = 6.5, the value the shown text
  // is built from.
  type->GodOpt1Stat = kAttackStat;
  type->GodOpt1Base = 2;
  type->GodOpt1Add = 1.5f;
  auto equip = Share(KeEquipItemData(1));
  equip->Enchant = 12'345;
  equip->GodOption1 = 3;
  // A jewel, an open socket, and an id that no jewel has.
  equip->Jewels = {101, 0, 999'999};
  row->SetItemEquipOptReset(equip, type);
  Step(0.1);

  const auto status = KeTableManager::Instance().Status()[kAttackStat];
  EXPECT_THAT(Texts(), Contains("12,345"));
  EXPECT_THAT(Texts(), Contains("Lv : 3"));
  EXPECT_THAT(Texts(), Contains(GetString(2000140, GetString(status->Name),
                                          KeUIUtils::ConvertFormatString(status->Format, 6.5f))));
  const Handle<Node> node = row->GetNode();
  EXPECT_THAT(Texts(), Contains(GetString(9122002)));

  const auto socket = [&](int number) { return node->Find(Format("Sockets/Socket{0}", number)); };
  const auto parts = [&](int number) {
    return std::tuple(socket(number)->Child(0)->IsActiveInHierarchy(), socket(number)->Child(1)->IsActiveInHierarchy(),
                      socket(number)->Child(2)->IsActiveInHierarchy());
  };
  // Lock, open frame, jewel.
  EXPECT_EQ(parts(1), std::tuple(false, true, true));
  // A 0 in the list is an open socket with nothing in it, which is not the same as having no
  // socket.
  EXPECT_EQ(parts(2), std::tuple(false, true, false));
  // An id without a jewel falls back to the locked look. Socket 4 looks the same because the list
  // has only three entries.
  EXPECT_EQ(parts(3), std::tuple(true, false, false));
  EXPECT_EQ(parts(4), std::tuple(true, false, false));

  // Filled again for a plainer piece, nothing of the first stays.
  row->SetItemEquipOptReset(Share(KeEquipItemData(1)), type);
  Step(0.1);
  EXPECT_THAT(Texts(), Not(Contains("Lv : 3")));
  EXPECT_EQ(parts(1), std::tuple(true, false, false));
}

TEST_F(EquipSummary, ACardOfAMissingCharacterFollowsItsPieces) {
  data.CharPiece->UpdateInternal(kMissingCharPiece, 16);
  const auto card = Make<KeUISCharRelationItem>("Character/CharRelation_Item");
  card->SetIcon(0, kMissingChar, false);
  Step(0.1);
  const Handle<Node> node = card->GetNode();
  const auto figure = [&] { return node->GetInChildren<KeUIEffect>(); };
  // An even place stands on the lower frame.
  EXPECT_FALSE(Shows(node, "trFrameTop"));
  EXPECT_TRUE(Shows(node, "trFrameBottom/Dark"));
  EXPECT_THAT(Texts(), Contains(GetString(2000132, "16", "20")));
  ASSERT_TRUE(figure());
  EXPECT_EQ(figure()->E_EffectMode(), KeUIEffect::EEffectMode::Grayscale);
  EXPECT_EQ(figure()->E_ColorMode(), KeUIEffect::EColorMode::Sub);

  // A change of 4 and the new total of 20. The card is not set again: it has to follow the change
  // by itself and lose its grey.
  data.CharPiece->UpdateDelta({kMissingCharPiece, 4, 20});
  Step(0.1);
  EXPECT_THAT(Texts(), Contains(GetString(2000132, "20", "20")));
  EXPECT_EQ(figure()->E_EffectMode(), KeUIEffect::EEffectMode::None);
  EXPECT_EQ(figure()->E_ColorMode(), KeUIEffect::EColorMode::None);
  // Having all the pieces is not owning the character, so the frame stays dark.
  EXPECT_TRUE(Shows(node, "trFrameBottom/Dark"));

  // The story's list greys whoever is missing, pieces or not.
  card->SetIcon(1, kMissingChar, true);
  Step(0.1);
  EXPECT_TRUE(Shows(node, "trFrameTop"));
  EXPECT_FALSE(Shows(node, "trFrameBottom"));
  EXPECT_FALSE(Shows(node, "trCount"));
  EXPECT_EQ(figure()->E_EffectMode(), KeUIEffect::EEffectMode::Grayscale);
}

TEST_F(EquipSummary, AnOwnedCharacterShowsHowFarItIsAwakened) {
  data.GetCharById(kOwnedChar)->AwakenLv = 3;
  const auto card = Make<KeUISCharRelationItem>("Character/CharRelation_Item");
  card->SetIcon(1, kOwnedChar, false);
  Step(0.1);
  const Handle<Node> node = card->GetNode();
  EXPECT_TRUE(Shows(node, "trFrameTop/Light"));
  EXPECT_FALSE(Shows(node, "trFrameTop/Dark"));
  EXPECT_FALSE(Shows(node, "trCount"));
  // The node is there either way; what tells a lit star from an unlit one is the name of its
  // sprite.
  const auto mark = [&](int number) {
    return node->Find(Format("trAwakenLv/{0}", number))->Get<Image>()->GetSprite()->name;
  };
  // At AwakenLv 3 star 2 is lit and star 3 is not: a star needs a level above its own number.
  EXPECT_THAT(mark(2), testing::EndsWith("Com_Star_On"));
  EXPECT_THAT(mark(3), testing::EndsWith("Com_Star_Off"));
  EXPECT_THAT(mark(5), testing::EndsWith("Com_Star_Off"));
}

}  // namespace
}  // namespace kest
