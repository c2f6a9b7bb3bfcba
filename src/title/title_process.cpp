/*
 * Takes the game from launch to its main scene. Start sets RunChain going, which awaits its steps
 * one after another: video, built-in assets, platforms, metadata, login, downloads, tables and the
 * wait for the start button. The login steps share loginStatus, which the platforms' callbacks and
 * the title window write and the chain waits on. A step stops the chain by throwing, through Fail
 * for an error or as Cancelled when there is none to report. After the button, EnterGame leads to
 * LoginAsync, which logs in to the chosen server and loads the scene, or hands the title back for
 * another try.
 */
#include "title/title_process.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "assets/asset_manager.h"
#include "assets/bundles/asset_bundle_manager.h"
#include "core/breadcrumb_manager.h"
#include "core/config/config.h"
#include "core/config/entry_meta.h"
#include "core/debug.h"
#include "core/define/analytics_events.h"
#include "core/define/asset_paths.h"
#include "core/game_lifecycle_manager.h"
#include "core/locale/locale.h"
#include "core/options/option_manager.h"
#include "core/sound/sound_manager.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/async/wait.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/io/preferences.h"
#include "engine/json/value.h"
#include "engine/scene/bindings.h"
#include "engine/scene/scenes.h"
#include "engine/scene/world.h"
#include "engine/text/strings.h"
#include "engine/video/video_player.h"
#include "net/api_server.h"
#include "net/channel_socket.h"
#include "net/server_error_code.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "tables/catalogue/string_tables.h"
#include "tables/client/store/table_stream_process.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "title/login_popup.h"
#include "title/platform/gamepot_manager.h"
#include "title/platform/nerion_manager.h"
#include "title/platform/stand_in.h"
#include "title/title_main.h"
#include "title/tutorial/tutorial_manager.h"
#include "ui/messages/game_observer.h"
#include "ui/utils/messages.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using enum KeSystemResultCode;

constexpr char kOpeningVideoKey[] = "OpeningVideo";
constexpr int kTextDownloadNotice = 2100002;
constexpr int kTextLoggingIn = 2100019;
constexpr int kTextNotSaved = 2100039;
constexpr int kTextNoRoom = 9007037;
constexpr int kTableSyncTries = 5;
constexpr double kMetaTimeoutSeconds = 30;
constexpr double kSecondsBeforeMain = 1;

const KeConfig& Config() { return KeConfigManager::Current(); }

[[noreturn]] void Fail(const KeSystemResult& result) { throw KeSystemResultException(result); }

// The url is taken by value, so the coroutine owns it across the wait. A request that got no
// proper reply and one answered with an HTTP error fail under separate codes, and only the second
// carries a status.
Task<std::string> Fetch(std::string url, KeSystemResultCode networkFailed, KeSystemResultCode httpFailed,
                        CancellationToken token) {
  const HttpResponse reply = co_await SendHttp({.url = url, .timeoutSeconds = kMetaTimeoutSeconds}, token);
  if (reply.IsNetworkError()) Fail(KeSystemResult::New(url, networkFailed).SetLog(reply.Error()));
  if (reply.IsHttpError()) Fail(KeSystemResult::New(url, httpFailed).SetLog(reply.Error()).SetHttpError(reply.status));
  co_return reply.body;
}

std::optional<int> BuildNoOf(std::string_view assetMeta) {
  try {
    const json::Value buildNo = json::Parse(assetMeta)["BuildNo"];
    // The number may be written as 42 or as "42"; both give 42. Text that is not JSON gives no
    // number, and DownloadAssetMeta then keeps the one it has.
    return ParseInt(buildNo.IsString() ? buildNo.AsString() : buildNo.ToJson());
  } catch (const json::ParseError&) {
    return std::nullopt;
  }
}

Task<bool> AskToDownload() {
  co_return (
      co_await KeUIUtils::DrawMessageBoxAsync(GetString(kTextNotice), GetString(kTextDownloadNotice), EMessageBox::Ok))
      .okay;
}

