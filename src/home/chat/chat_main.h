#pragma once

#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"
#include "tables/fwd.h"
#include "ui/window/window.h"

namespace kest {

class ButtonEx;
class Image;
class KeChatData;
class KeInputField;
class ListView;
class Text;
class Toggle;
struct ChatMessageData;

// The chat over the lobby: one line of the newest message, or the whole channel with an input. What it shows lives in
// KeChatManager, so it outlasts the window. The lobby opens it beside the bars (KeDefine::UI_CHAT_MAIN).
class KeUIChatMain : public KeUIWindow {
  KEST_COMPONENT;
  // The parts that find the window they lie in, and only they.
  friend class KeUISItemEmoticon;
  static LookupKey<KeUIChatMain> PartKey() { return {}; }

 public:
  void OpenPrevEmoticon(Ref<KeTableEmoticonData> row);
  void ShowMsgGetOutGuild();

 private:
  void OnStart() override;
  void OnEnable() override;

  void OnBtnServerChat();
  void OnBtnAcademyChat();
  void OnBtnOpenChatView();
  void OnBtnCloseChatView();
  void OnBtnSendMsg();
  void OnBtnEmoticon();
  void OnBtnClosePrevEmoticon();

  void ResetInput();
  void ShowWhetherOpen();
  void Expand();
  void Collapse();
  void OnNewMessage(ChatMessageType type);
  void ShowActiveStore();
  void ShowHeadLine();
  void ShowChannel(ChatMessageType type);
  Handle<ListView> ActiveList() const;
  Handle<Node> NewMarkOf(ChatMessageType type) const;
  Handle<Node> MakeCell(int index);
  Routine CoolDown();

  Handle<ListView> m_scServerChatList;
  Handle<ListView> m_scGuildChatList;
  Handle<Node> m_goCloseView;
  Handle<Node> m_goOpenView;
  Handle<Toggle> m_tgServer;
  // The tabs' highlights, where the layout has no toggles.
  Handle<Node> m_goServerTab;
  Handle<Node> m_goAcademyTab;
  Handle<Node> m_goServerChatView;
  Handle<Node> m_goAcademyChatView;
  Handle<Node> m_goEmoticonList;
  Handle<Node> m_goEmoticonPreview;
  Handle<Node> m_goBtnOpenChatView;
  Handle<Node> m_goBtnCloseChatView;
  Handle<Node> m_goWarning;
  // Over the list while its channel has said nothing yet.
  Handle<Node> m_goEmptyChat;
  Handle<ButtonEx> m_btnSend;
  Handle<Text> m_txSend;
  Handle<Node> m_goServerNew;
  Handle<Node> m_goAcademyNew;
  Handle<KeInputField> m_Input;
  Handle<Text> m_txOneLine;
  Handle<Text> m_txChannelName;
  Handle<Image> m_ImgPrevEmoticon;
  double m_chatEnableTime = 0;
  List<Ref<ChatMessageData>> chatList;
  bool bForceMoveToBottom = false;
  // As the guild's data last said, so that only a leaving is told.
  bool wasGuildMember = false;
};

}  // namespace kest
