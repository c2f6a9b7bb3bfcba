#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "engine/async/clock.h"
#include "engine/text/date_time.h"
#include "engine/text/strings.h"
#include "protocol/battle_guild/chat.h"
#include "protocol/battle_guild/explore.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_donation.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/battle_guild/guild_raid.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/core/account.h"
#include "protocol/core/login.h"
#include "protocol/core/push.h"
#include "protocol/core/push_frames.h"
#include "protocol/shop_event/shop.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/guild_chatter_state.h"
#include "server/handlers/guild_raid_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/guild_grades.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/land_war.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/presence.h"
#include "server/server_rules/talk_parts.h"
#include "support/server_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/mission_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/catalogue/string_tables.h"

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
  // She comes back after that long away: logs in again, and her chat opens.
  void ComeBackAfter(std::int64_t seconds) {
    PassSeconds(static_cast<double>(seconds));
    Ok(LoginReq{.platform_id = "tester"});
    ASSERT_TRUE(Game().AcceptsChannel(NotiLoginReq{.token = Relogin()->noti_server_token}));
    Heard();
  }
  std::string Name() {
    return Game().Read([](Call& call) { return call.user.user_name; });
  }
  // Applies to a neighbours' guild, and lets the time pass unheard until a minute before it answers, once its staff
  // is in.
  void ApplyTo(std::int64_t guildIdx) {
    Ok(GuildApplyReq{.guild_idx = guildIdx});
    const std::int64_t wait = Game().Read([](Call& call) {
      const GuildState& state = call.State<GuildState>();
      return state.apply_guild_idx == 0 ? 0 : state.answer_at - call.now;
    });
    if (wait > kSecondsPerMinute) PassSeconds(static_cast<double>(wait - kSecondsPerMinute));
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

// Whether the line could be the sentence, its slots ("%1", "%2") and the name it is said to ("~") read as anything, and
// the emoticon after it left out.
bool IsSentenceOf(std::string_view sentence, std::string_view line) {
  constexpr std::string_view kMarker = "\u00aa";
  if (line.ends_with(kMarker)) {
    const std::size_t opening = line.substr(0, line.size() - kMarker.size()).rfind(kMarker);
    if (opening != std::string_view::npos) line = line.substr(0, opening);
  }
  // The literal pieces between the slots, in order, the first at the start and the last at the end.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < sentence.size(); ++i) {
    const bool isSlot =
        sentence[i] == '%' && i + 1 < sentence.size() && (sentence[i + 1] == '1' || sentence[i + 1] == '2');
    if (isSlot || sentence[i] == '~') {
      pieces.emplace_back();
      i += isSlot ? 1 : 0;
      continue;
    }
    pieces.back().push_back(sentence[i]);
  }
  if (pieces.size() == 1) return line == pieces.front();
  if (!line.starts_with(pieces.front()) || !line.ends_with(pieces.back())) return false;
  std::size_t at = pieces.front().size();
  const std::size_t end = line.size() - pieces.back().size();
  if (at > end) return false;
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    const std::size_t found = line.substr(0, end).find(pieces[i], at + 1);
    if (found == std::string_view::npos) return false;
    at = found + pieces[i].size();
  }
  return true;
}

// What each channel's neighbours may say of themselves, as written: the world's lines and their answers, and the
// guild's talk, greetings and news.
std::vector<std::string> SentencesOf(ChatMessageType channel) {
  std::vector<std::string> sentences;
  const auto addLines = [&](const std::vector<ChatterLine>& lines) {
    for (const ChatterLine& line : lines) {
      sentences.push_back(line.text);
      if (!line.answer.empty()) sentences.push_back(line.answer);
    }
  };
  const auto addAddressed = [&](const AddressedLines& lines) {
    sentences.insert(sentences.end(), lines.begin(), lines.end());
  };
  const NeighbourWords& words = Words();
  if (channel == ServerChat) {
    addLines(words.chatter);
    return sentences;
  }
  addLines(words.guildChatter);
  addLines(words.onlineGreetings);
  for (const GuildWords& guild : words.guilds) addLines(guild.talk);
  const auto& news = words.guildNews;
  for (const AddressedLines* lines :
       {&words.welcomes,       &words.newcomerWelcomes, &words.giftThanks,       &words.leaderCheers,
        &words.newcomerHellos, &news.levelUp,           &news.raidByMate,        &news.raidByHer,
        &news.picnicByMate,    &news.picnicByHer,       &news.picnicHeld,        &news.renamed,
        &news.donatedByHer,    &news.defenceBeatenOwn,  &news.defenceBeatenHers, &news.landLost,
        &news.landTaken,       &news.newYear,           &news.warDeclared,       &news.landFoughtWon,
        &news.landFoughtLost,  &news.raidFought,        &news.promoted,          &news.demoted,
        &news.expelled,        &news.noticeChanged,     &words.welcomeBacks}) {
    addAddressed(*lines);
  }
  return sentences;
}

bool IsAQuestion(std::string_view line) {
  using enum HeardKind;
  const HeardKind kind = KindOf(line);
  return kind == OpenQuestion || kind == YesNoQuestion || kind == Invitation || kind == Unclear;
}

// Every stretch of an hour, whatever the time of day, says each line once at most; the day's parts are heard apart.
TEST_F(Chatter, AnHourOfTheWorldsTalkSaysNoLineTwice) {
  LogInDemo();
  // From noon into the night.
  constexpr std::int64_t kHours = 11;
  const auto world = On(Listen(kHours * kSecondsPerHour, 20), ServerChat);
  ASSERT_GE(world.Count(), kHours * 5) << "a lively world";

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

// Lines of school or work come on weekdays, those of a free day at the weekend, and the rest on any day.
TEST_F(Chatter, WhatANeighbourSaysFitsTheDayOfTheWeek) {
  NeighbourWords words = kPlainWords;
  words.chatter.clear();
  constexpr int kEach = 30;
  for (int i = 0; i < kEach; ++i) {
    words.chatter.push_back({.text = "School run " + std::to_string(i), .days = WeekPart::Weekdays});
    words.chatter.push_back({.text = "Lazy weekend " + std::to_string(i), .days = WeekPart::Weekend});
    words.chatter.push_back({.text = "Any day " + std::to_string(i)});
  }
  UseNeighbourWords(&words);
  LogInDemo();
  const auto isWeekendAt = [&](std::int64_t at) {
    return Game().Read([&](Call& call) {
      const int sinceSunday = DateTime::FromUnixSeconds(at).AddHours(call.constants.BaseTimeZone).DayOfWeek();
      return sinceSunday == 0 || sinceSunday == 6;
    });
  };
  std::map<bool, std::set<std::string>> heardOn;
  for (int day = 0; day < 7; ++day) {
    for (const auto& line : On(Listen(3 * kSecondsPerHour, 20), ServerChat)) {
      const bool isWeekend = isWeekendAt(line->send_time);
      const std::string& text = line->chat_message;
      if (text.starts_with("School run")) EXPECT_FALSE(isWeekend) << text;
      if (text.starts_with("Lazy weekend")) EXPECT_TRUE(isWeekend) << text;
      heardOn[isWeekend].insert(text.substr(0, text.find_last_of(' ')));
    }
    PassSeconds(21 * kSecondsPerHour);
  }
  UseNeighbourWords(nullptr);
  EXPECT_EQ(heardOn[false], (std::set<std::string>{"Any day", "School run"}));
  EXPECT_EQ(heardOn[true], (std::set<std::string>{"Any day", "Lazy weekend"}));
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

TEST_F(Chatter, SheIsAnsweredToThePointWhenSheGreetsAsksOrThanksAndNowAndThenOtherwise) {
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
               {ServerChat, "is the arena open today?", true},
               {ServerChat, "anyone up for the boss?", true},
               {ServerChat, "tower tips?", false},
               {GuildChat, "Hi all", true},
               {GuildChat, "which raid is open?", true},
               {GuildChat, "ok", false},
               {GuildChat, "donated", true},
               {GuildChat, "who is up for the raid tonight?", true},
               {GuildChat, "should I save my diamonds?", true},
               {GuildChat, "Is anyone else still up?", true}};
  const TalkTopics topics = TopicsOf(Tables());
  for (const auto& [channel, said, isAnswered] : cases) {
    SCOPED_TRACE(said);
    std::set<std::string> answers;
    for (const HeardKind kind : {HeardKind::Greeting, HeardKind::OpenQuestion, HeardKind::YesNoQuestion,
                                 HeardKind::Invitation, HeardKind::Thanks, HeardKind::Other, HeardKind::Presence}) {
      for (std::string& line : PossibleAnswersTo(topics, said, kind, name)) answers.insert(std::move(line));
    }
    Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = said});
    const auto echoed = Heard();
    ASSERT_EQ(echoed.Count(), 1) << "the answer comes later";
    List<Ref<ChatMessageNoti>> answered;
    for (const auto& line : On(Listen(30), channel)) {
      if (answers.contains(line->chat_message)) answered.push_back(line);
    }
    ASSERT_EQ(answered.Count(), isAnswered ? 1 : 0);
    if (!isAnswered) continue;
    EXPECT_TRUE(IsNeighbour(answered[0]->user_idx));
    const auto fitting = PossibleAnswersTo(topics, said, KindOf(said), name);
    EXPECT_NE(std::ranges::find(fitting, answered[0]->chat_message), fitting.end()) << answered[0]->chat_message;
  }
}

TEST(ChatterKinds, WhatSheSaysIsReadByItsWords) {
  using enum HeardKind;
  const std::pair<std::string_view, HeardKind> cases[] = {
      {"hi", Greeting},
      {"Hello there", Greeting},
      {"Good morning!", Greeting},
      {"history lesson", Other},
      {"they said so", Other},
      {"thank you", Thanks},
      {"ty!", Thanks},
      {"hey, is it open?", YesNoQuestion},
      {"why \u00aa3\u00aa", Other},
      {"why?\u00aa3\u00aa", OpenQuestion},
      {"Which hero is best for the tower?", OpenQuestion},
      {"What should I do first?", OpenQuestion},
      {"so, how's the raid going?", OpenQuestion},
      {"Anyone up for the raid tonight?", Invitation},
      {"who's coming to the picnic?", Invitation},
      {"Who is joining the guild raid today?", Invitation},
      {"shall we try the boss?", Invitation},
      {"Who won the arena?", OpenQuestion},
      {"Does the shop restock at midnight?", YesNoQuestion},
      {"anyone know the tower's last floor?", YesNoQuestion},
      {"Is anyone else still up?", Presence},
      {"anybody around?", Presence},
      {"Hi! Anyone still here?", Presence},
      {"Is anyone up for the boss?", YesNoQuestion},
      {"Is the arena up?", YesNoQuestion},
      {"tower tips?", Unclear},
      {"Good evening, all! Who is up for the raid tonight?", Invitation},
      {"Almost midnight! Who is staying up for the new year?", Invitation},
      {"Lovely day. Which hero is best?", OpenQuestion},
      {"?", Unclear},
      {"", Other}};
  for (const auto& [text, kind] : cases) EXPECT_EQ(KindOf(text), kind) << text;
}

