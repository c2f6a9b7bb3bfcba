#pragma once

#include <string>

#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "ui/window/window.h"

namespace kest {

class InputField;
class Slider;
class Text;

// The title screen. KeTitleProcess creates it outside the window manager, and drives it.
class KeUITitleMain : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Begins the login to the game server: at once with a platform's id, else once the player has typed a name.
  void Init(std::string stPlatformID);
  void OnBtnGameStart();
  void GameStart();
  // After a start that came to nothing.
  void OfferStartAgain();
  void UpdateStartButton();

  void SetNotice(std::string_view text);
  void SetNoticeActive(bool active);
  void ShowProgress(float fraction, std::string_view text);
  void HideProgress();
  void SetBGM() override;

  Handle<Node> m_LoadingCircleGO;
  Handle<Node> m_goBtnLogout;
  bool StartGameReady = false;

 private:
  void OnStart() override;
  void OnInputAccont();
  void OnBtnSeverList();
  void OnBtnLogout();
  Task<> GameServerLogin();
  void SetTextSelectServerName();

  Handle<Text> m_TextNotice;
  Handle<Text> m_txTitle;
  Handle<Text> m_TextVersion;
  Handle<Text> m_TextServer;
  // Whose game the start enters.
  Handle<Text> m_TextWhose;
  Handle<Node> m_goStart;
  Handle<Node> m_goLoadingBeforeStart;
  Handle<Node> m_goLoadingAfterStart;
  Handle<Node> m_goSno;
  Handle<Node> m_goRetry;
  Handle<Node> m_BtnGameStart;
  Handle<InputField> m_Input;
  Handle<Slider> m_ProgressBar;
  Handle<Text> m_txProgress;

  Ref<ServerProto> m_ServerInfo;
  std::string m_stPlatformID;
  bool m_bTitleSound = true;
};

}  // namespace kest
