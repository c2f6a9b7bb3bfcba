/*
 * Turns the gains of a changeset into a reward popup and works out a stepper's next count.
 */
#include "items/inventory/bag_rewards.h"

#include <algorithm>

#include "core/define/asset_paths.h"
#include "data/changeset/user_data_changeset.h"
#include "home/rewards/get_reward.h"
#include "items/inventory/inven_main.h"
#include "tables/client/text.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {

void ShowBagRewards(const Ref<KeUserDataChangeset>& changes, bool grouping) {
  const auto rewards = changes->GenerateRwdItems(grouping);
  if (rewards.empty()) return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIGetReward>(
      KeDefine::UI_GET_REWARD_LIST, KeUIManager::Instance().WindowOf<KeUIInvenMain>());
  if (popup) popup->Init(rewards, EIconActiveOptions::None);
}

int StepCount(int current, int step, int most, int atTopText) {
  // Lowering ignores `most`: 500 with step -1 and most 99 gives 499. The sum is 64-bit, so it
  // cannot overflow.
  if (step < 1) return std::max<std::int64_t>(std::int64_t{current} + step, 1);
  if (current >= most) {
    if (atTopText != 0) KeUIUtils::DrawLineMsg(GetString(atTopText));
    return std::max(current, 1);
  }
  // 95 with step 10 and most 99 gives 99. The inner max keeps clamp's upper bound from falling
  // below 1.
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{current} + step, 1, std::max(most, 1)));
}

}  // namespace kest
