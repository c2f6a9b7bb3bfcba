#include "missions/story/story_mode.h"

#include <optional>

#include "assets/asset_manager.h"
#include "character/interaction/char_interact_manager.h"
#include "character/relation/char_relation_item.h"
#include "core/define/asset_paths.h"
#include "core/utils/number_extensions.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/characters/growth_data.h"
#include "data/data_manager.h"
#include "data/new_mark_data.h"
#include "data/record_lists.h"
#include "data/user_data.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "missions/story/story_main.h"
#include "net/api_server.h"
#include "protocol/battle_guild/story.h"
#include "protocol/character_item/relation.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/catalogue/story_tables.h"
#include "tables/table_manager.h"
#include "tables/text.h"
#include "ui/effects/layout_group_effect.h"
#include "ui/scroll/sc_view.h"
#include "ui/utils/images.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kMainCategory = 1;
constexpr int kRelationCategory = 3;
constexpr int kTextMainStories = 2000455;
constexpr int kTextRelationStories = 2003920;
constexpr int kTextNeedsMembers = 2002358;
constexpr char kRelationCardPath[] = "Character/CharRelation_Item";
constexpr int kTextNeedsLove = 2002355;
constexpr int kTextNeedsHunt = 2002356;
constexpr int kTextStillLocked = 2000098;
constexpr char kStoryPlayerPath[] = "StoryMode/Story_Main";
constexpr float kScrollSpeed = 3000;
constexpr Color kUnmetText = Color::FromBytes(0, 0, 0);
constexpr Color kMetText = Color::FromBytes(0x5f, 0x5f, 0x60);

// The name plate of a main story, by its title label; other labels keep the template's.
std::optional<Color> PlateColour(int titleLabel) {
  switch (titleLabel) {
    case 1: return Color::FromBytes(0xA6, 0x22, 0x63);
    case 2: return Color::FromBytes(0x45, 0xA1, 0xB6);
    case 3: return Color::FromBytes(0x68, 0x26, 0x58);
    default: return std::nullopt;
  }
}

KeDataManager& Data() { return KeDataManager::Instance(); }

// The marks sit inside the button's face, at any depth.
Handle<Node> FindWithin(Handle<Node> node, std::string_view name) {
  for (const auto& child : node->Children()) {
    if (child->Name() == name) return child;
    if (const auto found = FindWithin(child, name)) return found;
  }
  return nullptr;
}

bool IsCleared(const KeTableStoryModeData& row) { return Data().IsClearStoryInfo(row.Group, row.Id); }

// The name plate of a relationship story, by its title label.
Color RelationPlateColour(int titleLabel) {
  switch (titleLabel) {
    case 5: return Color::FromBytes(0x9A, 0x10, 0x57);
    case 6: return Color::FromBytes(0x0F, 0x75, 0x83);
    default: return Color::FromBytes(0x65, 0x1C, 0xA4);
  }
}

List<Ref<KeTableRelationCharData>> MembersOf(int relationId) {
  return KeTableManager::Instance().RelationChar().FindAll(
      [relationId](const auto& member) { return member->Relation == relationId; });
}

bool OwnsAll(const List<Ref<KeTableRelationCharData>>& members) {
  return std::ranges::all_of(members, [](const auto& member) {
    return std::ranges::any_of(Data().SubChars, [&](const auto& owned) { return owned->CharId == member->Char; });
  });
}

}  // namespace

KEST_REGISTER(KeUIStoryMode, KeUIWindow) {
  KEST_FIELDS(m_goMainStory, m_ScvMainStory, m_goRelationshipStory, m_ScvRelationshipStory, m_goBtnTabMain,
              m_goBtnTabRelationship, m_txTitle);
  KEST_OPTIONAL_FIELDS(scvMainStoryEffect, scvRelationshipStoryEffect);
  KEST_HANDLERS(OnBtnMainStory, OnBtnRelationshipStory, OnBtnClose);
}

void KeUIStoryMode::OnStart() {
  Options = EUIWindowOption::ExclusiveInAllLayers;
  OnCloseAsObservable().Subscribe(this, [] { KeCharInteractManager::Instance().PlayInteraction(); });
}

