/*
 * Lets the player step a count between zero and a maximum, and hands the chosen number to a
 * callback on OK.
 */
#include "character/growth/training_multi.h"

#include <algorithm>

#include "core/utils/number_extensions.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "ui/purchase/control_count.h"

namespace kest {

KEST_REGISTER(KeUICharTrainingMulti, KeUIWindow) {
  KEST_FIELDS(txtCount, scCountControl);
  KEST_HANDLERS(OnClickMax, OnClickMin, OnOkBtnClicked, Close);
}

Handle<KeUICharTrainingMulti> KeUICharTrainingMulti::Init(int max, std::function<void(int)> onOK) {
  // A negative maximum becomes 0, since std::clamp in UpdateCount needs an upper bound no lower
  // than its lower one.
  maxCount = std::max(max, 0);
  onOKClicked = std::move(onOK);
  return this;
}

void KeUICharTrainingMulti::OnSetupView() {
  shown.Clear();
  count.Subscribe(this, [this](int value) { txtCount->SetText(ToNumberString(value)); }).AddTo(shown);
  count.Set(0);
  scCountControl->SetAction([this](int step) { UpdateCount(step); });
}

// With a maximum of 5, a step of 10 from 3 stops at 5.
void KeUICharTrainingMulti::UpdateCount(int delta) { count.Set(std::clamp(count.Value() + delta, 0, maxCount)); }
void KeUICharTrainingMulti::OnClickMax() { count.Set(maxCount); }
void KeUICharTrainingMulti::OnClickMin() { count.Set(0); }

// The callback also runs for a count of 0, so it must cope with that.
void KeUICharTrainingMulti::OnOkBtnClicked() {
  if (onOKClicked) onOKClicked(count.Value());
  Close();
}

}  // namespace kest
