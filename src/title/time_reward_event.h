#pragma once

#include <utility>

#include "tables/catalogue/mission_rows.h"

// Recurring hours in which a content pays a bonus.
namespace kest {

namespace TimeRewardContentsUtil {
bool IsContentsOpen(TimeRewardEventType type);
}

namespace TimeRewardEventIconController {
// Whether such hours are running, and their bonus; 1 outside them.
std::pair<bool, float> IsEventTime(TimeRewardEventType type);
inline bool IsBuffPartyRaid() { return IsEventTime(TimeRewardEventType::PartyRaid).first; }
}  // namespace TimeRewardEventIconController

namespace TimeRewardEventPush {
// Replaces the notifications of the last login with those of the coming days.
void SetLocalPush();
}  // namespace TimeRewardEventPush

}  // namespace kest