void KeUIStoryMode::OnSetupView() {
  KeCharInteractManager::Instance().StopInteraction();
  m_goMainStory->SetActive(false);
  m_goRelationshipStory->SetActive(false);
  m_iCategory = kMainCategory;
  if (!Data().StoryClearList.empty()) return SetStoryList(true, false);
  StoryClearInfoAsync();
}

void KeUIStoryMode::OnBtnMainStory() {
  m_iCategory = kMainCategory;
  SetStoryList(false, false);
}

void KeUIStoryMode::OnBtnRelationshipStory() {
  m_iCategory = kRelationCategory;
  SetStoryList(false, false);
}

bool KeUIStoryMode::ProcessSelfBackNavigation() {
  Close();
  return true;
}

void KeUIStoryMode::SetCategoryButton() {
  const auto mark = [this](Handle<Node> tab, int category, bool hasNew) {
    if (const auto check = FindWithin(tab, "Check")) check->SetActive(m_iCategory == category);
    if (const auto found = FindWithin(tab, "New")) found->SetActive(hasNew);
  };
  mark(m_goBtnTabMain, kMainCategory, std::ranges::any_of(KeTableManager::Instance().StoryMode(), [](const auto& row) {
         return row->Cate == kMainCategory && row->IsOpenStory() && !IsCleared(*row);
       }));
  mark(m_goBtnTabRelationship, kRelationCategory, Data().IsExistNewRelationStory());
}

void KeUIStoryMode::SetStoryList(bool bReset, bool bStoryClear) {
  m_goMainStory->SetActive(m_iCategory == kMainCategory);
  m_goRelationshipStory->SetActive(m_iCategory == kRelationCategory);
  const int title = m_iCategory == kMainCategory ? kTextMainStories : kTextRelationStories;
  m_txTitle->SetText(GetString(title));
  SetCategoryButton();
  if (m_iCategory == kRelationCategory) return SetRelationList(bReset);
  SetMainList(bReset);
}

void KeUIStoryMode::SetRelationList(bool bReset) {
  m_RelationStoryDatas = KeTableManager::Instance().RelationStory().FindAll([](const auto&) { return true; });
  if (m_RelationStoryDatas.empty()) return m_ScvRelationshipStory->ClearCells();
  m_ScvRelationshipStory->SetItems(
      m_RelationStoryDatas.Count(),
      [this](int index, Handle<Node> cell) {
        const auto item = cell->Get<KeUISStoryRelationshipItem>();
        if (!item) return;
        item->Init(m_RelationStoryDatas[index], Guarded([this](auto row) { OnBtnRelationStoryItem(std::move(row)); }));
      },
      bReset);
  if (scvRelationshipStoryEffect) scvRelationshipStoryEffect->Play();
}

void KeUIStoryMode::SetMainList(bool bReset) {
  m_MainStoryDatas = KeTableManager::Instance().StoryMode().GetStoryList(kMainCategory);
  if (m_MainStoryDatas.empty()) return m_ScvMainStory->ClearCells();
  m_ScvMainStory->SetItems(
      m_MainStoryDatas.Count(),
      [this](int index, Handle<Node> cell) {
        const auto item = cell->Get<KeUISStoryModeItem>();
        if (!item) return;
        const auto before = index > 0 ? m_MainStoryDatas[index - 1] : nullptr;
        item->Init(m_MainStoryDatas[index], before, Guarded([this](auto row) { OnBtnStoryItem(std::move(row)); }));
      },
      bReset);
  const int firstOpen = m_MainStoryDatas.IndexWhere([](const auto& row) { return !IsCleared(*row); });
  const int target = firstOpen < 0 ? m_MainStoryDatas.Count() - 1 : std::max(firstOpen - 1, 0);
  m_ScvMainStory->ScrollToCell(target, kScrollSpeed);
  if (scvMainStoryEffect) scvMainStoryEffect->Play();
}

