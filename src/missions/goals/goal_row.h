#pragma once

#include <string>
#include <string_view>

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/base/sort.h"
#include "engine/scene/object.h"
#include "tables/fwd.h"

namespace kest {

class Node;

// What a goal's row offers: the way there, its progress, its reward, or nothing more.
enum class EAchieveMissionStatus { Begin, Play, Reward, Finish };
enum class EAchieveMissionType { Achieve, Mission };

// A goal row has an object for each state, in their order: only the current one shows.
void ShowGoalStatus(const List<Handle<Node>>& objects, EAchieveMissionStatus status);

// The first two elements of a reward list, as "name ×count", between separators.
std::string GoalRewardText(const Ref<KeTableRwdFixData>& reward, std::string_view separator);
// The first element, or null.
Ref<KeTableRwdElementData> FirstRewardElement(const Ref<KeTableRwdFixData>& reward);

// Claimable first, then in progress, then done; by id within each. `stateOf` gives 0, 1 or 2 for those.
template <class T, class State>
void SortGoals(List<T>& items, State stateOf) {
  StableSortBy(items, [&](const T& item) { return std::pair(stateOf(item), item->Id); });
}

}  // namespace kest
