#pragma once

#include <functional>
#include <optional>

#include "engine/async/cancellation.h"
#include "engine/scene/component.h"

namespace kest {

enum class EGamePotLogin;
class KeUITitleMain;
class KeUIWindow;
class VideoPlayer;

// Runs the title scene: everything from a cold start to the start button, and the login that leads into "Main".
class KeTitleProcess : public Component {
  KEST_COMPONENT;

 public:
  enum class ELoginStatus {
    None,
    SelectPlatform,
    LoginPlatform,
    LoginGameServer,
    LoginFailed,
    LoginCanceled,
    LoginNerion,
    LoginGameServerResult,
  };

  // Null outside the title scene.
  static Handle<KeTitleProcess> Find();

  void SetLoginStatus(ELoginStatus status) { loginStatus = status; }
  void SetLoginErrorCode(int code) { loginErrCode = code; }
  // Takes the login one step further.
  void CheckLoginStatus();

  // Hides `uiPrev`, and plays a story of the new account's intro.
  static void StartIntroStory(int iStoryIndex, Handle<KeUIWindow> uiPrev, std::function<void()> onComplete);
  // For an account without a character on the selected server (new_account/road.cpp).
  void StartNewAccount();
  // For an account that has one.
  void EnterGame();
  Task<> LoginAsync();
  // Whether that server had one when this run last tried to enter it.
  bool HasTriedToEnter(int serverIdx) const { return enteredServerIdx == serverIdx; }
  // Shows the start button, and starts the game when it is pressed.
  Task<> WaitForGameLoad();

  Handle<KeUITitleMain> TitleWindow() const { return uiTitleMain; }

 private:
  void OnCreate() override;
  void Start() override;
  void OnPause(bool paused) override { skipVideo = skipVideo || !paused; }
  void OnBtnMovieSkip() { skipVideo = true; }

  Task<> RunChain();
  Task<> PlayOpeningVideo();
  Task<> LoadBuiltinAssets();
  Task<> CheckDeviceCapabilities();
  Task<> InitializeNerion();
  Task<> InitializeGamePot();
  Task<> DownloadEntryMeta();
  Task<> DownloadAssetMeta();
  Task<> DownloadTableMetaNdata();
  Task<> WaitForLogin();
  Task<> DownloadAssets();
  Task<> DownloadBundles();
  Task<> LoadTables();
  Task<> LoadSpriteAtlases();

  std::function<void()> Sets(ELoginStatus status);
  std::function<void(int)> FailsLogin();
  void LoginWithPlatform(EGamePotLogin provider);
  Task<> LoadMainScene(Task<> tutorials);
  void PlayOpeningBattle();
  void OnOpeningBattleEnd();

  ELoginStatus loginStatus = ELoginStatus::None;
  int loginErrCode = 0;
  Handle<KeUITitleMain> uiTitleMain;
  Handle<VideoPlayer> m_VideoPlayer;
  bool skipVideo = false;
  std::optional<int> enteredServerIdx;
  CancellationToken lifetime;
};

}  // namespace kest