// As players type a question: without its mark when an asking word opens it, with marks doubled, and with a slip of
// the keys in a word; an exclamation, a statement or another language is not heard as one.
TEST(ChatterKinds, AQuestionIsHeardAsPlayersTypeIt) {
  using enum HeardKind;
  const std::pair<std::string_view, HeardKind> cases[] = {{"whos the boss of this guild", OpenQuestion},
                                                          {"is there a war today", YesNoQuestion},
                                                          {"what happened while I was gone", OpenQuestion},
                                                          {"did I miss anything", YesNoQuestion},
                                                          {"where can I buy diamonds", OpenQuestion},
                                                          {"who donated today", OpenQuestion},
                                                          {"what's the notice say", OpenQuestion},
                                                          {"hey so is Ruby online", YesNoQuestion},
                                                          {"war when??", OpenQuestion},
                                                          {"the land war is when?!", OpenQuestion},
                                                          {"wehn does the land wr start?", OpenQuestion},
                                                          {"hwo do I get diamonds", OpenQuestion},
                                                          {"were you there?", YesNoQuestion},
                                                          {"who's online?", OpenQuestion},
                                                          {"who is around now", OpenQuestion},
                                                          {"who's up for the raid", Invitation},
                                                          {"what a day", Other},
                                                          {"how lovely", Other},
                                                          {"were going hunting", Other},
                                                          {"then we go", Other},
                                                          {"do it", Other},
                                                          {"is fine", Other},
                                                          {"Quand commence la guerre ?", Unclear},
                                                          {"Qui est le chef de la guilde ?", Unclear},
                                                          {"c'est quand la guerre", Other}};
  for (const auto& [text, kind] : cases) EXPECT_EQ(KindOf(text), kind) << text;
  const std::tuple<std::string_view, std::string_view, bool> slips[] = {
      {"wehn", "when", true},      {"hwen", "when", true},       {"wr", "war", true},
      {"dimond", "diamond", true}, {"diamnod", "diamond", true}, {"donatde", "donate", true},
      {"notcie", "notice", true},  {"then", "when", false},      {"was", "war", false},
      {"far", "war", false},       {"load", "lead", false},      {"is", "it", false},
      {"whenever", "when", false}};
  for (const auto& [typed, known, isLike] : slips) EXPECT_EQ(IsLike(typed, known), isLike) << typed << " " << known;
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

  const auto talk = On(Listen(kSecondsPerHour, 10), GuildChat);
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

// A line as the tests compare them: who said what, and when.
std::tuple<std::int64_t, std::string, std::int64_t> Said(const Ref<ChatMessageNoti>& line) {
  return {line->user_idx, line->chat_message, line->send_time};
}

std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> SaidAll(const List<Ref<ChatMessageNoti>>& lines) {
  std::vector<std::tuple<std::int64_t, std::string, std::int64_t>> said;
  for (const auto& line : lines) said.push_back(Said(line));
  return said;
}

// What each channel said stays there: her client, once its push channel opens after the server started again on the
// same data, is told the last lines again, hers among them, in the order said; and the talk goes on from then, with
// nothing stamped in the time the server was down.
TEST_F(Chatter, AfterARestartTheChannelsTellTheirLastLinesHersAmongThem) {
  LogInDemo();
  auto told = Listen(30 * kSecondsPerMinute);
  Ok(ChatMessageReq{.chat_message_type = GuildChat, .chat_message = "Back in a bit, everyone"});
  Ok(ChatMessageReq{.chat_message_type = ServerChat, .chat_message = "Is the arena open today?"});
  for (const auto& line : Heard()) told.push_back(line);
  for (const auto& line : Listen(4 * kSecondsPerMinute)) told.push_back(line);
  const std::int64_t herIdx = Game().Read([](Call& call) { return call.user.user_idx; });
  const auto isHers = [&](const auto& line) { return line->user_idx == herIdx; };
  ASSERT_EQ(std::ranges::count_if(told, isHers), 2);
  ASSERT_GE(On(told, GuildChat).Count(), 4) << "her mates talked";
  ASSERT_GE(On(told, ServerChat).Count(), 4) << "the world talked";

  PassSeconds(20 * kSecondsPerMinute);
  Start(true);
  const std::int64_t restarted = Clock::UtcSeconds();
  Ok(LoginReq{.platform_id = "tester"});
  const auto login = Relogin();
  pushes.clear();
  ASSERT_TRUE(Game().AcceptsChannel(NotiLoginReq{.token = login->noti_server_token}));
  const auto retold = Heard();
  for (const ChatMessageType channel : {GuildChat, ServerChat}) {
    const auto before = On(told, channel);
    const int kept = std::min(before.Count(), Game().Read([](Call& call) { return KeptLineCount(call); }));
    EXPECT_EQ(SaidAll(On(retold, channel)), SaidAll(List<Ref<ChatMessageNoti>>(before.end() - kept, before.end())));
  }
  EXPECT_EQ(std::ranges::count_if(retold, isHers), 2);

  for (const auto& line : Listen(10 * kSecondsPerMinute)) EXPECT_GE(line->send_time, restarted) << line->chat_message;

  // Down again and again, each time briefly: a line due meanwhile was never said, nor an answer.
  for (int round = 0; round < 4; ++round) {
    const std::int64_t stopped = Clock::UtcSeconds();
    PassSeconds(5 * kSecondsPerMinute);
    Start(true);
    const std::int64_t started = Clock::UtcSeconds();
    Ok(LoginReq{.platform_id = "tester"});
    ASSERT_TRUE(Game().AcceptsChannel(NotiLoginReq{.token = Relogin()->noti_server_token}));
    for (const auto& line : Listen(12 * kSecondsPerMinute)) {
      EXPECT_TRUE(line->send_time <= stopped || line->send_time >= started)
          << "said while down: " << line->chat_message;
    }
  }
}

// A question she asks just before a stop is answered at its time or never: not as the talk resumes, whether the server
// stopped for minutes or she was gone for two days.
TEST_F(Chatter, AQuestionJustBeforeAStopIsNotAnsweredAfterIt) {
  LogInDemo();
  Listen(2 * kSecondsPerMinute);
  const std::int64_t herIdx = Game().Read([](Call& call) { return call.user.user_idx; });
  for (const std::int64_t away : {10 * kSecondsPerMinute, 2 * kSecondsPerDay}) {
    SCOPED_TRACE(away);
    for (const ChatMessageType channel : {ServerChat, GuildChat}) {
      Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = "Is the arena open today?"});
    }
    const auto awaited = Game().Read([](Call& call) {
      std::set<std::string> answers;
      for (const auto& line : call.State<ChatterState>().due) answers.insert(line->chat_message);
      for (const auto& line : call.State<GuildChatterState>().due) answers.insert(line->chat_message);
      return answers;
    });
    ASSERT_FALSE(awaited.empty()) << "an answer was on its way";
    Heard();
    PassSeconds(static_cast<double>(away));
    Start(true);
    Ok(LoginReq{.platform_id = "tester"});
    ASSERT_TRUE(Game().AcceptsChannel(NotiLoginReq{.token = Relogin()->noti_server_token}));
    Heard();
    for (const auto& line : Listen(15 * kSecondsPerMinute)) {
      if (line->user_idx == herIdx) continue;
      EXPECT_FALSE(awaited.contains(line->chat_message)) << "answered after the stop: " << line->chat_message;
    }
  }
}

// She asks the same in both channels at once, round after round for an hour: each answer fits the kind of line that
// it answers, no answer to her comes twice, and no sentence is said in both channels.
TEST_F(Chatter, AnHourOfHerQuestionsGetsFittingAnswersAndNoSentenceInBothChannels) {
  LogInDemo();
  const std::string name = Name();
  const std::int64_t herIdx = Game().Read([](Call& call) { return call.user.user_idx; });
  const std::string_view asked[] = {"Which hero is best for the tower?",
                                    "Anyone up for the raid tonight?",
                                    "What should I do first?",
                                    "Is the arena open today?",
                                    "Hi all",
                                    "thanks for the gifts",
                                    "Does the shop restock at midnight?",
                                    "Who is joining the guild raid?",
                                    "tower tips?"};
  // An answer may fit more than one kind.
  std::map<std::string, std::set<HeardKind>> kindsOfAnswer;
  for (const HeardKind kind : {HeardKind::Greeting, HeardKind::OpenQuestion, HeardKind::YesNoQuestion,
                               HeardKind::Invitation, HeardKind::Thanks, HeardKind::Other}) {
    for (const std::string& line : AnswersOf(kind)) kindsOfAnswer[Addressed(line, name)].insert(kind);
  }

  List<Ref<ChatMessageNoti>> heard;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    const std::string said(asked[round % std::size(asked)]);
    for (const ChatMessageType channel : {ServerChat, GuildChat}) {
      Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = said});
    }
    for (const auto& line : Listen(kSecondsPerHour / kRounds)) heard.push_back(line);
  }

  std::map<ChatMessageType, HeardKind> lastAsked;
  std::map<HeardKind, int> answeredByKind;
  std::map<std::string, std::set<ChatMessageType>> channelsOf;
  std::set<std::string> answers;
  for (const auto& line : heard) {
    const ChatMessageType channel = line->chat_message_type;
    if (line->user_idx == herIdx) {
      lastAsked[channel] = KindOf(line->chat_message);
      continue;
    }
    channelsOf[line->chat_message].insert(channel);
    const auto answer = kindsOfAnswer.find(line->chat_message);
    if (answer == kindsOfAnswer.end()) continue;
    EXPECT_TRUE(answer->second.contains(lastAsked[channel])) << line->chat_message;
    EXPECT_TRUE(answers.insert(line->chat_message).second) << "said twice within the hour: " << line->chat_message;
    ++answeredByKind[lastAsked[channel]];
  }
  for (const HeardKind kind : {HeardKind::Greeting, HeardKind::OpenQuestion, HeardKind::YesNoQuestion,
                               HeardKind::Invitation, HeardKind::Thanks}) {
    EXPECT_GT(answeredByKind[kind], 0) << static_cast<int>(kind);
  }
  for (const auto& [text, channels] : channelsOf) EXPECT_EQ(channels.size(), 1u) << "in both channels: " << text;
}

// Each world talks in an order of its own, which it keeps: after a restart the same, on a second server another.
TEST_F(Chatter, ASecondServerTalksInAnotherOrderAndARestartedOneKeepsItsOwn) {
  const auto talk = [this] {
    std::vector<std::string> texts;
    for (const auto& line : Listen(80 * kSecondsPerMinute, 10)) texts.push_back(line->chat_message);
    return texts;
  };
  const auto seed = [this] { return Game().Read([](Call& call) { return ChatterSeed(call); }); };
  LogInDemo();
  const auto firstTalk = talk();
  const std::uint64_t first = seed();
  Start(true);
  Ok(LoginReq{.platform_id = "tester"});
  Relogin();
  EXPECT_EQ(seed(), first);

  const test::TempFolder elsewhere;
  Start(true, elsewhere.Path());
  LogInDemo();
  const auto secondTalk = talk();
  EXPECT_NE(seed(), first);
  ASSERT_GE(firstTalk.size(), 20u);
  ASSERT_GE(secondTalk.size(), 20u);
  const std::vector<std::string> firstOpening(firstTalk.begin(), firstTalk.begin() + 10);
  const std::vector<std::string> secondOpening(secondTalk.begin(), secondTalk.begin() + 10);
  EXPECT_NE(firstOpening, secondOpening);
  Start(true);
}

