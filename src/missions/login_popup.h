#pragma once

#include <string_view>

#include "ui/window/window.h"

namespace kest {

inline constexpr char kMemorialRewardPopup[] = "Attendance/MemorialDayReward";
inline constexpr char kBasicAttendancePopup[] = "Attendance/PopUp_Attendance_Basic";
inline constexpr char kSpecialAttendancePopup[] = "Attendance/PopUp_Attendance_Special";
inline constexpr char kTimeMissionPopup[] = "AchieveMission/PopUp_TimeMission";

// A link of the chain that greets the player in the lobby. As it closes it opens the next that is due; the time
// missions, or else the store review, come last.
class KeUILoginPopup : public KeUIWindow {
 public:
  // Opens the first popup that is due, above the lobby.
  static void StartChain(Handle<KeUIWindow> lobby);

  // For this opening only: the player asked for this one popup, and nothing follows it.
  void SetStartWithButton(bool isButton) { bStartWithButton = isButton; }

 protected:
  void OnStart() override;
  // The attendance popup that is due after this one, if any.
  virtual std::string_view NextAttendancePopup() const { return {}; }

  bool bStartWithButton = false;

 private:
  void ContinueChain() const;
};

}  // namespace kest