// Multiplying by ten before the whole division keeps one decimal, cut off and not rounded:
// 1,600,000 bytes give 15, shown as 1.5.
double Megabytes(std::int64_t bytes) { return static_cast<double>(bytes * 10 / (1 << 20)) / 10; }

// The start cannot go on without the data, so she hears what to free and where, and the game ends at her OK.
[[noreturn]] void TellNoRoom(const NoRoom& noRoom) {
  KeDebug::LogWarning(noRoom.what());
  // Rounded up, since less would not be enough.
  const double missing = std::ceil(static_cast<double>(noRoom.missing) * 10 / (1 << 20)) / 10;
  KeUIUtils::DrawMessageBox(GetString(kTextNotice),
                            GetString(kTextNoRoom, Format("{0:f1}", missing), DataFolder().string()), EMessageBox::Ok,
                            &KeGameLifecycleManager::QuitApplication);
  // The box is only opened above, not waited for. Throwing keeps the caller from going on to the
  // next step while it is on screen.
  throw Cancelled();
}

}  // namespace

KEST_REGISTER(KeTitleProcess, Component) {
  KEST_FIELDS(m_VideoPlayer);
  KEST_HANDLERS(OnBtnMovieSkip);
}

Handle<KeTitleProcess> KeTitleProcess::Find() { return World::FindComponent<KeTitleProcess>(); }

void KeTitleProcess::OnCreate() {
  // The waits below take this token, so it must exist before Start launches the chain.
  lifetime = TokenUntilDestroyed(this);
  KeGameLifecycleManager::InitializeGame();
}

void KeTitleProcess::Start() {
  // The saved volumes go in before the chain, whose first step already plays a video.
  for (const ESoundType type : EnumValues<ESoundType>()) {
    const KeSoundData sound = KeOptionManager::Instance().GetData().GetSound(type);
    KeSoundManager::SetMute(type, sound.Mute);
    KeSoundManager::SetVolume(type, sound.Volume);
  }
  KeGameObserver::Observe(RunChain(), {});
}

Task<> KeTitleProcess::RunChain() {
  using Self = KeTitleProcess;
  // The order carries dependencies. LoadBuiltinAssets creates the title window that later steps
  // use, DownloadEntryMeta supplies the addresses for the downloads after it, and the platforms
  // are set up before WaitForLogin reads their status.
  for (const auto step : {&Self::PlayOpeningVideo, &Self::LoadBuiltinAssets, &Self::CheckDeviceCapabilities,
                          &Self::InitializeNerion, &Self::InitializeGamePot, &Self::DownloadEntryMeta,
                          &Self::DownloadAssetMeta, &Self::DownloadTableMetaNdata, &Self::WaitForLogin,
                          &Self::DownloadAssets, &Self::LoadTables, &Self::LoadSpriteAtlases, &Self::WaitForGameLoad}) {
    co_await (this->*step)();
    lifetime.ThrowIfCancelled();
  }
}

Task<> KeTitleProcess::PlayOpeningVideo() {
  // The default of 1 plays the video at the first launch. The 0 is saved only after the wait, so a
  // game closed during the video plays it again next time.
  if (Preferences::GetInt(kOpeningVideoKey, 1) >= 1) {
    skipVideo = false;
    m_VideoPlayer->SetActive(true);
    // Read for this once, not kept among the loaded assets: the title never plays it again.
    m_VideoPlayer->SetClip(VideoClip::Load("Opening"));
    m_VideoPlayer->Play();
    co_await WaitUntil([this] { return skipVideo || !m_VideoPlayer->IsPlaying(); }, lifetime);
    Preferences::SetInt(kOpeningVideoKey, 0);
    Preferences::Save();
  }
  // The title never plays it again: its decoder and the libraries it opened are let go.
  m_VideoPlayer->SetClip(nullptr);
  m_VideoPlayer->SetActive(false);
}