// The mates' presence agrees with their words: one who speaks, in either channel, is seen then in the members or
// applicants list, nobody says hello after talking within the hour, and thanks for gifts come only once she sent
// them, from one who got them.
TEST_F(Chatter, TheMatesPresenceAgreesWithWhatTheySay) {
  LogInDemo();
  const std::string name = Name();
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  std::set<std::string> hellos;
  const std::string guildName = Game().Read([](Call& call) { return call.account.guild->guild_name; });
  for (const ChatterLine& line : Words().onlineGreetings) {
    hellos.insert(WithEmoticon(Addressed(line.text, guildName), line.emoticon));
  }
  std::set<std::string> thanks;
  for (const std::string& line : Words().giftThanks) thanks.insert(Addressed(line, name));

  std::map<std::int64_t, std::int64_t> lastSpoke;
  // In either channel.
  std::map<std::int64_t, std::int64_t> lastSeen;
  int greeted = 0;
  const auto heard = Listen(3 * kSecondsPerHour, 10);
  for (const auto& line : heard) lastSeen[line->user_idx] = line->send_time;
  for (const auto& line : On(heard, GuildChat)) {
    EXPECT_FALSE(thanks.contains(line->chat_message)) << "thanks before any gift: " << line->chat_message;
    if (hellos.contains(line->chat_message)) {
      ++greeted;
      const auto spoke = lastSpoke.find(line->user_idx);
      if (spoke != lastSpoke.end()) {
        EXPECT_GT(line->send_time - spoke->second, kSecondsPerHour) << line->user_name << ": " << line->chat_message;
      }
    }
    lastSpoke[line->user_idx] = line->send_time;
  }
  EXPECT_GT(greeted, 0);
  ASSERT_GE(lastSpoke.size(), 3u);
  const auto members = Ok(GuildMemberListReq{.guild_idx = guildIdx});
  const auto applicants = Ok(GuildApplyMemberListReq{.guild_idx = guildIdx});
  int seenInTheWorld = 0;
  for (const auto* people : {&members->guild_list, &applicants->guild_member_list}) {
    for (const auto& member : *people) {
      const auto seen = lastSeen.find(member->member_idx);
      if (seen == lastSeen.end()) continue;
      EXPECT_GE(member->time, seen->second) << member->member_name;
      if (!lastSpoke.contains(member->member_idx) || lastSpoke[member->member_idx] < seen->second) ++seenInTheWorld;
    }
  }
  EXPECT_GT(seenInTheWorld, 0) << "someone of the guild, or asking in, spoke in the world channel last";

  const auto row = Tables().ShopResource().Find([](const auto& r) { return r->ShopTab == EShopType::GUILD_GIFT; });
  ASSERT_TRUE(row);
  const std::int64_t receiver = members->guild_list.back()->member_idx;
  Game().Edit([](Call& call) { call.account.guild->guild_crystal = 1'000; });
  Ok(ShopGuildGiftBuyReq{
      .shop_id = row->Id, .buy_count = 1, .target_member_list = {receiver}, .guild_crystal = row->ReqVal});
  List<Ref<ChatMessageNoti>> thanked;
  for (const auto& line : On(Listen(60), GuildChat)) {
    if (thanks.contains(line->chat_message)) thanked.push_back(line);
  }
  ASSERT_EQ(thanked.Count(), 1);
  EXPECT_EQ(thanked[0]->user_idx, receiver);
}

// One account of who was seen when: every guild's members list, hers or another's, shows anyone who spoke in either
// channel as seen then, and in the game only while so; a mate comes online only after a while away, never again the
// moment her online minutes pass, nor just after her own line.
TEST_F(Chatter, EveryGuildsListAndTheBannersAgreeWithWhoSpoke) {
  LogInDemo();
  const std::int64_t online = Game().Read([](Call& call) { return call.constants.DefineOnlineMinute; }) * 60;
  constexpr std::int64_t kAwayBeforeComingBack = 2 * kSecondsPerHour;
  std::map<std::int64_t, std::int64_t> lastSeen;
  std::map<std::string, std::int64_t> lastSpokeByName;
  std::map<std::string, std::int64_t> lastBanner;
  int banners = 0;
  for (std::int64_t passed = 0; passed < 3 * kSecondsPerHour; passed += 10) {
    PassSeconds(10);
    Game().Tick();
    for (const KTFrame& push : std::exchange(pushes, {})) {
      if (push.id == ChannelServerProtocol::GUILD_MEMBER_LOGIN_NOTI_ID) {
        const std::string who = records::Decode<GuildMemberLoginNoti>(push.bytes)->member_name;
        const std::int64_t now = Clock::UtcSeconds();
        for (const auto* before : {&lastBanner, &lastSpokeByName}) {
          if (const auto at = before->find(who); at != before->end()) {
            EXPECT_GE(now - at->second, kAwayBeforeComingBack) << who << " came online again";
          }
        }
        lastBanner[who] = now;
        ++banners;
      } else if (push.id == ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID) {
        const auto line = records::Decode<ChatMessageNoti>(push.bytes);
        lastSeen[line->user_idx] = std::max(lastSeen[line->user_idx], line->send_time);
        lastSpokeByName[line->user_name] = line->send_time;
      }
    }
  }
  EXPECT_GT(banners, 0);
  const std::int64_t now = Clock::UtcSeconds();
  const std::int64_t herGuild = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  std::set<std::int64_t> guildIdxs{herGuild};
  for (const NeighbourGuild& guild : Game().Read([](Call& call) { return NeighbourGuilds(call); })) {
    guildIdxs.insert(guild.guild->guild_idx);
  }
  int othersSeen = 0;
  for (const std::int64_t guildIdx : guildIdxs) {
    const auto members = Ok(GuildMemberListReq{.guild_idx = guildIdx});
    for (const auto& member : members->guild_list) {
      const auto seen = lastSeen.find(member->member_idx);
      if (seen == lastSeen.end()) continue;
      EXPECT_GE(member->time, seen->second) << member->member_name << " seen when heard";
      if (now - member->time >= online) EXPECT_FALSE(member->is_online) << member->member_name;
      othersSeen += guildIdx != herGuild;
    }
  }
  EXPECT_GT(othersSeen, 0) << "people of other guilds spoke in the world";
}

// What a line tells of its speaker is hers: the level and the power of her party that the lists show, in either
// channel.
TEST_F(Chatter, ABoastsFigureIsTheSpeakers) {
  LogInDemo();
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  const auto everyone = Game().Read([](Call& call) { return Neighbours(call); });
  std::map<std::int64_t, std::pair<int, std::int64_t>> figures;
  for (const Neighbour& neighbour : everyone) figures[neighbour.user_idx] = {neighbour.lv, neighbour.battle_point};
  const auto members = Ok(GuildMemberListReq{.guild_idx = guildIdx});
  for (const auto& mate : members->guild_list) figures[mate->member_idx] = {mate->lv, mate->battle_point};
  const std::regex level(R"((?:Just hit level|Any guild taking a level) (\d+))");
  const std::regex power(R"((\d+) thousand power)");
  int boasts = 0;
  for (const auto& line : Listen(18 * kSecondsPerHour, 20)) {
    std::smatch found;
    const auto speaker = figures.find(line->user_idx);
    if (speaker == figures.end()) continue;
    if (std::regex_search(line->chat_message, found, level)) {
      ++boasts;
      EXPECT_EQ(std::stoi(found[1]), speaker->second.first) << line->user_name << ": " << line->chat_message;
    }
    if (std::regex_search(line->chat_message, found, power)) {
      ++boasts;
      EXPECT_EQ(std::stoll(found[1]), speaker->second.second / 1000) << line->user_name << ": " << line->chat_message;
    }
  }
  EXPECT_GT(boasts, 0);
}

// A newcomer who tries three guilds in six days, those that choose and those that let anyone in, is welcomed in each
// by two mates, by name, and in words that no guild said to her before.
TEST_F(Chatter, ANewcomerIsWelcomedInEachGuildSheTries) {
  LogInNew();
  const std::string name = Name();
  const std::int64_t rejoinWait =
      Game().Read([](Call& call) { return call.constants.GuildReJoinReqTime; }) * kSecondsPerMinute;
  std::vector<Ref<GuildProto>> tried;
  for (const bool letsAnyoneIn : {false, true, false, true}) {
    for (const NeighbourGuild& guild : Game().Read([](Call& call) { return NeighbourGuilds(call); })) {
      const bool fits = guild.guild->auto_join == letsAnyoneIn && !guild.guild->is_cond_battle_point &&
                        guild.guild->member_cnt < guild.guild->max_member_cnt;
      if (fits && std::ranges::none_of(tried, [&](const auto& g) { return g->guild_idx == guild.guild->guild_idx; })) {
        tried.push_back(guild.guild);
        break;
      }
    }
  }
  ASSERT_GE(tried.size(), 3u);
  tried.resize(3);
  bool anyOpen = false;
  std::set<std::string> welcomed;
  for (const auto& guild : tried) {
    SCOPED_TRACE(guild->guild_name);
    anyOpen |= guild->auto_join;
    ApplyTo(guild->guild_idx);
    std::vector<Ref<ChatMessageNoti>> welcomes;
    for (const auto& line : On(Listen(3 * kSecondsPerMinute, 10), GuildChat)) {
      if (line->chat_message.find(name) != std::string::npos) welcomes.push_back(line);
    }
    ASSERT_EQ(Game().Read([](Call& call) { return call.user.guild_idx; }), guild->guild_idx);
    ASSERT_EQ(welcomes.size(), 2u);
    EXPECT_NE(welcomes[0]->user_idx, welcomes[1]->user_idx);
    for (const auto& welcome : welcomes) {
      EXPECT_TRUE(welcomed.insert(welcome->chat_message).second) << "again: " << welcome->chat_message;
    }
    Ok(GuildMemberLeaveReq{.guild_idx = guild->guild_idx});
    PassSeconds(static_cast<double>(std::max(rejoinWait + 1, 2 * kSecondsPerDay)));
  }
  EXPECT_TRUE(anyOpen);
}

// A mate who asks the guild something, as "Anyone else know?", is answered by another: when she asks twice in a row,
// the one who could not answer the first does not answer the second.
// In either channel, one who answers her with a question of her own waits for another to answer it.
TEST_F(Chatter, NoNeighbourAnswersWhatSheHerselfAsked) {
  LogInNew();
  JoinOpenGuild();
  Game().Edit([](Call& call) { call.user.lv = call.constants.TotalChatReqLv; });
  Listen(30);
  for (const ChatMessageType channel : {GuildChat, ServerChat}) {
    SCOPED_TRACE(channel == GuildChat ? "in the guild" : "in the world");
    int asked = 0;
    for (int round = 0; round < 40; ++round) {
      for (const char* question : {"Where do I find potions?", "What should I do first?"}) {
        Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = question});
        PassSeconds(1);
      }
      Ref<ChatMessageNoti> before;
      for (const auto& line : On(Listen(kSecondsPerMinute, 1), channel)) {
        if (before && before->user_idx != line->user_idx) before = nullptr;
        if (before) ADD_FAILURE() << line->user_name << " answered herself: " << before->chat_message;
        if (IsAQuestion(line->chat_message) && line->user_name != Name()) {
          before = line;
          ++asked;
        }
      }
      PassSeconds(2 * kSecondsPerHour);
    }
    EXPECT_GT(asked, 0) << "a neighbour answered with a question";
  }
}

