#include "home/chat/chat_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "home/chat/chat_drag.h"

#include "core/time/time.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/bitmap.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/text.h"
#include "engine/resources/resources.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/input_field.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/core/push.h"
#include "server/call.h"
#include "server/handlers/chatter_state.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/presentation_rows.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "tools/driver/game.h"

namespace kest {
namespace {

constexpr int kTextNotInGuild = 2001409;

std::string Shown(Handle<Node> label) { return Replace(label->Get<Text>()->PlainText(), kWordJoiner, ""); }

// Over the game server, whose answer is what brings a line back.
class ChatWindow : public test::GameTest {
 protected:
  ChatWindow() : GameTest({.demo = true, .settings = {"GameChatEnabled=false"}}) { Login(); }

  void OpenChat() {
    Tap("OnBtnCloseChatView");
    Wait("m_Input");
  }
  bool CanSend() { return Wait("m_btnSend")->Get<Button>()->IsInteractable(); }
  // Another player's line, as the push channel brings it.
  void Receive(const std::string& name, const std::string& text,
               ChatMessageType channel = ChatMessageType::ServerChat) {
    KeChatManager::Instance().OnChatMessage(Share(
        ChatMessageNoti{.chat_message_type = channel, .chat_message = text, .user_idx = 900000123, .user_name = name}));
  }
};

TEST_F(ChatWindow, OwnMessageWithAnEmoticonShowsOnlyOnceTheServerPassesItBack) {
  OpenChat();
  Tap("OnBtnEmoticon");
  Tap("Com_Icon_Emo");
  Wait("m_goEmoticonPreview");
  Tap("m_Input");
  Type("Hello");

  Disposable held = Hooks().Hold<ChatMessageReq>();
  Tap("OnBtnSendMsg");
  WaitUntil([&] { return Hooks().Count<ChatMessageReq>() == 1; });
  const std::string sent = Hooks().Last<ChatMessageReq>()->chat_message;
  EXPECT_EQ(KeChatManager::GetRemoveEmoticonMsg(sent), "Hello");
  EXPECT_NE(KeChatManager::GetEmoticonID(sent), 0);
  Step(1);
  EXPECT_FALSE(Visible("ChatObjMy"));
  // The server channel waits a while for the next line.
  EXPECT_FALSE(Wait("m_btnSend")->Get<Button>()->IsInteractable());

  held.Dispose();
  EXPECT_EQ(Shown(Wait("ChatObjMy/m_txChatMsg")), "Hello");
  EXPECT_TRUE(Visible("ChatObjMy/m_imgEmoticon"));
  EXPECT_FALSE(Visible("m_goEmoticonPreview"));
}

// A quiet world channel dates its days as the guild's does: a line a month old and one of today each come under
// their own day.
TEST_F(ChatWindow, TheWorldChannelDatesItsDays) {
  OpenChat();
  const auto now = static_cast<std::int64_t>(Clock::UtcSeconds());
  const std::int64_t monthAgo = now - 31 * 24 * 60 * 60;
  for (const std::int64_t at : {monthAgo, now}) {
    KeChatManager::Instance().OnChatMessage(Share(ChatMessageNoti{.chat_message_type = ChatMessageType::ServerChat,
                                                                  .chat_message = "Anyone there?",
                                                                  .user_idx = 900000123,
                                                                  .user_name = "Tamsin",
                                                                  .send_time = at}));
  }
  const auto day = [](std::int64_t at) {
    return KeTime::ConvertToLocalTime(static_cast<double>(at)).ToString("yyyy.M.d");
  };
  WaitForText(day(monthAgo));
  WaitForText(day(now));
}

TEST_F(ChatWindow, OtherPlayersWordsReadAsWritten) {
  OpenChat();
  Receive("<b>Sunny</b>", "<color=red>hi</color> $User.Name {$0}ª999ª");
  EXPECT_EQ(Shown(Wait("ChatObj/m_txChatMsg")), "<color=red>hi</color> $User.Name {$0}");
  EXPECT_THAT(Shown(Wait("ChatObj/m_txNickName")), testing::StartsWith("<b>Sunny</b>"));
  // An emoticon that no row has shows none, a line without a bubble of its own no blank corner, and the channel
  // goes on.
  EXPECT_FALSE(Visible("ChatObj/m_imgEmoticon"));
  EXPECT_FALSE(Visible("ChatObj/m_imgSpeechBubble"));
  Receive("Ann", "and again");
  WaitForText("and again");

  Tap("OnBtnOpenChatView");
  EXPECT_THAT(Shown(Wait("m_txOneLine")), testing::HasSubstr("Ann (9000): and again"));
  // A line that only sends an emoticon is still the newest: the head names its sender, and has no words to show.
  Receive("Bo", "\u00aa2\u00aa");
  Step(0.2);
  EXPECT_THAT(Shown(Wait("m_txOneLine")), testing::HasSubstr("Bo (9000):"));
  EXPECT_THAT(Shown(Wait("m_txOneLine")), testing::Not(testing::HasSubstr("and again")));
  Receive("Bo", "then words\u00aa2\u00aa");
  Step(0.2);
  EXPECT_THAT(Shown(Wait("m_txOneLine")), testing::HasSubstr("Bo (9000): then words"));
}

// The lobby's head of the chat cuts a long line short of the arrow that opens the chat.
TEST_F(ChatWindow, ALongLineInTheHeadStopsShortOfItsArrow) {
  Receive("Hazel & Fern", "The tower floor 12 is tricky. Bring healers, and bring snacks for the long climb too!");
  WaitUntil([&] { return Shown(Wait("m_txOneLine")).find("tricky") != std::string::npos; }, "the line in the head");
  const Rect arrow = Wait("m_goBtnCloseChatView/Icon")->WorldRect();
  EXPECT_TRUE(Wait("m_txOneLine")->WorldRect().Intersection(arrow).IsEmpty());
  EXPECT_EQ(Wait("m_goCloseView")->WorldRect().Intersection(arrow), arrow);
}

// The share of a sprite's visible pixels that are near this colour.
float ShareNear(const Ref<Sprite>& sprite, Color colour) {
  constexpr float kNear = 0.15f;
  constexpr float kVisible = 0.5f;
  const Bitmap page = DecodePicture(*Resources::Read(sprite->texture->Name()));
  const Vec2 pageSize(page.width, page.height);
  const Vec2 from = sprite->uv.min * pageSize;
  const Vec2 to = sprite->uv.max * pageSize;
  int visible = 0;
  int near = 0;
  for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
    for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
      const Color pixel = page.At(x, y);
      if (pixel.a < kVisible) continue;
      ++visible;
      const float distance =
          std::max({std::abs(pixel.r - colour.r), std::abs(pixel.g - colour.g), std::abs(pixel.b - colour.b)});
      if (distance < kNear) ++near;
    }
  }
  return visible > 0 ? static_cast<float>(near) / static_cast<float>(visible) : 1.0f;
}

