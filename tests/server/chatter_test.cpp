#include <gmock/gmock.h>

#include <map>
#include <set>

#include "engine/text/strings.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/core/push.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/neighbours.h"
#include "support/server_test.h"

namespace kest::server {
namespace {

using enum ChatMessageType;
using Grade = GuildGradeType;

class Chatter : public test::ServerTest {
 protected:
  // The lines pushed since the last call, in order.
  List<Ref<ChatMessageNoti>> Heard() {
    List<Ref<ChatMessageNoti>> lines;
    for (const KTFrame& push : std::exchange(pushes, {})) {
      if (push.id == ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID) {
        lines.push_back(records::Decode<ChatMessageNoti>(push.bytes));
      }
    }
    return lines;
  }
  // Lets the time pass as the server's clock does, a tick every few seconds.
  List<Ref<ChatMessageNoti>> Listen(std::int64_t seconds, std::int64_t step = 5) {
    List<Ref<ChatMessageNoti>> lines;
    for (std::int64_t passed = 0; passed < seconds; passed += step) {
      PassSeconds(static_cast<double>(step));
      Game().Tick();
      for (const auto& line : Heard()) lines.push_back(line);
    }
    return lines;
  }
  static List<Ref<ChatMessageNoti>> On(const List<Ref<ChatMessageNoti>>& lines, ChatMessageType channel) {
    List<Ref<ChatMessageNoti>> on;
    for (const auto& line : lines) {
      if (line->chat_message_type == channel) on.push_back(line);
    }
    return on;
  }
  std::string Name() {
    return Game().Read([](Call& call) { return call.user.user_name; });
  }
  // Into one of the neighbours' guilds that lets anyone in.
  std::int64_t JoinOpenGuild() {
    const auto guilds = Game().Read([](Call& call) { return NeighbourGuilds(call); });
    const auto open = std::ranges::find_if(guilds, [](const auto& g) {
      return g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
    });
    EXPECT_NE(open, guilds.end());
    return Ok(GuildApplyReq{.guild_idx = open->guild->guild_idx})->guild_idx;
  }
};

// Every stretch of an hour, whatever the time of day, says each line once at most; the day's parts are heard apart.
TEST_F(Chatter, AnHourOfTheWorldsTalkSaysNoLineTwice) {
  LogInDemo();
  // From noon into the night.
  constexpr std::int64_t kHours = 11;
  const auto world = On(Listen(kHours * kSecondsPerHour, 20), ServerChat);
  ASSERT_GE(world.Count(), kHours * 25) << "a lively world";

  std::map<std::string, std::int64_t> lastSaid;
  std::map<DayPart, std::set<std::string>> byPart;
  for (const auto& line : world) {
    EXPECT_TRUE(IsNeighbour(line->user_idx));
    const std::string& text = line->chat_message;
    if (const auto said = lastSaid.find(text); said != lastSaid.end()) {
      EXPECT_GE(line->send_time - said->second, kSecondsPerHour) << text;
    }
    lastSaid[text] = line->send_time;
    byPart[Game().Read([&](Call& call) { return DayPartAt(call, line->send_time); })].insert(text);
    EXPECT_THAT(ToLower(text), testing::Not(testing::HasSubstr("gacha")));
  }
  ASSERT_EQ(byPart.size(), 3u);
  for (const auto& [part, texts] : byPart) {
    for (const ChatterLine& line : Words().chatter) {
      if (line.when != DayPart::Any && line.when != part) EXPECT_FALSE(texts.contains(line.text)) << line.text;
    }
  }
  EXPECT_NE(byPart[DayPart::Afternoon], byPart[DayPart::Night]);
}

// A question is answered by someone else, a little later, and only once.
TEST_F(Chatter, TheNeighboursAnswerEachOthersQuestions) {
  LogInDemo();
  const auto world = On(Listen(2 * kSecondsPerHour), ServerChat);
  int answered = 0;
  for (int i = 0; i < world.Count(); ++i) {
    const auto asked = std::ranges::find(Words().chatter, world[i]->chat_message, &ChatterLine::text);
    if (asked == Words().chatter.end() || asked->answer.empty()) continue;
    const auto answer = std::find_if(world.begin() + i + 1, world.end(),
                                     [&](const auto& line) { return line->chat_message == asked->answer; });
    ASSERT_NE(answer, world.end()) << asked->text;
    EXPECT_NE((*answer)->user_idx, world[i]->user_idx);
    EXPECT_GT((*answer)->send_time, world[i]->send_time);
    ++answered;
  }
  EXPECT_GT(answered, 0);
}

TEST_F(Chatter, SheIsAnsweredWhenSheGreetsAsksOrThanksAndNowAndThenOtherwise) {
  LogInDemo();
  const std::string name = Name();
  const struct {
    ChatMessageType channel;
    std::string said;
    bool isAnswered;
    // Of her plain lines on a channel, the first and every third after it.
  } cases[] = {{ServerChat, "Hello everyone! \u00aa2\u00aa", true},
               {ServerChat, "how do I beat the tower?", true},
               {ServerChat, "thanks for the tip", true},
               {ServerChat, "nice weather", true},
               {ServerChat, "going hunting", false},
               {ServerChat, "back again", false},
               {ServerChat, "so sleepy", true},
               {GuildChat, "Hi all", true},
               {GuildChat, "which raid is open?", true},
               {GuildChat, "ok", false},
               {GuildChat, "donated", true}};
  std::set<std::string> answers;
  for (const AddressedLines* lines :
       {&Words().greetingAnswers, &Words().questionAnswers, &Words().thanksAnswers, &Words().otherAnswers}) {
    for (const std::string& line : *lines) answers.insert(Addressed(line, name));
  }
  for (const auto& [channel, said, isAnswered] : cases) {
    SCOPED_TRACE(said);
    Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = said});
    const auto echoed = Heard();
    ASSERT_EQ(echoed.Count(), 1) << "the answer comes later";
    List<Ref<ChatMessageNoti>> answered;
    for (const auto& line : On(Listen(30), channel)) {
      if (answers.contains(line->chat_message)) answered.push_back(line);
    }
    ASSERT_EQ(answered.Count(), isAnswered ? 1 : 0);
    if (isAnswered) EXPECT_TRUE(IsNeighbour(answered[0]->user_idx));
  }
}