// The guild talks of what happens to it: a raid or a picnic that she opened is thanked, a level reached cheered, a
// large donation of hers thanked, a new name of hers liked, and the new year wished at its midnight.
TEST_F(Chatter, TheGuildSpeaksOfWhatItDid) {
  LogInDemo();
  const std::string name = Name();
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  const int largeDonation = 10 * Tables().GameConstant()->GuildDonateDia;
  Game().Edit([&](Call& call) {
    call.account.guild->guild_point = 10'000;
    call.account.guild->guild_crystal = 10'000;
    call.user.dia = largeDonation;
  });
  Listen(30);
  const auto toNewYear = [&] {
    using namespace std::chrono;
    const std::int64_t zone = std::int64_t{Tables().GameConstant()->BaseTimeZone} * kSecondsPerHour;
    const sys_seconds local{seconds{static_cast<std::int64_t>(Clock::UtcSeconds()) + zone}};
    const year_month_day today{floor<days>(local)};
    return (sys_seconds{sys_days{(today.year() + years{1}) / January / 1}} - local).count();
  };
  const auto& news = Words().guildNews;
  const struct {
    std::function<void()> happen;
    const AddressedLines* lines;
    std::string addressed;
  } cases[] = {{[&] { Ok(GuildRaidOpenReq{}); }, &news.raidByHer, name},
               {[&] { Ok(ExploreOpenReq{.meta_id = 1}); }, &news.picnicByHer, name},
               {[&] {
                  Game().Edit([](Call& call) {
                    const auto level = call.tables.GuildLv()[call.account.guild->guild_lv];
                    GrowGuild(call, level->Exp);
                  });
                },
                &news.levelUp, name},
               {[&] { Ok(GuildDonateReq{.donate_count = 10, .dia = largeDonation}); }, &news.donatedByHer, name},
               {[&] { Ok(GuildNameUpdateReq{.guild_idx = guildIdx, .guild_name = "Owls"}); }, &news.renamed, "Owls"},
               {[&] {
                  PassSeconds(static_cast<double>(toNewYear() - 15));
                  Game().Tick();
                },
                &news.newYear, ""}};
  for (const auto& [happen, lines, addressed] : cases) {
    std::set<std::string> expected;
    for (const std::string& line : *lines) expected.insert(Addressed(line, addressed));
    happen();
    int spoken = 0;
    for (const auto& line : On(Listen(30), GuildChat)) {
      if (!expected.contains(line->chat_message)) continue;
      ++spoken;
      EXPECT_TRUE(IsNeighbour(line->user_idx));
    }
    EXPECT_EQ(spoken, 1) << *lines->begin();
  }
}

// A whole day of the world, in both channels: no line comes twice, a neighbour says only what the world shows of her
// (recruiting for her own guild as its staff, a donation that her guild's history shows, looking for a guild while in
// none, nothing after a good night until the morning), and the members list and the online banners agree with who
// last spoke.
TEST_F(Chatter, ADayOfTheWorldSaysNothingTwiceAndOnlyWhatIsSo) {
  LogInDemo();
  const std::int64_t herIdx = Game().Read([](Call& call) { return call.user.user_idx; });
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  const std::string herGuild = Game().Read([](Call& call) { return call.account.guild->guild_name; });
  struct Mate {
    std::int64_t idx;
    std::string name;
    Grade grade;
  };
  const auto mates = Game().Read([](Call& call) {
    std::vector<Mate> all;
    for (const auto& mate : call.State<GuildState>().mates) {
      all.push_back({mate->member_idx, mate->member_name, mate->member_grade});
    }
    return all;
  });
  const auto isMate = [&](std::int64_t idx) { return std::ranges::find(mates, idx, &Mate::idx) != mates.end(); };
  // Who runs which guild, and who is in one, as the player sees them.
  std::map<std::string, std::set<std::int64_t>> staffOf;
  std::set<std::int64_t> inAGuild;
  for (const NeighbourGuild& guild : Game().Read([](Call& call) { return NeighbourGuilds(call); })) {
    for (const auto& member : guild.members) {
      inAGuild.insert(member->member_idx);
      if (member->member_grade != Grade::GUILD_GRADE_NORMAL)
        staffOf[guild.guild->guild_name].insert(member->member_idx);
    }
  }
  for (const Mate& mate : mates) {
    inAGuild.insert(mate.idx);
    if (mate.grade != Grade::GUILD_GRADE_NORMAL) staffOf[herGuild].insert(mate.idx);
  }
  std::set<std::string> goodNights;
  for (const auto* lines : {&Words().chatter, &Words().guildChatter}) {
    for (const ChatterLine& line : *lines) {
      if (line.tells == LineTells::GoodNight) goodNights.insert(WithEmoticon(line.text, line.emoticon));
    }
  }
  const std::int64_t online = Game().Read([](Call& call) { return call.constants.DefineOnlineMinute; }) * 60;
  const auto partAt = [&](std::int64_t at) { return Game().Read([&](Call& call) { return DayPartAt(call, at); }); };

  std::map<ChatMessageType, std::map<std::string, std::int64_t>> saidAt;
  // Whatever fills it, a sentence is heard once a day.
  const std::map<ChatMessageType, std::vector<std::string>> sentences{{ServerChat, SentencesOf(ServerChat)},
                                                                      {GuildChat, SentencesOf(GuildChat)}};
  std::map<ChatMessageType, std::map<std::string, std::pair<std::int64_t, std::string>>> sentenceAt;
  std::map<std::int64_t, std::int64_t> lastSeen;
  std::map<std::int64_t, std::int64_t> asleepSince;
  std::set<std::string> donors;
  // Mates' questions that someone else is to answer within a minute.
  constexpr std::int64_t kAnsweredWithin = 60;
  std::vector<Ref<ChatMessageNoti>> asked;
  int world = 0;
  int recruiting = 0;
  int banners = 0;
  const auto awake = [&](std::int64_t idx, std::int64_t at, const std::string& what) {
    const auto bed = asleepSince.find(idx);
    if (bed == asleepSince.end()) return;
    if (partAt(at) == DayPart::Morning && at - bed->second < kSecondsPerDay) {
      asleepSince.erase(bed);
      return;
    }
    ADD_FAILURE() << what << " after a good night";
  };
  const auto listen = [&](std::int64_t seconds) {
    for (std::int64_t passed = 0; passed < seconds; passed += 20) {
      PassSeconds(20);
      Game().Tick();
      for (const KTFrame& push : std::exchange(pushes, {})) {
        if (push.id == ChannelServerProtocol::GUILD_MEMBER_LOGIN_NOTI_ID) {
          const auto login = records::Decode<GuildMemberLoginNoti>(push.bytes);
          const auto mate = std::ranges::find(mates, login->member_name, &Mate::name);
          ASSERT_NE(mate, mates.end());
          const std::int64_t idx = mate->idx;
          const std::int64_t now = Clock::UtcSeconds();
          if (const auto seen = lastSeen.find(idx); seen != lastSeen.end()) {
            EXPECT_GE(now - seen->second, online) << login->member_name << " came online while online";
          }
          awake(idx, now, login->member_name + " online");
          lastSeen[idx] = now;
          ++banners;
          continue;
        }
        if (push.id != ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID) continue;
        const auto line = records::Decode<ChatMessageNoti>(push.bytes);
        if (line->user_idx == herIdx) continue;
        const std::string& text = line->chat_message;
        auto& said = saidAt[line->chat_message_type];
        if (const auto before = said.find(text); before != said.end()) {
          EXPECT_GE(line->send_time - before->second, kSecondsPerDay) << "said twice in a day: " << text;
        }
        said[text] = line->send_time;
        for (const std::string& sentence : sentences.at(line->chat_message_type)) {
          if (!IsSentenceOf(sentence, text)) continue;
          auto& heard = sentenceAt[line->chat_message_type];
          if (const auto before = heard.find(sentence); before != heard.end()) {
            EXPECT_GE(line->send_time - before->second.first, kSecondsPerDay)
                << "the same sentence within a day: \"" << before->second.second << "\", then \"" << text << "\"";
          }
          heard[sentence] = {line->send_time, text};
        }
        if (line->chat_message_type == GuildChat) {
          std::erase_if(asked, [&](const auto& question) {
            if (line->send_time - question->send_time > kAnsweredWithin) {
              ADD_FAILURE() << question->user_name << " asked and nobody answered: " << question->chat_message;
              return true;
            }
            return question->user_idx != line->user_idx;
          });
          if (IsAQuestion(text)) asked.push_back(line);
        }
        awake(line->user_idx, line->send_time, line->user_name + ": " + text);
        lastSeen[line->user_idx] = std::max(lastSeen[line->user_idx], line->send_time);
        if (goodNights.contains(text)) asleepSince[line->user_idx] = line->send_time;
        if (line->chat_message_type != ServerChat) continue;
        ++world;
        if (text.find("new members") != std::string::npos || text.find("recruiting") != std::string::npos ||
            text.find("room for a few more") != std::string::npos) {
          ++recruiting;
          const auto named = std::ranges::find_if(
              staffOf, [&](const auto& guild) { return text.find(guild.first) != std::string::npos; });
          ASSERT_NE(named, staffOf.end()) << text;
          EXPECT_TRUE(named->second.contains(line->user_idx)) << line->user_name << ": " << text;
        }
        if (text.starts_with("Donated to the guild")) {
          EXPECT_TRUE(inAGuild.contains(line->user_idx)) << line->user_name << ": " << text;
          if (isMate(line->user_idx)) donors.insert(line->user_name);
        }
        if (text.starts_with("Looking for a guild") || text.starts_with("Any guild taking")) {
          EXPECT_FALSE(inAGuild.contains(line->user_idx)) << line->user_name << ": " << text;
        }
      }
    }
  };
  const auto lastSeenAgrees = [&] {
    const auto members = Ok(GuildMemberListReq{.guild_idx = guildIdx});
    for (const auto& member : members->guild_list) {
      if (const auto seen = lastSeen.find(member->member_idx); seen != lastSeen.end()) {
        EXPECT_EQ(member->time, seen->second) << member->member_name << " last seen when last heard";
      }
      if (asleepSince.contains(member->member_idx)) {
        EXPECT_FALSE(member->is_online) << member->member_name << " in the game after a good night";
      }
    }
  };
  listen(kSecondsPerDay);
  EXPECT_GE(world, 120) << "a lively world";
  EXPECT_GE(saidAt[GuildChat].size(), 40u) << "a talkative guild";
  EXPECT_GT(recruiting, 0);
  EXPECT_GT(banners, 0);
  const auto history = Ok(GuildDonateGiftHistoryReq{})->donate_gift_history_list;
  for (const std::string& donor : donors) {
    EXPECT_TRUE(std::ranges::any_of(history, [&](const auto& entry) { return entry->user_name == donor; })) << donor;
  }
  lastSeenAgrees();

  // A restart keeps both: who was last heard, and what the last day said.
  Start(true);
  Ok(LoginReq{.platform_id = "tester"});
  Relogin();
  pushes.clear();
  lastSeenAgrees();
  listen(2 * kSecondsPerHour);
  lastSeenAgrees();
}

