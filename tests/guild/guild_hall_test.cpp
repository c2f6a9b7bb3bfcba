#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "core/game_lifecycle_manager.h"
#include "core/time/time.h"
#include "core/utils/number_extensions.h"
#include "data/guild/guild_data.h"
#include "data/user_data.h"
#include "engine/async/clock.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/text/format.h"
#include "engine/text/strings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/input_field.h"
#include "guild/hall/guild_main.h"
#include "guild/hall/guild_scenery.h"
#include "guild/join/guild_join_item.h"
#include "guild/member/guild_member_info.h"
#include "guild/member/guild_member_item.h"
#include "guild/member/guild_setting.h"
#include "guild/shop/guild_gift.h"
#include "guild/shop/guild_shop.h"
#include "home/chat/chat_manager.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_donation.h"
#include "protocol/battle_guild/guild_member.h"
#include "protocol/shop_event/shop.h"
#include "server/handlers/chatter_state.h"
#include "server/handlers/explore_state.h"
#include "server/handlers/guild_chatter_state.h"
#include "server/handlers/guild_raid_state.h"
#include "server/handlers/guild_state.h"
#include "server/server_rules/neighbours.h"
#include "server/server_rules/refresh_shop_state.h"
#include "shared_rules/guild_conditions.h"
#include "shop/currency/refresh_times.h"
#include "support/game_test.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"
#include "tables/catalogue/kinds.h"
#include "tables/catalogue/shop_rows.h"
#include "tables/catalogue/shop_tables.h"
#include "tables/client/table_manager.h"
#include "tables/client/text.h"
#include "tools/driver/game.h"
#include "tools/driver/sight.h"
#include "ui/scroll/sc_view.h"

namespace kest {
namespace {

using server::Call;

class GuildHall : public test::GameTest {
 protected:
  GuildHall() { Login(); }

  void OpenHall() {
    Tap("OnBtnAcademy");
    Wait("Guild_Main");
  }
  void OpenSettings() {
    OpenHall();
    Tap("OnBtnSetting");
    Wait("PopUp_Guild_Setting");
  }
  // She comes back to the game with that grade in her guild, and opens the hall.
  void ReturnAs(GuildGradeType grade) {
    Server().game.Edit([&](Call& call) { call.account.guild_member->member_grade = grade; });
    Restart();
    OpenHall();
  }
  // The demo player as one who has never joined a guild.
  void DropGuild() {
    Server().game.Edit([](Call& call) {
      call.account.guild = nullptr;
      call.account.guild_member = nullptr;
      call.user.guild_idx = 0;
      call.State<server::GuildState>() = {};
    });
  }
  std::int64_t ServerGuildIdx() {
    return Server().game.Read([](Call& call) { return call.account.guild ? call.account.guild->guild_idx : 0; });
  }
  // Types into an emptied search field and searches.
  void Search(const std::string& text) {
    Wait("m_ISearchField")->GetInChildren<InputField>(Include::Inactive)->SetText("");
    Tap("m_ISearchField");
    Type(text);
    Tap("OnBtnGuildSearch");
  }
  // Finds the guild by its number and taps to join it, from its info popup.
  void ApplyTo(std::int64_t guildIdx) {
    Search(std::to_string(guildIdx));
    // The guild found, not the list shown before.
    WaitForAnswers();
    Tap("m_txGulidIntroduce");
    Tap("ApplyButton");
  }
  // Out of her guild and in the hall, a neighbours' guild that takes anyone in and has room: its number.
  std::int64_t GuildThatLetsHerIn() {
    DropGuild();
    Restart();
    OpenHall();
    const auto guilds = Server().game.Read([](Call& call) { return server::NeighbourGuilds(call); });
    const auto open = std::ranges::find_if(guilds, [](const auto& g) {
      return g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
    });
    if (open == guilds.end()) throw std::runtime_error("no neighbours' guild lets her in");
    return open->guild->guild_idx;
  }
  // Her open application is answered this long from now, as when one of the guild's staff has just come in.
  void AnswerIn(std::int64_t seconds) {
    Server().game.Edit([&](Call& call) { call.State<server::GuildState>().answer_at = call.now + seconds; });
  }
  void WaitForApplicationTo(std::int64_t guildIdx) {
    WaitUntil([&] { return ServerAppliedTo() == guildIdx; }, "the application");
  }
  std::int64_t ServerAppliedTo() {
    return Server().game.Read([](Call& call) { return call.State<server::GuildState>().apply_guild_idx; });
  }
  int ServerApplicants() {
    return Server().game.Read([](Call& call) { return call.State<server::GuildState>().applicants.Count(); });
  }
  // What each row of the open members list says of her presence, by the name it shows: "Online" or its mark.
  std::map<std::string, std::string> PresenceShown() {
    std::map<std::string, std::string> shown;
    for (const auto& row : Wait("m_ScvMember")->GetAllInChildren<KeUISGuildMemberItem>()) {
      std::string name;
      std::string presence;
      for (const auto& text : row->GetNode()->GetAllInChildren<Text>()) {
        const std::string& field = text->GetNode()->Name();
        if (field == "m_txName") name = text->PlainText();
        if (field == "m_txOffline" || text->PlainText() == GetString(kOnlineText)) presence = text->PlainText();
      }
      shown[name] = presence;
    }
    return shown;
  }
  void OpenMemberList() {
    OpenHall();
    Tap("OnBtnMemberList");
    Wait("m_goMemberStatus");
    WaitForAnswers();
    WaitForRows();
  }
  // Nobody comes online or talks in either channel until the test lets them.
  static void Hush(Call& call) {
    const std::int64_t later = call.now + 30 * server::kSecondsPerDay;
    call.State<server::GuildState>().next_mate_login_at = later;
    call.State<server::ChatterState>().next_at = later;
    call.State<server::GuildChatterState>().next_at = later;
  }
  // A mate says a line of the guild's talk now: the line as her client heard it.
  Ref<ChatMessageNoti> AMateSpeaks() {
    const auto& lines = KeChatManager::Instance().GuildChatData.ChatList;
    const auto last = [&] { return lines.empty() ? Ref<ChatMessageNoti>() : lines.back()->ChatMessage; };
    const auto before = last();
    Edit([](Call& call) { call.State<server::GuildChatterState>().next_at = call.now; });
    WaitUntil(
        [&] {
          const auto line = last();
          return line && line != before && line->user_idx != KeDataManager::Instance().User->UserIdx;
        },
        "a mate's line");
    Edit(Hush);
    return last();
  }

