/*
 * Shows the chat that KeChatManager holds and sends what the player types. OnStart subscribes to
 * the manager's stores, channel and mode, and from then on the buttons mostly just set those
 * properties, and the subscriptions redraw the window. A new message reaches OnNewMessage, which
 * refreshes either the open list or the single head line, depending on the mode. Sending only
 * hands the text to the manager; the line appears once its store reports an update. CoolDown runs
 * beside this and keeps the send button in step with the server channel's waiting time.
 */
#include "home/chat/chat_main.h"

#include <cmath>

#include "core/utils/input_utils.h"
#include "data/chat_data.h"
#include "data/data_events.h"
#include "data/data_manager.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/text/strings.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/toggle.h"
#include "home/chat/chat_manager.h"
#include "home/chat/chat_msg.h"
#include "protocol/core/push.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/presentation_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "ui/buttons/button_ex.h"
#include "ui/parts/input_field.h"
#include "ui/utils/images.h"
#include "ui/utils/messages.h"
#include "ui/utils/texts.h"

namespace kest {
namespace {

constexpr int kTextHeadLine = 2001398;
constexpr int kTextPlaceholder = 2001399;
constexpr int kTextSend = 2001403;
constexpr int kTextServerChannel = 2001407;
constexpr int kTextGuildChannel = 2001408;
constexpr int kTextNotInGuild = 2001409;
constexpr int kTextWaitSeconds = 2003575;
constexpr int kTextLevelNeeded = 2003576;
// Must equal the marker in chat_manager.cpp, where GetEmoticonID splits the text at it.
constexpr std::string_view kEmoticonMarker = "ª";

KeChatManager& Chat() { return KeChatManager::Instance(); }
// The row is dereferenced unchecked, so the constants must be loaded before the window starts:
// OnStart already reads them through ResetInput.
const KeTableGameConstData& ChatConstants() { return *KeTableManager::Instance().GameConstant(); }

}  // namespace

KEST_REGISTER(KeUIChatMain, KeUIWindow) {
  KEST_FIELDS(m_scServerChatList, m_scGuildChatList, m_goCloseView, m_goOpenView, m_goServerChatView,
              m_goAcademyChatView, m_goEmoticonList, m_goEmoticonPreview, m_goBtnOpenChatView, m_goBtnCloseChatView,
              m_btnSend, m_txSend, m_goServerNew, m_goAcademyNew, m_Input, m_txOneLine, m_txChannelName,
              m_ImgPrevEmoticon);
  KEST_OPTIONAL_FIELDS(m_tgServer, m_goServerTab, m_goAcademyTab, m_goWarning, m_goEmptyChat);
  KEST_HANDLERS(OnBtnServerChat, OnBtnAcademyChat, OnBtnOpenChatView, OnBtnCloseChatView, OnBtnSendMsg, OnBtnEmoticon,
                OnBtnClosePrevEmoticon);
}

void KeUIChatMain::OnStart() {
  KeUIWindow::OnStart();
  SetActiveIfAny(m_goWarning, false);
  // Set before the subscriptions below, so that their first run finds a channel with a store and a
  // list.
  Chat().ActivatedType.Set(ChatMessageType::ServerChat);
  m_Input->onEndEdit.Clear();
  ResetInput();

  // Leaving the guild, told by a push or done in a window, ends its chat.
  const auto isMember = [] {
    const auto& user = KeDataManager::Instance().User;
    return user && user->IsGuildMember();
  };
  wasGuildMember = isMember();
  KeDataManager::Instance().Events->GuildChanged.Subscribe(this, [this, isMember] {
    // The exchange stores the new state and yields the old one. From member to non-member it gives
    // true and then sees false, so the message shows; on joining it gives false and the rest is
    // skipped, but the new state is kept for next time.
    if (std::exchange(wasGuildMember, isMember()) && !wasGuildMember && IsOpened()) ShowMsgGetOutGuild();
  });
  // Skip(1) passes over the value that is handed out on subscribing, which is no new message and
  // would light the channel's mark at once. The plain Subscribe calls further down want that first
  // value, since it draws the initial state.
  Chat().ServerChatData.UpdatedAt.AsObservable().Skip(1).Subscribe(
      this, [this](const DateTime&) { OnNewMessage(ChatMessageType::ServerChat); });
  Chat().GuildChatData.UpdatedAt.AsObservable().Skip(1).Subscribe(
      this, [this](const DateTime&) { OnNewMessage(ChatMessageType::GuildChat); });
  Chat().ChatMode.AsObservable().Skip(1).Subscribe(
      this, [this](EChatMode mode) { mode == EChatMode::ViewOpen ? ShowActiveStore() : ShowHeadLine(); });
  Chat().ActivatedType.Subscribe(this, [this](ChatMessageType type) {
    ShowChannel(type);
    ShowWhetherOpen();
  });
  // The main scene can stand without a player, as the test bed does.
  if (const auto& user = KeDataManager::Instance().User) {
    user->Lv.AsObservable().Skip(1).Subscribe(this, [this](int) { ShowWhetherOpen(); });
  }
  Chat().ChatMode.Subscribe(this, [this](EChatMode mode) { mode == EChatMode::ViewOpen ? Expand() : Collapse(); });
}

void KeUIChatMain::OnEnable() {
  KeUIWindow::OnEnable();
  // The end of the wait is kept as a point in time, so a window enabled again picks up what
  // remains of it. With nothing left, the routine still sets the button and its label once.
  StartRoutine(CoolDown());
}

void KeUIChatMain::ResetInput() {
  m_Input->SetTextSilently("");
  ShowWhetherOpen();
}

// Below the world channel's level the field takes no typing, and says from when it will.
void KeUIChatMain::ShowWhetherOpen() {
  const bool isServer = Chat().ActivatedType.Value() == ChatMessageType::ServerChat;
  const int levelNeeded = isServer ? ChatConstants().TotalChatReqLv : 0;
  const auto& user = KeDataManager::Instance().User;
  // Without a player the level counts as 0, so the server channel opens only if the table asks for
  // no level. The guild channel asks for 0 and is open to any level.
  const bool open = (user ? user->Lv.Value() : 0) >= levelNeeded;
  m_Input->SetInteractable(open);
  if (const auto placeholder = m_Input->Placeholder()) {
    placeholder->SetText(open ? GetString(kTextPlaceholder, ChatConstants().ChatMaxStringCnt)
                              : GetString(kTextLevelNeeded, levelNeeded));
  }
}

void KeUIChatMain::OnBtnServerChat() { Chat().ActivatedType.Set(ChatMessageType::ServerChat); }

void KeUIChatMain::OnBtnAcademyChat() {
  // A refused switch leaves ActivatedType alone, and ShowMsgGetOutGuild then puts the toggle back
  // to match it.
  if (!KeDataManager::Instance().User->IsGuildMember()) return ShowMsgGetOutGuild();
  Chat().ActivatedType.Set(ChatMessageType::GuildChat);
}

// The two buttons are named after the state they are shown in: Expand shows this one, so pressing
// it closes the chat, and Collapse shows the other, which opens it.
void KeUIChatMain::OnBtnOpenChatView() { Chat().CloseChat(); }
void KeUIChatMain::OnBtnCloseChatView() { Chat().OpenChat(); }

void KeUIChatMain::ShowMsgGetOutGuild() {
  if (Chat().ChatMode.Value() != EChatMode::ViewOpen) return;
  KeUIUtils::DrawLineMsg(GetString(kTextNotInGuild));
  // Set silently, so that correcting the toggle does not set off its handler and start another
  // channel switch.
  if (m_tgServer) m_tgServer->SetIsOnSilently(Chat().ActivatedType.Value() == ChatMessageType::ServerChat);
}

void KeUIChatMain::Expand() {
  m_goOpenView->SetActive(true);
  m_goBtnOpenChatView->SetActive(true);
  m_goCloseView->SetActive(false);
  m_goBtnCloseChatView->SetActive(false);
  const ChatMessageType active = Chat().ActivatedType.Value();
  if (active == ChatMessageType::GuildChat && !KeDataManager::Instance().User->IsGuildMember()) ShowMsgGetOutGuild();
  SetActiveIfAny(NewMarkOf(active), false);
  // A list that ShowActiveStore has not initialized yet is left to its first call there. One that
  // has been is built anew, and starts at its newest line.
  if (const auto list = ActiveList(); list && list->IsInitialized()) {
    list->Init(chatList.Count(), [this](int index) { return MakeCell(index); });
    list->MoveToEnd();
  }
}

void KeUIChatMain::Collapse() {
  m_goOpenView->SetActive(false);
  m_goBtnOpenChatView->SetActive(false);
  m_goCloseView->SetActive(true);
  m_goBtnCloseChatView->SetActive(true);
}

void KeUIChatMain::ShowChannel(ChatMessageType type) {
  const bool isServer = type == ChatMessageType::ServerChat;
  const bool isGuild = type == ChatMessageType::GuildChat;
  m_goServerChatView->SetActive(isServer);
  m_goAcademyChatView->SetActive(isGuild);
  SetActiveIfAny(m_goServerTab, isServer);
  SetActiveIfAny(m_goAcademyTab, isGuild);
  // Any other type has no store or name to show, and leaves both channel views hidden.
  if (!isServer && !isGuild) return;
  m_txChannelName->SetText(GetString(isServer ? kTextServerChannel : kTextGuildChannel));
  ShowActiveStore();
  // The channel may hold lines already, as after a restart, and the head shows them without waiting for a new one.
  ShowHeadLine();
}

void KeUIChatMain::OnNewMessage(ChatMessageType type) {
  // The mark goes on even for the channel in view. With the chat open, ShowActiveStore takes it
  // off again straight away; while collapsed it stays until Expand.
  SetActiveIfAny(NewMarkOf(type), true);
  if (type != Chat().ActivatedType.Value()) return;
  Chat().ChatMode.Value() == EChatMode::ViewOpen ? ShowActiveStore() : ShowHeadLine();
}

void KeUIChatMain::ShowActiveStore() {
  KeChatData* store = Chat().GetChatData();
  const bool isEmpty = !store || store->Count() == 0;
  SetActiveIfAny(m_goEmptyChat, isEmpty);
  if (isEmpty) return;
  chatList = store->ChatList;
  const auto list = ActiveList();
  // Read before the count changes, since the question is whether the reader was at the end of the
  // old list. Someone who has scrolled up keeps their place when a line arrives, unless they have
  // just sent one themselves.
  const bool stick = bForceMoveToBottom || !list->IsInitialized() || list->IsAtEnd();
  bForceMoveToBottom = false;
  if (list->IsInitialized()) {
    list->SetCount(chatList.Count());
  } else {
    list->Init(chatList.Count(), [this](int index) { return MakeCell(index); });
  }
  stick ? list->MoveToEnd() : list->RefreshItems();
  SetActiveIfAny(NewMarkOf(Chat().ActivatedType.Value()), false);
}

// The newest message, which outlives its trimmed line, without its emoticon: one that only sends an emoticon shows
// its sender alone, since an older line in its place would read as the newest.
void KeUIChatMain::ShowHeadLine() {
  const KeChatData* store = Chat().GetChatData();
  if (!store || !store->Latest) return m_txOneLine->SetText("");
  const ChatMessageNoti& message = *store->Latest;
  const std::string words = KeChatManager::GetRemoveEmoticonMsg(message.chat_message);
  m_txOneLine->SetText(GetString(kTextHeadLine, ChatSenderName(message), KeUIUtils::PlayerText(words)));
}

Handle<ListView> KeUIChatMain::ActiveList() const {
  // Every type but the guild's falls to the server list, so callers get a list even when no
  // channel is chosen.
  return Chat().ActivatedType.Value() == ChatMessageType::GuildChat ? m_scGuildChatList : m_scServerChatList;
}

Handle<Node> KeUIChatMain::NewMarkOf(ChatMessageType type) const {
  if (type == ChatMessageType::ServerChat) return m_goServerNew;
  return type == ChatMessageType::GuildChat ? m_goAcademyNew : nullptr;
}

Handle<Node> KeUIChatMain::MakeCell(int index) {
  if (!chatList.HasIndex(index) || !chatList[index]) return nullptr;
  const ChatMessageData& entry = *chatList[index];
  const auto list = ActiveList();
  // Tested before the message, since a date line is drawn from its own text and needs no
  // ChatMessage.
  if (entry.isDateMessage) {
    const auto line = list->NewItem("DayLine");
    if (const auto text = line->GetInChildren<Text>()) text->SetText(entry.DateMessage);
    return line;
  }
  if (!entry.ChatMessage) return nullptr;
  if (entry.ChatMessage->user_idx == KeDataManager::Instance().User->UserIdx) {
    const auto cell = list->NewItem("ChatObjMy");
    cell->Get<KeUISChatMsg_My>()->SetChatMsg(entry.ChatMessage);
    return cell;
  }
  const auto cell = list->NewItem("ChatObj");
  cell->Get<KeUISChatMsg_Your>()->SetChatMsg(entry.ChatMessage);
  return cell;
}

void KeUIChatMain::OnBtnSendMsg() {
  const bool isServer = Chat().ActivatedType.Value() == ChatMessageType::ServerChat;
  const int levelNeeded = isServer ? ChatConstants().TotalChatReqLv : 0;
  if (KeDataManager::Instance().User->Lv.Value() < levelNeeded)
    return KeUIUtils::DrawLineMsg(GetString(kTextLevelNeeded, levelNeeded));
  std::string text = m_Input->GetText();
  // A refused text returns before anything is reset, so the player can correct it and the chosen
  // emoticon stays.
  if (!KeInputUtils::CheckInput(text, EInputRule::ServerChat)) return;
  // Spaces round a line say nothing, and alone would show as an empty bubble; refused, they leave the field, so that
  // they do not go out in front of the next line.
  text = Trim(text);
  // The text "hi " with emoticon 12 goes out as "hiª12ª". An emoticon alone gives "ª12ª", which is
  // not empty and so passes the next check.
  if (const int emoticon = Chat().GetPrevEmoticon(); emoticon != 0)
    text += std::string(kEmoticonMarker) + std::to_string(emoticon) + std::string(kEmoticonMarker);
  if (text.empty()) return ResetInput();
  // Only the server channel makes the player wait; guild messages neither start the wait nor
  // extend it.
  if (isServer) {
    m_chatEnableTime = Clock::Time() + ChatConstants().TotalChatReqTime;
    StartRoutine(CoolDown());
  }
  ResetInput();
  // This sets the chosen emoticon back to 0, so it has to follow the lines that wrote the id into
  // the text.
  OnBtnClosePrevEmoticon();
  Chat().SendChatMessage(text);
  // Kept until the next ShowActiveStore that has lines to show, which uses it up and scrolls to
  // the end.
  bForceMoveToBottom = true;
}

Routine KeUIChatMain::CoolDown() {
  while (true) {
    const double remaining = m_chatEnableTime - Clock::Time();
    // On the guild channel the button stays usable, but the loop runs on while time remains, so a
    // switch back to the server channel shows the countdown again.
    const bool waits = remaining > 0 && Chat().ActivatedType.Value() == ChatMessageType::ServerChat;
    m_btnSend->SetInteractable(!waits);
    // Rounded up, so that 2.3 seconds left reads as 3 and the last fraction as 1, never as 0 while
    // the button is still locked.
    m_txSend->SetText(waits ? GetString(kTextWaitSeconds, static_cast<int>(std::ceil(remaining)))
                            : GetString(kTextSend));
    if (remaining <= 0) co_return;
    co_await NextFrame();
  }
}

void KeUIChatMain::OnBtnEmoticon() { m_goEmoticonList->SetActive(true); }

void KeUIChatMain::OpenPrevEmoticon(Ref<KeTableEmoticonData> row) {
  if (!row) return;
  m_goEmoticonPreview->SetActive(true);
  KeUIUtils::SetTableIconImage(row->Icon, m_ImgPrevEmoticon);
}

void KeUIChatMain::OnBtnClosePrevEmoticon() {
  Chat().SetPrevEmoticon(0);
  m_goEmoticonPreview->SetActive(false);
}

}  // namespace kest