// Three guilds, each watched for an evening: none says a line of its talk twice, each says things of its own, and no
// two talk alike.
TEST_F(Chatter, NoGuildsTalkComesRoundInAnEveningAndEachHasItsOwn) {
  LogInNew();
  const std::string name = Name();
  const auto partAt = [&](std::int64_t at) { return Game().Read([&](Call& call) { return DayPartAt(call, at); }); };
  const auto guildNow = [&] {
    return Game().Read([](Call& call) { return call.account.guild ? call.account.guild->guild_idx : 0; });
  };
  constexpr std::int64_t kEvening = 6 * kSecondsPerHour;
  std::vector<std::set<std::string>> talks;
  for (const NeighbourGuild& guild : Game().Read([](Call& call) { return NeighbourGuilds(call); })) {
    if (talks.size() == 3) break;
    if (guild.guild->member_cnt >= guild.guild->max_member_cnt || guild.guild->is_cond_battle_point) continue;
    SCOPED_TRACE(guild.guild->guild_name);
    ApplyTo(guild.guild->guild_idx);
    Listen(3 * kSecondsPerMinute, 30);
    ASSERT_EQ(guildNow(), guild.guild->guild_idx);
    while (partAt(Clock::UtcSeconds()) != DayPart::Evening ||
           partAt(Clock::UtcSeconds() - kSecondsPerHour) == DayPart::Evening) {
      PassSeconds(kSecondsPerHour);
    }

    const auto index = guild.guild->guild_idx - kFirstNeighbourGuildIdx;
    const auto& own = Words().guilds[static_cast<std::size_t>(index) % Words().guilds.size()].talk;
    std::set<std::string> texts;
    int ownSaid = 0;
    for (const auto& line : On(Listen(kEvening, 60), GuildChat)) {
      // What is said to her answers her, and is no part of the guild's own talk.
      if (line->chat_message.find(name) != std::string::npos) continue;
      EXPECT_TRUE(texts.insert(line->chat_message).second) << "said again: " << line->chat_message;
      const bool isOwn = std::ranges::any_of(own, [&](const ChatterLine& mine) {
        return mine.text.starts_with('~') ? line->chat_message.ends_with(mine.text.substr(1))
                                          : line->chat_message.starts_with(mine.text);
      });
      ownSaid += isOwn ? 1 : 0;
    }
    EXPECT_GE(texts.size(), 20u) << "an evening's talk";
    EXPECT_GT(ownSaid, 0);
    talks.push_back(texts);
    Ok(GuildMemberLeaveReq{.guild_idx = guild.guild->guild_idx});
    PassSeconds(Tables().GameConstant()->GuildReJoinReqTime * 60.0 + 1);
  }
  ASSERT_EQ(talks.size(), 3u);
  for (std::size_t i = 0; i < talks.size(); ++i) {
    for (std::size_t j = i + 1; j < talks.size(); ++j) {
      std::vector<std::string> shared;
      std::ranges::set_intersection(talks[i], talks[j], std::back_inserter(shared));
      EXPECT_LT(shared.size() * 3, std::min(talks[i].size(), talks[j].size())) << testing::PrintToString(shared);
    }
  }
}

// What a mate says happened did: a donation spoken of is made, in her guild's experience, the mate's contribution and
// the history under the mate's name; a beaten boss or a level in reach is spoken of only while so; and one who says
// good night is seen no more that night.
// Her guild's talk, greetings and answers speak of a raid as open only while one is: a guild that opened none says
// so when she asks, and one that has says that instead.
TEST_F(Chatter, NoGuildTalksOfARaidItHasNotOpened) {
  NeighbourWords words = kPlainWords;
  words.guildChatter = {{"Raid's on, hit the boss", 0, DayPart::Any, "", LineTells::RaidOpen},
                        {"Nice weather for a hunt", 0}};
  // A neighbours' guild talks of its own things and some of the common talk.
  for (GuildWords& guild : words.guilds) guild.talk = words.guildChatter;
  words.onlineGreetings = {{"Ready for the raid", 0, DayPart::Any, "", LineTells::RaidOpen}, {"Hello all", 0}};
  UseNeighbourWords(&words);
  LogInNew();
  const std::string name = Name();
  JoinOpenGuild();
  std::vector<std::string> raidAnswers[2];
  for (const auto& topic : words.topicAnswers) {
    for (const ChatterLine& line : topic.answers) {
      if (line.tells == LineTells::RaidOpen || line.tells == LineTells::NoRaidOpen) {
        raidAnswers[line.tells == LineTells::RaidOpen].push_back(Addressed(line.text, name));
      }
    }
  }
  // What the guild says in two hours and to her question after them.
  const auto talk = [&] {
    std::map<std::string, int> said;
    for (const auto& line : On(Listen(2 * kSecondsPerHour, 10), GuildChat)) ++said[line->chat_message];
    Ok(ChatMessageReq{.chat_message_type = GuildChat, .chat_message = "Is there a raid today?"});
    const auto answered = On(Listen(kAnswerDelay + kAnswerSpread + 10), GuildChat);
    EXPECT_EQ(answered.Count(), 2) << "her line and one answer";
    return std::pair{said, answered.Count() > 1 ? answered.back()->chat_message : ""};
  };

  const auto [closed, noRaid] = talk();
  EXPECT_FALSE(Game().Read([](Call& call) { return static_cast<bool>(call.State<GuildRaidState>().raid); }));
  EXPECT_GT(closed.count("Nice weather for a hunt"), 0);
  EXPECT_EQ(closed.count("Raid's on, hit the boss"), 0);
  EXPECT_EQ(closed.count("Ready for the raid"), 0);
  EXPECT_THAT(raidAnswers[false], testing::Contains(noRaid));

  Game().Edit([](Call& call) {
    auto raid = Share(GuildRaidProto{.raid_idx = 99, .end_at = call.now + kSecondsPerDay, .meta_id = 1});
    raid->enemy_list.push_back(Share(GuildRaidEnemyProto{.char_id = 1, .life = 1e9F, .life_play = 1e9F}));
    call.State<GuildRaidState>().raid = raid;
  });
  const auto [open, raidOpen] = talk();
  EXPECT_GT(open.count("Raid's on, hit the boss"), 0);
  EXPECT_THAT(raidAnswers[true], testing::Contains(raidOpen));
  UseNeighbourWords(nullptr);
}

TEST_F(Chatter, WhatTheMatesSayOfTheGuildIsSo) {
  NeighbourWords words = kPlainWords;
  // Only the guild's own talk donates here, so that what it said counts every donation.
  std::erase_if(words.chatter, [](const ChatterLine& line) { return line.tells == LineTells::Donated; });
  words.guildChatter = {{"Nice weather for a hunt", 0},
                        {"Boss down, well done all", 0, DayPart::Any, "", LineTells::RaidBeaten},
                        {"Next level is close", 0, DayPart::Any, "", LineTells::LevelNear},
                        {"Donated, your turn", 0, DayPart::Any, "", LineTells::Donated},
                        {"Off to bed, good night", 0, DayPart::Any, "", LineTells::GoodNight}};
  words.onlineGreetings = {{"Hello all", 0}};
  UseNeighbourWords(&words);
  LogInDemo();
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  // The raid stands at two thirds, and the guild starts its level.
  Game().Edit([](Call& call) {
    call.account.guild->guild_exp = 0;
    call.State<GuildState>().history.clear();
    auto raid = Share(GuildRaidProto{.raid_idx = 99, .end_at = call.now + kSecondsPerDay, .meta_id = 1});
    raid->enemy_list.push_back(Share(GuildRaidEnemyProto{.char_id = 1, .life = 1'639'000, .life_play = 1'100'000}));
    call.State<GuildRaidState>().raid = raid;
  });
  struct Seen {
    std::int64_t exp;
    std::int64_t contributed;
    int donations;
  };
  const auto seen = [&] {
    return Game().Read([](Call& call) {
      Seen now{call.account.guild->guild_exp, 0, 0};
      for (const auto& mate : call.State<GuildState>().mates) now.contributed += mate->contribute;
      for (const auto& entry : call.State<GuildState>().history) {
        now.donations += entry->user_name != call.user.user_name ? 1 : 0;
      }
      return now;
    });
  };
  const Seen start = seen();
  const auto& constants = Game().Read([](Call& call) { return call.constants; });
  std::map<std::string, int> said;
  std::map<std::int64_t, std::int64_t> wentToBed;
  std::set<std::string> inBed;
  std::set<std::string> donors;
  const auto listen = [&](std::int64_t seconds) {
    for (std::int64_t passed = 0; passed < seconds; passed += 10) {
      PassSeconds(10);
      Game().Tick();
      const bool beaten = Game().Read([](Call& call) {
        const auto& raid = call.State<GuildRaidState>().raid;
        return std::ranges::all_of(raid->enemy_list, [](const auto& enemy) { return enemy->life_play <= 0; });
      });
      const bool near = Game().Read([](Call& call) {
        const auto& guild = *call.account.guild;
        return guild.guild_exp >= 0.8 * call.tables.GuildLv()[guild.guild_lv]->Exp;
      });
      for (const KTFrame& push : std::exchange(pushes, {})) {
        if (push.id == ChannelServerProtocol::GUILD_MEMBER_LOGIN_NOTI_ID) {
          const auto login = records::Decode<GuildMemberLoginNoti>(push.bytes);
          EXPECT_FALSE(inBed.contains(login->member_name)) << login->member_name << " online after good night";
        }
        if (push.id != ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID) continue;
        const auto line = records::Decode<ChatMessageNoti>(push.bytes);
        if (line->chat_message_type != GuildChat) continue;
        EXPECT_FALSE(wentToBed.contains(line->user_idx)) << line->user_name << " after good night";
        ++said[line->chat_message];
        if (line->chat_message == "Boss down, well done all") EXPECT_TRUE(beaten);
        if (line->chat_message == "Next level is close") EXPECT_TRUE(near);
        if (line->chat_message == "Donated, your turn") donors.insert(line->user_name);
        if (line->chat_message == "Off to bed, good night") {
          wentToBed[line->user_idx] = line->send_time;
          inBed.insert(line->user_name);
        }
      }
    }
  };
  listen(2 * kSecondsPerHour);
  const Seen after = seen();
  const int donated = said["Donated, your turn"];
  ASSERT_GT(donated, 0);
  EXPECT_EQ(after.exp - start.exp, std::int64_t{donated} * constants.GuildDonateRwdGuildExp);
  EXPECT_EQ(after.contributed - start.contributed, std::int64_t{donated} * constants.GuildDonateRwdGuildPoint);
  EXPECT_EQ(after.donations, donated);
  const auto history = Ok(GuildDonateGiftHistoryReq{})->donate_gift_history_list;
  for (const auto& entry : history) EXPECT_TRUE(donors.contains(entry->user_name)) << entry->user_name;
  ASSERT_FALSE(wentToBed.empty());
  const auto members = Ok(GuildMemberListReq{.guild_idx = guildIdx});
  for (const auto& member : members->guild_list) {
    if (const auto bed = wentToBed.find(member->member_idx); bed != wentToBed.end()) {
      EXPECT_EQ(member->time, bed->second) << member->member_name << " last seen saying good night";
    }
  }

  // Now the boss lies beaten and the level is near: both are said.
  Game().Edit([](Call& call) {
    call.State<GuildRaidState>().raid->enemy_list.front()->life_play = 0;
    call.account.guild->guild_exp = static_cast<int>(0.9 * call.tables.GuildLv()[call.account.guild->guild_lv]->Exp);
    call.State<ChatterState>().asleep.clear();
  });
  wentToBed.clear();
  inBed.clear();
  said.clear();
  listen(2 * kSecondsPerHour);
  EXPECT_GT(said["Boss down, well done all"], 0);
  EXPECT_GT(said["Next level is close"], 0);
  UseNeighbourWords(nullptr);
}

