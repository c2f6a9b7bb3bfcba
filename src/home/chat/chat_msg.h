#pragma once

#include "assets/asset.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class Image;
class Text;

// What both message cells share: the bubble, the emoticon and the time. A cell's height follows what it holds.
class KeUISChatMsgBase : public KeAssetUI {
  KEST_COMPONENT;

 protected:
  // `baseHeight` is the cell's before the bubble and the emoticon.
  void Fill(Ref<ChatMessageNoti> message, float baseHeight, bool isMine);

  Handle<Node> m_goSpeechBubble;
  Handle<Image> m_imgSpeechBubble;
  Handle<Image> m_imgEmoticon;
  Handle<Text> m_txChatMsg;
  Handle<Text> m_txTimeMsg;
  Handle<Text> m_txTimeEmo;
  Ref<ChatMessageNoti> m_chatData;
};

// One of the player's own messages (the list's "ChatObjMy").
class KeUISChatMsg_My : public KeUISChatMsgBase {
  KEST_COMPONENT;

 public:
  void SetChatMsg(Ref<ChatMessageNoti> message) { Fill(std::move(message), 0, true); }
};

// Another player's message (the list's "ChatObj"); the portrait opens the sender's profile.
class KeUISChatMsg_Your : public KeUISChatMsgBase {
  KEST_COMPONENT;

 public:
  void SetChatMsg(Ref<ChatMessageNoti> message);
  void OnClickProfile();

  static constexpr float DEFAULT_HEIGHT = 39.0f;

 private:
  Task<> UserProfileInfoAsync(std::int64_t userIdx);

  Handle<Image> m_imgPortrait;
  Handle<Text> m_txNickName;
};

// "Name(1234)": the first four digits of the sender's account tell namesakes apart.
std::string ChatSenderName(const ChatMessageNoti& message);

}  // namespace kest
