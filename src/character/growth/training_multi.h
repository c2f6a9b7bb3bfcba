#pragma once

#include <functional>

#include "engine/async/disposable.h"
#include "engine/async/observable.h"
#include "ui/window/window.h"

namespace kest {

class KeControlCount;
class Text;

// How many training items to use in one go: from none to all that are owned.
class KeUICharTrainingMulti : public KeUIWindow {
  KEST_COMPONENT;

 public:
  Handle<KeUICharTrainingMulti> Init(int maxCount, std::function<void(int)> onOK);
  void UpdateCount(int delta);
  void OnClickMax();
  void OnClickMin();
  void OnOkBtnClicked();

  Handle<Text> txtCount;
  Handle<KeControlCount> scCountControl;
  ReactiveProperty<int> count;

 protected:
  void OnSetupView() override;

 private:
  int maxCount = 0;
  std::function<void(int)> onOKClicked;
  CompositeDisposable shown;
};

}  // namespace kest