Task<> KeUIStoryMode::StoryClearInfoAsync() {
  const auto [result, res] = co_await KTApiServer::Instance().Send(StoryModeInfoReq{});
  if (result != KTResult::KTR_SUCCESS) co_return;
  Data().SetClearStoryInfoList(res->story_mode_list);
  Data().SetCleaRelationStoryIDList(res->relation_story_meta_id_list);
  SetStoryList(false, false);
}

// TODO(KeUIStorySoundDownloader): offer the voices first when the story's bundle is missing on the device.
void KeUIStoryMode::OnBtnStoryItem(Ref<KeTableStoryModeData> row) {
  const auto player = KeUIManager::Instance().Open<KeUIStoryMain>(kStoryPlayerPath, EUIOpenType::Tutorial, this);
  if (player) player->Init(std::move(row), /*isVoice=*/true);
}

void KeUIStoryMode::OnBtnRelationStoryItem(Ref<KeTableRelationStoryData> row) {
  const auto player = KeUIManager::Instance().Open<KeUIStoryMain>(kStoryPlayerPath, EUIOpenType::Tutorial, this);
  if (player) player->InitRelationStory(row->Story, /*isVoice=*/true);
}

Task<> KeUIStoryMode::RelationStoryClearAsync(int relationStory) {
  const auto row =
      KeTableManager::Instance().RelationStory().Find([&](const auto& story) { return story->Story == relationStory; });
  if (!row || Data().IsClearRelationStory(row->Id)) co_return;
  const auto [result, res] = co_await KTApiServer::Instance().Send(RelationStoryModeClearReq{.meta_id = row->Id});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().SetClearRelationStory(row->Id);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  OpenRewards(changes->GenerateRwdItems(true), nullptr);
  SetStoryList(false, true);
  Data().NewMark->IsDirty.Set(true);
}

void KeUIStoryMode::OpenRewards(const List<Ref<RwdItemProto>>& rewards, Ref<KeTableStoryModeData> row) {
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIStoryModeReward>(KeUIStoryModeReward::kPath, this);
  if (popup) popup->Init(rewards, std::move(row), nullptr);
}

Task<> KeUIStoryMode::StoryModeClearAsync(Ref<KeTableStoryModeData> tableStoryMode) {
  if (!tableStoryMode || IsCleared(*tableStoryMode)) co_return;
  const auto [result, res] = co_await KTApiServer::Instance().Send(StoryModeClearReq{.meta_id = tableStoryMode->Id});
  if (result != KTResult::KTR_SUCCESS) co_return;

  Data().SetSingleClearStoryInfo(res->story_mode);
  const auto changes = KeUserDataChangeset::New(res->change_list)->Apply();
  OpenRewards(changes->GenerateRwdItems(true), tableStoryMode);
  SetStoryList(false, true);
  Data().NewMark->IsDirty.Set(true);
}

KEST_REGISTER(KeUISStoryModeItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_goOpen, m_goLock, m_goLockIcon, m_goLockReq, m_txReqLove, m_txReqHuntClear, m_goReqLoveBg,
              m_goReqHuntClearBg, m_goReward, m_trRewardRoot, m_goClearMark);
  KEST_OPTIONAL_FIELDS(m_imgNameBG, m_imgBG, m_txReqChar, m_goReqCharBg, m_goNewMark);
  KEST_HANDLERS(OnBtnClick);
}

