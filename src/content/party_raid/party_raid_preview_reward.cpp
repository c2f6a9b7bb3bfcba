/*
 * Fills a popup with icons for one reward group by walking from the group to its reward rows, and
 * from these to their elements. Init keeps the preview type first and then has SetReward build the
 * icons and the description, which depends on that type.
 */
#include "content/party_raid/party_raid_preview_reward.h"

#include "assets/asset_manager.h"
#include "data/shorthands.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr int kTextPartyRaid = 2000583;

}  // namespace

KEST_REGISTER(KeUIPartyRaidPreviewReward, KeUIWindow) { KEST_FIELDS(m_goSingleView, m_trSingleRewardRoot, m_txDesc); }

void KeUIPartyRaidPreviewReward::Init(int iRepeatGrpId, REWARD_PREVIEW type) {
  m_eRewardPreviewType = type;
  SetReward(iRepeatGrpId);
}

void KeUIPartyRaidPreviewReward::SetReward(int groupId) {
  m_goSingleView->SetActive(true);
  // Icons of an earlier group go first, so that a second Init does not add to them.
  KeAssetManager::Instance().PutAssetChild(m_trSingleRewardRoot);
  if (const auto group = Tables().RewardGroup()[groupId]) {
    for (const int id : group->RwdFix) {
      if (const auto fix = Tables().RewardFix()[id]) SingleReward(fix->Rwd);
    }
    // These ids belong to RewardRnd, not RewardFix, so the two lists cannot share a lookup.
    for (const int id : group->Rwd) {
      if (const auto rolled = Tables().RewardRnd()[id]) SingleReward(rolled->Rwd);
    }
  }
  m_txDesc->SetText(m_eRewardPreviewType == REWARD_PREVIEW::PARTY_RAID ? GetString(kTextPartyRaid) : std::string{});
}

void KeUIPartyRaidPreviewReward::SingleReward(const List<int>& elementIds) {
  for (const int id : elementIds) {
    const auto element = Tables().RewardElement()[id];
    if (!element) continue;
    KeUIUtils::CreateItemIcon(element->Type, element->Par, -1, m_trSingleRewardRoot,
                              EItemIconOptions::StyleSubInfoGray);
  }
}

}  // namespace kest
