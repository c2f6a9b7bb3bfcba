#include "protocol/battle_guild/chat.h"

#include <string_view>

#include "protocol/core/push.h"
#include "server/handler.h"
#include "server/handlers/chatter_state.h"
#include "server/server_rules/neighbours.h"
#include "tables/catalogue/presentation_rows.h"

namespace kest::server {
namespace {

// The marker that an emoticon id travels between, at the end of a line.
constexpr std::string_view kEmoticonMarker = "\u00aa";
// Room for the emoticon beside the longest line the client lets through.
constexpr std::size_t kEmoticonRoom = 16;
constexpr std::int64_t kFirstChatterDelay = 20;
constexpr std::int64_t kChatterInterval = 45;
// Each line comes somewhere in the next this many seconds on top of the interval.
constexpr std::int64_t kChatterSpread = 40;
// After a long absence only the last few are told.
constexpr int kMostChatterAtOnce = 3;
constexpr int kSpeechBubbleType = 2;

std::string WithEmoticon(std::string_view text, int emoticon) {
  std::string line(text);
  if (emoticon != 0) line += std::string(kEmoticonMarker) + std::to_string(emoticon) + std::string(kEmoticonMarker);
  return line;
}

std::int64_t Pause(int count) { return kChatterInterval + (count * 17) % kChatterSpread; }

void PushChatter(Call& call, const Neighbour& speaker, const ChatterLine& line, int bubbleId, std::int64_t at) {
  call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID,
            ChatMessageNoti{.chat_message_type = ChatMessageType::ServerChat,
                            .chat_message = WithEmoticon(line.text, line.emoticon),
                            .speech_bubble_id = bubbleId,
                            .user_idx = speaker.user_idx,
                            .user_name = speaker.user_name,
                            .portrait_id = speaker.portrait_id,
                            .guild_idx = speaker.guild_idx,
                            .send_time = at});
}

}  // namespace

// Accounts share nothing, so a message comes back to its sender alone.
KEST_HANDLE(ChatMessageReq) {
  const auto type = req.chat_message_type;
  Require(type == ChatMessageType::ServerChat || type == ChatMessageType::GuildChat, KTResult::BadType);
  Require(!req.chat_message.empty(), KTResult::BadParameter);
  const int limit = call.constants.ChatMaxStringCnt;
  Require(limit == 0 || req.chat_message.size() <= 4 * static_cast<std::size_t>(limit) + kEmoticonRoom,
          KTResult::BadParameter);
  if (type == ChatMessageType::ServerChat) {
    Require(call.user.lv >= call.constants.TotalChatReqLv, KTResult::BadLevel);
  } else {
    Require(call.account.guild != nullptr, KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
  }
  call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID, ChatMessageNoti{.chat_message_type = type,
                                                                         .chat_message = req.chat_message,
                                                                         .speech_bubble_id = req.speech_bubble_id,
                                                                         .user_idx = call.user.user_idx,
                                                                         .user_name = call.user.user_name,
                                                                         .portrait_id = call.user.portrait_id,
                                                                         .guild_idx = call.user.guild_idx,
                                                                         .send_time = call.now});
}

// The neighbours chat on the server channel now and then, while the player is there to read it.
KEST_ON(Tick) {
  ChatterState& state = call.State<ChatterState>();
  if (state.next_at == 0 || state.next_at > call.now + kFirstChatterDelay + kChatterInterval + kChatterSpread) {
    state.next_at = call.now + kFirstChatterDelay;
    return;
  }
  if (state.next_at > call.now) return;

  // Nobody was there to hear what was said long ago.
  state.next_at = std::max(state.next_at, call.now - kMostChatterAtOnce * kChatterInterval);
  const auto bubble = call.tables.Emoticon().Find([](const auto& row) { return row->Type == kSpeechBubbleType; });
  while (state.next_at <= call.now) {
    const int count = state.count++;
    const auto speaker = NeedNeighbour(call, kFirstNeighbourIdx + (count * 7 + 3) % kNeighbourCount);
    const int bubbleId = bubble && count % 3 == 0 ? bubble->Id : 0;
    const auto& lines = Words().chatter;
    PushChatter(call, speaker, lines[static_cast<std::size_t>(count) % lines.size()], bubbleId, state.next_at);
    state.next_at += Pause(count);
  }
}

}  // namespace kest::server