Task<> KeTitleProcess::LoadBuiltinAssets() {
  const GameLanguage language = KeLocale::Current().Language;
  // The language variant is chosen before the built-in bundles load.
  KeAssetBundleManager::Instance().SetActiveVariants({EnumName(language)});
  co_await KeAssetBundleManager::Instance().LoadBuiltinNonUpdatableAsync();
  lifetime.ThrowIfCancelled();

  // The built-in texts come before the title window, whose OnStart already asks for the game's
  // title.
  KeTableManager::Instance().LoadBuiltinTable(language);
  KeAssetManager::Instance().BindPendingAtlases();
  KeUIManager::Instance().PrepareUIWait();
  // The window is placed beside the video player, under the same parent.
  uiTitleMain = KeAssetManager::Instance().GetAsset<KeUITitleMain>(EAssetType::UI, "Prefabs/Title_Main",
                                                                   m_VideoPlayer->GetNode()->Parent());
  uiTitleMain->SetNoticeActive(false);
}

// Our pictures are plain PNG, so no compressed texture format is ever in use.
Task<> KeTitleProcess::CheckDeviceCapabilities() {
  KeBreadcrumbManager::Instance().Drop(BreadcrumbKey::Astc, false);
  return {};
}

// Makes a callback that does no more than record a status; the step waiting on loginStatus then
// decides what follows.
std::function<void()> KeTitleProcess::Sets(ELoginStatus status) {
  return Guarded([this, status] { loginStatus = status; });
}

std::function<void(int)> KeTitleProcess::FailsLogin() {
  return Guarded([this](int code) {
    SetLoginStatus(ELoginStatus::LoginFailed);
    SetLoginErrorCode(code);
  });
}

Task<> KeTitleProcess::InitializeNerion() {
  if (!Config().UseNerion()) co_return;
  // Reset before the SDK is started, so that a callback arriving straight away is not overwritten
  // and the wait below ends on a new status.
  loginStatus = ELoginStatus::None;
  KeNerionManager::Instance().InitializeSdk(Sets(ELoginStatus::LoginNerion), FailsLogin());
  co_await WaitUntil([this] { return loginStatus != ELoginStatus::None; }, lifetime);
  if (loginStatus == ELoginStatus::LoginFailed)
    Fail(KeSystemResult::New(Nerion_LoginFailed).SetErrorCode(loginErrCode));
}

Task<> KeTitleProcess::InitializeGamePot() {
  // Without GamePot this status stands, and CheckLoginStatus goes directly to the title window's
  // login.
  loginStatus = ELoginStatus::LoginGameServer;
  if (!Config().UseGamePot()) return {};
  KeGamePotManager::Instance().InitializeSdk(Sets(ELoginStatus::SelectPlatform), FailsLogin());
  // There is no wait here, so this catches a failure reported during the call itself; WaitForLogin
  // deals with one that comes later.
  if (loginStatus == ELoginStatus::LoginFailed)
    Fail(KeSystemResult::New(GamePot_LoginFailed).SetErrorCode(loginErrCode));
  return {};
}

Task<> KeTitleProcess::DownloadEntryMeta() {
  const std::string text =
      co_await Fetch(Config().GetEntryMetaUrl(), EntryMeta_NetworkFailed, EntryMeta_HttpFailed, lifetime);
  // The next steps take the asset and entry addresses from this, so it has to be stored before
  // they run.
  Data().EntryMeta = Share(KeEntryMeta::Parse(text));
  Data().IsIOSReview = Data().EntryMeta->IsIosReview();
}

Task<> KeTitleProcess::DownloadAssetMeta() {
  // With version 12 the path ends in A12/Meta.json, below the directory of the current platform.
  const std::string url = Format("{0}/{1}/A{2}/Meta.json", Data().EntryMeta->GetAssetUrl(),
                                 KeAssetBundleConfig::GetCurrentPlatformDirectory(), Config().AssetBundleVersion);
  const std::string text = co_await Fetch(url, AssetBundle_NetworkFailed, AssetBundle_HttpFailed, lifetime);
  Data().AssetBundleNo = BuildNoOf(text).value_or(Data().AssetBundleNo);
}

