/*
 * Fills the lobby's banner strip from the banner table and keeps it in step with the clock.
 * SetBanner empties the strip, picks the rows that run now and starts a download for each; a page
 * is made only when its picture has arrived. Picking also finds the next moment at which a banner
 * starts or ends, and Update rebuilds the strip once that has passed. Each rebuild renews the
 * cancellation token, so that late downloads for the former strip add no pages.
 */
#include "home/lobby/home_banner.h"

#include "assets/asset_manager.h"
#include "assets/images/image_manager.h"
#include "core/debug.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "engine/base/sort.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"
#include "tables/json_helper.h"
#include "ui/scroll/paging_scroll_view.h"
#include "ui/utils/shortcuts.h"

namespace kest {
namespace {

constexpr float kSmallestSide = 9;

std::string UrlOf(const KeTableBannerData& row) {
  return KeTableManager::Instance().ImageUrlLink().GetURL(row.UrlId, GameLanguage::Unknown);
}

}  // namespace

KEST_REGISTER(KeUISHomeBanner, KeAssetUI) {
  KEST_FIELDS(m_rawImgIcon);
  KEST_HANDLERS(OnBtnGoto);
}

void KeUISHomeBanner::Init(const KeTableBannerData& row, Ref<Texture> image) {
  m_iShortcut = row.Shortcut;
  m_iShortcut2 = row.Shortcut2;
  m_rawImgIcon->SetTexture(image);
  GetNode()->GetOrAdd<KePagingScrollViewItem>()->ShowTime = row.ShowTime;
}

void KeUISHomeBanner::OnBtnGoto() { KeUIUtils::GoShortcut(m_iShortcut, m_iShortcut2); }

KEST_REGISTER(KeUIHomeBannerController, Component) {
  KEST_FIELDS(m_uiBannerScrollview, m_trBannerRoot, m_trBannerLayout);
}

void KeUIHomeBannerController::Update() {
  if (nextUpdate < KeTime::NowOnServerTimeZone()) SetBanner();
}

void KeUIHomeBannerController::SetBanner() {
  // Reset before the rows are filtered, because IsRunning can only lower it. With no change ahead
  // it stays at the maximum and Update does nothing.
  nextUpdate = DateTime::MaxValue();
  KeAssetManager::Instance().PutAssetChild(m_trBannerRoot);
  m_trBannerLayout->SetActive(false);
  cancellationToken.Renew();

  // IsRunning is tested last, so a row that is not open or has no picture address never sets the
  // time of the next rebuild.
  auto rows = KeTableManager::Instance().Banner().FindAll(
      [this](const auto& row) { return row->Open && !UrlOf(*row).empty() && IsRunning(*row); });
  StableSortBy(rows, [](const auto& row) { return row->ListOrder; });
  for (const auto& row : rows) DownloadImageAsync(row, UrlOf(*row), cancellationToken.Token());
}

bool KeUIHomeBannerController::IsRunning(const KeTableBannerData& row) {
  const DateTime now = KeTime::NowOnServerTimeZone();
  const DateTime start = JsonHelper::GetDateTime(row.StartAt);
  const DateTime end = row.EndAt.empty() ? DateTime::MaxValue() : JsonHelper::GetDateTime(row.EndAt);
  const DateTime change = now < start ? start : end;
  // At 12:00, a banner from 10:00 to 18:00 gives 18:00 and one that starts at 15:00 gives 15:00,
  // so the next rebuild comes just after 15:00. A banner that has ended is left out; its past end
  // would make Update rebuild at every call.
  if (now <= change) nextUpdate = std::min(nextUpdate, change);
  return start <= now && now <= end;
}

Task<> KeUIHomeBannerController::DownloadImageAsync(Ref<KeTableBannerData> row, std::string url,
                                                    CancellationToken token) {
  const Ref<Texture> texture = co_await KeImageManager::Instance().Download(url, false, token);
  // Tested before the picture, so a cancelled download ends without a warning.
  if (token.IsCancelled()) co_return;
  if (!texture) co_return KeDebug::LogWarning("texture is null : " + url);

  m_trBannerLayout->SetActive(true);
  KeAssetManager::Instance()
      .GetAsset<KeUISHomeBanner>(EAssetType::UI, KeDefine::UI_HOME_BANNER, m_trBannerRoot)
      ->Init(*row, texture);
  m_uiBannerScrollview->UpdateView(-1);

  const Vec2 size = texture->Size();
  // This only warns; the page is already up. A picture of 8x100 is reported, one of 9x9 is not.
  if (std::min(size.x, size.y) < kSmallestSide)
    KeDebug::LogWarning(Format("textrue is too small. {0}x{1} : {2}", size.x, size.y, url));
}

}  // namespace kest
