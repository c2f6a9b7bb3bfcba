/*
 * Shows a queue of advertisements one at a time and closes the window when the queue is empty.
 * Init stores the queue, and ShowNext moves its first entry into Show, which sets the sale's time
 * limit and starts loading the picture. The next and not-today buttons and the end of a sale all
 * lead back to ShowNext. The current banner is shared by these paths, and a finished download
 * checks it before touching the window.
 */
#include "shop/paid/shop_banner.h"

#include "assets/images/image_manager.h"
#include "core/locale/locale.h"
#include "core/time/time.h"
#include "data/shop/package_data.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "protocol/shop_event/paid_shop.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/game_language.h"
#include "tables/json_helper.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

// In pixels. A picture this small is only logged, and is still shown.
constexpr int kTooSmall = 8;

}  // namespace

KEST_REGISTER(KeUIPopupShopBanner, KeUIWindow) {
  KEST_FIELDS(imgBg);
  KEST_HANDLERS(OnBtnGoto, OnBtnNotToday, OnBtnNext);
}

void KeUIPopupShopBanner::Init(List<Ref<ShopPopupProto>> list) {
  banners = std::move(list);
  ShowNext();
}

void KeUIPopupShopBanner::ShowNext() {
  if (banners.empty()) return Close();
  // Copied out before the erase, which destroys the list's own entry.
  const Ref<ShopPopupProto> next = banners.front();
  banners.erase(banners.begin());
  Show(next);
}

void KeUIPopupShopBanner::Show(Ref<ShopPopupProto> banner) {
  curBanner = banner;
  // Ends the countdown of the banner before. Left running, it would skip the new banner when the
  // old sale ended.
  StopAllRoutines();
  timeLimit.reset();
  // The item id is looked up as a package only for this kind of shortcut; other banners get no
  // time limit.
  const auto package = static_cast<ShortCutType>(banner->short_cut) == ShortCutType::SC_Shop_Package
                           ? Tables().ShopPackage()[banner->short_cut_item_id]
                           : nullptr;
  if (package) timeLimit = JsonHelper::GetDateTime(package->EndAt);
  // An end already past, or the maximum date, starts no countdown, and the banner stays until a
  // button is pressed.
  if (timeLimit && KeTime::NowOnServerTimeZone() < *timeLimit && *timeLimit < DateTime::MaxValue())
    StartRoutine(WaitForSaleEnd());

  const bool isTraditional = KeLocale::Current().Language == GameLanguage::ChineseTraditional;
  const std::string url = isTraditional ? banner->url_zh_t : banner->url_ko;
  // Clears the last banner's picture at once, since the new one arrives later or, with an empty
  // address, not at all.
  imgBg->SetTexture(nullptr);
  if (!url.empty()) DownloadImageAsync(url);
}

// Checks once a second, so the next banner may come about a second after the sale ends.
Routine KeUIPopupShopBanner::WaitForSaleEnd() {
  while (KeTime::NowOnServerTimeZone() < *timeLimit) co_await Delay(1.0);
  ShowNext();
}

// A picture that comes after its advertisement has gone is dropped.
Task<> KeUIPopupShopBanner::DownloadImageAsync(std::string url) {
  // Remembers the banner and not just its address, as two banners could share one picture address.
  const Ref<ShopPopupProto> shown = curBanner;
  const Ref<Texture> texture = co_await KeImageManager::Instance().Download(url);
  if (curBanner != shown) co_return;
  if (!texture) co_return LogWarning("texture is null : " + url);
  const Vec2 size = texture->Size();
  if (size.x <= kTooSmall || size.y <= kTooSmall)
    LogWarning(Format("textrue is too small. {0}x{1} : {2}", size.x, size.y, url));
  imgBg->SetTexture(texture);
}

void KeUIPopupShopBanner::OnBtnGoto() {
  // Held in a local so that the jump after Close doesn't depend on the window's own state.
  const Ref<ShopPopupProto> banner = curBanner;
  Close();
  if (banner) KeUIUtils::GoShortcut(static_cast<ShortCutType>(banner->short_cut), banner->short_cut_item_id);
}

void KeUIPopupShopBanner::OnBtnNotToday() {
  // Marks this banner alone; the rest of the queue is still shown.
  if (curBanner) Data().ShopBanner->SetNotToday(curBanner->meta_id);
  ShowNext();
}

}  // namespace kest