void KeUISStoryModeItem::Init(Ref<KeTableStoryModeData> tableStoryMode, Ref<KeTableStoryModeData> beforeStoryMode,
                              Action OnClick) {
  onClick = std::move(OnClick);
  m_tableStoryMode = std::move(tableStoryMode);
  const auto& row = *m_tableStoryMode;
  // Named by its story, so that an entry can be found among the pooled ones.
  GetNode()->SetName("Story" + std::to_string(row.Id));
  m_txName->SetText(GetString(row.Name));
  if (m_imgBG) KeUIUtils::SetImage(row.TitleBg, m_imgBG);
  const bool cleared = IsCleared(row);
  if (cleared) {
    m_goOpen->SetActive(true);
    m_goLock->SetActive(false);
    m_goReward->SetActive(false);
  } else {
    CheckCurrentStoryLockView(beforeStoryMode && !IsCleared(*beforeStoryMode));
  }
  m_goClearMark->SetActive(cleared);

  const int love = Data().EduPoint->Total();
  ShowRequirement(m_txReqLove, m_goReqLoveBg, row.ReqLove != 0, love >= row.ReqLove);
  if (row.ReqLove != 0) m_txReqLove->SetText(GetString(kTextNeedsLove, ToNumberString(row.ReqLove)));
  ShowRequirement(m_txReqHuntClear, m_goReqHuntClearBg, row.ReqHunt != 0,
                  Data().User->ClearHuntId.Value() >= row.ReqHunt);
  if (const auto hunt = KeTableManager::Instance().Hunt()[row.ReqHunt])
    m_txReqHuntClear->SetText(GetString(kTextNeedsHunt, GetString(hunt->Name)));
  // TODO(KeUIStoryMode): the daughter's age and the character's awakening, for the stories of the other tabs.
  if (m_txReqChar) ShowRequirement(m_txReqChar, m_goReqCharBg, false, false);
  const auto plate = row.Cate == kMainCategory ? PlateColour(row.TitleLabel) : std::nullopt;
  if (plate && m_imgNameBG) m_imgNameBG->SetColor(*plate);
  if (m_goNewMark) m_goNewMark->SetActive(false);
}

void KeUISStoryModeItem::ShowRequirement(Handle<Text> text, const List<Handle<Node>>& backgrounds, bool shown,
                                         bool met) {
  text->GetNode()->Parent()->SetActive(shown);
  if (!shown) return;
  if (backgrounds.Count() >= 2) {
    backgrounds[0]->SetActive(!met);
    backgrounds[1]->SetActive(met);
  }
  text->SetColor(met ? kMetText : kUnmetText);
}

void KeUISStoryModeItem::CheckCurrentStoryLockView(bool bOnlyShowLockIcon) {
  const bool open = m_tableStoryMode->IsOpenStory();
  m_goOpen->SetActive(open);
  m_goLock->SetActive(!open);
  m_goReward->SetActive(open);
  if (open) return SetReward();
  m_goLockIcon->SetActive(bOnlyShowLockIcon);
  m_goLockReq->SetActive(!bOnlyShowLockIcon);
}

void KeUISStoryModeItem::SetReward() {
  auto& assets = KeAssetManager::Instance();
  assets.PutAssetChild(m_trRewardRoot);
  const auto fix = KeTableManager::Instance().RewardFix()[m_tableStoryMode->RwdNormal];
  if (!fix) return;
  for (const int elementId : fix->Rwd) {
    const auto element = KeTableManager::Instance().RewardElement()[elementId];
    if (element) KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, m_trRewardRoot);
  }
}

void KeUISStoryModeItem::OnBtnClick() {
  if (m_goLockReq->IsActiveInHierarchy()) return KeUIUtils::DrawLineMsg(GetString(kTextStillLocked));
  if (m_goOpen->IsActiveInHierarchy() && onClick) onClick(m_tableStoryMode);
}

KEST_REGISTER(KeUISStoryRelationshipItem, KeAssetUI) {
  KEST_FIELDS(m_txName, m_goOpen, m_goLock, m_trGroupParent, m_goReward, m_trRewardRoot, m_goClearMark);
  KEST_OPTIONAL_FIELDS(m_imgNameBG, m_goNewMark);
  KEST_HANDLERS(OnBtnClick);
}