// The world talks at an even pace from the moment she logs in, across midnight as by day: never many lines in one
// minute, as if it had saved them up, and never long silent.
TEST_F(Chatter, TheWorldTalksAtAnEvenPace) {
  LogInDemo();
  const auto hourOfDay = [this] {
    return Game().Read([](Call& call) { return (call.now / kSecondsPerHour + call.constants.BaseTimeZone) % 24; });
  };
  // From two hours before midnight to two after, and after two days away.
  PassSeconds(static_cast<double>(((22 - hourOfDay()) % 24 + 24) % 24 * kSecondsPerHour));
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    const std::int64_t from = Clock::UtcSeconds();
    const auto world = On(Listen(4 * kSecondsPerHour, 5), ServerChat);
    ASSERT_GE(world.Count(), 4 * 6) << "a few lines an hour";
    std::map<std::int64_t, int> perMinute;
    std::int64_t last = from;
    for (const auto& line : world) {
      EXPECT_LE(++perMinute[(line->send_time - from) / kSecondsPerMinute], 2) << "a line and its answer at most";
      EXPECT_LE(line->send_time - last, 13 * kSecondsPerMinute) << line->chat_message;
      last = line->send_time;
    }
    PassSeconds(2 * kSecondsPerDay - 4 * kSecondsPerHour);
    Start(true);
    Ok(LoginReq{.platform_id = "tester"});
    ASSERT_TRUE(Game().AcceptsChannel(NotiLoginReq{.token = Relogin()->noti_server_token}));
    Heard();
  }
}

// The answer that her line just set on its way in that channel, and who gives it; empty when none is.
std::pair<std::string, std::int64_t> AnswerOnItsWay(Call& call, ChatMessageType channel, int dueBefore) {
  const auto& due = channel == ServerChat ? call.State<ChatterState>().due : call.State<GuildChatterState>().due;
  if (due.Count() <= dueBefore) return {};
  return {due.back()->chat_message, due.back()->user_idx};
}

int DueOn(Call& call, ChatMessageType channel) {
  return channel == ServerChat ? call.State<ChatterState>().due.Count() : call.State<GuildChatterState>().due.Count();
}

// Plain questions of the world are answered from its state, in the words' other forms too, and by someone who would
// know: the guild's leader since a handover, the land war's next hour, where diamonds come from; what the world does
// not know is not made up, and a tip is still a tip.
TEST_F(Chatter, QuestionsOfTheWorldAreAnsweredFromItsState) {
  LogInDemo();
  const auto guild = Game().Read([](Call& call) { return *call.account.guild; });
  const auto subLeader = Game().Read([](Call& call) {
    return *std::ranges::find(call.State<GuildState>().mates, Grade::GUILD_GRADE_SUB_LEADER,
                              &GuildMemberProto::member_grade);
  });
  Ok(GuildMasterUpdateReq{.guild_idx = guild.guild_idx, .change_user_idx = subLeader->member_idx});
  Listen(2 * kSecondsPerMinute);
  // The hour that the war starts, or runs until, in the server's time zone.
  const std::string warClock = Game().Read([](Call& call) {
    const LandWarRound round = LandWarRoundAt(call, call.now);
    const DateTime at = DateTime::FromUnixSeconds(static_cast<double>(round.end)).AddHours(call.constants.BaseTimeZone);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", at.Hour(), at.Minute());
    return std::string(clock);
  });
  const std::string& leader = subLeader->member_name;
  const struct {
    ChatMessageType channel;
    std::string said;
    // What the answer must say, or the leader must say of herself.
    std::string carries;
    std::string never;
  } cases[] = {
      {GuildChat, "Who leads here?", leader, "party"},
      {GuildChat, "who's the leader of this guild?", leader, "party"},
      {ServerChat, "Who leads this guild?", leader + " leads " + guild.guild_name, "party"},
      {GuildChat, "When is the war?", warClock, "defend"},
      {ServerChat, "so when does the land war start?", warClock, "defend"},
      {GuildChat, "How do I get diamonds?", "achievements", "summon"},
      {ServerChat, "where do diamonds come from?", "achievements", "summon"},
      {GuildChat, "Any tips for the land war?", "", "Not sure"},
      {ServerChat, "Which hero do you lead with?", "", leader},
  };
  for (const auto& [channel, said, carries, never] : cases) {
    SCOPED_TRACE(said);
    const int before = Game().Read([&](Call& call) { return DueOn(call, channel); });
    Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = said});
    const auto [answer, by] = Game().Read([&](Call& call) { return AnswerOnItsWay(call, channel, before); });
    ASSERT_FALSE(answer.empty()) << "answered";
    EXPECT_THAT(answer, testing::Not(testing::HasSubstr(never)));
    const bool saysItHerself = by == subLeader->member_idx && carries.find(leader) != std::string::npos;
    if (!saysItHerself) EXPECT_THAT(answer, testing::HasSubstr(carries));
    if (channel == GuildChat) {
      EXPECT_TRUE(Game().Read([&](Call& call) {
        return FindBy(call.State<GuildState>().mates, &GuildMemberProto::member_idx, by) != nullptr;
      })) << "a mate answers";
    }
    Listen(kSecondsPerMinute);
  }
}

// Her question of the world's state, as players type it, and what makes an answer to it so.
struct Question {
  ChatMessageType channel;
  std::string said;
  // Read from the world as she asks; null where nobody may answer, since the channel does not know.
  std::function<bool(Call&, const std::string& answer, std::int64_t by)> isSo;
};

// "20:00", the time in the server's time zone.
std::string ClockAt(const Call& call, std::int64_t at) {
  const DateTime local = DateTime::FromUnixSeconds(static_cast<double>(at)).AddHours(call.constants.BaseTimeZone);
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", local.Hour(), local.Minute());
  return clock;
}

