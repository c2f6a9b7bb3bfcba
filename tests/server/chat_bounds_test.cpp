#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

#include "core/config/entry_meta.h"
#include "data/user_data.h"
#include "engine/io/files.h"
#include "engine/io/http.h"
#include "engine/json/value.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "net/api_server.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "server/handlers/chatter_state.h"
#include "server/host/local_server.h"
#include "server/server_rules/chatter.h"
#include "support/frames.h"
#include "support/saved_rows.h"
#include "support/server_test.h"
#include "support/temp_folder.h"
#include "support/window_test.h"
#include "tables/catalogue/constant_rows.h"

// However a line comes, it is as long as the chat allows and said at the level it asks; a channel keeps what it shows
// and a bounded rest, and a line posted costs its own line in the journal.
namespace kest::server {
namespace {

using enum ChatMessageType;
namespace fs = std::filesystem;

constexpr std::string_view kMarker = "\u00aa";

std::uintmax_t SavedBytes(const fs::path& accounts) { return test::BytesOf(test::ReadSavedRows(accounts)); }

// Of the chat's rows, the longest: a line is a row of its own.
std::size_t LongestChatRow(const fs::path& accounts) {
  std::size_t longest = 0;
  for (const auto& [key, body] : test::ReadSavedRows(accounts)) {
    if (key.find(ChatterState::kInfo.name) != std::string::npos) longest = std::max(longest, body.size());
  }
  return longest;
}

class ChatBounds : public test::ServerTest {
 protected:
  std::vector<std::string> Said() {
    return Game().Read([](Call& call) {
      std::vector<std::string> said;
      for (const auto& line : call.State<ChatterState>().said) said.push_back(line->chat_message);
      return said;
    });
  }
  int Longest() {
    return Game().Read([](Call& call) { return call.constants.ChatMaxStringCnt; });
  }
  // Told by the chat service, as /chat/heard tells it.
  KTResult Heard(ChatMessageType channel, const std::string& text) {
    try {
      Game().HearChat(session, {channel, text, 0});
      return KTResult::KTR_SUCCESS;
    } catch (const Refusal& refusal) {
      return refusal.result;
    }
  }
};

TEST_F(ChatBounds, ALineIsAsLongAsTheChatAllowsAtTheLevelItAsksWhicheverWayItComes) {
  LogInDemo();
  const int longest = Longest();
  ASSERT_GT(longest, 0);
  // "é" counts once, as the input counts it, though it takes two bytes.
  const std::string full(static_cast<std::size_t>(longest), 'a');
  const std::string accented = [&] {
    std::string text;
    for (int i = 0; i < longest; ++i) text += "\u00e9";
    return text;
  }();
  const std::string emoticon = std::string(kMarker) + "12" + std::string(kMarker);
  const struct {
    ChatMessageType channel;
    std::string text;
    KTResult result;
  } cases[] = {
      {ServerChat, full, KTResult::KTR_SUCCESS},
      {ServerChat, accented, KTResult::KTR_SUCCESS},
      {ServerChat, full + emoticon, KTResult::KTR_SUCCESS},
      {ServerChat, emoticon, KTResult::KTR_SUCCESS},
      {GuildChat, full, KTResult::KTR_SUCCESS},
      {ServerChat, full + "a", KTResult::BadParameter},
      {ServerChat, accented + "\u00e9", KTResult::BadParameter},
      // An emoticon only where the window puts it, at the end.
      {ServerChat, emoticon + full, KTResult::BadParameter},
      {ServerChat, full + std::string(kMarker) + "12345678901" + std::string(kMarker), KTResult::BadParameter},
      {ServerChat, std::string(1'000'000, 'a'), KTResult::BadParameter},
      {ServerChat, "", KTResult::BadParameter},
      {CHAT_MESSAGE_NONE, "hi", KTResult::BadType},
  };
  for (const auto& [channel, text, result] : cases) {
    EXPECT_EQ(Send(ChatMessageReq{channel, 0, text}).result, result) << text.size();
    EXPECT_EQ(Heard(channel, text), result) << text.size();
  }

  const int level = Game().Read([](Call& call) { return call.constants.TotalChatReqLv; });
  ASSERT_GT(level, 1);
  Game().Edit([&](Call& call) { call.user.lv = level - 1; });
  EXPECT_EQ(Send(ChatMessageReq{ServerChat, 0, "hi"}).result, KTResult::BadLevel);
  EXPECT_EQ(Heard(ServerChat, "hi"), KTResult::BadLevel);
  EXPECT_EQ(Heard(GuildChat, "hi"), KTResult::KTR_SUCCESS) << "the guild's channel asks no level";
  Game().Edit([](Call& call) { call.account.guild = nullptr; });
  EXPECT_EQ(Heard(GuildChat, "hi"), KTResult::KTR_GUILD_NOT_GUILD_MEMBER);
}

// Her lines beyond what the channel shows go; each post writes its own line, and a restart finds the channel as it was.
TEST_F(ChatBounds, ManyLinesKeepWhatTheChannelShowsAndWriteOneLineEach) {
  LogInDemo();
  const int shown = Game().Read([](Call& call) { return KeptLineCount(call); });
  const std::string longest(static_cast<std::size_t>(Longest()), 'b');
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(Heard(ServerChat, Format("{0} {1}", i, longest).substr(0, longest.size())), KTResult::KTR_SUCCESS);
    PassSeconds(1);
  }
  const auto said = Said();
  EXPECT_LE(said.size(), static_cast<std::size_t>(4 * shown));
  EXPECT_EQ(std::ranges::count_if(said, [&](const auto& line) { return line.ends_with("bbbb"); }), shown);
  EXPECT_EQ(said.back(), Format("299 {0}", longest).substr(0, longest.size()));
  // The list alone, written whole, would be longer than this.
  EXPECT_LT(LongestChatRow(folder / "accounts"), shown * longest.size());

