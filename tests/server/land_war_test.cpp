#include <algorithm>
#include <set>

#include "engine/async/clock.h"
#include "engine/io/files.h"
#include "engine/text/date_time.h"
#include "protocol/battle_guild/deck.h"
#include "protocol/battle_guild/land_war.h"
#include "protocol/core/push.h"
#include "protocol/core/push_frames.h"
#include "server/handlers/land_war_state.h"
#include "server/server_rules/chatter.h"
#include "server/server_rules/land_war.h"
#include "server/server_rules/neighbours.h"
#include "shared_rules/hero_names.h"
#include "support/server_test.h"
#include "support/source_folder.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/constant_rows.h"
#include "tables/catalogue/guild_rows.h"

namespace kest::test {
namespace {

using server::Call;

constexpr int kEmptyRim = 6;
constexpr int kHeldRim = 5;
constexpr int kMiddle = 2;

class ServerLandWar : public ServerTest {
 protected:
  void SetUp() override {
    LogInDemo();
    IntoBattleRound();
    Game().Edit([](Call& call) {
      // A guild new to the war, which the demo's is not.
      call.State<server::LandWarState>() = {};
      const List<int> party{server::MainChar(call)->char_id};
      server::SetParty(call, PartyType::PARTY_LAND_WAR_DEFENSE, party);
      server::SetParty(call, PartyType::PARTY_LAND_WAR_ATTACK, party);
    });
  }

  server::LandWarRound Round() {
    return Game().Read([](Call& call) { return server::LandWarRoundAt(call, call.now); });
  }

  // Early in a battle round, so that an attack runs its whole time.
  void IntoBattleRound() {
    const auto round = Round();
    if (round.type != LandWarRoundType::LAND_WAR_BATTLE) PassSeconds(static_cast<double>(round.end - CallNow()) + 60);
  }
  void IntoReadyRound() {
    const auto round = Round();
    if (round.type == LandWarRoundType::LAND_WAR_BATTLE) PassSeconds(static_cast<double>(round.end - CallNow()) + 60);
  }
  std::int64_t CallNow() {
    return Game().Read([](Call& call) { return call.now; });
  }

