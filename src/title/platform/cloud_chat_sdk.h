#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/list.h"

namespace kest {

struct CloudChatMessage {
  std::string channel_id;
  std::string created_at;
  std::string content;
  std::string sender_id;
  std::string sender_name;
};

class CloudChatListener {
 public:
  virtual void OnConnected() = 0;
  virtual void OnDisconnected() = 0;
  virtual void OnChatMessage(const CloudChatMessage& message) = 0;
};

// What the game needs of the chat service. A channel's name is also its id. Answers come on the main loop.
class CloudChatSdk {
 public:
  // The error is empty after a success.
  using Done = std::function<void(const std::string& error)>;
  using History = std::function<void(const std::string& error, const List<CloudChatMessage>& oldestFirst)>;

  // The stand-in, in which the player is the only member.
  static std::unique_ptr<CloudChatSdk> CreateLocal(const std::string& projectId, CloudChatListener& listener);
  virtual ~CloudChatSdk() = default;

  virtual void Connect(const std::string& memberId, Done done) = 0;
  virtual void Disconnect() = 0;
  virtual void SetNickname(const std::string& nickname, Done done) = 0;
  virtual void GetChannel(const std::string& channel, Done done) = 0;
  virtual void CreateChannel(const std::string& channel, Done done) = 0;
  virtual void DeleteChannel(const std::string& channel, Done done) = 0;
  virtual void Subscribe(const std::string& channel) = 0;
  virtual void Unsubscribe(const std::string& channel) = 0;
  virtual void Send(const std::string& channel, const std::string& content) = 0;
  virtual void GetMessages(const std::string& channel, int limit, History done) = 0;
};

}  // namespace kest
