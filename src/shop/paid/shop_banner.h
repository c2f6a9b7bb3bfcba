#pragma once

#include <optional>

#include "engine/async/routine.h"
#include "engine/async/task.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class RawImage;

// The store's advertisements, one after another, each with a way to its target and a way to skip it for the day.
class KeUIPopupShopBanner : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(List<Ref<ShopPopupProto>> list);
  Ref<ShopPopupProto> Current() const { return curBanner; }

 private:
  void ShowNext();
  void Show(Ref<ShopPopupProto> banner);
  Routine WaitForSaleEnd();
  Task<> DownloadImageAsync(std::string url);
  void OnBtnGoto();
  void OnBtnNotToday();
  void OnBtnNext() { ShowNext(); }

  Handle<RawImage> imgBg;
  Ref<ShopPopupProto> curBanner;
  std::optional<DateTime> timeLimit;
  List<Ref<ShopPopupProto>> banners;
};

}  // namespace kest