Task<> KeTitleProcess::DownloadTableMetaNdata() {
  uiTitleMain->m_LoadingCircleGO->SetActive(true);
  const KeTableStreamProcess sync(Data().EntryMeta->GetEntryUrl());
  bool isCurrent = false;
  // A catch block may not contain co_await, so the exception is copied here and dealt with after
  // the try block, where the bundle sizes can be awaited.
  std::optional<NoRoom> noRoom;
  try {
    // Tries up to five times and stops as soon as the tables are current. The first attempt passes
    // false and each repeat passes true.
    for (int attempt = 0; attempt < kTableSyncTries && !isCurrent; ++attempt) {
      isCurrent = co_await sync.RunAsync(attempt > 0);
      lifetime.ThrowIfCancelled();
    }
  } catch (const NoRoom& tables) {
    noRoom = tables;
  }
  if (noRoom) {
    // She frees room once: the bundles to come after the login count as well, read off their meta now.
    KeAssetBundleManager& bundles = KeAssetBundleManager::Instance();
    // DownloadBundles sets this address too, but runs later in the chain, and the sizes are needed
    // now.
    bundles.AssetUrl = Data().EntryMeta->GetAssetUrl();
    const std::uintmax_t bundleBytes = co_await bundles.BytesToDownloadAsync(lifetime);
    lifetime.ThrowIfCancelled();
    // Adds without wrapping around. If 100 bytes are missing and bundleBytes is 40 below the
    // maximum, min cuts the 100 to 40 and the sum stops at the maximum instead of wrapping to 59.
    const std::uintmax_t missing = std::min(noRoom->missing, UINTMAX_MAX - bundleBytes) + bundleBytes;
    TellNoRoom(NoRoom(noRoom->folder, missing));
  }
  // Hidden before the check below, so the circle does not stay on screen when all tries have
  // failed.
  uiTitleMain->m_LoadingCircleGO->SetActive(false);
  if (!isCurrent) Fail(KeSystemResult::New(Json_DownloadFailed));
}

Task<> KeTitleProcess::WaitForLogin() {
  using enum ELoginStatus;
  // Sets the login going; the wait below then covers the platform's part as well as the game
  // server's.
  CheckLoginStatus();
  // A refused login to the game server does not change loginStatus, so the wait goes on while the
  // player tries again from the title window. Success arrives as LoginGameServerResult.
  co_await WaitUntil(
      [this] {
        return loginStatus == LoginFailed || loginStatus == LoginCanceled || loginStatus == LoginGameServerResult;
      },
      lifetime);
  if (loginStatus == LoginFailed) Fail(KeSystemResult::New(GamePot_LoginFailed).SetErrorCode(loginErrCode));
  if (loginStatus == LoginCanceled) Fail(KeSystemResult::New(GamePot_LoginCanceled));
}

// Carries the login on from its present status, and is called again as a platform login completes.
// The usual GamePot path is SelectPlatform, the platform's own login, LoginGameServer and then the
// title window's Init.
void KeTitleProcess::CheckLoginStatus() {
  using enum ELoginStatus;
  // Nerion has no choice of platform to offer. The changed status is picked up by the branches
  // below in this same call.
  if (loginStatus == SelectPlatform && Config().UseNerion()) loginStatus = LoginPlatform;

  if (loginStatus == SelectPlatform) {
    // A new guest who left before her game began is offered the kept games again, and a new one.
    const EGamePotLogin last = KeGamePotManager::Instance().GetLastLoginType();
    // A known provider is used again without asking; otherwise the login popup opens.
    if (last != EGamePotLogin::NONE && !StandIn::IsNewGuestWithoutGame()) return LoginWithPlatform(last);
    KeUIManager::Instance().OpenBody(KeDefine::LOGIN_POPUP);
  } else if (loginStatus == LoginPlatform) {
    uiTitleMain->SetNotice(GetString(kTextLoggingIn));
    uiTitleMain->SetNoticeActive(true);
    LoginWithPlatform(KeUILogin::GetLoggedInProvider());
  } else if (loginStatus == LoginGameServer) {
    uiTitleMain->SetNoticeActive(false);
    if (Config().UseGamePot()) Data().PlatformId = KeGamePotManager::Instance().UserID();
    // Under GamePot, Init sends the login at once with this id. Otherwise the saved id just fills
    // the input, and the player confirms it.
    uiTitleMain->Init(Config().UseGamePot() ? Data().PlatformId : Data().LoadPlatformID());
  }
}