// Every question of the world's state that the guild asked, with and without its mark, mistyped and in words of its
// own, is answered from what is so as she asks, twice over: at noon before anything happened, and in a land war's
// battle after a mate's donation and a new notice. Whoever cannot know says nothing, nor is a question in another
// language answered.
TEST_F(Chatter, TheGuildsQuestionsAreAnsweredTrulyOrNotAtAll) {
  LogInDemo();
  const std::string name = Name();
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  const auto mates = Game().Read([](Call& call) { return call.State<GuildState>().mates; });
  const auto subLeader = *std::ranges::find(mates, Grade::GUILD_GRADE_SUB_LEADER, &GuildMemberProto::member_grade);
  Listen(2 * kSecondsPerMinute);
  Ok(GuildMasterUpdateReq{.guild_idx = guildIdx, .change_user_idx = subLeader->member_idx});
  const auto mate = *std::ranges::find(mates, Grade::GUILD_GRADE_NORMAL, &GuildMemberProto::member_grade);
  Listen(2 * kSecondsPerMinute);

  const NeighbourGuild otherGuild = Game().Read([](Call& call) {
    for (NeighbourGuild& guild : NeighbourGuilds(call)) {
      if (guild.guild->guild_idx != call.account.guild->guild_idx) return guild;
    }
    return NeighbourGuild{};
  });
  ASSERT_TRUE(otherGuild.guild);
  const auto leads = [&](Call&, const std::string& answer, std::int64_t by) {
    return answer.find(subLeader->member_name) != std::string::npos ||
           (by == subLeader->member_idx && (answer.starts_with("I do") || answer.starts_with("Me,")));
  };
  // When the war starts or runs until; asked yes or no, yes only when one is on, or starts on the day asked of.
  const auto warIsTold = [&](std::optional<bool> today) {
    return [today](Call& call, const std::string& answer, std::int64_t) {
      const LandWarRound round = LandWarRoundAt(call, call.now);
      if (answer.find(ClockAt(call, round.end)) == std::string::npos) return false;
      if (!today) return true;
      const bool isOn = round.type == LandWarRoundType::LAND_WAR_BATTLE;
      const bool yes = isOn || (*today && call.StartOfDay(round.end) == call.StartOfToday());
      return answer.starts_with("Yes") == yes;
    };
  };
  // The tables' and shops' sources, and each challenge of hers that runs and gives them.
  const auto diamondsFromEverywhere = [](Call& call, const std::string& answer, std::int64_t) {
    for (const std::string_view source :
         {"gold", "daily stamps", "missions", "achievements", "levelling up", "gifts in the mail"}) {
      if (answer.find(source) == std::string::npos) return false;
    }
    return std::ranges::all_of(call.account.time_mission_data_list, [&](const auto& mission) {
      const auto row = call.tables.TimeMissionText()[mission->meta_id];
      return call.now >= mission->end_at || !row ||
             answer.find(call.tables.String().GetString(row->Name)) != std::string::npos;
    });
  };
  const auto donorsAreNamed = [&](Call& call, const std::string& answer, std::int64_t) {
    bool anyone = false;
    for (const auto& entry : call.State<GuildState>().history) {
      if (entry->history_type != GuildDonateGiftHistoryType::Donate || entry->action_at < call.StartOfToday()) continue;
      anyone = true;
      if (answer.find(entry->user_name) == std::string::npos) return false;
    }
    return anyone != (answer.starts_with("Nobody") || answer.starts_with("No donations"));
  };
  const auto noticeIsRead = [](Call& call, const std::string& answer, std::int64_t) {
    return answer.find('"' + call.account.guild->notice + '"') != std::string::npos;
  };
  const auto missedIsWhatBefell = [](Call& call, const std::string& answer, std::int64_t) {
    const ChatterState& state = call.State<ChatterState>();
    const bool befell = std::ranges::any_of(call.State<GuildChatterState>().happened, [&](const auto& happening) {
      return happening->at > state.away_from && happening->at <= state.back_at;
    });
    return (answer.starts_with("Since you left") || answer.starts_with("While you were out")) == befell;
  };
  // As her guild's members list shows the mate.
  const auto mateIsShown = [&](Call& call, const std::string& answer, std::int64_t by) {
    if (by == mate->member_idx) return answer.starts_with("I'm here") || answer.starts_with("That's me");
    GuildMemberProto shown = *FindBy(call.State<GuildState>().mates, &GuildMemberProto::member_idx, mate->member_idx);
    ShowPresence(call, shown);
    return answer.starts_with(shown.is_online ? "Yes" : "No") && answer.find(mate->member_name) != std::string::npos;
  };
  const auto rubyIsShown = [](Call& call, const std::string& answer, std::int64_t by) {
    const auto everyone = SharedNeighbours(call);
    const auto ruby = std::ranges::find(*everyone, std::string("Ruby"), &Neighbour::user_name);
    if (ruby == everyone->end()) return false;
    if (by == ruby->user_idx) return answer.starts_with("I'm here") || answer.starts_with("That's me");
    GuildMemberProto shown{.member_idx = ruby->user_idx, .time = ruby->last_seen};
    ShowPresence(call, shown);
    return answer.starts_with(shown.is_online ? "Yes" : "No");
  };
  const Question questions[] = {
      {GuildChat, "whos the boss of this guild", leads},
      {ServerChat, "who leads " + otherGuild.guild->guild_name + "?",
       [&](Call&, const std::string& answer, std::int64_t by) {
         return answer.find(otherGuild.guild->guild_leader_name) != std::string::npos ||
                (by == otherGuild.guild->guild_leader_idx && answer.starts_with("I do"));
       }},
      {GuildChat, "who runs this guild", leads},
      {ServerChat, "who's in charge of " + Game().Read([](Call& call) { return call.account.guild->guild_name; }),
       leads},
      {GuildChat, "is there a war today", warIsTold(true)},
      {ServerChat, "is the land war on now??", warIsTold(false)},
      {GuildChat, "war when??", warIsTold(std::nullopt)},
      {GuildChat, "wehn does the land wr start?", warIsTold(std::nullopt)},
      {ServerChat, "whens the next war", warIsTold(std::nullopt)},
      {GuildChat, "where can I buy diamonds", diamondsFromEverywhere},
      {ServerChat, "how do i get more dimonds?", diamondsFromEverywhere},
      {GuildChat, "who donated today", donorsAreNamed},
      {GuildChat, "did anyone donate yet today?", donorsAreNamed},
      {ServerChat, "who donated today", nullptr},
      {GuildChat, "what's the notice say", noticeIsRead},
      {GuildChat, "what does our notice say?", noticeIsRead},
      {ServerChat, "what's the notice say", nullptr},
      {GuildChat, "what happened while I was gone", missedIsWhatBefell},
      {GuildChat, "did I miss anything", missedIsWhatBefell},
      {GuildChat, "is " + mate->member_name + " online?", mateIsShown},
      {GuildChat, "is " + mate->member_name + " around", mateIsShown},
      {ServerChat, "is Ruby online?", rubyIsShown},
      {GuildChat, "Quand commence la guerre ?", nullptr},
      {ServerChat, "Qui est le chef de la guilde ?", nullptr},
      {GuildChat, "c'est quand la guerre", nullptr},
  };
  // What a line that is no question may get, which claims nothing.
  std::set<std::string> plainTalk;
  for (const std::string& line : Words().otherAnswers) plainTalk.insert(Addressed(line, name));
  const auto askAll = [&] {
    for (const auto& [channel, said, isSo] : questions) {
      SCOPED_TRACE(said);
      const int before = Game().Read([&](Call& call) { return DueOn(call, channel); });
      Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = said});
      const auto [answer, by] = Game().Read([&](Call& call) { return AnswerOnItsWay(call, channel, before); });
      if (!isSo) {
        EXPECT_TRUE(answer.empty() || plainTalk.contains(answer)) << "nobody there knows: " << answer;
      } else {
        ASSERT_FALSE(answer.empty()) << "answered";
        EXPECT_TRUE(Game().Read([&](Call& call) { return isSo(call, answer, by); })) << answer;
      }
      Listen(kSecondsPerMinute);
    }
  };
  {
    SCOPED_TRACE("at noon, before anything happened");
    askAll();
  }
  // An hour later, so that no answer is one said within it.
  Game().Edit([&](Call& call) {
    call.account.guild->notice = "Picnic on Sunday!";
    call.Raise(GuildMateDonated{mate->member_idx});
  });
  const std::int64_t toBattle = Game().Read([](Call& call) {
    const LandWarRound round = LandWarRoundAt(call, call.now);
    return round.type == LandWarRoundType::LAND_WAR_BATTLE ? 0 : round.end - call.now;
  });
  Listen(std::max<std::int64_t>(toBattle, 0) + kSecondsPerHour, 20);
  ASSERT_TRUE(Game().Read([](Call& call) {
    return LandWarRoundAt(call, call.now).type == LandWarRoundType::LAND_WAR_BATTLE;
  })) << "in the battle round";
  {
    SCOPED_TRACE("in the war, after a donation and a new notice");
    askAll();
  }
}

// What she missed is what befell her guild while she was away, newest first, or else that it was quiet: never talk
// that never was. Back after days, she is welcomed back and told.
TEST_F(Chatter, WhatSheMissedIsWhatBefellTheGuildOrThatAllWasQuiet) {
  LogInDemo();
  // Nobody can pay for a raid or a picnic.
  Game().Edit([](Call& call) { call.account.guild->guild_point = 0; });
  const std::string name = Name();
  Listen(2 * kSecondsPerMinute);
  const auto ask = [&](ChatMessageType channel) {
    const int before = Game().Read([&](Call& call) { return DueOn(call, channel); });
    Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = "What did I miss?"});
    return Game().Read([&](Call& call) { return AnswerOnItsWay(call, channel, before).first; });
  };

  // A day and a half without a word.
  ComeBackAfter(32 * kSecondsPerHour);
  Listen(10);
  EXPECT_EQ(ask(GuildChat), "All quiet here, " + name + ". Nothing new since you left");
  EXPECT_THAT(ask(ServerChat), testing::HasSubstr("quiet"));

  // Three days, in which another guild declared war on a land of theirs and a land fell when the war ran out.
  Listen(kSecondsPerMinute);
  PassSeconds(3 * kSecondsPerDay);
  Game().Edit([](Call& call) {
    call.Raise(GuildNews{.kind = GuildNews::Kind::LandLost, .at = call.now - kSecondsPerHour});
    call.Raise(GuildNews{.kind = GuildNews::Kind::WarDeclared, .name = "Moss & Mushrooms"});
  });
  ComeBackAfter(0);
  const auto back = On(Listen(30), GuildChat);
  const std::string news = "Moss & Mushrooms declared war on one of our lands and we lost a land in the war";
  int welcomedBack = 0;
  bool toldOfIt = false;
  for (const auto& line : back) {
    welcomedBack += std::ranges::any_of(
        Words().welcomeBacks, [&](const auto& welcome) { return line->chat_message == Addressed(welcome, name); });
    toldOfIt |= line->chat_message == "While you were away, " + name + ": " + news;
  }
  EXPECT_EQ(welcomedBack, 1);
  EXPECT_TRUE(toldOfIt);
  EXPECT_EQ(ask(GuildChat), "Since you left, " + name + ": " + news);
}

// What she missed is what befell the guild while she was away: not a raid opened while she was in the game, and
// nothing at all to one who joined a moment ago.
TEST_F(Chatter, SheMissedOnlyWhatBefellWhileSheWasAway) {
  const auto ask = [&](std::string_view said) {
    const int before = Game().Read([&](Call& call) { return DueOn(call, GuildChat); });
    Ok(ChatMessageReq{.chat_message_type = GuildChat, .chat_message = std::string(said)});
    return Game().Read([&](Call& call) { return AnswerOnItsWay(call, GuildChat, before).first; });
  };
  LogInDemo();
  Listen(2 * kSecondsPerMinute);
  ComeBackAfter(3 * kSecondsPerHour);
  Listen(kSecondsPerMinute);
  const auto mate = Game().Read([](Call& call) { return call.State<GuildState>().mates.front(); });
  Game().Edit([&](Call& call) { call.Raise(GuildNews{.kind = GuildNews::Kind::RaidOpened, .by = mate->member_idx}); });
  Listen(30);
  const std::string missed = ask("what did I miss?");
  ASSERT_FALSE(missed.empty());
  EXPECT_THAT(missed, testing::Not(testing::HasSubstr("raid"))) << "she was there when it opened";

  const test::TempFolder elsewhere;
  Start(false, elsewhere.Path());
  LogInNew();
  ASSERT_NE(JoinOpenGuild(), 0);
  Listen(40);
  const std::string newcomer = ask("did I miss anything");
  EXPECT_THAT(newcomer, testing::Not(testing::HasSubstr("Since you left")));
  EXPECT_THAT(newcomer, testing::HasSubstr("just joined"));
  Stop();
}

// A question she asks just before she closes the window, the server running on, is answered at its time on each
// channel, and her chat finds the answer there when it opens again.
TEST_F(Chatter, AQuestionBeforeHerWindowClosesIsAnsweredAtItsTime) {
  LogInDemo();
  Listen(2 * kSecondsPerMinute);
  for (const ChatMessageType channel : {ServerChat, GuildChat}) {
    Ok(ChatMessageReq{.chat_message_type = channel, .chat_message = "Is the arena open today?"});
  }
  const auto awaited = Game().Read([](Call& call) {
    std::map<std::string, std::int64_t> answers;
    for (const auto* due : {&call.State<ChatterState>().due, &call.State<GuildChatterState>().due}) {
      for (const auto& line : *due) answers[line->chat_message] = line->send_time;
    }
    return answers;
  });
  ASSERT_EQ(awaited.size(), 2u) << "an answer on its way in each channel";
  Listen(2, 2);
  // No ticks while the window is closed, and the server's clock runs on.
  PassSeconds(40 * kSecondsPerMinute);
  Game().Tick();
  Ok(LoginReq{.platform_id = "tester"});
  const auto login = Relogin();
  pushes.clear();
  ASSERT_TRUE(Game().AcceptsChannel(NotiLoginReq{.token = login->noti_server_token}));
  std::map<std::string, std::int64_t> retold;
  for (const auto& line : Heard()) retold[line->chat_message] = line->send_time;
  for (const auto& [answer, at] : awaited) {
    ASSERT_TRUE(retold.contains(answer)) << answer;
    EXPECT_EQ(retold[answer], at) << answer;
  }
}

