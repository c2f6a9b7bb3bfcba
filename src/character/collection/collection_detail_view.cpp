/*
 * Draws a collection window from data handed in by its opener instead of from the local player's
 * records. Init just stores what it is given; OnSetupView then fits the grid and calls Refresh,
 * which redraws the main character's card and the grid from those fields. Init therefore has to
 * run before the first Refresh, since FillGrid reads `collection` without a check. Pressing a card
 * passes the same stored data on to the detail window.
 */
#include "character/collection/collection_detail_view.h"

#include "assets/asset_manager.h"
#include "character/collection/collection_main.h"
#include "character/collection/detail_view.h"
#include "core/define/asset_paths.h"
#include "core/options/option_manager.h"
#include "core/utils/number_extensions.h"
#include "data/characters/char_data.h"
#include "data/characters/character_collection_data.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "items/icons/icon_char_collection.h"
#include "protocol/core/character.h"
#include "tables/catalogue/character_tables.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr char kCardPath[] = "Character/CharCollection_Icon";
constexpr int kTextBattlePoint = 2002113;
constexpr int kTextEduTotal = 2002121;

}  // namespace

KEST_REGISTER(KeUICharCollectionDetailViewMain, KeUIWindow) {
  KEST_FIELDS(m_goDaughter, m_imgDaughter, m_trCompletedGrid);
  KEST_HANDLERS(OnBtnDaughter, OnBtnClose);
}

Handle<KeUICharCollectionDetailViewMain> KeUICharCollectionDetailViewMain::Init(
    Ref<KeCharData> main, int education, Ref<KeCharacterCollectionData> charCollection,
    List<Ref<KeEquipItemData>> equipment, Ref<PvpRankingProto> pvp, int avatar) {
  mainChar = std::move(main);
  eduTotal = education;
  // A null collection becomes an empty one, which FillGrid can walk without a check and which
  // shows no cards.
  collection = charCollection ? std::move(charCollection) : MakeRef<KeCharacterCollectionData>();
  equipItems = std::move(equipment);
  pvpUserData = std::move(pvp);
  avatarId = avatar;
  return this;
}

void KeUICharCollectionDetailViewMain::OnStart() {
  KeUIWindow::OnStart();
  Options = EUIWindowOption::ExclusiveInAllLayers;
}

void KeUICharCollectionDetailViewMain::OnSetupView() {
  // The cell width is settled first, so cards made by Refresh go into a grid that already has its
  // final columns.
  FitCollectionCellWidth(m_trCompletedGrid);
  Refresh();
}

void KeUICharCollectionDetailViewMain::Refresh() {
  SetMainChar();
  FillGrid();
}

void KeUICharCollectionDetailViewMain::SetMainChar() {
  // Without a main character her card stays as it was, while Refresh still goes on to fill the
  // grid.
  if (!mainChar) return;
  if (const auto show = KeDataManager::GetCharShow(mainChar->CharId, mainChar->Job, avatarId)) {
    KeUIUtils::SetTableIconImage(show->CharList, m_imgDaughter);
    // The size follows the picture, so it is set after the picture has been.
    m_imgDaughter->SetNativeSize();
  }
  const Handle<Node> profile = m_goDaughter->Find("Profile");
  profile->Find("Name")->Get<Text>()->SetText(KeUIUtils::PlayerText(mainChar->Name.Value()));
  // A record may come without parameters; its battle points then show as 0.
  const std::int64_t battlePoint = mainChar->Parameters ? mainChar->Parameters->battle_point : 0;
  profile->Find("BattlePoint")->Get<Text>()->SetText(GetString(kTextBattlePoint, ToNumberString(battlePoint)));
  profile->Find("LovePoint")->Get<Text>()->SetText(GetString(kTextEduTotal, ToNumberString(eduTotal)));
  // The mark is about the local player's own new gear and lessons, so it is off here.
  m_goDaughter->Find("New")->SetActive(false);
  if (const auto row = Tables().Character()[mainChar->CharId])
    KeUIUtils::SetJobTypeIcon(static_cast<JobType>(row->JobType), m_goDaughter->Find("Job")->Get<Image>());
}

void KeUICharCollectionDetailViewMain::FillGrid() {
  const auto& entries = collection->FilteredCompletedItems;
  // The sort key is the viewer's own option and not the owner's; it is passed on to each card
  // along with its entry.
  const int orderBy = static_cast<int>(KeOptionManager::Instance().GetData().CharacterCollectionOrderBy);
  for (int index = 0; index < entries.Count(); ++index) {
    // Cards are reused and made when the list outgrows them. After 8 entries, a list of 5 refills
    // cards 0 to 4 and the last loop hides 5 to 7; a list of 10 makes two more.
    if (completedSlots.Count() < index + 1) {
      completedSlots.push_back(
          KeAssetManager::Instance().GetAsset<KeUISIconCharCollection>(EAssetType::UI, kCardPath, m_trCompletedGrid));
    }
    completedSlots[index]->SetIconCollection(entries[index], orderBy, true);
    completedSlots[index]->SetActive(true);
  }
  for (int index = entries.Count(); index < completedSlots.Count(); ++index) completedSlots[index]->SetActive(false);
}

void KeUICharCollectionDetailViewMain::OnBtnDaughter() { OnBtnSubChar(mainChar); }

void KeUICharCollectionDetailViewMain::OnBtnSubChar(Ref<KeCharData> charData) {
  const auto detail = KeUIManager::Instance().OpenBody<KeUICharacterDetailViewMain>(
      KeDefine::UI_FRIEND_CHARACTER_DETAIL_VIEW_MAIN, this);
  // A null character opens the detail at the main one.
  if (detail) detail->Init(mainChar, collection, equipItems, charData ? charData : mainChar, avatarId, eduTotal);
}

}  // namespace kest
