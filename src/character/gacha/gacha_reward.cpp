#include "character/gacha/gacha_reward.h"

#include "character/collection/char_summon.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "home/rewards/get_reward.h"
#include "net/api_server.h"
#include "protocol/character_item/sub_char.h"
#include "ui/utils/shortcuts.h"

namespace kest {

KEST_REGISTER(KeUIGachaReward, KeUIWindow) {
  KEST_FIELDS(m_trItemRoot, m_trItemBonusRoot, goBonus, goScreenLock);
  KEST_HANDLERS(OnBtnClose);
}

Handle<KeUIGachaReward> KeUIGachaReward::Init(List<Ref<RwdItemProto>> rewards, List<Ref<RwdItemProto>> bonus) {
  rewardList = std::move(rewards);
  rewardBonus = std::move(bonus);
  summonCharIDList.clear();
  CreateRewardIcons(rewardList, m_trItemRoot);
  CreateRewardIcons(rewardBonus, m_trItemBonusRoot);
  goBonus->SetActive(!rewardBonus.empty());
  SummonNewCharsAsync();
  return this;
}

void KeUIGachaReward::OnBtnClose() {
  if (!goScreenLock->IsActive()) Close();
}

// One presentation at a time; a summon that fails leaves the reward as pieces and the window usable.
Task<> KeUIGachaReward::SummonNewCharsAsync() {
  goScreenLock->SetActive(true);
  List<Ref<RwdItemProto>> rewards = rewardList;
  for (const auto& reward : rewardBonus) rewards.push_back(reward);
  for (const auto& reward : rewards) {
    if (!reward || reward->rwd_type != RwdType::CharPiece || !CanSummonFromPiece(reward->meta_id)) continue;
    const int charId = CharOfPiece(reward->meta_id);
    if (summonCharIDList.Contains(charId)) continue;
    const auto [result, res, context] =
        co_await KTApiServer::Instance().Send(this, CharSubSummonReq{.char_id = charId});
    if (result != KTResult::KTR_SUCCESS) {
      if (context.IsValid()) goScreenLock->SetActive(false);
      co_return;
    }
    ApplyCharSummon(*res);
    summonCharIDList.push_back(charId);
    if (!context.IsValid()) co_return;
    isReturned = false;
    // The presentation goes over this window, which waits out of sight.
    SetVisibility(false);
    KeUIUtils::GetCharPrefab(charId, false, EUIOpenType::PopUp, EUIWindowOption::None);
    while (!isReturned && context.IsValid()) co_await NextFrame();
    if (!context.IsValid()) co_return;
    SetVisibility(true);
  }
  goScreenLock->SetActive(false);
}

}  // namespace kest
