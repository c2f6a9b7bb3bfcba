#pragma once

#include "core/singleton_manager.h"
#include "protocol/core/push.h"
#include "title/platform/cloud_chat_sdk.h"

namespace kest {

// Carries the chat over the cloud service, and hands what arrives to KeChatManager as if the game server had pushed it.
class KeGameChatManager : public KeSingletonManager<KeGameChatManager>, public CloudChatListener {
 public:
  // Connects afresh, and joins the server's and the guild's channel.
  void InitializeSdk(const std::string& projectId);
  void DisconnectChat();
  void SubscribeChannel(ChatMessageType type) { GetChannel(type); }
  // Connected, and the channel found and subscribed to.
  bool IsOnChannel(ChatMessageType type) const {
    return isConnected && !(type == ChatMessageType::ServerChat ? ServerChannelData : GuildChannelData).empty();
  }
  bool UnSubscribeChannel(ChatMessageType type);
  void DeleteChannel(ChatMessageType type);
  // While disconnected it reconnects instead.
  void SendChatMessage(const std::string& message, ChatMessageType type, int speechBubbleid);

  // Null when the message is not one of ours.
  static Ref<ChatMessageNoti> GetConvetMessage(const CloudChatMessage& message, ChatMessageType chatType);

  void OnConnected() override;
  void OnDisconnected() override;
  void OnChatMessage(const CloudChatMessage& message) override;

 private:
  static std::string GetChannelName(ChatMessageType type);
  std::string& ChannelOf(ChatMessageType type);
  void Connect();
  void GetChannel(ChatMessageType type);
  void CreateChannel(ChatMessageType type, const std::string& name);
  void SetChannelData(ChatMessageType type, const std::string& name);
  void GetGuildMessages();

  std::unique_ptr<CloudChatSdk> sdk;
  // Empty until found.
  std::string ServerChannelData;
  std::string GuildChannelData;
  bool isConnected = false;
  bool reconnects = false;
};

}  // namespace kest
