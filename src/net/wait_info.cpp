/*
 * Sorts requests by name and times how long each sort has been pending, so that an overlay can
 * tell when to block input, show a cue or dim the screen. Push and Pull reach their counter
 * through WaitFor, which depends on the name alone, so a matching pair always meets the same one.
 */
#include "net/wait_info.h"

#include <algorithm>

#include "engine/async/clock.h"

namespace kest {
namespace {

constexpr std::string_view kBackground[] = {"HuntBattleStartReq", "HuntRewardReq", "HomeInfoReq", "HomeCharUpdateReq"};
constexpr std::string_view kDataFetching[] = {
    "UserLoginReq",       "TutorialListReq",  "AchieveMissionInfoReq",  "StoryModeInfoReq",   "MailInfoReq",
    "GachaInfoReq",       "GuildUserInfoReq", "GuildInfoReq",           "ShopRefreshInfoReq", "ShopRefreshRenewReq",
    "PvpRankingListReq",  "PvpInfoReq",       "PartyRaidBattleInfoReq", "BossBattleInfoReq",  "DayDungeonBattleInfoReq",
    "GuildMemberListReq", "UserRegisterReq",  "TimeMissionReq",         "UserNameCheckReq"};
constexpr std::string_view kNeverDoubled[] = {
    "HomeInfoReq",        "HomeCharUpdateReq",       "TutorialCompleteReq",         "BossBattleStartReq",
    "PvpBattleStartReq",  "LandWarBattleStartReq",   "GuildRaidBattleStartReq",     "EventDungeonBattleStartReq",
    "DayDungeonStartReq", "PartyRaidBattleStartReq", "PartyRaidSoloBattleStartReq", "EquipReforgeReq"};

}  // namespace

bool KTNetworkMessageChecker::IsBackgroundMessage(std::string_view request) {
  return std::ranges::count(kBackground, request) > 0;
}

bool KTNetworkMessageChecker::IsDataFetchingMessage(std::string_view request) {
  return std::ranges::count(kDataFetching, request) > 0;
}

bool KTNetworkMessageChecker::IsPreventedToSendRedundantly(std::string_view request) {
  return std::ranges::count(kNeverDoubled, request) > 0;
}

void KTNetworkMessageWaitInfo::Wait::Push() {
  // Only the first of overlapping requests sets the time. With pushes at 10 and 12 seconds and a
  // pull at 12.5, the wait still counts from 10.
  if (count++ == 0) startedAt = Clock::Time();
}

// A spare call must not leave the count below zero, where the next purchase would not block input.
void KTNetworkMessageWaitInfo::PullTask() { task.count = std::max(task.count - 1, 0); }

KTNetworkMessageWaitInfo::Wait& KTNetworkMessageWaitInfo::WaitFor(std::string_view request) {
  // Background wins if a name is ever in both lists. A name in neither counts as normal, so a new
  // request blocks input unless it is listed as background.
  if (KTNetworkMessageChecker::IsBackgroundMessage(request)) return background;
  return KTNetworkMessageChecker::IsDataFetchingMessage(request) ? fetching : normal;
}

// The member pointer picks which delay to test. A fetch pending since second 20 passes its cue
// delay after 20.5 and its dim delay after 23.5.
bool KTNetworkMessageWaitInfo::AnyOutlasts(float Wait::* delay) const {
  return std::ranges::any_of(std::array{normal, fetching, background, task}, [&](const Wait& wait) {
    // The count is tested too, because startedAt keeps its old value once a wait is over.
    return wait.count > 0 && wait.startedAt + wait.*delay < Clock::Time();
  });
}

}  // namespace kest
