#pragma once

#include "ui/window/window.h"

namespace kest {

class RawImage;

// An event's banner picture, downloaded from the web, with a button that keeps it away on this device.
class KeUIPopupEventBanner : public KeUIWindow {
  KEST_COMPONENT;

 public:
  void Init(int eventID, int bannerLink);

 private:
  void OnBtnNotToday();
  Task<> LoadBanner();

  Handle<RawImage> imgBg;
  int m_iEventBannerID = 0;
  int m_iEventBannerLink = 0;
};

// Opens the banner of that event unless the player has dismissed it.
void ShowEventBanner(int eventID, int bannerLink);

}  // namespace kest