TEST(ChatterKinds, WhatSheSaysIsReadByItsWords) {
  const std::pair<std::string_view, HeardKind> cases[] = {{"hi", HeardKind::Greeting},
                                                          {"Hello there", HeardKind::Greeting},
                                                          {"Good morning!", HeardKind::Greeting},
                                                          {"history lesson", HeardKind::Other},
                                                          {"they said so", HeardKind::Other},
                                                          {"thank you", HeardKind::Thanks},
                                                          {"ty!", HeardKind::Thanks},
                                                          {"hey, is it open?", HeardKind::Question},
                                                          {"why \u00aa3\u00aa", HeardKind::Other},
                                                          {"why?\u00aa3\u00aa", HeardKind::Question},
                                                          {"", HeardKind::Other}};
  for (const auto& [text, kind] : cases) EXPECT_EQ(KindOf(text), kind) << text;
}

// Joining in play opens the guild's channel on her client, and the guild welcomes her, its newcomers and its new
// leader; in between, its members talk.
TEST_F(Chatter, TheGuildWelcomesHerNewcomersAndANewLeaderAndTalksBetween) {
  LogInNew();
  const std::string name = Name();
  const std::int64_t guildIdx = JoinOpenGuild();
  ASSERT_NE(guildIdx, 0);
  bool toldToJoin = false;
  for (const KTFrame& push : pushes) {
    if (push.id == ChannelServerProtocol::GUILD_JOIN_NOTI_ID) {
      toldToJoin = records::Decode<GuildJoinNoti>(push.bytes)->guild_idx == guildIdx;
    }
  }
  EXPECT_TRUE(toldToJoin);
  const auto welcomes = On(Listen(30), GuildChat);
  ASSERT_EQ(welcomes.Count(), 2);
  for (const auto& line : welcomes) {
    EXPECT_THAT(line->chat_message, testing::HasSubstr(name));
    EXPECT_TRUE(IsNeighbour(line->user_idx));
  }
  EXPECT_NE(welcomes[0]->user_idx, welcomes[1]->user_idx);

  const auto talk = On(Listen(15 * kSecondsPerMinute, 10), GuildChat);
  EXPECT_GE(talk.Count(), 3) << "members talk and greet as they come online";
  std::set<std::string> texts;
  for (const auto& line : talk) EXPECT_TRUE(texts.insert(line->chat_message).second) << line->chat_message;
}

TEST_F(Chatter, TheDemoGuildWelcomesAnApplicantLetInAndCheersTheNewLeader) {
  LogInDemo();
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  const auto applicant = Game().Read([](Call& call) { return call.State<GuildState>().applicants.front(); });
  Ok(GuildApplyAcceptReq{.guild_idx = guildIdx, .guild_member_idx = applicant->member_idx});
  auto welcomed = On(Listen(30), GuildChat);
  std::erase_if(welcomed, [&](const auto& line) {
    return line->user_idx != applicant->member_idx &&
           line->chat_message.find(applicant->member_name) == std::string::npos;
  });
  ASSERT_EQ(welcomed.Count(), 2);
  EXPECT_THAT(welcomed[0]->chat_message, testing::HasSubstr(applicant->member_name));
  EXPECT_NE(welcomed[0]->user_idx, applicant->member_idx);
  EXPECT_EQ(welcomed[1]->user_idx, applicant->member_idx) << "the newcomer says hello";

  const auto subLeader = Game().Read([](Call& call) {
    return *std::ranges::find(call.State<GuildState>().mates, Grade::GUILD_GRADE_SUB_LEADER,
                              &GuildMemberProto::member_grade);
  });
  Ok(GuildMasterUpdateReq{.guild_idx = guildIdx, .change_user_idx = subLeader->member_idx});
  auto cheered = On(Listen(30), GuildChat);
  std::erase_if(cheered,
                [&](const auto& line) { return line->chat_message.find(subLeader->member_name) == std::string::npos; });
  ASSERT_EQ(cheered.Count(), 1);
  EXPECT_THAT(cheered[0]->chat_message, testing::HasSubstr(subLeader->member_name));
  EXPECT_NE(cheered[0]->user_idx, subLeader->member_idx);
}

}  // namespace
}  // namespace kest::server
