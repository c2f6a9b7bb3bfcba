/*
 * Draws one chat message into a list cell and opens a sender's profile. Both kinds of cell share
 * Fill, which splits the message into words, emoticon, bubble picture and time; the other players'
 * cell then adds portrait and name. Cells can be given another message later, so each part is set
 * or hidden afresh on every call. Pressing the profile sends a request, and its popup opens only
 * once the answer has come.
 */
#include "home/chat/chat_msg.h"

#include "character/profile/friend_info.h"
#include "core/define/asset_paths.h"
#include "core/time/time.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "home/chat/chat_manager.h"
#include "net/api_server.h"
#include "protocol/core/push.h"
#include "protocol/core/user.h"
#include "tables/catalogue/presentation_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/utils/images.h"
#include "ui/utils/texts.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr int kTextTime = 2000138;
constexpr std::size_t kIdDigits = 4;
constexpr char kMyBubbleSuffix[] = "_m";

// An id that no row has shows nothing, rather than stopping every reader of the channel.
Ref<KeTableIconData> IconOfEmoticon(int emoticonId) {
  const auto row = KeTableManager::Instance().Emoticon()[emoticonId];
  return row ? KeTableManager::Instance().Icon()[row->Icon] : nullptr;
}

std::string TwoDigits(int value) { return Format("{0:D2}", value); }

// The first digits of the id, not the last: 1234567 gives "1234", and an id of fewer than four
// digits is shown whole.
std::string ShortIdOf(const ChatMessageNoti& message) { return std::to_string(message.user_idx).substr(0, kIdDigits); }

}  // namespace

// The short number sets apart two players of one name; set off from the name and tinted, it reads as a tag.
std::string ChatSenderName(const ChatMessageNoti& message) {
  return KeUIUtils::PlayerText(message.user_name) + " <color=#c273c4>(" + ShortIdOf(message) + ")</color>";
}

KEST_REGISTER(KeUISChatMsgBase, KeAssetUI) {
  KEST_FIELDS(m_goSpeechBubble, m_imgSpeechBubble, m_imgEmoticon, m_txChatMsg, m_txTimeMsg, m_txTimeEmo);
}
KEST_REGISTER(KeUISChatMsg_My, KeUISChatMsgBase) {}
KEST_REGISTER(KeUISChatMsg_Your, KeUISChatMsgBase) {
  KEST_FIELDS(m_imgPortrait, m_txNickName);
  KEST_HANDLERS(OnClickProfile);
}

void KeUISChatMsgBase::Fill(Ref<ChatMessageNoti> message, float, bool isMine) {
  // Kept for OnClickProfile, and set even when null, so a press cannot open the profile of the
  // cell's former sender.
  m_chatData = std::move(message);
  if (!m_chatData) return;
  const ChatMessageNoti& shown = *m_chatData;

  // Without a bubble of its own the corner stays empty, not a blank square.
  const auto bubble = shown.speech_bubble_id != 0 ? IconOfEmoticon(shown.speech_bubble_id) : nullptr;
  m_imgSpeechBubble->GetNode()->SetActive(bubble != nullptr);
  if (bubble) {
    // The player's own messages take a variant of the picture by name: a sprite "abc" becomes
    // "abc_m".
    isMine ? KeUIUtils::SetImage(bubble->Spr + kMyBubbleSuffix, m_imgSpeechBubble)
           : KeUIUtils::SetImage(bubble->Spr, m_imgSpeechBubble);
  }

  // A message without an emoticon gives id 0, and the picture is shown only if a row and its icon
  // are found.
  const auto emoticon = IconOfEmoticon(KeChatManager::GetEmoticonID(shown.chat_message));
  m_imgEmoticon->SetActive(emoticon != nullptr);
  if (emoticon) KeUIUtils::SetImage(emoticon->Spr, m_imgEmoticon);

  const std::string text = KeChatManager::GetRemoveEmoticonMsg(shown.chat_message);
  // For "ª12ª" the words are empty, so the speech bubble is hidden and the emoticon stands alone.
  m_goSpeechBubble->SetActive(!text.empty());
  m_txChatMsg->SetText(KeUIUtils::PlayerText(text));

  const DateTime sent = KeTime::ConvertToLocalTime(static_cast<double>(shown.send_time), true);
  // Padded to two digits, so that five past nine gives "09" and "05".
  const std::string time = GetString(kTextTime, TwoDigits(sent.Hour()), TwoDigits(sent.Minute()));
  m_txTimeMsg->SetText(time);
  m_txTimeEmo->SetText(time);
  // The second time label belongs to messages without words, and is hidden whenever there are
  // some.
  m_txTimeEmo->SetActive(text.empty());
}

void KeUISChatMsg_Your::SetChatMsg(Ref<ChatMessageNoti> message) {
  // Passed as a copy of the reference, not moved, because the lines below still read the message.
  Fill(message, DEFAULT_HEIGHT, false);
  if (!message) return;
  KeUIUtils::SetPortrait(message->portrait_id, m_imgPortrait);
  m_txNickName->SetText(KeUIUtils::PlayerText(message->user_name) + " <color=#c273c4>(" + ShortIdOf(*message) +
                        ")</color>");
}

void KeUISChatMsg_Your::OnClickProfile() {
  if (m_chatData) UserProfileInfoAsync(m_chatData->user_idx);
}

// The id is taken by value, so the request keeps the sender that was pressed even if the cell is
// given another message meanwhile. After the wait no member of the cell is touched.
Task<> KeUISChatMsg_Your::UserProfileInfoAsync(std::int64_t userIdx) {
  const auto [result, res, context] =
      co_await KTApiServer::Instance().Send(KeUIWindowRef::Around(*GetNode()), UserProfileInfoReq{userIdx});
  // On any other result no popup opens, so KeUIFriendInfo is not filled from a failed answer.
  if (result != KTResult::KTR_SUCCESS) co_return;
  const auto popup = KeUIManager::Instance().OpenPopup<KeUIFriendInfo>(KeDefine::UI_FRIEND_INFO);
  if (popup) popup->Init(res, PartyType::PARTY_NORMAL);
}

}  // namespace kest
