#pragma once

#include <string>
#include <string_view>

#include "core/singleton_manager.h"
#include "data/chat_data.h"
#include "protocol/core/push.h"

namespace kest {

enum class EChatMode { ViewClose, ViewOpen };

// The server's and the guild's chat, over the game server or the cloud service as the build says.
// A message is stored only when it comes back, the player's own included.
class KeChatManager : public KeSingletonManager<KeChatManager> {
 public:
  void ConnectGameChat();
  void ClearChatData();
  void OnChatMessage(const Ref<ChatMessageNoti>& message);
  // On the channel that the player is looking at.
  void SendChatMessage(const std::string& text) const;
  // Whether a message sent on that channel now would come back: the push server has let the player in and, over the
  // cloud service, the channel is joined.
  bool IsListening(ChatMessageType type) const;
  // That channel's store; null before the chat window has chosen one.
  KeChatData* GetChatData() { return StoreOf(ActivatedType.Value()); }

  void OpenChat() { ChatMode.Set(EChatMode::ViewOpen); }
  void CloseChat() { ChatMode.Set(EChatMode::ViewClose); }

  int GetSpeechBubbleid() const { return m_iSpeechBubbleid; }
  void SetSpeechBubbleid(int id);
  int GetPrevEmoticon() const { return m_iPrevEmoticon; }
  void SetPrevEmoticon(int id) { m_iPrevEmoticon = id; }
  // An emoticon travels as its id between two "ª" after the text.
  static int GetEmoticonID(std::string_view text);
  static std::string GetRemoveEmoticonMsg(std::string_view text);

  // With the game server as the transport these do nothing.
  void SubscribeChannel(ChatMessageType type) const;
  void UnSubscribeChannel(ChatMessageType type);
  void DeleteChannel(ChatMessageType type) const;
  void DisconnectChat() const;

  void OnUnloadGame() override { m_isLetIn = false; }

  KeChatData ServerChatData;
  KeChatData GuildChatData;
  ReactiveProperty<ChatMessageType> ActivatedType;
  ReactiveProperty<EChatMode> ChatMode;

 private:
  void Initialize() override;
  KeChatData* StoreOf(ChatMessageType type);

  int m_iSpeechBubbleid = 0;
  int m_iPrevEmoticon = 0;
  bool m_bUseGameChat = false;
  bool m_isLetIn = false;
};

}  // namespace kest
