#pragma once

#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

// Shows the running time missions one after another, those with a reward waiting first, and closes after the last.
class KeUITimeMissionMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  static bool IsRewardable(const TimeMissionProto& record);
  void Close() override;
  // False moves on to the next mission.
  void SetShowPopUp(bool active) { ShowingPopup = active; }

 private:
  void OnSetupView() override;
  Routine Present(List<Ref<TimeMissionProto>> records);
  void OpenTimeMissionPopUp(Ref<TimeMissionProto> record);

  Handle<Node> TrPopUpPos;
  bool ShowingPopup = false;
};

}  // namespace kest