  static constexpr int kOnlineText = 9190029;
};

TEST_F(GuildHall, ALeaderTakesInAndTurnsAwayApplicantsAndDonates) {
  OpenHall();
  Wait("m_UISGuildMember");
  Tap("OnBtnMemberList");
  Wait("m_goMemberStatus");
  Tap("OnBtnApplyList");
  Wait("OnBtnAcceptResApply");
  const int applicants = ServerApplicants();
  const int members = Data().Guild->MemberCount.Value();
  Tap("OnBtnAcceptResApply");
  WaitUntil([&] { return ServerApplicants() == applicants - 1; }, "the applicant taken in");
  WaitUntil([&] { return Data().Guild->MemberCount.Value() == members + 1; }, "one member more");
  Tap("OnBtnRejectResApply");
  WaitUntil([&] { return ServerApplicants() == applicants - 2; }, "the applicant turned away");

  // A refused rejection keeps the applicant and is not reported as done.
  Hooks().Fail<GuildApplyRejectReq>(KTResult::KTR_GUILD_MAX_SUB_LEADER_COUNT);
  Tap("OnBtnRejectResApply");
  WaitForText(GetString(2001441));
  EXPECT_EQ(ServerApplicants(), applicants - 2);
  Hooks().Clear();

  Back();
  Back();
  Wait("Guild_Main");
  // One donation short of the next level.
  Server().game.Edit([](Call& call) {
    call.user.dia = 100;
    auto& guild = *call.account.guild;
    guild.guild_exp = call.tables.GuildLv()[guild.guild_lv]->Exp - 1;
  });
  const int level = Server().game.Read([](Call& call) { return call.account.guild->guild_lv; });
  Restart();
  OpenHall();
  Tap("OnBtnMail");
  Wait("Popup_Guild_Msg/trEmpty");
  Back();
  const int point = Data().Guild->Point.Value();
  Tap("OnBtnGuildDonate");
  Wait("PopUp_GuildDonate");
  Tap("Plus");
  Tap("OnBtnDonate");
  WaitForText("Give these diamonds to the guild?");
  Tap("Buy");
  const auto& constants = *KeTableManager::Instance().GameConstant();
  WaitUntil([&] { return Data().Guild->Point.Value() > point; }, "the guild's points");
  // The hall's card follows the guild's growth at once, and the new level is told in the donation's box, where a
  // line would pass unseen beneath it.
  WaitForText(GetString(2000955, level + 1));
  std::string boxed;
  for (const auto& text : Wait("Com_Msg_OkOnly")->GetAllInChildren<Text>()) boxed += text->PlainText() + "\n";
  EXPECT_THAT(boxed, testing::HasSubstr(GetString(2000955, level + 1)));
  EXPECT_EQ(Data().Guild->Lv.Value(), level + 1);
  EXPECT_EQ(Data().Guild->Exp.Value(), Server().game.Read([](Call& call) { return call.account.guild->guild_exp; }));
  EXPECT_EQ(Data().Guild->Point.Value(), point + constants.GuildDonateRwdGuildPoint);
  EXPECT_EQ(Data().User->DiaPaid.Value(), 100 - constants.GuildDonateDia);
  const auto history = Server().game.Read([](Call& call) { return call.State<server::GuildState>().history.Count(); });
  EXPECT_EQ(history, 1);

  // The history lists the donation in place of its empty note.
  Tap("Com_Msg_OkOnly/Ok");
  Back();
  Tap("OnBtnMail");
  Wait("Popup_Guild_Msg/GuildDonateHistory_Cell");
  EXPECT_FALSE(Visible("Popup_Guild_Msg/trEmpty"));
}

// The points a mate's raid and picnic cost the guild are in its history, under the mate's name.
TEST_F(GuildHall, WhatAMatesRaidAndPicnicCostTheGuildIsInItsHistory) {
  constexpr int kPoints = 500;
  Server().game.Edit([](Call& call) {
    call.account.guild->guild_point = kPoints;
    call.State<server::ExploreState>().next_mate_open_at = call.now;
    call.State<server::GuildRaidState>().next_mate_open_at = call.now;
  });
  Server().game.Tick();
  Wait("OnBtnGuildRaidBadge");
  Wait("OnBtnExploreBadge");
  const auto [left, openers] = Server().game.Read([](Call& call) {
    List<std::string> names;
    for (const auto& entry : call.State<server::GuildState>().history) names.push_back(entry->user_name);
    return std::pair(call.account.guild->guild_point, names);
  });
  const int raid = KeTableManager::Instance().GameConstant()->GuildRaidCostGuildPoint;
  ASSERT_LT(left, kPoints - raid);
  ASSERT_EQ(openers.Count(), 2);

  OpenHall();
  Tap("OnBtnMail");
  WaitForText(Format("Opened a guild raid for {0} guild points.", raid));
  WaitForText(Format("Set out a picnic for {0} guild points.", kPoints - raid - left));
  for (const std::string& name : openers) WaitForText(name);
}

// Her mates' figures take their places apart, so that no name tag covers another.
TEST_F(GuildHall, TheMembersNameTagsStandClearOfEachOther) {
  OpenHall();
  WaitUntil(
      [] { return Ui().FindByClass<KeUIGuildMain>()->GetNode()->GetAllInChildren<KeUISGuildCharMotion>().Count() > 2; },
      "her mates' figures");
  List<Rect> tags;
  for (const auto& figure : Ui().FindByClass<KeUIGuildMain>()->GetNode()->GetAllInChildren<KeUISGuildCharMotion>()) {
    // The name is the one text that a figure shows.
    const auto name = figure->GetNode()->GetInChildren<Text>();
    ASSERT_TRUE(name);
    tags.push_back(name->GetNode()->Parent()->WorldRect());
  }
  for (int i = 0; i < tags.Count(); ++i) {
    for (int j = i + 1; j < tags.Count(); ++j) EXPECT_TRUE(tags[i].Intersection(tags[j]).IsEmpty()) << i << " " << j;
  }
}

// The hall greets her first visit of the day with a line, which goes once one of its lists lies over the hall: it would
// sit over the rows.
TEST_F(GuildHall, TheFirstVisitsGreetingGoesWhenAListCoversTheHall) {
  constexpr std::string_view kGreeting = "Welcome to the guild hall!";
  const auto greets = [&] {
    return std::ranges::any_of(VisibleTexts(),
                               [&](const std::string& text) { return text.find(kGreeting) != std::string::npos; });
  };
  for (const char* list : {"OnBtnMemberList", "OnBtnRankList"}) {
    SCOPED_TRACE(list);
    Restart();
    OpenHall();
    WaitForText(kGreeting);
    Tap(list);
    WaitForAnswers();
    WaitForRows();
    EXPECT_FALSE(greets());
  }
}

// A building's time changes its words with the tournament's round and its figures with the days left: on each day of
// the week, every tag says its whole line.
TEST_F(GuildHall, TheBuildingsTagsSayTheirWholeLineOnEveryDayOfTheWeek) {
  constexpr double kDay = 24 * 60 * 60;
  const double start = Clock::UtcSeconds();
  for (int day = 0; day < 7; ++day) {
    Clock::SetUtcSeconds(start + day * kDay);
    Restart();
    OpenHall();
    Wait("m_txtRemainTime");
    WaitForAnswers();
    for (const auto& tag : Ui().FindByClass<KeUIGuildMain>()->GetNode()->GetAllInChildren<KeUISGuildBuildingTag>()) {
      for (const auto& text : tag->GetNode()->GetAllInChildren<Text>()) {
        EXPECT_FALSE(text->Overflows()) << "day " << day << ": " << text->PlainText();
      }
    }
  }
}

// Free diamonds are no donation, and the popup says so; the count is of donations, whose price it names.
TEST_F(GuildHall, ADonationNamesItsPriceAndTakesOnlyPaidDiamonds) {
  // A restart loads the tables again.
  const int price = KeTableManager::Instance().GameConstant()->GuildDonateDia;
  const struct {
    int paid;
    bool isTold;
  } cases[] = {{0, true}, {price - 1, true}, {price, false}};
  OpenHall();
  for (const auto& [paid, isTold] : cases) {
    SCOPED_TRACE(paid);
    Edit([&](Call& call) {
      call.user.dia = paid;
      call.user.dia_free = 5'000;
    });
    Restart();
    OpenHall();
    Tap("OnBtnGuildDonate");
    WaitForText(ToNumberString(price) + " paid diamonds");
    EXPECT_EQ(bool(Visible("m_goPaidOnly")), isTold);
    Back();
  }
}

TEST_F(GuildHall, TheLeaderPromotesDemotesAndHandsOver) {
  OpenHall();
  Tap("OnBtnMemberList");
  Wait("m_goMemberStatus");
  const auto grades = [&] {
    return Server().game.Read([](Call& call) {
      std::map<std::int64_t, GuildGradeType> byIdx;
      for (const auto& mate : call.State<server::GuildState>().mates) byIdx[mate->member_idx] = mate->member_grade;
      return byIdx;
    });
  };
  const auto before = grades();

  // The last row is a plain member: promoted, made a member again, then promoted once more.
  WaitForAnswers();
  WaitForRows();
  Tap("m_ScvMember/Com_Icon_User");
  Wait("PopUp_GuildMemberInfo");
  Tap("m_goAddSubLeaderBtn");
  Wait("m_goDeleteSubLeaderBtn");
  const auto promoted = grades();
  const auto changed =
      std::ranges::find_if(promoted, [&](const auto& entry) { return before.at(entry.first) != entry.second; });
  ASSERT_NE(changed, promoted.end());
  EXPECT_EQ(changed->second, GuildGradeType::GUILD_GRADE_SUB_LEADER);
  const std::int64_t target = changed->first;
  Tap("m_goDeleteSubLeaderBtn");
  Wait("m_goAddSubLeaderBtn");
  EXPECT_EQ(grades(), before);
  Tap("m_goAddSubLeaderBtn");
  Wait("m_goDeleteSubLeaderBtn");
  EXPECT_EQ(grades().at(target), GuildGradeType::GUILD_GRADE_SUB_LEADER);

  // A sub-leader may take the guild over; the leader hands it over only after asking.
  Tap("m_goLeaderBtn");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([] { return Data().User->GuildGrade.Value() == GuildGradeType::GUILD_GRADE_NORMAL; }, "her new grade");
  WaitForText("The guild has a new leader.");
  EXPECT_EQ(grades().at(target), GuildGradeType::GUILD_GRADE_LEADER);
  EXPECT_FALSE(Visible("m_goGetOutBtn"));

  // No longer the leader, she may leave, which takes her home.
  Back();
  Tap("btnGuildOut");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([&] { return ServerGuildIdx() == 0; }, "her leaving");
  WaitUntil([] { return Data().User->GuildIdx.Value() == 0; }, "her guild forgotten");
  Wait("OnBtnMail");
}

// What a member's card changes reaches the hall's list beneath it, which asks for the members again.
TEST_F(GuildHall, TheMemberListFollowsWhatAMembersCardChanged) {
  OpenHall();
  Tap("OnBtnMemberList");
  Wait("m_goMemberStatus");
  WaitForAnswers();
  WaitForRows();
  const auto hall = Ui().FindByClass<KeUIGuildMain>();
  const int subLeaders = hall->GetGuildMemberCnt(GuildGradeType::GUILD_GRADE_SUB_LEADER);
  const auto list = Wait("m_ScvMember")->Get<KeUIScView>();
  const int members = list->TotalCount();

  Tap("m_ScvMember/Com_Icon_User");
  Wait("PopUp_GuildMemberInfo");
  Tap("m_goAddSubLeaderBtn");
  WaitUntil([&] { return hall->GetGuildMemberCnt(GuildGradeType::GUILD_GRADE_SUB_LEADER) == subLeaders + 1; },
            "the list with the new sub-leader");

  Tap("m_goGetOutBtn");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([&] { return list->TotalCount() == members - 1; }, "the list without the expelled member");
}

// One put out of the guild walks the hall no more once her card closes.
TEST_F(GuildHall, AMemberPutOutLeavesTheHall) {
  // Few enough that every mate walks the hall.
  Server().game.Edit([](Call& call) {
    auto& mates = call.State<server::GuildState>().mates;
    while (mates.Count() > 5) mates.pop_back();
    call.account.guild->member_cnt = mates.Count() + 1;
  });
  Restart();
  OpenHall();
  const auto hall = Ui().FindByClass<KeUIGuildMain>();
  const auto walking = [&] {
    std::set<std::string> names;
    for (const auto& figure : hall->GetNode()->GetAllInChildren<KeUISGuildCharMotion>()) {
      if (const auto name = figure->GetNode()->GetInChildren<Text>()) names.insert(std::string(name->GetText()));
    }
    return names;
  };
  const auto mates = [this] {
    std::set<std::string> names;
    Server().game.Read([&](Call& call) {
      for (const auto& mate : call.State<server::GuildState>().mates) names.insert(mate->member_name);
    });
    return names;
  };
  const auto before = mates();
  WaitUntil([&] { return walking().size() >= before.size(); }, "every mate in the hall");
  Tap("OnBtnMemberList");
  Wait("m_goMemberStatus");
  WaitForAnswers();
  WaitForRows();
  Tap("m_ScvMember/Com_Icon_User");
  Wait("PopUp_GuildMemberInfo");
  Tap("m_goGetOutBtn");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([&] { return mates().size() + 1 == before.size(); }, "one mate put out");
  std::string out;
  for (const std::string& name : before) {
    if (!mates().contains(name)) out = name;
  }
  WaitUntil([&] { return !walking().contains(out); }, "the hall without her");
}

// Her name, level or power open a member's card as well as her portrait does.
TEST_F(GuildHall, ATapOnAMembersRowOpensHerCard) {
  OpenHall();
  Tap("OnBtnMemberList");
  Wait("m_goMemberStatus");
  WaitForAnswers();
  WaitForRows();
  Tap("m_ScvMember/m_txBp");
  Wait("PopUp_GuildMemberInfo");
}

TEST_F(GuildHall, ALeaderAloneDisbandsTheGuild) {
  OpenHall();
  Tap("OnBtnMemberList");
  Wait("m_goMemberStatus");
  EXPECT_FALSE(Visible("btnGuildDisband"));
  Tap("btnGuildOut");
  Wait("Com_Msg_OkOnly");
  Tap("Com_Msg_OkOnly/Ok");
  EXPECT_NE(ServerGuildIdx(), 0);

  Server().game.Edit([](Call& call) {
    call.State<server::GuildState>().mates.clear();
    call.account.guild->member_cnt = 1;
  });
  Restart();
  OpenHall();
  Tap("OnBtnMemberList");
  Tap("btnGuildDisband");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([&] { return ServerGuildIdx() == 0; }, "the guild gone");
  Wait("OnBtnMail");
}

// A mark reads right: a mate seen four and a half hours ago was seen 4 h ago, not "24 h ago".
TEST_F(GuildHall, LastSeenTextsSayHowLongAgoInWholeUnits) {
  const struct {
    double minutes;
    int text;
    int argument;
  } cases[] = {{0.2, 2000535, 1},  {3.5, 2000535, 3},    {59.9, 2000535, 59},  {60, 2000536, 1},
               {270, 2000536, 4},  {1439, 2000536, 23},  {2879, 2000536, 47},  {2880, 2000537, 2},
               {4320, 2000537, 3}, {43199, 2000537, 29}, {43200, 2000565, 30}, {1e6, 2000565, 30}};
  for (const auto& [minutes, text, argument] : cases) {
    EXPECT_EQ(LastSeenText(minutes), GetString(text, argument)) << minutes;
  }
}

// The marks of the members list say what the chat said: a mate who spoke four and a half hours ago was seen 4 h ago,
// and one who said good night three minutes ago is gone, seen 3 min ago.
TEST_F(GuildHall, TheMembersMarksAgreeWithTheLastLineEachMateSaid) {
  Edit(Hush);
  const auto spoke = AMateSpeaks();
  PassTime(4.5 * 3600);
  // From a late set time the hours pass midnight: the new day opens her day's gift and more over the lobby, now or as
  // she comes back to it, and she sees to them as at a login.
  LogIn(*this);
  OpenMemberList();
  EXPECT_EQ(PresenceShown()[spoke->user_name], GetString(2000536, 4)) << spoke->chat_message;
  Back();
  Back();
  LogIn(*this);

  static server::NeighbourWords words = server::kPlainWords;
  words.guildChatter = {{"Off to bed, good night", 0, server::DayPart::Any, "", server::LineTells::GoodNight}};
  server::UseNeighbourWords(&words);
  const Disposable plainAgain([] { server::UseNeighbourWords(nullptr); });
  const auto goodNight = AMateSpeaks();
  EXPECT_EQ(goodNight->chat_message, "Off to bed, good night");
  PassTime(3.5 * 60);
  OpenMemberList();
  const auto shown = PresenceShown();
  EXPECT_EQ(shown.at(goodNight->user_name), GetString(2000535, 3));
  if (goodNight->user_name != spoke->user_name) EXPECT_EQ(shown.at(spoke->user_name), GetString(2000536, 4));
  EXPECT_EQ(shown.at(Data().User->Name.Value()), GetString(kOnlineText)) << "she is in the game";
}

// A neighbours' guild keeps one who joined it, however long she is away.
TEST_F(GuildHall, AGuildSheJoinedKeepsHerThroughAWeekAway) {
  const std::int64_t guildIdx = GuildThatLetsHerIn();
  ApplyTo(guildIdx);
  Wait("m_UISGuildMember");
  KeGameLifecycleManager::QuitGame();
  Frame();
  Wait("OnBtnGameStart");

  PassTime(7 * server::kSecondsPerDay);
  Server().game.Tick();
  EnterGame(*this);
  LogIn(*this);
  OpenHall();
  Wait("m_UISGuildMember");
  EXPECT_EQ(Data().Guild->Idx.Value(), guildIdx);
  EXPECT_EQ(ServerGuildIdx(), guildIdx);
}

TEST_F(GuildHall, TheLeaderExpelsAMember) {
  OpenHall();
  Tap("OnBtnMemberList");
  Wait("m_goMemberStatus");
  WaitForAnswers();
  const int mates = Server().game.Read([](Call& call) { return call.State<server::GuildState>().mates.Count(); });
  WaitForRows();
  Tap("m_ScvMember/Com_Icon_User");
  Wait("PopUp_GuildMemberInfo");
  Tap("m_goGetOutBtn");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil(
      [&] {
        return Server().game.Read([](Call& call) { return call.State<server::GuildState>().mates.Count(); }) ==
               mates - 1;
      },
      "one mate fewer");
  WaitUntil([] { return !Ui().FindByClass<KeUIGuildMemberInfo>(); }, "the popup closed");
}

TEST_F(GuildHall, GiftsGoToEveryMemberForTheGuildsCrystal) {
  OpenHall();
  Tap("OnBtnGuildShop");
  Wait("Guild_Shop");
  Tap("OnBtnGuildGiftShop");
  Tap("OnBtnBuy");
  Wait("PopUp_GuildGift");
  Wait("m_txMemberName");
  Tap("OnBtnCheckBox");
  const int crystal = Data().Guild->Crystal.Value();
  const std::int64_t cost = Ui().FindByClass<KeUIGuildGift>()->Cost();
  EXPECT_GT(cost, 0);
  Tap("OnBtnGift");
  WaitUntil([&] { return Data().Guild->Crystal.Value() == crystal - cost; }, "the crystal spent");
  const auto last = Server().game.Read([](Call& call) { return call.State<server::GuildState>().history.front(); });
  EXPECT_EQ(last->history_type, GuildDonateGiftHistoryType::GiftAll);
  EXPECT_EQ(last->guild_crystal, cost);
}

// Only the staff send gifts, and anyone else is told so as the window opens, before filling anything in.
TEST_F(GuildHall, AMemberIsToldAtOnceThatOnlyTheStaffSendGifts) {
  for (const bool isStaff : {true, false}) {
    SCOPED_TRACE(isStaff ? "a sub-leader" : "a member");
    ReturnAs(isStaff ? GuildGradeType::GUILD_GRADE_SUB_LEADER : GuildGradeType::GUILD_GRADE_NORMAL);
    Tap("OnBtnGuildShop");
    Wait("Guild_Shop");
    Tap("OnBtnGuildGiftShop");
    Tap("OnBtnBuy");
    Wait("PopUp_GuildGift");
    EXPECT_EQ(Visible("goStaffOnlyHint") != nullptr, !isStaff);
    EXPECT_EQ(Wait("btnGift")->GetOrAdd<CanvasGroup>()->alpha < 1, !isStaff);
    Back();
  }
}

// A least power above the largest is cut to it, however it is written, and she is told so; the field shows what is
// kept. What is no number is refused with a word, and nothing is sent.
TEST_F(GuildHall, ALeastPowerAboveTheLargestIsCutAndSaysSo) {
  OpenSettings();
  Tap("CondOn");
  WaitUntil([] { return Data().Guild->IsCondBp.Value(); }, "the condition");
  const auto field = Wait("m_InputCondBp")->Get<InputField>();
  const auto retype = [&](std::string_view text) {
    field->SetText("");
    Tap("m_InputCondBp");
    Type(text);
    Tap("OnBtnCondBp");
  };
  const std::string largest = ToNumberString(kMostLeastPower);
  const std::string cutLine = "Settings saved. The least power is at most " + largest + ".";
  for (const std::string_view typed : {"1,000,000,000", "99999999999", "999,999,999,999,999"}) {
    SCOPED_TRACE(typed);
    retype(typed);
    WaitUntil([] { return Data().Guild->CondBp.Value() == kMostLeastPower; }, "the largest kept");
    EXPECT_EQ(field->GetText(), largest);
    WaitForText(cutLine);
  }
  EXPECT_EQ(Hooks().Count<GuildCondUpdateReq>(), 2) << "the condition, then the first cut; the rest changed nothing";

  retype("12,50");
  WaitForText("The least power is a number, such as 12,500.");
  Linger(0.5);
  EXPECT_EQ(Hooks().Count<GuildCondUpdateReq>(), 2);
  EXPECT_EQ(Data().Guild->CondBp.Value(), kMostLeastPower);
}

// The press that ends the editing of the introduction, on the close button, closes the popup too, and the edit is kept.
TEST_F(GuildHall, OneTapOnCloseEndsTheIntroductionsEditAndCloses) {
  OpenSettings();
  Tap("m_InputIntroduce");
  Type(" See you at the lake.");
  Tap("PopUp_Guild_Setting/Close");
  WaitUntil([] { return !Ui().FindByClass<KeUIGuildSetting>(); }, "the popup closed");
  // The caret stands where the field was tapped, so the words land somewhere inside.
  constexpr std::string_view kAdded = "See you at the lake.";
  WaitUntil([&] { return Data().Guild->Introduce.Value().find(kAdded) != std::string::npos; }, "the edit kept");
  EXPECT_TRUE(
      Server().game.Read([&](Call& call) { return call.account.guild->introduce.find(kAdded) != std::string::npos; }));
}

// The introduction stops at its sixty letters, and one with a symbol it may not have keeps the popup open over what
// was typed.
TEST_F(GuildHall, TheIntroductionStopsAtItsLimitAndARefusedOneStays) {
  OpenSettings();
  const auto field = Wait("m_InputIntroduce")->Get<InputField>();
  const std::string saved = Data().Guild->Introduce.Value();
  Tap("m_InputIntroduce");
  field->SelectAll();
  Type(std::string(80, 'a'));
  EXPECT_EQ(field->GetText(), std::string(60, 'a'));

  constexpr std::string_view kRefused = "Lanterns \u2615 tonight";
  field->SelectAll();
  Type(kRefused);
  Tap("PopUp_Guild_Setting/Close");
  WaitForText("That has words or symbols that are not allowed.");
  Linger(0.5);
  EXPECT_TRUE(Visible("PopUp_Guild_Setting"));
  EXPECT_EQ(field->GetText(), kRefused);
  EXPECT_EQ(Data().Guild->Introduce.Value(), saved);
}

// A gift to nobody, and a search that finds nobody, each say why nothing happened.
TEST_F(GuildHall, TheGiftPopupSaysWhenNobodyIsChosenOrFound) {
  OpenHall();
  Tap("OnBtnGuildShop");
  Wait("Guild_Shop");
  Tap("OnBtnGuildGiftShop");
  Tap("OnBtnBuy");
  Wait("PopUp_GuildGift");
  Wait("m_txMemberName");
  Tap("OnBtnGift");
  WaitForText("Tick the members who should get the gift.");
  Tap("m_ifSearch");
  Type("Nobody Of That Name");
  Tap("OnBtnSearch");
  WaitForText("No member of the guild has that name.");
  Linger(1);
  EXPECT_EQ(Hooks().Count<ShopGuildGiftBuyReq>(), 0);
}

TEST_F(GuildHall, TheBackKeyStepsFromItsPanelsToTheHall) {
  OpenHall();
  for (const char* panel : {"OnBtnMemberList", "OnBtnRankList"}) {
    SCOPED_TRACE(panel);
    Tap(panel);
    WaitUntil([&] { return !Visible("m_goMain"); }, "the panel");
    Back();
    Wait("m_goMain");
    EXPECT_TRUE(Visible("Guild_Main"));
  }
}

// Her guild is framed as hers both in the row above the ranking and at its place in the list; the rankings' rows open
// nothing and take no press, while a recommended guild opens its card for one who is in no guild.
TEST_F(GuildHall, OnlyARecommendedGuildsRowTakesATapAndHerOwnIsFramed) {
  // Her guild near the top of the list.
  Server().game.Edit([](Call& call) {
    auto& guild = *call.account.guild;
    guild.guild_lv = call.tables.GuildLv().Count();
    guild.guild_exp = 0;
  });
  OpenHall();
  Tap("OnBtnRankList");
  Wait("scvRank/m_txGulidConcept");
  WaitForRows();
  const auto isMine = [](const Handle<KeUISGuildRankItem>& row) {
    return row->GetNode()->Find("m_goMine")->IsActive();
  };
  const auto isPressable = [](const Handle<KeUISGuildRankItem>& row) { return row->Get<Button>()->IsEnabled(); };
  const auto pinned = Wait("m_MyRankItem")->Get<KeUISGuildRankItem>();
  EXPECT_TRUE(isMine(pinned));
  EXPECT_FALSE(isPressable(pinned));
  const auto rows = Wait("scvRank")->GetAllInChildren<KeUISGuildRankItem>();
  const auto mine = rows.Where(isMine);
  ASSERT_EQ(mine.Count(), 1);
  const auto rankOf = [](const Handle<KeUISGuildRankItem>& row) {
    return row->GetNode()->Find("Rank/m_txGuildRank")->Get<Text>()->GetText();
  };
  EXPECT_EQ(rankOf(mine[0]), rankOf(pinned));
  EXPECT_GE(rows.Count(), 2);
  for (const auto& row : rows) EXPECT_FALSE(isPressable(row));
  Tap("scvRank/m_txGulidMembarCnt");
  Linger(0.6);
  EXPECT_FALSE(Visible("PopUp_GuildInfo"));

  Back();
  Wait("m_goMain");
  DropGuild();
  Restart();
  OpenHall();
  Wait("m_ScvRecommendGuild/m_txGulidConcept");
  WaitForRows();
  const auto recommended = Wait("m_ScvRecommendGuild")->GetAllInChildren<KeUISGuildRankItem>();
  ASSERT_FALSE(recommended.empty());
  EXPECT_TRUE(isPressable(recommended[0]));
  EXPECT_FALSE(isMine(recommended[0]));
  Tap("m_ScvRecommendGuild/m_txGulidMembarCnt");
  Wait("PopUp_GuildInfo");
}

// A plain member reads the settings and the notice: no field takes typing, and none says how long it may be or asks
// her to write; the settings say they are the leader's, and so does the rename. The leader's own popups say both.
TEST_F(GuildHall, AMemberIsNotAskedToWriteWhatSheMayNotEdit) {
  for (const bool isLeader : {true, false}) {
    SCOPED_TRACE(isLeader ? "the leader" : "a member");
    Server().game.Edit([&](Call& call) { call.account.guild->notice = ""; });
    ReturnAs(isLeader ? GuildGradeType::GUILD_GRADE_LEADER : GuildGradeType::GUILD_GRADE_NORMAL);
    Tap("OnBtnSetting");
    Wait("PopUp_Guild_Setting");
    EXPECT_EQ(Visible("txtIntroPlaceHolder") != nullptr, isLeader);
    EXPECT_EQ(Wait("m_InputIntroduce")->Get<InputField>()->IsInteractable(), isLeader);
    EXPECT_EQ(Visible("goReadOnlyHint") != nullptr, !isLeader);
    // Renaming looks as out of reach as the fields.
    EXPECT_EQ(Wait("btnRename")->GetOrAdd<CanvasGroup>()->alpha < 1, !isLeader);
    if (!isLeader) {
      Tap("OnBtnChangeGuildName");
      WaitForText(GetString(2000689));
    }
    Back();
    Tap("OnBtnNotice");
    Wait("Popup_GuildNotice");
    EXPECT_EQ(Visible("txtPlaceHolder") != nullptr, isLeader);
    const auto field = Wait("m_Input")->Get<InputField>();
    EXPECT_EQ(field->IsInteractable(), isLeader);
    EXPECT_EQ(field->Placeholder()->GetText(), GetString(isLeader ? 9190042 : 9190069));
    Back();
    Wait("m_goMain");
  }
}

TEST_F(GuildHall, TheGuildShopSellsForMedalsAndRenewsOnceFree) {
  OpenHall();
  Tap("OnBtnGuildShop");
  Wait("Guild_Shop");
  const auto bought = [&] {
    return Server().game.Read([](Call& call) {
      int count = 0;
      for (const auto& goods : call.State<server::RefreshShopState>().goods) {
        if (goods->refresh_id == static_cast<int>(EShopRefreshType::GUILD)) count += goods->buy_cnt;
      }
      return count;
    });
  };
  const int before = bought();
  Tap("m_goBtnBuy");
  Tap("Buy");
  WaitUntil([&] { return bought() == before + 1; }, "the purchase");

  // The free renewal takes nothing; the paid one that follows leaves its countdown readable.
  const std::int64_t diamonds = Data().User->DiaTotal.Value();
  Tap("m_goNewFreeRefresh");
  WaitUntil([] { return Data().User->ShopGuildRefreshCount.Value() == 1; }, "the free renewal");
  const Handle<Node> paid = Wait("m_goNewRefresh");
  EXPECT_EQ(Data().User->DiaTotal.Value(), diamonds);
  const Handle<Node> countdown = Wait("m_txFreeRefreshTimer");
  Step(1);
  EXPECT_GT(countdown->WorldRect().Width(), 0);
  EXPECT_TRUE(countdown->WorldRect().Intersection(paid->WorldRect()).IsEmpty());

  // Each tab lights up when chosen, and the help of each tells where its currency comes from.
  for (const auto& [tab, lit, dark] : {std::tuple{"OnBtnGuildGiftShop", "GiftTab/Check", "ShopTab/Check"},
                                       std::tuple{"OnBtnGuildShop", "ShopTab/Check", "GiftTab/Check"}}) {
    SCOPED_TRACE(tab);
    Tap(tab);
    Wait(lit);
    EXPECT_FALSE(Visible(dark));
    Tap("OnClickShortCut");
    Wait("Popup_Tooltip_ItemMethod");
    Back();
    WaitUntil([&] { return !Visible("Popup_Tooltip_ItemMethod"); }, "the help closed");
  }
}

// Goods that have reached their turn while the shop was open are not renewed or sold: the player is sent back to the
// hall, which asks for the new ones.
// At their turn the goods on show are asked for again, and the shop goes on with the server's new ones.
TEST_F(GuildHall, TheGuildShopsGoodsFallDueAtTheirTurn) {
  OpenHall();
  Tap("OnBtnGuildShop");
  Wait("m_goBtnBuy");
  const int asked = Hooks().Count("ShopRefreshInfoReq");
  const auto row =
      KeTableManager::Instance().ShopRefresh().Find([](const auto& row) { return row->ShopTab == EShopType::GUILD; });
  const DateTime now = KeTime::NowOnServerTimeZone();
  const DateTime turn = KeShopRefreshTimes::NextGoodsTurn(*row, now.AddSeconds(1));
  Clock::SetUtcSeconds(Clock::UtcSeconds() + (turn - now).TotalSeconds() + 2);
  WaitUntil([&] { return Hooks().Count("ShopRefreshInfoReq") == asked + 1; }, "the goods asked for again");
  WaitForAnswers();
  const int renewals = Hooks().Count("ShopRefreshRenewReq");
  Tap("m_goNewFreeRefresh");
  WaitUntil([&] { return Hooks().Count("ShopRefreshRenewReq") == renewals + 1; }, "the renewal");
  EXPECT_TRUE(Ui().FindByClass<KeUIGuildShop>()->IsOpened());
}

TEST_F(GuildHall, ANewcomerSearchesAppliesWithdrawsAndJoins) {
  DropGuild();
  OpenHall();
  Wait("m_ScvRecommendGuild/m_txGulidConcept");

  // An over-long number sends nothing; a name finds its guild.
  const int searches = Hooks().Count("GuildSearchReq");
  Search("99999999999999999999");
  Linger(0.6);
  EXPECT_EQ(Hooks().Count("GuildSearchReq"), searches);

  const auto guilds = Server().game.Read([](Call& call) { return server::NeighbourGuilds(call); });
  const auto choosy = std::ranges::find_if(guilds, [](const auto& g) {
    return !g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
  });
  const auto open =
      std::ranges::find_if(guilds, [](const auto& g) { return g.guild->auto_join && !g.guild->is_cond_battle_point; });
  ASSERT_TRUE(choosy != guilds.end() && open != guilds.end());
  ApplyTo(choosy->guild->guild_idx);
  WaitForApplicationTo(choosy->guild->guild_idx);

  // Her own application shows with its withdraw button, which asks first.
  Back();
  Tap("OnBtnApply");
  Wait("m_goCancelButton");
  Tap("m_goCancelButton");
  Tap("Com_Msg_YesNo/Ok");
  WaitUntil([&] { return ServerAppliedTo() == 0; }, "the withdrawal");

  Search(std::to_string(open->guild->guild_idx));
  // The guild found, not the list shown before.
  WaitForAnswers();
  Tap("m_txGulidIntroduce");
  // A guild that lets anyone in answers her tap itself: the push of the join, which may come before the answer or
  // after it, speaks of no application.
  Disposable held = Hooks().HoldAnswer<GuildApplyReq>();
  Tap("ApplyButton");
  WaitUntil([] { return Data().User->GuildIdx.Value() != 0; }, "the push");
  EXPECT_FALSE(Visible("Com_Msg_OkOnly"));
  held.Dispose();
  Wait("m_UISGuildMember");
  EXPECT_EQ(ServerGuildIdx(), open->guild->guild_idx);
  EXPECT_EQ(Data().Guild->Idx.Value(), open->guild->guild_idx);
  Linger(0.5);
  EXPECT_FALSE(Visible("Com_Msg_OkOnly"));
}

// One application is open at a time, and a second says so. Taken in while she waits on the guild screen, she is told,
// and the screen becomes her guild's hall.
TEST_F(GuildHall, TakenInWhileOnTheGuildScreenSheIsToldAndSeesHerHall) {
  DropGuild();
  OpenHall();
  const auto guilds = Server().game.Read([](Call& call) { return server::NeighbourGuilds(call); });
  List<std::int64_t> choosy;
  for (const auto& other : guilds) {
    const GuildProto& guild = *other.guild;
    if (!guild.auto_join && !guild.is_cond_battle_point && guild.member_cnt < guild.max_member_cnt)
      choosy.push_back(guild.guild_idx);
  }
  ASSERT_GE(choosy.Count(), 2);
  ApplyTo(choosy[0]);
  WaitForApplicationTo(choosy[0]);
  // From the search's results back to the main panel.
  Back();
  ApplyTo(choosy[1]);
  WaitForText("You have already applied to a guild.");
  EXPECT_FALSE(Visible("PopUp_GuildInfo"));
  EXPECT_EQ(ServerAppliedTo(), choosy[0]);

  // The guild answers when its staff is in: here, soon after she applied.
  AnswerIn(100);
  PassTime(100);
  WaitForText("Your application was accepted");
  Tap("Com_Msg_OkOnly/Ok");
  Wait("m_UISGuildMember");
  EXPECT_EQ(Data().Guild->Idx.Value(), choosy[0]);
  EXPECT_FALSE(Visible("m_ScvRecommendGuild"));
}

// An application outlives the game: the guild that answers after she has come back takes her in with the same word,
// and the hall she opens then is her guild's.
TEST_F(GuildHall, TakenInAfterSheCameBackSheIsTold) {
  DropGuild();
  OpenHall();
  const auto guilds = Server().game.Read([](Call& call) { return server::NeighbourGuilds(call); });
  const auto choosy = std::ranges::find_if(guilds, [](const auto& g) {
    return !g.guild->auto_join && !g.guild->is_cond_battle_point && g.guild->member_cnt < g.guild->max_member_cnt;
  });
  ASSERT_TRUE(choosy != guilds.end());
  ApplyTo(choosy->guild->guild_idx);
  WaitForApplicationTo(choosy->guild->guild_idx);

  AnswerIn(120);
  Restart();
  PassTime(130);
  WaitForText("Your application was accepted");
  Tap("Com_Msg_OkOnly/Ok");
  OpenHall();
  Wait("m_UISGuildMember");
  EXPECT_EQ(Data().Guild->Idx.Value(), choosy->guild->guild_idx);
}

// The guild may answer while the game is closed: with the session of her last game still standing, or only as she
// logs in again, as after the server restarted. Either way she hears of it once at her return; of a guild that let
// her in at her tap, never.
TEST_F(GuildHall, TakenInWhileTheGameWasClosedSheIsToldOnceAtHerReturn) {
  enum class Answer { WhileAway, AtLogin, AtHerTap };
  const auto guilds = Server().game.Read([](Call& call) { return server::NeighbourGuilds(call); });
  const auto guildFor = [&](Answer answer) {
    const auto found = std::ranges::find_if(guilds, [&](const auto& g) {
      return g.guild->auto_join == (answer == Answer::AtHerTap) && !g.guild->is_cond_battle_point &&
             g.guild->member_cnt < g.guild->max_member_cnt;
    });
    return found == guilds.end() ? 0 : found->guild->guild_idx;
  };
  const auto isToldTakenIn = [&] {
    return std::ranges::any_of(Texts(), [](const std::string& text) { return Contains(text, "was accepted"); });
  };
  const auto dueNow = [](Call& call) { call.State<server::GuildState>().answer_at = call.now; };
  for (const Answer answer : {Answer::WhileAway, Answer::AtLogin, Answer::AtHerTap}) {
    SCOPED_TRACE(static_cast<int>(answer));
    const std::int64_t guildIdx = guildFor(answer);
    ASSERT_NE(guildIdx, 0);
    DropGuild();
    Restart();
    OpenHall();
    ApplyTo(guildIdx);
    WaitForAnswers();
    // She quits at once, and her game's push channel goes with it. The session stands until her next login, and may
    // answer while she is away.
    KeGameLifecycleManager::QuitGame();
    Frame();
    if (answer == Answer::WhileAway) {
      Server().game.Edit(dueNow);
      Server().game.Tick();
    }
    Wait("OnBtnGameStart");
    // Its staff comes in a little later, while she is away.
    if (answer == Answer::AtLogin) AnswerIn(2 * server::kSecondsPerMinute);
    // She comes back ten minutes later. Otherwise, as after the server restarted, her new login answers.
    PassTime(10 * server::kSecondsPerMinute);
    EXPECT_EQ(ServerGuildIdx(), answer == Answer::AtLogin ? 0 : guildIdx);
    EnterGame(*this);
    if (answer != Answer::AtHerTap) {
      WaitForText("Your application was accepted");
      Tap("Com_Msg_OkOnly/Ok");
    }
    LogIn(*this);
    Linger(3);
    EXPECT_FALSE(isToldTakenIn());
    OpenHall();
    Wait("m_UISGuildMember");
    EXPECT_EQ(Data().Guild->Idx.Value(), guildIdx);
    Restart();
    Linger(3);
    EXPECT_FALSE(isToldTakenIn());
  }
}

// Whether a line from someone else on that channel speaks to her by name.
bool IsSpokenTo(const KeChatData& store) {
  const auto& user = KeDataManager::Instance().User;
  const std::string& name = user->Name.Value();
  return std::ranges::any_of(store.ChatList, [&](const Ref<ChatMessageData>& entry) {
    const auto& message = entry->ChatMessage;
    return message && message->user_idx != user->UserIdx && message->chat_message.find(name) != std::string::npos;
  });
}

// Joined in play, her new guild's channel carries her words as at once as a guild that she logs in to, and the
// neighbours hear her on either channel.
TEST_F(GuildHall, ANewcomersFirstWordsInTheGuildChatShowAndAreAnswered) {
  ApplyTo(GuildThatLetsHerIn());
  Wait("m_UISGuildMember");
  Back();

  Tap("OnBtnCloseChatView");
  Tap("OnBtnAcademyChat");
  Tap("m_Input");
  Type("Hi everyone");
  Tap("OnBtnSendMsg");
  WaitUntil(
      [] {
        const auto& latest = KeChatManager::Instance().GuildChatData.Latest;
        return latest && latest->chat_message == "Hi everyone";
      },
      "her line in the guild's channel");
  WaitForText("Hi everyone");
  WaitUntil([] { return IsSpokenTo(KeChatManager::Instance().GuildChatData); }, "a mate's word to her");

  Tap("OnBtnServerChat");
  Tap("m_Input");
  Type("Is anyone around?");
  Tap("OnBtnSendMsg");
  WaitUntil([] { return IsSpokenTo(KeChatManager::Instance().ServerChatData); }, "a neighbour's answer");
}

TEST_F(GuildHall, JustAfterLeavingTheWaitToRejoinIsTold) {
  DropGuild();
  Server().game.Edit([](Call& call) { call.State<server::GuildState>().leave_date = call.now; });
  OpenHall();
  const auto guilds = Server().game.Read([](Call& call) { return server::NeighbourGuilds(call); });
  const auto open =
      std::ranges::find_if(guilds, [](const auto& g) { return g.guild->auto_join && !g.guild->is_cond_battle_point; });
  ASSERT_TRUE(open != guilds.end());
  ApplyTo(open->guild->guild_idx);
  WaitForText("You can join another guild in");
  EXPECT_EQ(ServerGuildIdx(), 0);
}

TEST_F(GuildHall, AGuildIsFoundedUnderTheNameRules) {
  DropGuild();
  OpenHall();
  Tap("OnBtnCreate");
  Wait("PopUp_GuildCreate");
  Tap("m_Input");
  Type("1234");
  Tap("PopUp_GuildCreate/OnBtnCreate");
  Linger(0.5);
  EXPECT_EQ(ServerGuildIdx(), 0);
  Tap("m_Input");
  Type("\b\b\b\bOwls");
  Tap("PopUp_GuildCreate/OnBtnCreate");
  Wait("m_UISGuildMember");
  EXPECT_EQ(Data().Guild->Name.Value(), "Owls");
  EXPECT_NE(ServerGuildIdx(), 0);
}

TEST_F(GuildHall, SettingsAndTheNoticeAreKept) {
  OpenSettings();
  Tap("AutoOff");
  Tap("m_InputCondBp");
  Type("\b12,500");
  Tap("OnBtnCondBp");
  Tap("CondOn");
  WaitUntil([] { return Data().Guild->IsCondBp.Value(); }, "the condition");
  Back();
  Tap("OnBtnNotice");
  Wait("Popup_GuildNotice");
  Tap("m_Input");
  Type("\nTea at noon");
  Tap("OnClickClose");
  WaitUntil([] { return Data().Guild->Notice.Value().ends_with("Tea at noon"); }, "the notice");

  Restart();
  OpenHall();
  EXPECT_TRUE(Data().Guild->IsCondBp.Value());
  EXPECT_EQ(Data().Guild->CondBp.Value(), 12'500);
  EXPECT_TRUE(Data().Guild->Notice.Value().ends_with("Tea at noon"));
}

TEST(GuildTexts, BattlePointsAreReadWithTheirSeparatorsOnly) {
  const struct {
    std::string_view text;
    std::optional<std::int64_t> value;
  } cases[] = {{"12500", 12'500},
               {"12,500", 12'500},
               {"1.234.567", 1'234'567},
               {"0", 0},
               {"-5", std::nullopt},
               {"12,", std::nullopt},
               {",12", std::nullopt},
               {"1 2", std::nullopt},
               {"abc", std::nullopt},
               // Cut short or mistyped, a number is not read as a smaller one.
               {"1,000,000,0", std::nullopt},
               {"1000,000", std::nullopt},
               {"12,5000", std::nullopt},
               {"99999999999999999999", std::numeric_limits<std::int64_t>::max()}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseBattlePoint(text), value) << text;
}

}  // namespace
}  // namespace kest