// Another player's chosen bubble marks the corner of the line in a colour of its own, not as a blank square.
TEST_F(ChatWindow, ABubblesMarkStandsOutFromTheBubble) {
  constexpr int kSpeechBubbleType = 2;
  constexpr float kMostOfTheFillsColour = 0.2f;
  OpenChat();
  const auto bubble =
      KeTableManager::Instance().Emoticon().Find([](const auto& row) { return row->Type == kSpeechBubbleType; });
  ASSERT_TRUE(bubble);
  KeChatManager::Instance().OnChatMessage(Share(ChatMessageNoti{.chat_message_type = ChatMessageType::ServerChat,
                                                                .chat_message = "nice day",
                                                                .speech_bubble_id = bubble->Id,
                                                                .user_idx = 900000123,
                                                                .user_name = "Ann"}));
  const Handle<Node> mark = Wait("ChatObj/m_imgSpeechBubble");
  const Ref<Sprite> sprite = mark->Get<Image>()->GetSprite();
  ASSERT_TRUE(sprite);
  EXPECT_LT(ShareNear(sprite, mark->Parent()->Get<Panel>()->GetColor()), kMostOfTheFillsColour);
}

// Spaces alone are no line: nothing goes, and the field is emptied of them, so the next line goes without them; with
// an emoticon, the emoticon goes alone.
TEST_F(ChatWindow, ALineOfOnlySpacesIsNotSent) {
  OpenChat();
  Tap("OnBtnAcademyChat");
  Tap("m_Input");
  Type("   ");
  Tap("OnBtnSendMsg");
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<ChatMessageReq>(), 0);
  EXPECT_EQ(Wait("m_Input")->Get<InputField>()->GetText(), "");
  Tap("m_Input");
  Type("hello ");
  Tap("OnBtnSendMsg");
  WaitUntil([&] { return Hooks().Count<ChatMessageReq>() == 1; });
  EXPECT_EQ(Hooks().Last<ChatMessageReq>()->chat_message, "hello");

  Tap("m_Input");
  Type("   ");
  Tap("OnBtnEmoticon");
  Tap("Com_Icon_Emo");
  Tap("OnBtnSendMsg");
  WaitUntil([&] { return Hooks().Count<ChatMessageReq>() == 2; });
  const std::string sent = Hooks().Last<ChatMessageReq>()->chat_message;
  EXPECT_EQ(KeChatManager::GetRemoveEmoticonMsg(sent), "");
  EXPECT_NE(KeChatManager::GetEmoticonID(sent), 0);
}

