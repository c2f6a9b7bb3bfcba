#pragma once

#include <string>

#include "assets/asset.h"
#include "engine/async/cancellation.h"
#include "engine/text/date_time.h"
#include "tables/catalogue/presentation_rows.h"

namespace kest {

class KePagingScrollViewController;
class RawImage;
class Texture;

// One page of the lobby's banner strip.
class KeUISHomeBanner : public KeAssetUI {
  KEST_COMPONENT;

 public:
  void Init(const KeTableBannerData& row, Ref<Texture> image);

 private:
  void OnBtnGoto();

  Handle<RawImage> m_rawImgIcon;
  ShortCutType m_iShortcut{};
  int m_iShortcut2 = 0;
};

// Fills the strip with the banners that run now, and again whenever one starts or ends. It sits above the strip, which
// is hidden while it has no page.
class KeUIHomeBannerController : public Component {
  KEST_COMPONENT;

 public:
  void SetBanner();

 protected:
  void Start() override { SetBanner(); }
  void Update() override;
  void OnDestroy() override { cancellationToken.Cancel(); }

 private:
  // Also notes when that will change.
  bool IsRunning(const KeTableBannerData& row);
  Task<> DownloadImageAsync(Ref<KeTableBannerData> row, std::string url, CancellationToken token);

  Handle<KePagingScrollViewController> m_uiBannerScrollview;
  Handle<Node> m_trBannerRoot;
  Handle<Node> m_trBannerLayout;
  DateTime nextUpdate = DateTime::MaxValue();
  CancellationSource cancellationToken;
};

}  // namespace kest
