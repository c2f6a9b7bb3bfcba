#pragma once

#include <limits>
#include <string>

#include "engine/async/observable.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "engine/text/date_time.h"
#include "protocol/fwd.h"

namespace kest {

// A line of the chat: a message, or the date of the messages below it.
struct ChatMessageData {
  ChatMessageData(Ref<ChatMessageNoti> message, std::string date)
      : ChatMessage(std::move(message)), DateMessage(std::move(date)), isDateMessage(!DateMessage.empty()) {}

  Ref<ChatMessageNoti> ChatMessage;
  std::string DateMessage;
  bool isDateMessage;
};

// The lines of one channel, oldest first, each day's under a date line.
class KeChatData {
 public:
  void AddMsg(Ref<ChatMessageNoti> message);
  // The channel's history, oldest first. It does not fire UpdatedAt.
  void AddPrevMsgList(const List<Ref<ChatMessageNoti>>& messages);
  void Clear();
  // Drops the oldest messages beyond MaxCount, and the dates left without any.
  void RemoveOverMsg();
  static bool NeedToAddDate(DateTime prev, DateTime curr) { return prev.Date() != curr.Date(); }
  int Count() const { return ChatList.Count(); }

  // Date lines count too. The chat manager keeps this at its ChatMaxCount.
  int MaxCount = std::numeric_limits<int>::max();
  List<Ref<ChatMessageData>> ChatList;
  // The newest message added, kept though the trim may have dropped its line; null once cleared.
  Ref<ChatMessageNoti> Latest;
  ReactiveProperty<DateTime> UpdatedAt;

 private:
  void SetData(const Ref<ChatMessageNoti>& message);
};

}  // namespace kest