TEST_F(ChatWindow, TheWorldWaitsBetweenLinesAndTheGuildDoesNot) {
  OpenChat();
  Tap("m_Input");
  Type("hi");
  Tap("OnBtnSendMsg");
  EXPECT_FALSE(CanSend());
  Tap("OnBtnAcademyChat");
  Step(0.1);
  EXPECT_TRUE(CanSend());
  Tap("OnBtnServerChat");
  Step(0.1);
  EXPECT_FALSE(CanSend());
  Step(KeTableManager::Instance().GameConstant()->TotalChatReqTime + 1);
  EXPECT_TRUE(CanSend());

  // A line on the other channel marks only that one.
  Receive("Ann", "guild news", ChatMessageType::GuildChat);
  Step(0.1);
  EXPECT_TRUE(Visible("m_goAcademyNew"));
  EXPECT_FALSE(Visible("m_goServerNew"));
}

// Put out of her guild while its channel shows, she is told so by the chat itself, which no one calls.
TEST_F(ChatWindow, PutOutOfHerGuildWhileItsChannelShowsSheIsToldSo) {
  OpenChat();
  Tap("OnBtnAcademyChat");
  ASSERT_TRUE(CanSend()) << "a member of the guild";
  Server().game.Edit([](server::Call& call) { call.Push(ChannelServerProtocol::GUILD_OUT_NOTI_ID, GuildOutNoti{}); });
  WaitForText(GetString(kTextNotInGuild));
}

// A game that starts again heads its chat with the channel's last line at once, not only once someone speaks again.
TEST_F(ChatWindow, AfterARestartTheHeadShowsTheLastLineBeforeAnyNewOne) {
  constexpr std::int64_t kQuietSeconds = 300;
  constexpr std::string_view kLastLine = "See you at the tower tonight";
  // The neighbours hold their tongues, so that only a line said before the restart can fill the head.
  Edit([&](server::Call& call) {
    auto& state = call.State<server::ChatterState>();
    state.said = {Share(ChatMessageNoti{.chat_message_type = ChatMessageType::ServerChat,
                                        .chat_message = std::string(kLastLine),
                                        .user_idx = 900000123,
                                        .user_name = "Ann",
                                        .send_time = call.now})};
    state.due.clear();
    state.next_at = call.now + kQuietSeconds;
  });
  Restart();
  const KeChatData& store = KeChatManager::Instance().ServerChatData;
  WaitUntil([&] { return store.Count() > 0 && store.ChatList.back()->ChatMessage; }, "the channel told again");
  Frame();
  ASSERT_EQ(store.ChatList.back()->ChatMessage->chat_message, kLastLine) << "nobody has spoken since";
  // Read where it stands: an empty head is no label to wait for.
  const Handle<Text> head = Wait("m_goCloseView")->GetInChildren<Text>();
  ASSERT_TRUE(head);
  EXPECT_THAT(Shown(head->GetNode()), testing::HasSubstr("Ann (9000): " + std::string(kLastLine)));
}

TEST_F(ChatWindow, AChannelWithNothingSaidSaysSoUntilALineComes) {
  OpenChat();
  Tap("OnBtnAcademyChat");
  Wait("m_goEmptyChat");
  Receive("Ann", "hello", ChatMessageType::GuildChat);
  WaitForText("hello");
  EXPECT_FALSE(Visible("m_goEmptyChat"));
}

TEST_F(ChatWindow, TheHandleSizesTheOpenChatWithinItsBounds) {
  OpenChat();
  const auto panel = Wait("ChatPanel");
  // The panel eases towards the pointer, so it ends a little short of where the pointer stopped.
  constexpr float kEased = 2;
  Drag("Handle", {0, -900});
  EXPECT_NEAR(panel->Size().y, KeUIChatDrag::SizeMin, kEased);
  const float atStart = panel->Size().y;
  Drag("Handle", {0, 1500});
  EXPECT_NEAR(panel->Size().y, 1280 * 0.7f, kEased);

  // Brought down to the least, it closes, and opens again as tall as it was when the drag began.
  Wait("Handle")->Get<KeUIChatDrag>()->TweenHide(KeUIChatDrag::SizeMin);
  WaitUntil([] { return KeChatManager::Instance().ChatMode.Value() == EChatMode::ViewClose; });
  Tap("OnBtnCloseChatView");
  EXPECT_FLOAT_EQ(Wait("ChatPanel")->Size().y, atStart);
}

