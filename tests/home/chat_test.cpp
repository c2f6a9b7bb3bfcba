#include "home/chat/chat_manager.h"

#include "data/user_data.h"
#include "engine/render/text.h"
#include "engine/text/strings.h"
#include "engine/widgets/button.h"
#include "protocol/battle_guild/chat.h"
#include "support/game_test.h"

namespace kest {
namespace {

std::string Shown(Handle<Node> label) { return Replace(label->Get<Text>()->PlainText(), kWordJoiner, ""); }

// Over the game server, whose answer is what brings a line back.
class ChatWindow : public test::GameTest {
 protected:
  ChatWindow() : GameTest({.demo = true, .settings = {"GameChatEnabled=false"}}) { Login(); }

  void OpenChat() {
    Tap("OnBtnCloseChatView");
    Wait("m_Input");
  }
  // Another player's line, as the push channel brings it.
  void Receive(const std::string& name, const std::string& text) {
    KeChatManager::Instance().OnChatMessage(Share(ChatMessageNoti{.chat_message_type = ChatMessageType::ServerChat,
                                                                  .chat_message = text,
                                                                  .user_idx = 900000123,
                                                                  .user_name = name}));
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

TEST_F(ChatWindow, OtherPlayersWordsReadAsWritten) {
  OpenChat();
  Receive("<b>Sunny</b>", "<color=red>hi</color> $User.Name {$0}ª999ª");
  EXPECT_EQ(Shown(Wait("ChatObj/m_txChatMsg")), "<color=red>hi</color> $User.Name {$0}");
  EXPECT_THAT(Shown(Wait("ChatObj/m_txNickName")), testing::StartsWith("<b>Sunny</b>"));
  // An emoticon that no row has shows none, and the channel goes on.
  EXPECT_FALSE(Visible("ChatObj/m_imgEmoticon"));
  Receive("Ann", "and again");
  WaitForText("and again");

  Tap("OnBtnOpenChatView");
  EXPECT_THAT(Shown(Wait("m_txOneLine")), testing::HasSubstr("Ann(9000): and again"));
}

}  // namespace
}  // namespace kest
