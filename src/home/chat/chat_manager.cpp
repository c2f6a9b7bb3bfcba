/*
 * Keeps both channels' messages and the player's choices, and hides from the chat window which
 * transport carries them. With m_bUseGameChat set, sending and channel calls go to
 * KeGameChatManager; otherwise a message goes to the game server as a request and the channel
 * calls have no effect. Messages come in through OnChatMessage, which files them by type. The
 * window watches the stores, ActivatedType and ChatMode, and changes to the mode also set how many
 * lines a store may hold.
 */
#include "home/chat/chat_manager.h"

#include "core/config/config.h"
#include "core/define/preference_keys.h"
#include "core/singleton_making.h"
#include "engine/io/preferences.h"
#include "engine/text/strings.h"
#include "net/api_server.h"
#include "protocol/battle_guild/chat.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/presentation_tables.h"
#include "tables/client/table_manager.h"
#include "title/platform/game_chat_manager.h"

namespace kest {

KEST_SINGLETON(KeChatManager);
namespace {

constexpr std::string_view kEmoticonMarker = "ª";
constexpr int kPartsWithEmoticon = 3;
constexpr int kSpeechBubbleType = 2;

int DefaultSpeechBubble() {
  const auto first = KeTableManager::Instance().Emoticon().Find(
      [](const auto& row) { return static_cast<int>(row->Type) == kSpeechBubbleType; });
  // Zero, when the table has no bubble row, makes the message cells show no bubble picture.
  return first ? first->Id : 0;
}

}  // namespace

void KeChatManager::Initialize() {
  m_iSpeechBubbleid = Preferences::GetInt(KeDefine::PrefKey_ChatSpeechBubbleID, DefaultSpeechBubble());
  m_bUseGameChat = KeConfigManager::Current().GameChatEnabled;
  ChatMode.Subscribe(this, [this](EChatMode mode) {
    const auto constants = KeTableManager::Instance().GameConstant();
    for (KeChatData* store : {&ServerChatData, &GuildChatData}) {
      store->MaxCount = mode == EChatMode::ViewOpen ? constants->Chat_LineMax_Open : constants->Chat_LineMax_Close;
      // The limit alone does not shorten a store, so a change of mode trims both at once. The
      // window need not be showing a channel for this to reach it.
      store->RemoveOverMsg();
    }
  });
}

KeChatData* KeChatManager::StoreOf(ChatMessageType type) {
  if (type == ChatMessageType::ServerChat) return &ServerChatData;
  return type == ChatMessageType::GuildChat ? &GuildChatData : nullptr;
}

void KeChatManager::ConnectGameChat() {
  m_isLetIn = true;
  // Lines of an earlier connection go before the service is started and can deliver new ones.
  ClearChatData();
  if (m_bUseGameChat) KeGameChatManager::Instance().InitializeSdk(KeConfigManager::Current().GameChatProjectId);
}

bool KeChatManager::IsListening(ChatMessageType type) const {
  return m_isLetIn && (!m_bUseGameChat || KeGameChatManager::Instance().IsOnChannel(type));
}

void KeChatManager::ClearChatData() {
  ServerChatData.Clear();
  GuildChatData.Clear();
}

void KeChatManager::OnChatMessage(const Ref<ChatMessageNoti>& message) {
  // StoreOf knows two types; a message of any other is dropped here.
  if (KeChatData* store = StoreOf(message->chat_message_type)) store->AddMsg(message);
}

void KeChatManager::SendChatMessage(const std::string& text) const {
  if (m_bUseGameChat)
    return KeGameChatManager::Instance().SendChatMessage(text, ActivatedType.Value(), m_iSpeechBubbleid);
  ChatMessageReq request;
  request.chat_message_type = ActivatedType.Value();
  request.speech_bubble_id = m_iSpeechBubbleid;
  request.chat_message = text;
  KTApiServer::Instance().Send(kNoWindow, request);
}

void KeChatManager::SetSpeechBubbleid(int id) {
  m_iSpeechBubbleid = id;
  Preferences::SetInt(KeDefine::PrefKey_ChatSpeechBubbleID, id);
}

int KeChatManager::GetEmoticonID(std::string_view text) {
  const List<std::string> parts = Split(text, kEmoticonMarker);
  // "hiª12ª" splits into "hi", "12" and an empty end, three parts, and yields 12. Plain text is
  // one part and yields 0, as does a middle part that is no number.
  return parts.Count() == kPartsWithEmoticon ? ParseInt(parts[1]).value_or(0) : 0;
}

std::string KeChatManager::GetRemoveEmoticonMsg(std::string_view text) {
  const List<std::string> parts = Split(text, kEmoticonMarker);
  return parts.Count() == kPartsWithEmoticon ? parts[0] : std::string(text);
}

void KeChatManager::SubscribeChannel(ChatMessageType type) const {
  if (m_bUseGameChat) KeGameChatManager::Instance().SubscribeChannel(type);
}

void KeChatManager::UnSubscribeChannel(ChatMessageType type) {
  // The store is emptied only if the service reports success. The type must be the server's or the
  // guild's, as StoreOf gives null for others.
  if (m_bUseGameChat && KeGameChatManager::Instance().UnSubscribeChannel(type)) StoreOf(type)->Clear();
}

void KeChatManager::DeleteChannel(ChatMessageType type) const {
  if (m_bUseGameChat) KeGameChatManager::Instance().DeleteChannel(type);
}

void KeChatManager::DisconnectChat() const {
  if (m_bUseGameChat) KeGameChatManager::Instance().DisconnectChat();
}

}  // namespace kest