void KeTitleProcess::LoginWithPlatform(EGamePotLogin provider) {
  const auto goOn = Guarded([this] {
    // The status moves on before CheckLoginStatus is called, which would otherwise take the
    // platform branch again.
    loginStatus = ELoginStatus::LoginGameServer;
    CheckLoginStatus();
  });
  KeGamePotManager::Instance().LoginSetting(provider, goOn, FailsLogin());
}

Task<> KeTitleProcess::DownloadAssets() {
  // A client the server refused as too old goes no further than the store's box.
  if (Data().IsBadClientRevision) throw Cancelled();
  Data().UserExperienceEvent(KeDefine::VH_EVENT_START_DOWNLOAD_SRC, "");
  // Without asset bundles there is nothing to fetch, and the steps around it still run.
  if (Config().UseAssetBundle()) co_await DownloadBundles();
  KeAssetManager::Instance().BindPendingAtlases();
  uiTitleMain->HideProgress();
  // Only the Nerion platform has anything to log out of.
  uiTitleMain->m_goBtnLogout->SetActive(Config().UseNerion());
  Data().UserExperienceEvent(KeDefine::VH_EVENT_FINISH_DOWNLOAD_SRC, "");
}

Task<> KeTitleProcess::DownloadBundles() {
  const auto showDownload = Guarded([this](const FileDownloader::ProgressInfo& info) {
    // The percentage is turned into the fraction ShowProgress expects: 45 percent becomes 0.45.
    uiTitleMain->ShowProgress(info.TotalPercent() / 100, Format("{0:f1}MB/{1:f1}MB", Megabytes(info.DownloadedBytes),
                                                                Megabytes(info.TotalDownloadBytes)));
  });
  const auto showLoad = Guarded([this](int loaded, int total) {
    // The lower bound of 1 avoids a division by zero when there is nothing to load; 3 of 4 gives
    // 0.75.
    uiTitleMain->ShowProgress(static_cast<float>(loaded) / std::max(total, 1), Format("{0}/{1}", loaded, total));
  });
  uiTitleMain->ShowProgress(0, "");

  KeAssetBundleManager& bundles = KeAssetBundleManager::Instance();
  bundles.AssetUrl = Data().EntryMeta->GetAssetUrl();
  // The callbacks are in place before the download starts, since it may need to ask or report on
  // the way.
  bundles.ShowDownloadNotice = &AskToDownload;
  bundles.OnPublisherNoticeDue.Subscribe(this, [] { KeGamePotManager::Instance().ShowNotice(true); });
  // A box, which stays until she has read it.
  bundles.OnNotSaved.Subscribe(
      this, [] { KeUIUtils::DrawMessageBox(GetString(kTextNotice), GetString(kTextNotSaved), EMessageBox::Ok); });
  // After a logout or a restart they are loaded again, and the server list waits for them: the way to it hides until
  // then rather than do nothing.
  bundles.IsMainAssetBundlesLoaded = false;
  // Redraws the start area right after the flag is cleared; WaitForGameLoad does so again once the
  // bundles are in.
  uiTitleMain->UpdateStartButton();
  KeSystemResult result;
  try {
    result = co_await bundles.DownloadAndLoadAssetBundlesAsync(lifetime, showDownload, showLoad);
  } catch (const NoRoom& noRoom) {
    // TellNoRoom is an ordinary function that awaits nothing, so it can be called inside the catch
    // block.
    TellNoRoom(noRoom);
  }
  // A cancelled download also comes back as a result without success, so it is sorted out before
  // Fail would report it as an error.
  if (result.ResultCode == AssetBundle_Canceled) throw Cancelled();
  if (!result.IsSuccess()) Fail(result);
  co_await bundles.LoadMetaForOnDemandAsync();
  lifetime.ThrowIfCancelled();
}