TEST_F(ChatWindow, BelowItsLevelTheWorldChannelTakesNoTypingAndSaysWhenItOpens) {
  OpenChat();
  const auto input = Wait("m_Input")->Get<InputField>();
  const int level = Data().User->Lv.Value();
  const int needed = KeTableManager::Instance().GameConstant()->TotalChatReqLv;
  Data().User->Lv.Set(needed - 1);
  WaitForText("Chat opens at Lv. " + std::to_string(needed) + ".");
  EXPECT_FALSE(input->IsInteractable());
  Data().User->Lv.Set(level);
  EXPECT_TRUE(input->IsInteractable());
}

TEST_F(ChatWindow, TheBackKeyClosesAnOpenChatAndOnlyThenAsksToQuit) {
  OpenChat();
  Tap("m_Input");
  Back();
  WaitUntil([] { return KeChatManager::Instance().ChatMode.Value() == EChatMode::ViewClose; });
  Step(0.5);
  EXPECT_FALSE(IsAskingToQuit());
  Back();
  WaitUntil(IsAskingToQuit, "the question whether to quit");
}

// Over either transport, a game that starts again finds each channel as it was left: her line there, and the answer
// that a neighbour gave it, once each and in the order said.
class ChatAcrossARestart : public test::GameTest, public testing::WithParamInterface<const char*> {
 protected:
  ChatAcrossARestart() : GameTest({.demo = true, .settings = {Format("GameChatEnabled={0}", GetParam())}}) { Login(); }

  static std::vector<std::string> Texts(const KeChatData& store) {
    std::vector<std::string> texts;
    for (const auto& entry : store.ChatList) {
      if (entry->ChatMessage) texts.push_back(entry->ChatMessage->chat_message);
    }
    return texts;
  }
  static KeChatData& Store(ChatMessageType channel) {
    KeChatManager& chat = KeChatManager::Instance();
    return channel == ChatMessageType::GuildChat ? chat.GuildChatData : chat.ServerChatData;
  }
  // Her line and, after it, one by someone else.
  static bool IsAnswered(ChatMessageType channel, std::string_view hers) {
    const List<Ref<ChatMessageData>>& list = Store(channel).ChatList;
    const auto said = std::ranges::find_if(list, [&](const Ref<ChatMessageData>& entry) {
      return entry->ChatMessage && entry->ChatMessage->chat_message == hers;
    });
    const std::int64_t herIdx = Data().User->UserIdx;
    return said != list.end() && std::any_of(said + 1, list.end(), [&](const Ref<ChatMessageData>& entry) {
             return entry->ChatMessage && entry->ChatMessage->user_idx != herIdx;
           });
  }
};

TEST_P(ChatAcrossARestart, EachChannelShowsWhatWasSaidHersAmongIt) {
  using enum ChatMessageType;
  KeChatManager& chat = KeChatManager::Instance();
  WaitUntil([&] { return chat.IsListening(GuildChat) && chat.IsListening(ServerChat); }, "both channels");
  const std::pair<ChatMessageType, std::string> said[] = {{GuildChat, "Hello, guild!"}, {ServerChat, "Hi everyone"}};
  for (const auto& [channel, text] : said) {
    chat.ActivatedType.Set(channel);
    chat.SendChatMessage(text);
  }
  for (const auto& [channel, text] : said) {
    WaitUntil([&] { return IsAnswered(channel, text); }, "an answer to " + text);
  }
  std::map<ChatMessageType, std::vector<std::string>> before;
  for (const auto& [channel, text] : said) before[channel] = Texts(Store(channel));

  Restart();
  for (const auto& [channel, text] : said) {
    WaitUntil([&] { return IsAnswered(channel, text); }, "the answer to " + text + " again");
    const std::vector<std::string> after = Texts(Store(channel));
    EXPECT_EQ(std::ranges::count(after, text), 1) << text;
    // The lines up to the last one shown before are those shown before, though the oldest may have made room since.
    const auto last = std::ranges::find(after, before[channel].back());
    ASSERT_NE(last, after.end());
    const auto shown = static_cast<std::size_t>(last - after.begin() + 1);
    ASSERT_LE(shown, before[channel].size());
    EXPECT_EQ(
        std::vector<std::string>(after.begin(), last + 1),
        std::vector<std::string>(before[channel].end() - static_cast<std::ptrdiff_t>(shown), before[channel].end()));
  }
}

INSTANTIATE_TEST_SUITE_P(, ChatAcrossARestart, testing::Values("true", "false"));

}  // namespace
}  // namespace kest
