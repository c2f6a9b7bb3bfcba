/*
 * Keeps one connection to the cloud chat service and turns what arrives on it into ChatMessageNoti
 * objects for KeChatManager. A connection runs in callbacks: Connect leads to OnConnected, which
 * looks up the server's and the guild's channel, creates a channel when the lookup fails, and ends
 * in SetChannelData, where the name is stored and subscribed to. The stored names tell the rest of
 * the class which channels are joined, and isConnected guards most calls to the service. Answers
 * may come after the player's state has changed, so names are checked again before they are
 * stored.
 */
#include "title/platform/game_chat_manager.h"

#include "core/debug.h"
#include "core/singleton_making.h"
#include "core/time/time.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "home/chat/chat_manager.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/client/table_manager.h"
#include "title/platform/sdk_payload.h"

namespace kest {

KEST_SINGLETON(KeGameChatManager);
namespace {

using enum ChatMessageType;

Ref<KeUserData> User() { return KeDataManager::Instance().User; }

// True when there was an error.
bool Report(std::string_view what, const std::string& error) {
  // JSON escapes quotes and line breaks, so the service's text stays on one log line.
  if (!error.empty())
    KeDebug::Log(Format("GameChat {0} => {1}", what, json::Value(json::Object{{"message", error}}).ToJson()));
  return !error.empty();
}

}  // namespace

// The service object is made once, so a later call keeps the first projectId. When already
// connected, it can't connect at once: reconnects is set first, and OnDisconnected then makes the
// new connection. The names are cleared last because DisconnectChat still needs them to
// unsubscribe.
void KeGameChatManager::InitializeSdk(const std::string& projectId) {
  if (!sdk) sdk = CloudChatSdk::CreateLocal(projectId, *this);
  reconnects = isConnected;
  isConnected ? DisconnectChat() : Connect();
  ServerChannelData.clear();
  GuildChannelData.clear();
}

// Does nothing before there is a user, since the user's index is the member id. The callback only
// logs; the work after a success starts in OnConnected.
void KeGameChatManager::Connect() {
  if (sdk && User())
    sdk->Connect(ToString(User()->UserIdx), [](const auto& error) { Report("Connect exception log", error); });
}

void KeGameChatManager::DisconnectChat() {
  if (!isConnected) return;
  UnSubscribeChannel(ServerChat);
  UnSubscribeChannel(GuildChat);
  sdk->Disconnect();
}

void KeGameChatManager::OnConnected() {
  isConnected = true;
  if (!User()) return;
  sdk->SetNickname(User()->Name.Value(), [](const auto& error) { Report("UpdateMember Exception Log", error); });
  GetChannel(ServerChat);
  GetChannel(GuildChat);
}

// The exchange clears the flag, so one request gives one reconnection. A connection that drops
// unasked stays down until InitializeSdk or SendChatMessage connects again.
void KeGameChatManager::OnDisconnected() {
  isConnected = false;
  if (std::exchange(reconnects, false)) Connect();
}

// The name is the channel's id on the service, so players meet only if it is built alike for all
// of them; a change in spelling leads to another channel. A player without a guild has index 0 and
// gets an empty name, at which GetChannel stops.
std::string KeGameChatManager::GetChannelName(ChatMessageType type) {
  if (type == ServerChat) return Format("SeverChat_{0}", KeDataManager::Instance().SelectedServerIdx());
  const std::int64_t guildIdx = User() ? User()->GuildIdx.Value() : 0;
  return type == GuildChat && guildIdx >= 1 ? Format("GuildChat_{0}", guildIdx) : "";
}

// Every type but ServerChat lands on the guild's name, so callers that accept any type must check
// it first, as UnSubscribeChannel and DeleteChannel do.
std::string& KeGameChatManager::ChannelOf(ChatMessageType type) {
  return type == ServerChat ? ServerChannelData : GuildChannelData;
}

void KeGameChatManager::GetChannel(ChatMessageType type) {
  const std::string name = GetChannelName(type);
  if (name.empty()) return KeDebug::Log("GameChat GetChannel failed. ChannelName is null.");
  if (!isConnected) return KeDebug::Log("GameChat GetChannel failed. GameChat not connected.");
  // The name is captured by value because the answer comes later. Any error, not just a missing
  // channel, leads to an attempt to create it.
  sdk->GetChannel(name, [=, this](const std::string& error) {
    Report("GetChannel Exception Log", error) ? CreateChannel(type, name) : SetChannelData(type, name);
  });
}

void KeGameChatManager::CreateChannel(ChatMessageType type, const std::string& name) {
  if (!isConnected) return;
  sdk->CreateChannel(name, [=, this](const std::string& error) {
    if (!Report("CreateGameChatChannel Exception Log", error)) return SetChannelData(type, name);
    // Another member was quicker.
    if (Contains(error, "Already channel exist")) GetChannel(type);
  });
}

void KeGameChatManager::SetChannelData(ChatMessageType type, const std::string& name) {
  // Drops an answer that came too late. If GuildChat_5 was asked for and the player has since
  // moved to guild 7, the current name is GuildChat_7 and the old channel is not joined.
  if (!isConnected || name != GetChannelName(type)) return;
  ChannelOf(type) = name;
  // The history request reads GuildChannelData, so it must follow the assignment above.
  if (type == GuildChat) GetGuildMessages();
  sdk->Subscribe(name);
}

void KeGameChatManager::GetGuildMessages() {
  const int limit = KeTableManager::Instance().GameConstant()->GuildChatHistoryMaxCnt;
  sdk->GetMessages(GuildChannelData, limit, [](const std::string& error, const List<CloudChatMessage>& messages) {
    if (Report("getMessages Exception Log", error)) return;
    List<Ref<ChatMessageNoti>> history;
    for (const CloudChatMessage& message : messages) {
      // A message that can't be converted is left out, and the others keep their order, oldest
      // first.
      if (const auto converted = GetConvetMessage(message, GuildChat)) history.push_back(converted);
    }
    if (!history.empty()) KeChatManager::Instance().GuildChatData.AddPrevMsgList(history);
  });
}

bool KeGameChatManager::UnSubscribeChannel(ChatMessageType type) {
  if (!isConnected || (type != ServerChat && type != GuildChat) || ChannelOf(type).empty()) return false;
  sdk->Unsubscribe(ChannelOf(type));
  return true;
}

void KeGameChatManager::DeleteChannel(ChatMessageType type) {
  if (!isConnected || (type != ServerChat && type != GuildChat) || ChannelOf(type).empty()) return;
  sdk->DeleteChannel(ChannelOf(type), [this, type](const std::string& error) {
    if (!Report("DeleteChannel Exception Log", error)) ChannelOf(type).clear();
  });
}

void KeGameChatManager::SendChatMessage(const std::string& message, ChatMessageType type, int speechBubbleid) {
  // The message is not queued: it is dropped, and the player has to send it again once connected.
  if (!isConnected) return Connect();
  if (ChannelOf(type).empty()) return;
  // GetConvetMessage reads these same three keys on the receiving side, so both must change
  // together.
  const json::Object content{
      {"BubbleId", speechBubbleid}, {"PortraitId", User()->PortraitId.Value()}, {"Msg", message}};
  sdk->Send(ChannelOf(type), json::Value(content).ToJson());
}

void KeGameChatManager::OnChatMessage(const CloudChatMessage& message) {
  // Without the server channel's name a message can't be sorted, because whatever doesn't match
  // that name is taken for guild chat.
  if (ServerChannelData.empty()) return;
  const auto converted = GetConvetMessage(message, message.channel_id == ServerChannelData ? ServerChat : GuildChat);
  if (converted) KeChatManager::Instance().OnChatMessage(converted);
}

Ref<ChatMessageNoti> KeGameChatManager::GetConvetMessage(const CloudChatMessage& message, ChatMessageType chatType) {
  const SdkPayload content(message.content);
  const std::optional<std::int64_t> sender = ParseInt64(message.sender_id);
  const std::optional<DateTime> sentAt = DateTime::Parse(message.created_at);
  // The text, a numeric sender and a readable time are all required. The sender id is a number
  // because Connect signs in with the user's index.
  if (!content["Msg"].IsString() || !sender || !sentAt) return nullptr;
  return Share(ChatMessageNoti{.chat_message_type = chatType,
                               .chat_message = content.Text("Msg"),
                               .speech_bubble_id = content["BubbleId"].AsInt(),
                               .user_idx = *sender,
                               .user_name = message.sender_name,
                               .portrait_id = content["PortraitId"].AsInt(),
                               .send_time = KeTime::ConvertToUnixTimestamp(sentAt->ToUniversalTime())});
}

}  // namespace kest
