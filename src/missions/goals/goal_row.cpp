/*
 * Holds what goal rows share: switching the status objects, writing out a reward list and finding
 * its first usable element. Reward ids are looked up in the element table, and ids without a row
 * are passed over.
 */
#include "missions/goals/goal_row.h"

#include "core/utils/number_extensions.h"
#include "engine/scene/node.h"
#include "tables/catalogue/reward_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/items.h"

namespace kest {
namespace {

constexpr int kTextItemCount = 2001314;
constexpr int kShownRewards = 2;

}  // namespace

void ShowGoalStatus(const List<Handle<Node>>& objects, EAchieveMissionStatus status) {
  // The enum's value serves as the index, so the order of its members must match the order of the
  // objects.
  for (int i = 0; i < objects.Count(); ++i) objects[i]->SetActive(i == static_cast<int>(status));
}

std::string GoalRewardText(const Ref<KeTableRwdFixData>& reward, std::string_view separator) {
  if (!reward) return "";
  std::string text;
  int shown = 0;
  for (const int elementId : reward->Rwd) {
    const auto element = KeTableManager::Instance().RewardElement()[elementId];
    if (!element) continue;
    // Counting comes after the null test, so missing rows use up no place: if the second of four
    // ids has no row, the first and third are shown.
    if (shown++ == kShownRewards) break;
    if (!text.empty()) text += separator;
    text +=
        GetString(kTextItemCount, KeUIUtils::GetItemName(element->Type, element->Par), ToNumberString(element->ValMin));
  }
  return text;
}

Ref<KeTableRwdElementData> FirstRewardElement(const Ref<KeTableRwdFixData>& reward) {
  if (!reward) return nullptr;
  for (const int elementId : reward->Rwd) {
    if (const auto element = KeTableManager::Instance().RewardElement()[elementId]) return element;
  }
  return nullptr;
}

}  // namespace kest
