/*
 * Shows an advert through the first adapter that is ready and tells the caller how it ended. The
 * adapter's service pauses the main loop, asks for an outcome, delivers the result and only then
 * resumes. KeEngineAdsAdapter passes each result straight on, while the game is still paused.
 * KeGoogleAdmobAdapter stores it and answers from OnPause at the resume, so it depends on that
 * order.
 */
#include "title/platform/ad_manager.h"

#include "core/config/config.h"
#include "core/singleton_making.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/main_loop.h"
#include "engine/io/crypto.h"
#include "engine/io/http.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "tables/client/text.h"
#include "title/platform/stand_in.h"

namespace kest {

KEST_SINGLETON(KeAdManager);
namespace {

// What an adapter needs of its service.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual bool IsLoaded() const = 0;
  // The advert covers the game, which is paused until just after the result has come.
  virtual void Show(AdResultHandler onEnd) = 0;
};

class LocalAdService : public AdService {
 public:
  // One advert at a time: while it shows, the adapter counts as not ready and ReadyAdapter looks
  // further.
  bool IsLoaded() const override { return !isShowing_; }

  void Show(AdResultHandler onEnd) override {
    using StandIn::Outcome;
    isShowing_ = true;
    MainLoop::SetPaused(true, MainLoop::PauseCause::Cover);
    StandIn::Ask(StandIn::TheScript().advert, 9007029, GetString(9007030), 9007031, [this, onEnd](Outcome outcome) {
      isShowing_ = false;
      if (outcome == Outcome::Succeed) {
        onEnd(EAdResult::Finished);
      } else {
        onEnd(outcome == Outcome::Cancel ? EAdResult::Skipped : EAdResult::Failed);
      }
      // Must come after onEnd. Resuming first would have KeGoogleAdmobAdapter find Failed still
      // stored and drop the earned reward.
      MainLoop::SetPaused(false, MainLoop::PauseCause::Cover);
    });
  }

 private:
  bool isShowing_ = false;
};

// An adapter works when the build has an id for its service.
std::unique_ptr<AdService> OpenService(const std::string& id) {
  // IsReady tests for the null, Show does not, so an adapter's Show must follow a true IsReady.
  return id.empty() ? nullptr : std::make_unique<LocalAdService>();
}

// The publisher limits how many adverts a player may be paid for. Its answer does not matter to us.
void ReportAdView() {
  constexpr std::string_view kGameCode = "ZOVAK";
  const KeConfig& config = KeConfigManager::Current();
  const std::int64_t roleId = KeDataManager::Instance().User->UserIdx;
  // Rounded to the nearest whole second, so 12.6 becomes 13.
  const auto timestamp =
      static_cast<std::int64_t>(std::nearbyint((DateTime::Now() - DateTime::UnixEpoch()).TotalSeconds()));
  // The parts are joined in this order with nothing between them: role 42 and a key K would hash
  // ZOVAK42K.
  const std::string signature = Md5(Format("{0}{1}{2}", kGameCode, roleId, config.AdReportSigningKey));
  SendHttp(
      {.url = TrimEnd(config.AdReportUrl.empty() ? config.EntryMetaUrl : config.AdReportUrl, "/") + "/act/adViewLimit",
       .method = "POST",
       .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
       .body = Format("gamecode={0}&roleid={1}&timestamp={2}&signature={3}", kGameCode, roleId, timestamp,
                      ToHex(signature))});
}

}  // namespace

// Tells of an earned reward only, and only once the game has resumed.
class KeGoogleAdmobAdapter : public Component, public IAdAdapter {
 public:
  void Initialize() override { service = OpenService(KeConfigManager::Current().GoogleAdmobUnitIdForAndroid); }
  bool IsReady() override { return service && service->IsLoaded(); }
  void Show(AdResultHandler handler) override {
    showHandler = std::move(handler);
    // Set before the advert opens, so a resume without a finished result pays nothing.
    m_eResult = EAdResult::Failed;
    service->Show([this](EAdResult result) { m_eResult = result; });
  }

 private:
  void OnPause(bool paused) override {
    // The exchange uses the result up: the first resume finds Finished and leaves Failed, so a
    // second one returns here. While pausing, the test stops at its first half and the result is
    // kept.
    if (paused || std::exchange(m_eResult, EAdResult::Failed) != EAdResult::Finished) return;
    // Called through a copy, so a handler that starts another advert may replace showHandler while
    // it runs.
    if (const AdResultHandler handler = showHandler) handler(EAdResult::Finished);
    ReportAdView();
  }

  std::unique_ptr<AdService> service;
  EAdResult m_eResult = EAdResult::Failed;
  AdResultHandler showHandler;
};

class KeEngineAdsAdapter : public Component, public IAdAdapter {
 public:
  void Initialize() override { service = OpenService(KeConfigManager::Current().EngineAdsGameIdForAndroid); }
  bool IsReady() override { return service && service->IsLoaded(); }
  // Hands the caller's handler to the service itself, so skipped and failed adverts are reported
  // too.
  void Show(AdResultHandler handler) override { service->Show(std::move(handler)); }

 private:
  std::unique_ptr<AdService> service;
};

KEST_REGISTER(KeAdManager, Component) {}
KEST_REGISTER(KeGoogleAdmobAdapter, Component) {}
KEST_REGISTER(KeEngineAdsAdapter, Component) {}

void KeAdManager::Start() {
  adAdapters = GetNode()->GetAllInChildren<IAdAdapter>();
  // Opens the services; until this has run, no adapter has one and none can be ready.
  for (const Handle<IAdAdapter> adapter : adAdapters) adapter->Initialize();
}

// The order of the adapters is their priority, as the first ready one is taken.
Handle<IAdAdapter> KeAdManager::ReadyAdapter() const {
  return adAdapters.Find([](Handle<IAdAdapter> adapter) { return adapter->IsReady(); });
}

// True means only that an advert has opened. On false the handler is dropped uncalled, and
// KeGoogleAdmobAdapter also stays silent after a skipped or failed advert, so a caller must not
// count on being answered.
bool KeAdManager::Show(AdResultHandler showHandler) const {
  const Handle<IAdAdapter> adapter = ReadyAdapter();
  if (adapter) adapter->Show(std::move(showHandler));
  return bool(adapter);
}

}  // namespace kest
