#include "protocol/battle_guild/chat.h"

#include "protocol/core/push.h"
#include "server/handler.h"

namespace kest::server {

// Accounts share nothing, so a message comes back to its sender alone.
KEST_HANDLE(ChatMessageReq) {
  Require(!req.chat_message.empty(), KTResult::BadParameter);
  call.Push(ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID, ChatMessageNoti{.chat_message_type = req.chat_message_type,
                                                                         .chat_message = req.chat_message,
                                                                         .speech_bubble_id = req.speech_bubble_id,
                                                                         .user_idx = call.user.user_idx,
                                                                         .user_name = call.user.user_name,
                                                                         .portrait_id = call.user.portrait_id,
                                                                         .send_time = call.now});
}

}  // namespace kest::server
