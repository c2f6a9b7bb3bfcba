/*
 * Fills the window shown when an age is reached: the figure in its new look, the rewards and a
 * speech bubble. Init picks the figure and keeps the rewards, which OnSetupView then lays out, so
 * Init has to come first. A running tutorial is hidden while the window is up and comes back only
 * when the message box that follows the close is answered.
 */
#include "missions/story/grow_up.h"

#include "assets/asset_manager.h"
#include "data/changeset/user_data_changeset.h"
#include "data/characters/char_data.h"
#include "data/data_manager.h"
#include "engine/animation/skeleton.h"
#include "engine/scene/bindings.h"
#include "items/tooltips/tooltip_interaction.h"
#include "protocol/core/item.h"
#include "tables/catalogue/character_rows.h"
#include "tables/client/text.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/utils/items.h"
#include "ui/utils/messages.h"

namespace kest {
namespace {

constexpr int kTextGrownUp = 2000821;
constexpr int kTextTalk = 2003250;
constexpr float kGrowUpTalkSeconds = 5;
constexpr Vec2 kBubblePosition{0, 300};
// Rewards beyond these go to the bottom row: five of them make three on top and two below.
constexpr int kIconsOnTop = 3;
constexpr char kGrownUpAnimation[] = "Happy";

// Does nothing when no tutorial is playing, so both calls can be made without asking first.
void ShowTutorial(bool visible) {
  const KeTutorialManager& tutorial = KeTutorialManager::Instance();
  if (tutorial.IsPlaying()) tutorial.SetVisibility(visible);
}

}  // namespace

KEST_REGISTER(KeUIStoryModeGrowUp, KeUIWindow) {
  KEST_FIELDS(m_goAge13, m_goAge18, m_trFigure, m_trRewardTop, m_trRewardBottom);
}

void KeUIStoryModeGrowUp::Init(int iAgeType, const Ref<KeUserDataChangeset>& ageChangeset) {
  m_goAge13->SetActive(iAgeType == static_cast<int>(AgeType::AGE_13));
  m_goAge18->SetActive(iAgeType == static_cast<int>(AgeType::AGE_18));
  ShowFigure(static_cast<AgeType>(iAgeType));
  // Null changes give an empty list, which also drops the rewards of an earlier showing.
  m_AgeReward = ageChangeset ? ageChangeset->GenerateRwdItems() : List<Ref<RwdItemProto>>();
}

void KeUIStoryModeGrowUp::OnStart() {
  OnCloseAsObservable().Subscribe(this, [] {
    KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextGrownUp), EMessageBox::Ok,
                              [] { ShowTutorial(true); });
  });
}

void KeUIStoryModeGrowUp::OnSetupView() {
  ShowTutorial(false);
  ShowRewards();
  Talk();
}

// The look of the new age in her own job, as the job's avatar rows give it.
void KeUIStoryModeGrowUp::ShowFigure(AgeType age) {
  KeAssetManager& assets = KeAssetManager::Instance();
  // The handle is emptied as the old figure goes back, so the early returns below cannot leave it
  // pointing at a figure already given away.
  if (m_goFigure) assets.PutBack(EAssetType::Character, std::exchange(m_goFigure, nullptr));
  const KeDataManager& data = KeDataManager::Instance();
  if (!data.MainChar) return;
  const auto show = KeDataManager::GetCharShowByAge(data.MainChar->CharId, data.MainChar->Job, age);
  if (!show) return;
  m_goFigure = assets.GetAsset(EAssetType::Character, data.IsIOSReview ? show->Illust_IOS : show->Illust, m_trFigure);
  if (const auto figure = m_goFigure ? m_goFigure->GetInChildren<Skeleton>() : nullptr) {
    figure->SetAnimation(0, kGrownUpAnimation, true);
  }
}

void KeUIStoryModeGrowUp::ShowRewards() const {
  // Both rows are emptied first; otherwise the icons of an earlier showing would stay beside the
  // new ones.
  for (const Handle<Node> row : {m_trRewardTop, m_trRewardBottom}) KeAssetManager::Instance().PutAssetChild(row);
  for (int i = 0; i < m_AgeReward.Count(); ++i) {
    const Ref<RwdItemProto>& reward = m_AgeReward[i];
    KeUIUtils::CreateItemIcon(reward->rwd_type, reward->meta_id, reward->count,
                              i < kIconsOnTop ? m_trRewardTop : m_trRewardBottom, EItemIconOptions::StyleSubInfoRed);
  }
}

void KeUIStoryModeGrowUp::Talk() {
  // Created once under this window and reused by later showings, which only place it and start the
  // talk again.
  if (!m_UItooltip) {
    m_UItooltip = KeAssetManager::Instance().GetAsset<KeUITooltip_Interaction>(EAssetType::UI,
                                                                               "Home/Tooltip_GetChar_Talk", GetNode());
  }
  m_UItooltip->GetNode()->SetAnchoredPosition(kBubblePosition);
  m_UItooltip->SetActive(true);
  m_UItooltip->StartTalk(kTextTalk, kGrowUpTalkSeconds);
}

}  // namespace kest
