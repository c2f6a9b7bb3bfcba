/*
 * Feeds server records and change messages into the holders under data and checks what each one
 * keeps, merges or drops. The tests share a fixture that has already logged in, and within a test
 * the later steps build on the state the earlier ones left, so their order matters. Several checks
 * compare references instead of values, because a record once handed out must show later changes
 * to whoever still holds it.
 */
#include "data/chat_data.h"
#include "data/content/alba_data.h"
#include "data/content/defense_war_data.h"
#include "data/content/event_data.h"
#include "data/guild/explore_data.h"
#include "data/guild/guild_data.h"
#include "data/guild/land_war_data.h"
#include "data/missions/mission_data.h"
#include "data/shop/gacha_data.h"
#include "data/shop/shop_data.h"
#include "data/user_data.h"
#include "data/user_setting.h"
#include "data/zones.h"
#include "protocol/battle_guild/defense_war.h"
#include "protocol/battle_guild/explore.h"
#include "protocol/battle_guild/guild.h"
#include "protocol/battle_guild/guild_war.h"
#include "protocol/core/push.h"
#include "support/frames.h"
#include "tables/catalogue/guild_rows.h"

namespace kest::test {
namespace {

using testing::ElementsAre;

class Holders : public ZonesTest {
 protected:
  Holders() { LogIn(login); }
};

// Flattens the list to text, the date for a date line and the message otherwise, so that a single
// ElementsAre checks both the order and the day breaks.
List<std::string> Lines(const KeChatData& chat) {
  List<std::string> lines;
  for (const auto& line : chat.ChatList) {
    lines.push_back(line->isDateMessage ? line->DateMessage : std::string(line->ChatMessage->chat_message));
  }
  return lines;
}

TEST_F(Holders, TheChatDropsItsOldestMessagesAndTheirDates) {
  const auto say = [](KeChatData& chat, ChatMessageType type, const char* text, std::int64_t time) {
    chat.AddMsg(Share(ChatMessageNoti{.chat_message_type = type, .chat_message = text, .send_time = time}));
  };
  // The world channel dates its days as the guild's does, across a month of quiet too.
  KeChatData server;
  server.MaxCount = 4;
  for (const char* text : {"a", "b"}) say(server, ChatMessageType::ServerChat, text, kLoginTime);
  say(server, ChatMessageType::ServerChat, "c", kLoginTime + 31 * 24 * 60 * 60);
  // Date, "a", "b", date and "c" make five lines against a MaxCount of 4. The line that goes is
  // "a" and not the older date above it, because "b" still belongs to that day.
  EXPECT_THAT(Lines(server), ElementsAre("2026.3.11", "b", "2026.4.11", "c"));
  EXPECT_EQ(server.Latest->chat_message, "c");

  KeChatData guild;
  guild.MaxCount = 4;
  say(guild, ChatMessageType::GuildChat, "a", kLoginTime);
  // The last second of the day and midnight itself, in the server's zone: "b" stays under 3.11
  // while "c" opens 3.12.
  say(guild, ChatMessageType::GuildChat, "b", kServerMidnight - 1);
  say(guild, ChatMessageType::GuildChat, "c", kServerMidnight);
  EXPECT_THAT(Lines(guild), ElementsAre("2026.3.11", "b", "2026.3.12", "c"));
  say(guild, ChatMessageType::GuildChat, "d", kServerMidnight);
  // The fifth line pushes out "b", the last message of 3.11, and its date goes with it, so three
  // lines remain and not four.
  EXPECT_THAT(Lines(guild), ElementsAre("2026.3.12", "c", "d"));

  guild.MaxCount = 0;
  guild.RemoveOverMsg();
  // The newest message outlives its line, for the chat's head.
  EXPECT_EQ(guild.Latest->chat_message, "d");
  guild.MaxCount = 4;
  say(guild, ChatMessageType::GuildChat, "e", kServerMidnight);
  // Emptying the list took the 3.12 date too, so "e" has to bring it back although "d" was sent at
  // the same time.
  EXPECT_THAT(Lines(guild), ElementsAre("2026.3.12", "e"));

  guild.AddPrevMsgList({});
  EXPECT_EQ(guild.Latest->chat_message, "e");
  // A batch moves Latest to its last entry, whereas the empty one above left it alone.
  guild.AddPrevMsgList(
      {Share(ChatMessageNoti{.chat_message = "older"}), Share(ChatMessageNoti{.chat_message = "old"})});
  EXPECT_EQ(guild.Latest->chat_message, "old");
  guild.Clear();
  EXPECT_FALSE(guild.Latest);
}

TEST_F(Holders, ACharacterWorksAtOneJobOnly) {
  // Both jobs claim 1001 and 1002. Location 2, which ends at 9 and not 5, keeps them, and location
  // 1 is left with 1003. The records passed in are edited themselves, so first and second can be
  // checked directly.
  const auto first = Share(AlbaProto{.location = 1, .char_id_list = {1001, 1002, 1003}, .alba_end_at = 5});
  const auto second = Share(AlbaProto{.location = 2, .char_id_list = {1001, 1002}, .alba_end_at = 9});
  data.AlbaData->Update(std::vector{second, first});
  EXPECT_THAT(first->char_id_list, ElementsAre(1003));
  // Items does not follow the order of arrival: location 1 was passed last and stands first.
  EXPECT_EQ(data.AlbaData->Items[0], first);
  EXPECT_EQ(data.AlbaData->Items.back()->location_lv, 1);
  EXPECT_EQ(data.AlbaData->AlbaStatus(1), EAlbaStatus::Ready);

  data.AlbaData->Update(
      Share(AlbaChangeBaseProto{MakeRef<AlbaChangeUserProto>(),
                                Share(AlbaChangeStateProto{.location = 1, .char_id_list = {1002}, .is_run = true})}));
  EXPECT_THAT(second->char_id_list, ElementsAre(1001));
  EXPECT_TRUE(data.AlbaData->IsAlbaByCharId(1002));
  // 1001 is still listed at location 2, but that job was never set running, so the character does
  // not count as working.
  EXPECT_FALSE(data.AlbaData->IsAlbaByCharId(1001));
  EXPECT_EQ(data.AlbaData->AlbaStatus(1), EAlbaStatus::Lock);
}

TEST_F(Holders, AMatchBelongsToAQuarterOfTheBracket) {
  using enum GuildWarRoundType;
  // A round's matches are split evenly over four groups counted from 1. Round32 has 16 slots, four
  // to a group, so slot 5 opens group 2; Round16 has two to a group, so slot 3 does. Slots outside
  // the round, such as 0 or 17, give 0, and so does Round4, which has fewer matches than there are
  // groups.
  const std::tuple<GuildWarRoundType, int, int> cases[] = {{Round32, 4, 1},  {Round32, 5, 2}, {Round32, 16, 4},
                                                           {Round32, 17, 0}, {Round16, 3, 2}, {Round8, 4, 4},
                                                           {Round8, 0, 0},   {Round4, 1, 0}};
  for (const auto& [round, slot, group] : cases) {
    const KeGuildWarMatchInfo match(Share(GuildWarMatchProto{.round_type = round, .match_slot = slot}));
    EXPECT_EQ(static_cast<int>(match.RoundGroup), group) << slot;
    EXPECT_FALSE(match.IsMyGuildBattle);
  }
  data.UpdateGuild(Share(GuildProto{.guild_idx = 5}));
  EXPECT_TRUE(KeGuildWarMatchInfo(Share(GuildWarMatchProto{.defense_guild_idx = 5})).IsMyGuildBattle);
  data.UpdateGuild(nullptr);
  EXPECT_FALSE(data.User->IsGuildMember());
}

TEST_F(Holders, ALandTellsOfItsChangesOnceAFrame) {
  data.UpdateGuild(Share(GuildProto{.guild_idx = 5}));
  const auto war = data.LandWar;
  war->UpdateOrAddSpot(Share(LandWarLandProto{.land_idx = 3}));
  int stamps = 0;
  war->Spots[0]->UpdatedAt.AsObservable().Skip(1).Subscribe([&] { ++stamps; });
  war->AddDeadMember(8);
  war->AddDeadMember(8);

  // The owner and the name change together, and no frame has run since the land was added, yet the
  // frames that follow bring one stamp only.
  war->UpdateOrAddSpot(Share(LandWarLandProto{.land_idx = 3, .guild_idx = 6, .guild_name = "Owls"}));
  RunFrames(3);
  EXPECT_EQ(stamps, 1);
  EXPECT_THAT(war->DeadMemberIdxList, ElementsAre(8));

  // Guild 5 is the player's own, and its attack on a land empties the list of the dead.
  war->UpdateOrAddSpot(Share(LandWarLandProto{.land_idx = 3, .attack_guild_idx = 5}));
  EXPECT_TRUE(war->DeadMemberIdxList.empty());
  // The land goes while its last change is still waiting for a frame, so the frames below must add
  // no stamp for it.
  war->Spots.clear();
  RunFrames(3);
  EXPECT_EQ(stamps, 1);
}

TEST_F(Holders, AnExplorationSucceedsAtItsTargetScore) {
  const auto explore = data.Explore;
  const int target = tables.Explore()[1]->Score;
  const auto score = [](int total) {
    return std::vector{Share(ExploreChangeBaseProto{.explore_change_score = Share(ExploreChangeScoreProto{total})})};
  };
  explore->Update(score(1));
  explore->Update(
      Share(ExploreChangeBaseProto{Share(ExploreChangeAddProto{Share(ExploreProto{.explore_idx = 7, .meta_id = 1})})}));
  explore->UpdateByIdx(7, score(target - 1));
  // This score is for another exploration. Were it applied to 7, the status below would be Succeed
  // and not Failed.
  explore->UpdateByIdx(6, score(target));

  explore->End = std::exchange(explore->Ing, nullptr);
  EXPECT_EQ(explore->GetStatus(explore->End), EExploreStatus::Failed);
  explore->End->Score.Set(target);
  EXPECT_EQ(explore->GetStatus(explore->End), EExploreStatus::Succeed);
}

TEST_F(Holders, OnlyAFirstClearCounts) {
  const auto dungeon = [&](int step) {
    return data.EventDungeon->UpdateChanges(
        {Share(EventDungeonChangeBaseProto{Share(EventDungeonChangeGrpProto{1, step})})});
  };
  data.EventDungeon->SetCurrenStagetId(11);
  // A braced list is evaluated from left to right, so the calls run in this order: step 0 clears
  // nothing, the first step 1 returns the stage set above, and its repeat returns 0.
  EXPECT_THAT((std::vector{dungeon(0), dungeon(1), dungeon(1)}), ElementsAre(0, 11, 0));

  const auto defense = [&](int completed) {
    const auto change =
        Share(DefenseWarChangeBaseProto{Share(DefenseWarChangeGrpProto{.grp_id = 9}),
                                        Share(DefenseWarChangeBattleProto{.complete_grp_id = completed})});
    data.DefenseWar->Update({change}, false);
    // An int and not a bool, since std::vector would otherwise deduce its packed bool form.
    return int{data.DefenseWar->NeedOpenFx};
  };
  EXPECT_THAT((std::vector{defense(4), defense(4), defense(0)}), ElementsAre(1, 0, 0));
  EXPECT_EQ(data.DefenseWar->Grp_id, 0);
}

TEST_F(Holders, ChangesEditTheRecordsThatScreensHold) {
  data.Gacha->UpdateUserData(std::vector{Share(GachaEventProto{.meta_id = 7, .sale_buy_cnt = 2})});
  const auto gacha = data.Gacha->GetUserGachaEventData(7);
  // The change without content comes first, to show that it does not keep the mileage behind it
  // from being applied.
  data.Gacha->UpdateUserData(std::vector{MakeRef<GachaEventChangeBaseProto>(),
                                         Share(GachaEventChangeBaseProto{Share(GachaEventChangeMileageProto{7, 30})})});
  // Looking up an unknown id must not add a record; the check of the whole list would show it.
  data.Gacha->GetUserGachaEventData(8);
  EXPECT_THAT(data.Gacha->UserGachaEventData, ElementsAre(gacha));
  EXPECT_EQ(gacha->mileage, 30);
  EXPECT_EQ(gacha->sale_buy_cnt, 2);

  // There is no pass 1 yet, so no step can be updated. Once SetPremiumPass has run, Get finds a
  // record, and the later Update must fill in that one, not replace it.
  EXPECT_FALSE(data.ShopPass->UpdateStep(1, 1, 1));
  data.ShopPass->SetPremiumPass(1);
  const auto pass = data.ShopPass->Get(1);
  data.ShopPass->Update(Share(PassProto{.meta_id = 1, .pass_point = 5}));
  EXPECT_EQ(pass->pass_point, 5);

  data.Achieve->Update({Share(AchieveProto{.meta_id = 1}), Share(AchieveProto{.meta_id = 2})});
  const auto achievement = data.Achieve->Items[1];
  data.Achieve->Update(
      {Share(AchieveProto{.meta_id = 1, .is_complete = true}), Share(AchieveProto{.meta_id = 2, .step = 3})});
  // The completed achievement leaves the list and the other stays the same object. What arrives as
  // step 3 reads as Step 2.
  EXPECT_THAT(data.Achieve->Items, ElementsAre(achievement));
  EXPECT_EQ(achievement->Step, 2);
}

TEST_F(Holders, WhatTheDeviceRemembersOutlivesALogin) {
  data.UserSetting->UpdateNotiOff(NotiType::All, true);
  data.UserSetting->UpdateNotiOff(NotiType::ExploreOpen, true);
  data.EventBanner->SetIsShowed(12);
  LogIn(login);

  // All is kept across the login, whereas ExploreOpen follows the settings that the login brings,
  // and these do not switch it off.
  EXPECT_THAT(data.UserSetting->NotiOff, ElementsAre(NotiType::All));
  EXPECT_TRUE(data.EventBanner->GetIsShowed(12));
  EXPECT_FALSE(data.EventBanner->GetIsShowed(1));
}

}  // namespace
}  // namespace kest::test
