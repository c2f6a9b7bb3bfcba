/*
 * Opens an event's banner popup unless that event is marked as dismissed, and fills it with a
 * picture downloaded from the address in the link table. Init starts the download, and the
 * not-today button stores the mark that ShowEventBanner checks next time.
 */
#include "shop/event/event_banner.h"

#include "assets/images/image_manager.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "data/content/event_data.h"
#include "data/shorthands.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "tables/catalogue/presentation_tables.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

// A picture this thin is most likely a placeholder that the web server gave instead.
constexpr float kSmallestSide = 8;

}  // namespace

KEST_REGISTER(KeUIPopupEventBanner, KeUIWindow) {
  KEST_FIELDS(imgBg);
  KEST_HANDLERS(OnBtnNotToday);
}

void ShowEventBanner(int eventID, int bannerLink) {
  if (Data().EventBanner->GetIsShowed(eventID)) return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIPopupEventBanner>(KeDefine::UI_EVENT_BANNER);
  if (popup) popup->Init(eventID, bannerLink);
}

void KeUIPopupEventBanner::Init(int eventID, int bannerLink) {
  m_iEventBannerID = eventID;
  m_iEventBannerLink = bannerLink;
  LoadBanner();
}

Task<> KeUIPopupEventBanner::LoadBanner() {
  // Kept in a local so that, after the download, it can be compared with the address then wanted.
  const std::string url = Tables().ImageUrlLink().GetURL(m_iEventBannerLink, GameLanguage::Unknown);
  // Takes away the picture of an earlier event, which would otherwise stay during the download or
  // when there is no address.
  imgBg->SetTexture(nullptr);
  if (url.empty()) co_return;
  const Ref<Texture> texture = co_await KeImageManager::Instance().Download(url);
  if (!texture) co_return KeDebug::LogWarning("texture is null : " + url);
  // The popup may have been given another event meanwhile.
  if (!IsAlive() || url != Tables().ImageUrlLink().GetURL(m_iEventBannerLink, GameLanguage::Unknown)) co_return;
  imgBg->SetTexture(texture);
  const Vec2 size = texture->Size();
  // A small picture is still shown and only logged. One side is enough: 8x200 is logged, 9x9 is
  // not.
  if (size.x <= kSmallestSide || size.y <= kSmallestSide) {
    KeDebug::LogWarning(Format("textrue is too small. {0}x{1} : {2}", size.x, size.y, url));
  }
}

void KeUIPopupEventBanner::OnBtnNotToday() {
  Data().EventBanner->SetIsShowed(m_iEventBannerID);
  Close();
}

}  // namespace kest