void KeUISStoryRelationshipItem::Init(Ref<KeTableRelationStoryData> tableRelationStory, Action OnClick) {
  onClick = std::move(OnClick);
  m_tableRelationStory = std::move(tableRelationStory);
  const auto& row = *m_tableRelationStory;
  GetNode()->SetName("Relation" + std::to_string(row.Id));
  m_txName->SetText(GetString(row.Name));
  KeAssetManager::Instance().PutAssetChild(m_trGroupParent);

  const auto members = MembersOf(row.Relation);
  const bool owned = OwnsAll(members);
  m_goOpen->SetActive(owned);
  m_goLock->SetActive(!owned);
  if (!owned) {
    m_goReward->SetActive(false);
    m_goClearMark->SetActive(false);
    for (int i = 0; i < members.Count(); ++i) {
      const auto card = KeAssetManager::Instance().GetAsset<KeUISCharRelationItem>(EAssetType::UI, kRelationCardPath,
                                                                                   m_trGroupParent);
      if (card) card->SetIcon(i, members[i]->Char, true);
    }
  } else if (Data().IsClearRelationStory(row.Id)) {
    m_goReward->SetActive(false);
    m_goClearMark->SetActive(true);
  } else {
    const auto& relations = Data().RelationData->relations;
    const bool known =
        std::ranges::any_of(relations, [&](const auto& record) { return record->relation_id == row.Relation; });
    if (!known) CompleteRelation();
    m_goReward->SetActive(true);
    m_goClearMark->SetActive(false);
    SetReward();
  }
  if (m_imgNameBG) m_imgNameBG->SetColor(RelationPlateColour(row.TitleLabel));
  if (m_goNewMark) m_goNewMark->SetActive(false);
}

void KeUISStoryRelationshipItem::SetReward() {
  KeAssetManager::Instance().PutAssetChild(m_trRewardRoot);
  const auto& tables = KeTableManager::Instance();
  const auto group = tables.RewardGroup()[m_tableRelationStory->RwdGrp];
  if (!group) return;
  for (const int fixId : group->RwdFix) {
    const auto fix = tables.RewardFix()[fixId];
    if (!fix) continue;
    for (const int elementId : fix->Rwd) {
      const auto element = tables.RewardElement()[elementId];
      if (element) KeUIUtils::CreateItemIcon(element->Type, element->Par, element->ValMin, m_trRewardRoot);
    }
  }
}

// Owning every member completes the relation itself; the entry is drawn again only when the list shows it.
Task<> KeUISStoryRelationshipItem::CompleteRelation() {
  const auto [result, res] =
      co_await KTApiServer::Instance().Send(RelationAddReq{.relation_id = m_tableRelationStory->Relation});
  if (result != KTResult::KTR_SUCCESS) co_return;
  KeUserDataChangeset::New(res->item_change_list)->Apply();
  if (res->main_char) Data().UpdateChar(res->main_char);
  for (const auto& character : WithoutNulls(res->sub_char_list)) Data().UpdateChar(character);
  Data().RelationData->Update(res->relation_change_list);
}

void KeUISStoryRelationshipItem::OnBtnClick() {
  if (!m_goOpen->IsActiveInHierarchy())
    return KeUIUtils::DrawLineMsg(GetString(kTextNeedsMembers, GetString(m_tableRelationStory->Name)));
  if (onClick) onClick(m_tableRelationStory);
}

KEST_REGISTER(KeUIStoryModeReward, KeUIWindow) {
  KEST_FIELDS(m_trItemRoot);
  KEST_HANDLERS(OnBtnConfirm);
}

void KeUIStoryModeReward::OnStart() {
  OnCloseAsObservable().Subscribe(this, [this] {
    for (const auto& icon : m_listRewardIcon) {
      if (icon) icon->PutAsset();
    }
    m_listRewardIcon.clear();
    // TODO(KeUIStoryMode): a character story that unlocks another look of its character presents it here.
  });
}

Handle<KeUIStoryModeReward> KeUIStoryModeReward::Init(const List<Ref<RwdItemProto>>& rewards,
                                                      Ref<KeTableStoryModeData> storyData,
                                                      Ref<KeTableStoryCharGrpData> storyCharGrp) {
  m_tableStoryMode = std::move(storyData);
  m_tableStoryCharGrpData = std::move(storyCharGrp);
  for (const auto& reward : rewards) {
    const auto icon = KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count, m_trItemRoot,
                                                EItemIconOptions::StyleSubInfoRed);
    if (icon) m_listRewardIcon.push_back(icon->Get<KeAssetUI>());
  }
  return this;
}

}  // namespace kest
