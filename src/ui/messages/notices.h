#pragma once

#include <string_view>

#include "engine/animation/tween.h"
#include "engine/base/ref.h"
#include "ui/utils/messages.h"
#include "ui/window/window.h"

namespace kest {

class Text;

// The operator's notice. It slides in for a few seconds every minute, from its start time to its end time.
class KeUIRealTimeNotice : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // Takes the place of the notice that is showing.
  void UpdateNotice(Ref<NoticeProto> notice);
  void OnClickVIew() { Close(); }

 protected:
  void OnEnable() override;
  void OnUnload() override;

 private:
  Routine Cycle(Ref<NoticeProto> notice);
  Routine ShowNotice(bool isShow);

  Handle<Text> m_txMessage;
  // Hidden while it sits on its anchor, above the screen.
  Handle<Node> m_trBanner;
  Tween m_tweenMove;
  Ref<NoticeProto> m_CurNotice;
};

// Says for a moment that a party raid has opened or a guild member has logged in.
class KeUIClientNotice : public KeUIWindow {
  KEST_COMPONENT;

 public:
  // For a party raid, `extraValue` is its id.
  void Show(NotiType type, std::string_view message, int extraValue);
  void OnBtnClick();

 protected:
  void OnDisable() override;

 private:
  Routine CloseSoon();

  Handle<Text> txtPartyRaidJoin;
  Handle<Text> txtGuildMemeberLogin;
  int partyRaidId = 0;
  NotiType eNotiType = NotiType::All;
};

}  // namespace kest
