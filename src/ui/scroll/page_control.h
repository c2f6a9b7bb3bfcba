#pragma once

#include "engine/scene/component.h"

namespace kest {

class Toggle;

// A row of dots, with a small one at either end when there are more pages than dots.
class KePageControl : public Component {
  KEST_COMPONENT;

 public:
  int CurrentPageIndex() const { return pageIndex; }
  // Hides the control unless there are two dots or more.
  void SetNumberOfPages(int total, int inView);
  // A negative index only refreshes the small dots.
  void SetCurrentPage(int index);

 protected:
  void OnCreate() override;

 private:
  Handle<Toggle> NewIndicator(float scale) const;

  Handle<Toggle> indicatorBase;
  List<Handle<Toggle>> indicators;
  Handle<Toggle> prevIndicator;
  Handle<Toggle> nextIndicator;
  int totalPageCount = 0;
  int pageCountInView = 0;
  int startPageIndex = 0;
  int pageIndex = -1;
};

}  // namespace kest