Task<> KeTitleProcess::LoadTables() {
  // LoadTable runs in one go without awaiting, so a frame is let through first.
  co_await NextFrame(lifetime);
  KeTableManager::Instance().LoadTable(KeLocale::Current().Language);
  // A failed load shows in this flag, which has to be checked before anything reads the tables.
  if (!KeTableManager::Instance().LoadSuccess) Fail(KeSystemResult::New(Json_LoadFailed));
  if (!KeConfigManager::Current().PrepareAhead) co_return;
  // While the player is still on the title.
  KeTableManager::Instance().PrepareGlyphs();
  KeAssetManager::Instance().PreloadTemplates();
}

// Both sets are requested without waiting, and the step returns a finished task.
Task<> KeTitleProcess::LoadSpriteAtlases() {
  KeAssetManager& assets = KeAssetManager::Instance();
  for (const std::string_view tag : KeAssetManager::kCommonAtlasTags) assets.PreloadAtlas(tag);
  for (const std::string_view tag : KeAssetManager::kFigureAtlasTags) assets.PreloadAtlas(tag);
  return {};
}

Task<> KeTitleProcess::WaitForGameLoad() {
  // The bundles have been dealt with by now, so the loading signs and the button are brought up to
  // date.
  uiTitleMain->UpdateStartButton();
  // If the player pressed start during the downloads, the flag is already up and the wait ends at
  // once. OfferStartAgain calls this method again after a failed entry, outside the chain.
  co_await WaitUntil([this] { return uiTitleMain->StartGameReady; }, lifetime);
  uiTitleMain->GameStart();
}

void KeTitleProcess::EnterGame() {
  // Nerion checks the chosen server first, so LoginAsync is not called from here in that case.
  if (Config().UseNerion()) return KeNerionManager::Instance().CheckSelectedServer();
  LoginAsync();
}

Task<> KeTitleProcess::LoginAsync() {
  KeBreadcrumbManager& breadcrumbs = KeBreadcrumbManager::Instance();
  // Recorded before the request is sent, so an attempt that fails is remembered too.
  enteredServerIdx = Data().SelectedServerIdx();
  breadcrumbs.Drop(BreadcrumbKey::PlatformId, Data().PlatformId);
  breadcrumbs.Drop(BreadcrumbKey::ServerIdx, *enteredServerIdx);

  const auto [result, res] =
      co_await KTApiServer::Instance().Send(kNoWindow, UserLoginReq{.server_idx = *enteredServerIdx});
  // OnLogin runs only for a successful reply. When it refuses the data, no error code exists yet,
  // so the reply is reported as invalid.
  if (result != KTResult::KTR_SUCCESS || !Data().OnLogin(res)) {
    if (result == KTResult::KTR_SUCCESS) KeServerErrorCode::ErrorCode(KTResult::KTR_INVALID_PACKET_DATA);
    // Shows the title again and waits for another press of start; nothing below has run by then,
    // so there is nothing to undo.
    co_return uiTitleMain->OfferStartAgain();
  }

  KeGameLifecycleManager::Instance().OnLogin();
  StandIn::SettlePending();
  StandIn::NameGame(Data().PlatformId, res->user_info->user_name, res->user_info->char_name);
  breadcrumbs.Drop(BreadcrumbKey::UserIdx, res->user_info->user_idx);
  // Started before the connection and awaited only with the scene load, so the request runs while
  // the rest goes on.
  const Task<> tutorials = KeTutorialManager::Instance().TutorialListAsync();
  KTChannelSocket::Instance().ConnStart(res->noti_server_ip, res->noti_server_port);
  co_await LoadMainScene(tutorials);
}

// The lobby chooses its tutorial and its greeting popups as it opens, so it must not open before the progress is known.
Task<> KeTitleProcess::LoadMainScene(Task<> tutorials) {
  // Both parts have to finish: if the tutorials take 0.2 seconds the scene still waits the full
  // second, and if they take 3 it waits 3.
  return Scenes::Load("Main", WhenAll({Delay(kSecondsBeforeMain, lifetime), std::move(tutorials)}));
}

}  // namespace kest
