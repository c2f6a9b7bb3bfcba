#pragma once

#include <string_view>

namespace kest {

// Sorts requests by their class name.
namespace KTNetworkMessageChecker {

bool IsBackgroundMessage(std::string_view request);
bool IsDataFetchingMessage(std::string_view request);
bool IsPreventedToSendRedundantly(std::string_view request);

}  // namespace KTNetworkMessageChecker

// Counts what the player is waiting for, and says what the waiting overlay should do about it.
class KTNetworkMessageWaitInfo {
 public:
  void Push(std::string_view request) { WaitFor(request).Push(); }
  void Pull(std::string_view request) { --WaitFor(request).count; }
  // For work outside the request queue, such as a purchase.
  void PushTask() { task.Push(); }
  void PullTask();

  bool ShouldBlockInput() const { return normal.count > 0 || fetching.count > 0 || task.count > 0; }
  bool ShouldShowWaitingCue() const { return AnyOutlasts(&Wait::cueDelay); }
  // Whether to dim the screen.
  bool ShouldShowBlockInput() const { return AnyOutlasts(&Wait::dimDelay); }

 private:
  struct Wait {
    void Push();

    float cueDelay;
    float dimDelay;
    int count = 0;
    double startedAt = 0;
  };

  Wait& WaitFor(std::string_view request);
  bool AnyOutlasts(float Wait::* delay) const;

  Wait normal{.cueDelay = 3, .dimDelay = 3};
  Wait fetching{.cueDelay = 0.5, .dimDelay = 3.5};
  Wait background{.cueDelay = 30, .dimDelay = 30};
  Wait task{.cueDelay = 3, .dimDelay = 3};
};

}  // namespace kest