// The world talks at its own pace across many short visits, each after the server stopped and started again: not a
// line just after each login and then silence.
TEST_F(Chatter, TheWorldTalksAtItsPaceAcrossShortVisits) {
  LogInDemo();
  constexpr int kVisits = 9;
  constexpr std::int64_t kVisit = 400;
  const std::int64_t herIdx = Game().Read([](Call& call) { return call.user.user_idx; });
  int lines = 0;
  int soonAfterLogin = 0;
  for (int visit = 0; visit < kVisits; ++visit) {
    const std::int64_t from = Clock::UtcSeconds();
    std::optional<std::int64_t> first;
    for (const auto& line : On(Listen(kVisit), ServerChat)) {
      if (line->user_idx == herIdx) continue;
      ++lines;
      if (!first) first = line->send_time;
    }
    soonAfterLogin += first && *first - from < kSecondsPerMinute;
    PassSeconds(10);
    Start(true);
    Ok(LoginReq{.platform_id = "tester"});
    ASSERT_TRUE(Game().AcceptsChannel(NotiLoginReq{.token = Relogin()->noti_server_token}));
    Heard();
  }
  // A line every five to eight and a half minutes of her hour.
  EXPECT_GE(lines, 5);
  EXPECT_LE(soonAfterLogin, kVisits / 3);
}

// A guild she joins opens its raid and picnic at its staff's own time, not the moment she is in, and nothing of the
// guild she left comes along: neither for a first guild, nor after a day in another that she left while away.
TEST_F(Chatter, AGuildSheJoinsOpensNothingTheMomentSheIsIn) {
  const auto opened = [this] {
    return Game().Read([](Call& call) {
      const auto& raid = call.State<GuildRaidState>().raid;
      const ExploreState& picnic = call.State<ExploreState>();
      return std::pair{raid && call.now < raid->end_at, picnic.ing != nullptr};
    });
  };
  // Into an open guild other than the one she left.
  const auto joinAndLook = [&](std::string_view what, std::int64_t left) {
    SCOPED_TRACE(what);
    const auto guilds = Game().Read([](Call& call) { return NeighbourGuilds(call); });
    const auto open = std::ranges::find_if(guilds, [&](const auto& g) {
      return g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt &&
             g.guild->guild_idx != left;
    });
    ASSERT_NE(open, guilds.end());
    ASSERT_EQ(Ok(GuildApplyReq{.guild_idx = open->guild->guild_idx})->guild_idx, open->guild->guild_idx);
    Game().Edit([](Call& call) { call.account.guild->guild_point = 100'000; });
    for (int minute = 0; minute < 3; ++minute) {
      Listen(kSecondsPerMinute, 10);
      const auto [raid, picnic] = opened();
      EXPECT_FALSE(raid) << "a raid open the moment she joined";
      EXPECT_FALSE(picnic) << "a picnic open the moment she joined";
    }
  };
  LogInNew();
  Listen(kSecondsPerMinute);
  joinAndLook("a first guild", 0);
  // A day in it, whose staff open a raid and a picnic; she leaves, and is away until she may join another.
  Listen(kSecondsPerDay, 60);
  ASSERT_TRUE(opened().first || Game().Read([](Call& call) { return call.State<GuildRaidState>().raid != nullptr; }));
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.user.guild_idx; });
  Ok(GuildMemberLeaveReq{.guild_idx = guildIdx});
  const std::int64_t rejoin = Game().Read([](Call& call) { return call.constants.GuildReJoinReqTime; });
  ComeBackAfter(rejoin * kSecondsPerMinute + kSecondsPerHour);
  joinAndLook("the next guild, after a day in another", guildIdx);
}

// What she does as leader, and her fights, are spoken of by the one it is about or by a mate, in words that say so.
TEST_F(Chatter, WhatALeaderDoesIsSpokenOf) {
  LogInDemo();
  const std::string name = Name();
  const std::int64_t guildIdx = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  Game().Edit([](Call& call) { call.account.guild->guild_point = 1000; });
  Listen(2 * kSecondsPerMinute);
  const auto mates = Game().Read([](Call& call) { return call.State<GuildState>().mates; });
  const auto subLeader = *std::ranges::find(mates, Grade::GUILD_GRADE_SUB_LEADER, &GuildMemberProto::member_grade);
  const auto normal = *std::ranges::find(mates, Grade::GUILD_GRADE_NORMAL, &GuildMemberProto::member_grade);
  const auto another = *std::ranges::find_if(mates, [&](const auto& mate) {
    return mate->member_grade == Grade::GUILD_GRADE_NORMAL && mate->member_idx != normal->member_idx;
  });
  const auto& news = Words().guildNews;
  const List<int> party = Game().Read([](Call& call) {
    List<int> ids;
    for (const auto& member : PartyOf(call, PartyType::PARTY_NORMAL)) ids.push_back(member->char_id);
    return ids;
  });
  // How long her fight plays on her screen, which is spoken of after it.
  std::int64_t plays = 0;
  const struct {
    std::string did;
    std::function<void()> act;
    const AddressedLines* lines;
    std::string named;
    // The one who must say it; 0 for any mate.
    std::int64_t by;
  } cases[] = {
      {"demotes",
       [&] {
         Ok(GuildMemberGradeUpdateReq{
             .guild_idx = guildIdx, .change_user_idx = subLeader->member_idx, .grade_type = Grade::GUILD_GRADE_NORMAL});
       },
       &news.demoted, name, subLeader->member_idx},
      {"promotes",
       [&] {
         Ok(GuildMemberGradeUpdateReq{.guild_idx = guildIdx,
                                      .change_user_idx = normal->member_idx,
                                      .grade_type = Grade::GUILD_GRADE_SUB_LEADER});
       },
       &news.promoted, name, normal->member_idx},
      {"changes the notice", [&] { Ok(GuildNoticeUpdateReq{.guild_idx = guildIdx, .notice = "Raid at eight!"}); },
       &news.noticeChanged, name, 0},
      {"puts a mate out",
       [&] { Ok(GuildMemberOutReq{.guild_idx = guildIdx, .guild_member_idx = another->member_idx}); }, &news.expelled,
       another->member_name, 0},
      {"fights the raid",
       [&] {
         const auto raid = Ok(GuildRaidOpenReq{})->guild_raid;
         const auto fought = Ok(GuildRaidBattleStartReq{
             .raid_idx = raid->raid_idx, .enemy_revision = raid->enemy_revision, .char_id_list = party});
         for (const auto& battle : fought->battle_start_list) plays += battle->play_time;
       },
       &news.raidFought, name, 0},
  };
  for (const auto& [did, act, lines, named, by] : cases) {
    SCOPED_TRACE(did);
    act();
    std::set<std::string> fitting;
    for (const std::string& line : *lines) fitting.insert(Addressed(line, named));
    int spoken = 0;
    for (const auto& line : On(Listen(30 + std::exchange(plays, 0)), GuildChat)) {
      if (!fitting.contains(line->chat_message)) continue;
      ++spoken;
      if (by != 0) EXPECT_EQ(line->user_idx, by) << line->chat_message;
      if (lines == &news.expelled) EXPECT_NE(line->user_idx, another->member_idx) << "one put out says nothing";
    }
    EXPECT_EQ(spoken, 1);
  }
}

// After the handover the new leader runs the guild as she did: takes in those who applied, once in the game, and
// opens the next raid when in, not the moment she comes back.
TEST_F(Chatter, ANewLeaderTakesInApplicantsAndOpensRaidsWhenIn) {
  LogInDemo();
  const std::int64_t guildIdx = Game().Read([](Call& call) {
    call.account.guild->guild_point = 10'000;
    return call.account.guild->guild_idx;
  });
  const auto subLeader = Game().Read([](Call& call) {
    return *std::ranges::find(call.State<GuildState>().mates, Grade::GUILD_GRADE_SUB_LEADER,
                              &GuildMemberProto::member_grade);
  });
  const auto applicants = Game().Read([](Call& call) { return call.State<GuildState>().applicants; });
  ASSERT_FALSE(applicants.empty());
  Ok(GuildMasterUpdateReq{.guild_idx = guildIdx, .change_user_idx = subLeader->member_idx});
  const auto isMate = [this](std::int64_t idx) {
    return Game().Read([&](Call& call) {
      return FindBy(call.State<GuildState>().mates, &GuildMemberProto::member_idx, idx) != nullptr;
    });
  };
  const auto staffIn = [this] { return Game().Read([](Call& call) { return StaffMateOnline(call) != nullptr; }); };
  const auto raidOpen = [this] {
    return Game().Read([](Call& call) {
      const auto& raid = call.State<GuildRaidState>().raid;
      return raid && call.now < raid->end_at;
    });
  };
  for (int day = 0; day < 3; ++day) {
    SCOPED_TRACE(day);
    ComeBackAfter(2 * kSecondsPerDay);
    Listen(10);
    EXPECT_TRUE(!raidOpen() || staffIn()) << "opened by one in the game, not the moment she is back";
    Listen(6 * kSecondsPerHour, 20);
  }
  EXPECT_TRUE(raidOpen());
  for (const auto& applicant : applicants) EXPECT_TRUE(isMate(applicant->member_idx)) << applicant->member_name;
}

// A choosy guild that answers while she is away lets her in at that hour, not at her next login.
TEST_F(Chatter, AGuildThatLetsHerInWhileSheIsAwayDoesSoAtItsHour) {
  LogInNew();
  const auto guilds = Game().Read([](Call& call) { return NeighbourGuilds(call); });
  const auto choosy = std::ranges::find_if(guilds, [](const auto& g) {
    return !g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
  });
  ASSERT_NE(choosy, guilds.end());
  Ok(GuildApplyReq{.guild_idx = choosy->guild->guild_idx});
  const std::int64_t answerAt = Game().Read([](Call& call) { return call.State<GuildState>().answer_at; });
  PassSeconds(static_cast<double>(answerAt - Clock::UtcSeconds() + 8 * kSecondsPerHour));
  Listen(10);
  const auto [joined, joinedAt] = Game().Read([](Call& call) {
    const auto& self = call.account.guild_member;
    return std::pair{call.user.guild_idx, self ? self->join_date : 0};
  });
  EXPECT_EQ(joined, choosy->guild->guild_idx);
  EXPECT_EQ(joinedAt, answerAt);
}

// Back after a week, she finds her mates as they were last seen: none comes online the moment she does, and only one
// who speaks to her is in the game.
TEST_F(Chatter, BackAfterAWeekOnlyAMateWhoSpeaksIsOnline) {
  LogInNew();
  const std::int64_t guildIdx = JoinOpenGuild();
  Listen(kSecondsPerMinute);
  ComeBackAfter(7 * kSecondsPerDay);
  std::set<std::int64_t> spoke{Game().Read([](Call& call) { return call.user.user_idx; })};
  for (int tick = 0; tick < 2; ++tick) {
    PassSeconds(5);
    Game().Tick();
    for (const KTFrame& push : pushes) {
      EXPECT_NE(push.id, ChannelServerProtocol::GUILD_MEMBER_LOGIN_NOTI_ID) << "a mate came online as she did";
    }
    for (const auto& line : Heard()) spoke.insert(line->user_idx);
  }
  EXPECT_GT(spoke.size(), 1u) << "welcomed back";
  const auto members = Ok(GuildMemberListReq{.guild_idx = guildIdx});
  for (const auto& member : members->guild_list) {
    if (!spoke.contains(member->member_idx)) EXPECT_FALSE(member->is_online) << member->member_name;
  }
}

}  // namespace
}  // namespace kest::server
