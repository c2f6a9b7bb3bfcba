/*
 * Turns messages into chat lines, puts a date line before the first message of a day, and trims
 * from the old end. Both ways of adding go through SetData and then RemoveOverMsg, but only AddMsg
 * notifies UpdatedAt.
 */
#include "data/chat_data.h"

#include "core/time/time.h"
#include "data/record_lists.h"
#include "protocol/core/push.h"

namespace kest {
namespace {

DateTime SentAt(const Ref<ChatMessageNoti>& message) { return KeTime::ConvertToLocalTime(message->send_time); }

}  // namespace

void KeChatData::AddMsg(Ref<ChatMessageNoti> message) {
  if (!message) return;
  SetData(message);
  RemoveOverMsg();
  UpdatedAt.SetAndNotify(DateTime::Now());
}

void KeChatData::AddPrevMsgList(const List<Ref<ChatMessageNoti>>& messages) {
  for (const auto& message : WithoutNulls(messages)) SetData(message);
  RemoveOverMsg();
}

void KeChatData::Clear() {
  ChatList.clear();
  Latest = nullptr;
  UpdatedAt.SetAndNotify(DateTime::Now());
}

void KeChatData::RemoveOverMsg() {
  while (Count() > MaxCount && Count() >= 2) {
    const bool startsWithDate = ChatList[0]->isDateMessage;
    ChatList.RemoveAt(startsWithDate ? 1 : 0);
    // With MaxCount 3 and the lines date, message, date, message, the first message goes, and then
    // its date, which has none left; two lines remain.
    if (startsWithDate && (Count() == 1 || ChatList[1]->isDateMessage)) ChatList.RemoveAt(0);
  }
}

void KeChatData::SetData(const Ref<ChatMessageNoti>& message) {
  // Both channels date their days: a quiet world channel can span a month between two lines.
  const DateTime sentAt = SentAt(message);
  // The last line can be read as a message because a date line is followed at once by its message,
  // and the trim does not leave a date at the end.
  if (ChatList.empty() || NeedToAddDate(SentAt(ChatList.back()->ChatMessage), sentAt)) {
    ChatList.push_back(MakeRef<ChatMessageData>(nullptr, sentAt.ToString("yyyy.M.d")));
  }
  ChatList.push_back(MakeRef<ChatMessageData>(message, ""));
  Latest = message;
}

}  // namespace kest