  Ref<LandWarLandProto> Land(int idx) {
    const auto info = Ok(LandWarInfoReq{});
    return FindBy(info->land_list, &LandWarLandProto::land_idx, idx);
  }
  Ref<LandWarAttackRes> Declare(int idx) {
    return Ok(LandWarAttackReq{.land_idx = idx, .guild_idx = Land(idx)->guild_idx});
  }
  struct Attack {
    Ref<LandWarDefenseProto> defender;
    Ref<LandWarBattleStartRes> fought;
  };
  // Attacks the first defender of a land she has declared war on.
  Attack AttackFirstDefender(int idx, std::int64_t owner) {
    const auto defender = Ok(LandWarBattleInfoReq{.land_idx = idx, .guild_idx = owner})->defense_list.at(0);
    return {defender, Ok(LandWarBattleStartReq{.land_idx = idx,
                                               .guild_idx = owner,
                                               .member_idx = defender->member_idx,
                                               .defense_revision = defender->defense_revision})};
  }
  std::int64_t MyGuild() {
    return Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  }
};

TEST_F(ServerLandWar, AGuildBeginsAtTheRimAndMovesInwardsFromItsLands) {
  // The middle is out of reach of a guild without land, as is any land outside a battle round.
  EXPECT_EQ(Send(LandWarAttackReq{.land_idx = kMiddle, .guild_idx = Land(kMiddle)->guild_idx}).result,
            KTResult::KTR_LAND_WAR_LAND_GRADE);
  const auto taken = Declare(kEmptyRim);
  EXPECT_EQ(taken->land_list.at(0)->guild_idx, MyGuild());
  EXPECT_EQ(taken->attack_count, 1);
  // The land that the rim leads to is now in reach.
  const auto declared = Declare(kMiddle);
  EXPECT_EQ(declared->land_list.at(0)->attack_guild_idx, MyGuild());
  EXPECT_EQ(Send(LandWarAttackReq{.land_idx = kHeldRim, .guild_idx = Land(kHeldRim)->guild_idx}).result,
            KTResult::KTR_LAND_WAR_ALREADY_ATTACK_GUILD);
  // A stale owner is refused as taken meanwhile.
  EXPECT_EQ(Send(LandWarAttackReq{.land_idx = kHeldRim, .guild_idx = 0}).result, KTResult::KTR_LAND_WAR_ALREADY_OCCUPY);

  IntoReadyRound();
  EXPECT_EQ(Ok(LandWarInfoReq{})->current_round_type, LandWarRoundType::LAND_WAR_READY);
  EXPECT_EQ(Send(LandWarAttackReq{.land_idx = 8, .guild_idx = 0}).result, KTResult::KTR_LAND_WAR_BAD_ROUND_TYPE);
}

TEST_F(ServerLandWar, TheGuildTakesALandWhenNoDefenderStandsAndItsRewardIsPaidOnce) {
  Declare(kHeldRim);
  const auto owner = Land(kHeldRim)->guild_idx;
  auto info = Ok(LandWarBattleInfoReq{.land_idx = kHeldRim, .guild_idx = owner});
  ASSERT_FALSE(info->defense_list.empty());
  EXPECT_FALSE(info->member_dead);
  EXPECT_EQ(info->battle_count, 0);

  // She fights one; her mates beat the others on the server's clock, each a push.
  const auto first = info->defense_list.at(0);
  const auto fought = Ok(LandWarBattleStartReq{.land_idx = kHeldRim,
                                               .guild_idx = owner,
                                               .member_idx = first->member_idx,
                                               .defense_revision = first->defense_revision});
  ASSERT_TRUE(fought->battle_start);
  EXPECT_EQ(fought->battle_count, 1);
  // What she saw of that defender is out of date now.
  EXPECT_NE(Send(LandWarBattleStartReq{.land_idx = kHeldRim,
                                       .guild_idx = owner,
                                       .member_idx = first->member_idx,
                                       .defense_revision = first->defense_revision})
                .result,
            KTResult::KTR_SUCCESS);
  // Her attack party is fixed once she has fought.
  EXPECT_EQ(Send(PartyUpdateReq{.party_info = Share(
                                    PartyProto{.party_type = PartyType::PARTY_LAND_WAR_ATTACK, .char_id_list = {1}})})
                .result,
            KTResult::KTR_LAND_WAR_BAD_BATTLE_COUNT);

  pushes.clear();
  for (int i = 0; i < 20 && Land(kHeldRim)->guild_idx != MyGuild(); ++i) {
    PassSeconds(5 * 60);
    Game().Tick();
  }
  EXPECT_EQ(Land(kHeldRim)->guild_idx, MyGuild());
  EXPECT_TRUE(std::ranges::any_of(
      pushes, [](const KTFrame& frame) { return frame.id == ChannelServerProtocol::LAND_WAR_DEFENSE_NOTI_ID; }));
  EXPECT_TRUE(std::ranges::any_of(
      pushes, [](const KTFrame& frame) { return frame.id == ChannelServerProtocol::LAND_WAR_LAND_NOTI_ID; }));

  // The war's record tells of the declaration and the win, and keeps her battle for replays.
  const auto records = Ok(LandWarRecordReq{})->record_list;
  const auto war = records.Find(
      [](const auto& record) { return record->record_type == LandWarRecordType::LAND_WAR_RECORD_WIN_OCCUPY; });
  ASSERT_TRUE(war);
  EXPECT_NE(war->end_time, 0);
  // Her battle is kept, beside those her mates won.
  const auto battles = Ok(LandWarBattleRecordReq{.record_idx = war->record_idx})->battle_record_list;
  ASSERT_FALSE(battles.empty());
  const auto user = Game().Read([](Call& call) { return call.user.user_name; });
  EXPECT_EQ(std::ranges::count(battles, user, &LandWarBattleRecordProto::attack_member_name), 1);
  for (const auto& battle : battles) {
    if (battle->attack_member_name != user) EXPECT_EQ(battle->battle_result, BattleResult::WIN);
  }
  EXPECT_TRUE(Ok(LandWarReplayReq{.battle_record_idx = battles[0]->battle_record_idx})->battle_info);
  EXPECT_EQ(Send(LandWarReplayReq{.battle_record_idx = 999}).result, KTResult::KTR_LAND_WAR_BAD_RECORD_IDX);

  const auto row = Tables().LandWar()[3];
  EXPECT_EQ(Ok(LandWarInfoReq{})->rwd_fix_meta_id, row->Reward);
  const int exp = Game().Read([](Call& call) { return call.account.guild->guild_exp; });
  EXPECT_FALSE(Ok(LandWarRewardCollectReq{})->change_list.empty());
  EXPECT_EQ(Game().Read([](Call& call) { return call.account.guild->guild_exp; }), exp + row->RwdGuildExp);
  EXPECT_EQ(Send(LandWarRewardCollectReq{}).result, KTResult::KTR_LAND_WAR_ALREADY_REWARDED);
}

// A daughter goes by her name on either side, hers and the defender's, as the battle and its result show them; a hero
// by none.
TEST_F(ServerLandWar, BothSidesDaughtersComeByTheirNames) {
  Declare(kHeldRim);
  const auto [defender, fought] = AttackFirstDefender(kHeldRim, Land(kHeldRim)->guild_idx);
  const auto battle = fought->battle_start;
  ASSERT_TRUE(battle);
  const auto isMain = [&](const Ref<EntryProto>& entry) {
    const auto row = Tables().Character()[entry->char_id];
    return row && row->Type == CharType::CT_CHAR_MAIN;
  };
  const auto mainOf = [&](const List<Ref<EntryProto>>& entries) {
    const auto main = std::ranges::find_if(entries, isMain);
    return main != entries.end() ? *main : nullptr;
  };
  const auto hers = mainOf(battle->ally_list);
  const auto theirs = mainOf(battle->enemy_list);
  ASSERT_TRUE(hers && theirs);
  EXPECT_EQ(hers->name, Game().Read([](Call& call) { return call.user.char_name; }));
  const auto neighbour = Game().Read([&](Call& call) { return server::FindNeighbour(call, defender->member_idx); });
  ASSERT_TRUE(neighbour);
  EXPECT_FALSE(theirs->name.empty());
  EXPECT_EQ(theirs->name, neighbour->daughter_name);
  EXPECT_FALSE(IsHeroName(Tables(), theirs->name)) << theirs->name;
  for (const auto* side : {&battle->ally_list, &battle->enemy_list}) {
    for (const auto& entry : *side) {
      if (!isMain(entry)) EXPECT_EQ(entry->name, "");
    }
  }
}

TEST_F(ServerLandWar, AnAttackThatRunsOutOfTimeIsLost) {
  Declare(kHeldRim);
  const auto owner = Land(kHeldRim)->guild_idx;
  PassSeconds(Game().Read([](Call& call) { return call.constants.LandWarAttackMinute; }) * 60.0 + 1);
  EXPECT_EQ(Land(kHeldRim)->attack_guild_idx, 0);
  EXPECT_EQ(Land(kHeldRim)->guild_idx, owner);
  const auto records = Ok(LandWarRecordReq{})->record_list;
  EXPECT_EQ(records.at(0)->record_type, LandWarRecordType::LAND_WAR_RECORD_LOSE);
  EXPECT_EQ(Send(LandWarBattleStartReq{.land_idx = kHeldRim, .guild_idx = owner, .member_idx = 1}).result,
            KTResult::KTR_LAND_WAR_ALREADY_ATTACK_END);
}

// A war whose hour ran out is dated then, though nobody looked until she logged in two days later.
TEST_F(ServerLandWar, AWarThatRanOutIsDatedWhenItsHourEnded) {
  Declare(kHeldRim);
  const std::int64_t ends = Land(kHeldRim)->attack_end_time;
  ASSERT_GT(ends, CallNow());
  PassSeconds(2 * server::kSecondsPerDay);
  Relogin();
  const auto records = Ok(LandWarRecordReq{})->record_list;
  const auto war = std::ranges::find_if(records, [&](const auto& record) {
    return record->attack_guild_idx == MyGuild() && record->record_type == LandWarRecordType::LAND_WAR_RECORD_LOSE;
  });
  ASSERT_NE(war, records.end());
  EXPECT_EQ((*war)->end_time, ends);
}

// With a turn limit too short for anyone to fall, her attack outlasts it: that is her win, and beats the defender,
// which the war's record keeps for the replay to show as she saw it.
class ServerLandWarOneTurn : public ServerLandWar {
 protected:
  void SetUp() override {
    std::string constants = ReadTextFile(SourceFolder() / "resources/tables/GameConstant.json");
    const std::string limit = "\"LandWarTurnLimit\": 15";
    const auto at = constants.find(limit);
    ASSERT_NE(at, std::string::npos);
    constants.replace(at, limit.size(), "\"LandWarTurnLimit\": 1");
    replacedTables["GameConstant"] = constants;
    ServerLandWar::SetUp();
    // Her whole hunting party, which one turn cannot beat.
    Game().Edit([](Call& call) {
      List<int> party;
      for (const auto& member : server::PartyOf(call, PartyType::PARTY_NORMAL)) party.push_back(member->char_id);
      server::SetParty(call, PartyType::PARTY_LAND_WAR_ATTACK, party);
    });
  }
};

TEST_F(ServerLandWarOneTurn, AnAttackThatOutlastsTheTurnsIsWon) {
  Declare(kHeldRim);
  const auto owner = Land(kHeldRim)->guild_idx;
  const auto [first, fought] = AttackFirstDefender(kHeldRim, owner);
  ASSERT_TRUE(fought->battle_start);
  EXPECT_EQ(fought->battle_start->battle_result, BattleResult::WIN);
  EXPECT_EQ(fought->dead_member_idx, first->member_idx);
  EXPECT_TRUE(std::ranges::any_of(fought->char_list, [](const auto& life) { return life->life_play > 0; }));
  const auto defenders = Ok(LandWarBattleInfoReq{.land_idx = kHeldRim, .guild_idx = owner})->defense_list;
  const auto beaten = FindBy(defenders, &LandWarDefenseProto::member_idx, first->member_idx);
  ASSERT_TRUE(beaten);
  EXPECT_TRUE(beaten->member_dead);

  const auto war = Ok(LandWarRecordReq{})->record_list.at(0);
  const auto user = Game().Read([](Call& call) { return call.user.user_name; });
  const auto battles = Ok(LandWarBattleRecordReq{.record_idx = war->record_idx})->battle_record_list;
  const auto hers = battles.Find([&](const auto& battle) { return battle->attack_member_name == user; });
  ASSERT_TRUE(hers);
  EXPECT_EQ(hers->battle_result, BattleResult::WIN);
  EXPECT_EQ(Ok(LandWarReplayReq{.battle_record_idx = hers->battle_record_idx})->battle_info->battle_result,
            BattleResult::WIN);
}

// The demo guild holds a land of the rim and lost a war on the land beside it, whose battles play again.
TEST_F(ServerTest, TheDemoGuildHasBeenInTheWar) {
  LogInDemo();
  const auto info = Ok(LandWarInfoReq{});
  const auto guild = Game().Read([](Call& call) { return call.account.guild->guild_idx; });
  EXPECT_EQ(FindBy(info->land_list, &LandWarLandProto::land_idx, kEmptyRim)->guild_idx, guild);
  EXPECT_EQ(info->rwd_fix_meta_id, 0);

  const auto records = Ok(LandWarRecordReq{})->record_list;
  const auto war =
      records.Find([](const auto& record) { return record->record_type == LandWarRecordType::LAND_WAR_RECORD_LOSE; });
  ASSERT_TRUE(war);
  EXPECT_EQ(war->attack_guild_idx, guild);
  EXPECT_LT(war->end_time, Game().Read([](Call& call) { return call.now; }));
  const auto battles = Ok(LandWarBattleRecordReq{.record_idx = war->record_idx})->battle_record_list;
  ASSERT_FALSE(battles.empty());
  for (const auto& battle : battles) {
    EXPECT_TRUE(Ok(LandWarReplayReq{.battle_record_idx = battle->battle_record_idx})->battle_info);
  }
}

// The demo guild's land of the rim leads to the middle land beside it.
constexpr int kDemoTarget = 2;

// Whatever the day and hour of her first visit, and after hours of the neighbours' wars, the demo guild finds the land
// that it may attack next free to declare war on, once a battle round has come, and fights there.
class DemoLandWarOnAnyDay : public ServerTest, public ::testing::WithParamInterface<DateTime> {
 protected:
  server::LandWarRound Round() {
    return Game().Read([](Call& call) { return server::LandWarRoundAt(call, call.now); });
  }
  // The neighbours declare and fight on the server's clock.
  void Play(double seconds) {
    for (double passed = 0; passed < seconds; passed += kTickSeconds) {
      PassSeconds(kTickSeconds);
      Game().Tick();
    }
  }
  static constexpr double kTickSeconds = 5 * 60;
};

TEST_P(DemoLandWarOnAnyDay, HerGuildDeclaresWarAndFights) {
  Clock::SetUtcSeconds(static_cast<double>(GetParam().ToUnixSeconds()));
  LogInDemo();
  Play(2 * 60 * 60);
  if (Round().type != LandWarRoundType::LAND_WAR_BATTLE) {
    PassSeconds(static_cast<double>(Round().end) - Clock::UtcSeconds() + 60);
  }
  Play(60 * 60);
  ASSERT_EQ(Round().type, LandWarRoundType::LAND_WAR_BATTLE);

  const auto target = FindBy(Ok(LandWarInfoReq{})->land_list, &LandWarLandProto::land_idx, kDemoTarget);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->attack_guild_idx, 0);
  Ok(LandWarAttackReq{.land_idx = kDemoTarget, .guild_idx = target->guild_idx});
  const auto defenders =
      Ok(LandWarBattleInfoReq{.land_idx = kDemoTarget, .guild_idx = target->guild_idx})->defense_list;
  ASSERT_FALSE(defenders.empty());
  EXPECT_TRUE(Ok(LandWarBattleStartReq{.land_idx = kDemoTarget,
                                       .guild_idx = target->guild_idx,
                                       .member_idx = defenders[0]->member_idx,
                                       .defense_revision = defenders[0]->defense_revision})
                  ->battle_start);
}

INSTANTIATE_TEST_SUITE_P(Days, DemoLandWarOnAnyDay,
                         ::testing::Values(DateTime(2026, 1, 7, 3), DateTime(2026, 3, 15, 11, 30),
                                           DateTime(2026, 6, 30, 19, 45), DateTime(2026, 12, 24, 23, 10)));

// Lands follow a new name of her guild; the records of its wars keep the name it fought under.
TEST_F(ServerTest, TheLandWarNamesTheGuildAsItIsCalledNowAndItsRecordsAsItWasCalled) {
  LogInDemo();
  const auto [guild, before] =
      Game().Read([](Call& call) { return std::pair{call.account.guild->guild_idx, call.account.guild->guild_name}; });
  Game().Edit([](Call& call) { call.account.guild->guild_name = "Lantern Keepers"; });
  const auto land = FindBy(Ok(LandWarInfoReq{})->land_list, &LandWarLandProto::land_idx, kEmptyRim);
  EXPECT_EQ(land->guild_name, "Lantern Keepers");
  const auto records = Ok(LandWarRecordReq{})->record_list;
  int hers = 0;
  for (const auto& record : records) {
    if (record->attack_guild_idx == guild) EXPECT_EQ(record->attack_guild_name, before);
    if (record->defense_guild_idx == guild) EXPECT_EQ(record->defense_guild_name, before);
    hers += record->attack_guild_idx == guild || record->defense_guild_idx == guild ? 1 : 0;
  }
  EXPECT_GT(hers, 0);
}

// A rival's attack on her land is fought against her defenders, and its battles play again once it is over.
TEST_F(ServerLandWar, ARivalsAttackOnHerLandKeepsItsBattles) {
  Declare(kEmptyRim);
  const auto attacked = [&] {
    const auto land = Land(kEmptyRim);
    return land->attack_guild_idx != 0 && land->attack_guild_idx != MyGuild();
  };
  for (int i = 0; i < 40 && !attacked(); ++i) {
    PassSeconds(5 * 60);
    Game().Tick();
  }
  ASSERT_TRUE(attacked());
  for (int i = 0; i < 20 && Land(kEmptyRim)->attack_guild_idx != 0; ++i) {
    PassSeconds(5 * 60);
    Game().Tick();
  }
  // She always stands, so the land is held.
  EXPECT_EQ(Land(kEmptyRim)->guild_idx, MyGuild());
  const auto records = Ok(LandWarRecordReq{})->record_list;
  const auto war = records.Find([&](const auto& record) {
    return record->defense_guild_idx == MyGuild() && record->record_type == LandWarRecordType::LAND_WAR_RECORD_LOSE;
  });
  ASSERT_TRUE(war);
  const auto battles = Ok(LandWarBattleRecordReq{.record_idx = war->record_idx})->battle_record_list;
  ASSERT_FALSE(battles.empty());
  EXPECT_TRUE(Ok(LandWarReplayReq{.battle_record_idx = battles[0]->battle_record_idx})->battle_info);
}

// Her fight in the war is spoken of in her guild as it went once it has played on her screen, as close only when the
// defender was nearly down, and so is another guild's war on a land of hers, by name.
TEST_F(ServerLandWar, HerFightAndAWarOnHerLandAreSpokenOfInTheGuild) {
  const std::string name = Game().Read([](Call& call) { return call.user.user_name; });
  const auto guildLines = [&] {
    std::vector<std::string> lines;
    for (const KTFrame& push : std::exchange(pushes, {})) {
      if (push.id != ChannelServerProtocol::CHAT_MESSAGE_NOTI_ID) continue;
      const auto line = records::Decode<ChatMessageNoti>(push.bytes);
      if (line->chat_message_type == ChatMessageType::GuildChat) lines.push_back(line->chat_message);
    }
    return lines;
  };
  const auto saysOneOf = [](const std::vector<std::string>& heard, const server::AddressedLines& lines,
                            const std::string& named) {
    return std::ranges::count_if(heard, [&](const std::string& text) {
      return std::ranges::any_of(lines,
                                 [&](const std::string& line) { return server::Addressed(line, named) == text; });
    });
  };
  const auto& news = server::Words().guildNews;
  const auto listen = [&](std::int64_t seconds) {
    std::vector<std::string> heard;
    for (std::int64_t passed = 0; passed < seconds; passed += 5) {
      PassSeconds(5);
      Game().Tick();
      for (std::string& line : guildLines()) heard.push_back(std::move(line));
    }
    return heard;
  };
  // Close is a defender left with a quarter of its life or less.
  const auto isClose = [](const List<Ref<LandWarBattleCharProto>>& chars) {
    double left = 0;
    double whole = 0;
    for (const auto& life : chars) {
      left += std::max(life->life_play, 0.0F);
      whole += life->life;
    }
    return left <= whole / 4;
  };
  std::set<const server::AddressedLines*> walked;
  const auto spokenOfAfterItPlays = [&](const Ref<LandWarBattleStartRes>& fought) {
    const std::int64_t plays = fought->battle_start->play_time;
    ASSERT_GT(plays, 5);
    const auto during = listen(plays - 5);
    for (const auto* lines : {&news.landFoughtWon, &news.landFoughtLost, &news.landFoughtClose}) {
      EXPECT_EQ(saysOneOf(during, *lines, name), 0) << "before it ended on her screen";
    }
    const bool won = fought->battle_start->battle_result == BattleResult::WIN;
    const auto& fitting = won                                  ? news.landFoughtWon
                          : isClose(fought->defense_char_list) ? news.landFoughtClose
                                                               : news.landFoughtLost;
    EXPECT_EQ(saysOneOf(listen(30), fitting, name), 1);
    walked.insert(&fitting);
  };
  Declare(kEmptyRim);
  Declare(kMiddle);
  const std::int64_t owner = Land(kMiddle)->guild_idx;
  // As at full strength, and against defenders worn nearly down, whichever way each goes.
  spokenOfAfterItPlays(AttackFirstDefender(kMiddle, owner).fought);
  Game().Edit([](Call& call) {
    auto& state = call.State<server::LandWarState>();
    state.lives.clear();
    state.battle_count = 0;
    for (const auto& fight : state.fights) {
      for (const auto& defender : fight->defenders) {
        for (const auto& life : defender->chars) life->life_play = std::min(life->life_play, life->life / 8);
      }
    }
  });
  PassSeconds(60);
  spokenOfAfterItPlays(AttackFirstDefender(kMiddle, owner).fought);
  EXPECT_TRUE(walked.contains(&news.landFoughtLost) && walked.contains(&news.landFoughtClose));

  std::vector<std::string> heard;
  const auto rival = [&] {
    const auto land = Land(kEmptyRim);
    return land->attack_guild_idx != 0 && land->attack_guild_idx != MyGuild() ? land->attack_guild_name : "";
  };
  for (int i = 0; i < 40 && rival().empty(); ++i) {
    PassSeconds(5 * 60);
    Game().Tick();
    guildLines();
  }
  ASSERT_FALSE(rival().empty());
  for (int i = 0; i < 6; ++i) {
    PassSeconds(5);
    Game().Tick();
    for (std::string& line : guildLines()) heard.push_back(std::move(line));
  }
  EXPECT_EQ(saysOneOf(heard, news.warDeclared, rival()), 1);
}

}  // namespace
}  // namespace kest::test