  Start(true);
  LogInDemo();
  EXPECT_EQ(Said(), said);
}

// A program that posts to /chat/heard as the chat service does, as fast as it can.
class ChatHeardFlood : public test::WindowTest {
 protected:
  ChatHeardFlood() {
    const auto meta = KeDataManager::Instance().EntryMeta =
        Share(KeEntryMeta::Parse(test::Await(SendHttp({.url = server.Url() + "/E-Android.json"})).body));
    meta->Resolve();
  }
  int Post(const std::string& text) {
    return test::Await(
               SendHttp({.url = server.Url() + "/chat/heard",
                         .method = "POST",
                         .headers = {{"Content-Type", "application/json"}},
                         .body = json::Value(json::Object{{"guild", false}, {"text", text}, {"bubble", 0}}).ToJson()}))
        .status;
  }

  test::TempFolder folder;
  LocalServer server{{.dataFolder = folder.Path(), .demo = true, .ticksOnItsOwn = false}};
};

TEST_F(ChatHeardFlood, LongLinesAndManyShortOnesLeaveTheSaveSmall) {
  test::Await(KTApiServer::Instance().Send(kNoWindow, LoginReq{.platform_id = "flood"}));
  ASSERT_TRUE(test::Await(KTApiServer::Instance().Send(kNoWindow, UserLoginReq{1})).response);
  const fs::path accounts = folder / "accounts";
  const std::uintmax_t before = SavedBytes(accounts);

  for (int i = 0; i < 40; ++i) EXPECT_EQ(Post(std::string(1'000'000, 'x')), 400);
  EXPECT_LT(SavedBytes(accounts), before + 100'000);

  for (int i = 0; i < 5'000; ++i) ASSERT_EQ(Post(Format("a short line, the {0}th", i)), 200);
  const auto said = server.game.Read([](Call& call) { return call.State<ChatterState>().said; });
  const int shown = server.game.Read([](Call& call) { return KeptLineCount(call); });
  EXPECT_LE(said.Count(), 4 * shown);
  EXPECT_EQ(said.back()->chat_message, "a short line, the 4999th");
  EXPECT_LT(SavedBytes(accounts), before + 2'000'000);
  EXPECT_LT(LongestChatRow(accounts), 8'000u);
}

}  // namespace
}  // namespace kest::server
