/*
 * Fights battles with the simulator and through hunt requests, then checks the records and the
 * accounts that come out. A referee replays each record from the starting life and mana, failing
 * on anything that does not add up and gathering the names of what it saw, so that a run of seeds
 * can also be checked for coverage. Balance is held by counting wins over 20 fixed seeds. The hunt
 * tests compare what a request answers with the account as a new login or the game itself shows
 * it. Every test logs in before it fights or sends.
 */
#include <limits>
#include <set>

#include <gmock/gmock.h>

#include "protocol/battle_guild/hunt.h"
#include "protocol/core/login.h"
#include "server/battle/simulator.h"
#include "server/server_rules/characters.h"
#include "support/server_test.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/item_tables.h"
#include "tables/catalogue/skill_rows.h"

namespace kest::server {
namespace {

// Material ids. The fast hunt takes the first and refuses the second, while the token purchase
// does the opposite.
constexpr int kFastTicket = 11, kBossTicket = 12;

// Follows a record as the playback does, and fails on whatever it could not show.
class Referee {
 public:
  // Only a reference is kept, so the tables must outlive the referee.
  explicit Referee(const KeTableSet& tables) : tables_(tables) {}

  // Serves many records in turn: the fighters are set up anew for each, while the names in seen
  // add up across them. A failed ASSERT leaves this method only, and the calling test goes on.
  void Check(const BattleStartProto& record) {
    fighters_.clear();
    for (const auto* side : {&record.ally_list, &record.enemy_list}) {
      // Life starts from life_play, not from the full life, so a fighter can enter hurt or already
      // down. Both sides share one map, which works because an actor type belongs to one fighter
      // of one side.
      for (const auto& entry : *side) fighters_[entry->actor_type] = {entry, entry->life_play, entry->mana};
    }
    std::int64_t sums[2] = {};
    ASSERT_FALSE(record.battle_turns.empty());
    EXPECT_LE(record.battle_turns.Count(), record.max_turn);
    for (const auto& turn : record.battle_turns) {
      EXPECT_FALSE(turn->battle_action_list.empty());
      for (const auto& action : turn->battle_action_list) {
        // Actions of the turn's start are played too, since they change life and mana, but their
        // damage is credited to neither side.
        const std::int64_t damage = Play(*action);
        // The comparison is the index: false is 0 for the allies, and true is 1 for Enemy1 and
        // above.
        if (action->actor_type != KTActorType::TurnStart) sums[action->actor_type >= KTActorType::Enemy1] += damage;
      }
    }
    EXPECT_EQ(record.ally_attack_damage_sum, sums[0]);
    EXPECT_EQ(record.enemy_attack_damage_sum, sums[1]);
    const auto stands = [&](const auto& entry) { return fighters_[entry->actor_type].life > 0; };
    // The allies are judged first, so if both sides are down the result must be LOSE. Otherwise it
    // is WIN exactly when no enemy stands, and a fight that ran out of turns must leave someone
    // standing on each side.
    EXPECT_EQ(record.battle_result == BattleResult::LOSE, std::ranges::none_of(record.ally_list, stands));
    if (record.battle_result != BattleResult::LOSE) {
      EXPECT_EQ(record.battle_result == BattleResult::WIN, std::ranges::none_of(record.enemy_list, stands));
    }
    seen.insert(EnumName(record.battle_result));
  }

  std::set<std::string> seen;

 private:
  // The entry gives the upper limits, while life and mana are the running values as the record is
  // played.
  struct State {
    Ref<EntryProto> entry;
    float life = 0;
    float mana = 0;
  };

  void Note(bool happened, const std::string& what) {
    if (happened) seen.insert(what);
  }

  // Returns the damage of all the action's hits, whoever they land on, so a reflected hit counts
  // in the sum of the side that acted.
  std::int64_t Play(const BattleActionProto& action) {
    // The playback needs a time for every hit, so the record must have as many hits as the skill's
    // show has hit times. This holds for actions of the turn's start as well.
    EXPECT_EQ(action.atk_list.Count(),
              tables_.SkillActiveShow()[tables_.SklAct()[action.skill_id]->Show]->HitTime.Count());
    if (action.actor_type != KTActorType::TurnStart) {
      // Looked up only for real actors, as at() throws for a type on neither side.
      State& actor = fighters_.at(action.actor_type);
      EXPECT_GT(actor.life, 0);
      // The mana is spent inside the expectation, here and for the effects below, so removing a
      // check would also stop the replay from following the fight.
      EXPECT_GE(actor.mana -= action.mana, 0);
    }
    Note(action.actor_type == KTActorType::TurnStart, "turn start");
    Note(!action.apply_buff_list.empty(), "own buff");
    Note(!action.del_buf_list.empty(), "own buff ends");
    for (const int id : action.apply_buff_list) seen.insert("buff " + std::to_string(id));
    std::int64_t damage = 0;
    for (const auto& hit : action.atk_list) {
      for (const auto& effect : hit->target_list) {
        Play(*effect);
        // Each effect is cut to a whole number before it is added: two of 10.7 make 20, not 21.
        damage += static_cast<std::int64_t>(effect->life_dmg);
        Note(effect->actor_type == action.actor_type && effect->life_dmg > 0, "reflection");
      }
    }
    return damage;
  }

  void Play(const BattleTargetProto& effect) {
    State& target = fighters_.at(effect.actor_type);
    EXPECT_GT(target.life, 0);
    // Damage comes before healing, and death is judged between the two: 30 life less 29.5 leaves
    // 0.5, which must be marked dead. Healing may then not lift life above the entry's full life.
    EXPECT_EQ(effect.dead, (target.life -= effect.life_dmg) < 1);
    EXPECT_LE(target.life += effect.life_heal, target.entry->life);
    // The loss is taken before the gain, so a target with 5 mana that loses 10 and gains 20 fails
    // here, though it would end above zero.
    EXPECT_GE(target.mana -= effect.mana_dmg, 0);
    EXPECT_LE(target.mana += effect.mana_heal, target.entry->mana);
    seen.insert(EnumName(effect.atk_type));
    Note(effect.life_heal > 0, "heal");
    Note(effect.mana_dmg > 0, "mana lost");
    Note(effect.mana_heal > 0, "mana gained");
    Note(effect.is_attk_atk, "advantage");
    Note(!effect.del_buf_list.empty(), "buff ends");
    for (const int id : effect.apply_buff_list) seen.insert("buff " + std::to_string(id));
  }

  const KeTableSet& tables_;
  std::map<KTActorType, State> fighters_;
};

class SimulatorTest : public test::ServerTest {
 protected:
  Side Party(BattleType type) {
    Side side;
    // The side is built inside a call because the party is read from the account, and it leaves
    // through the capture.
    Game().Edit([&](Call& call) { side = PartySide(call, PartyOf(call, PartyType::PARTY_NORMAL), type); });
    return side;
  }

  // Of 20.
  int Wins(int setId, int turns) {
    Battle battle{.allies = Party(BattleType::BOSS_BATTLE), .enemies = LineUp(Tables(), setId), .maxTurn = turns};
    int wins = 0;
    // Only the seed changes between the fights, 0 to 19, so the count repeats until the rules, the
    // tables or the party change. Running out of turns is not a win.
    for (battle.seed = 0; *battle.seed < 20; ++*battle.seed) {
      wins += Fight(Tables(), battle)->battle_result == BattleResult::WIN;
    }
    return wins;
  }
  // The turn limit comes from the first hunt group, whatever the stage.
  int BossWins(int stage) { return Wins(Tables().Hunt()[stage]->BtlSetBoss, Tables().HuntGroup().Get(0)->TurnBoss); }
};

TEST_F(SimulatorTest, RecordsAreSoundAndHoldEveryKindOfEvent) {
  LogInDemo();
  const Side party = Party(BattleType::NORMAL_BATTLE);
  Referee referee(Tables());
  for (int seed = 0; seed < 120; ++seed) {
    Side rivals;
    // Steps of 5 around 12 ids never meet within six: seed 0 takes offsets 0, 5, 10, 3, 8 and 1.
    // The last argument climbs from 30 to 89 over the seeds, so that both sides get to win.
    for (int i = 0; i < 6; ++i) rivals.push_back(MakeFighter(Tables(), 1001 + (seed + 5 * i) % 12, 30 + seed / 2));
    // On even seeds this rival enters with no life, and the referee fails if it acts or is hit.
    rivals[1].entry->life_play *= seed % 2;
    rivals[2] = MakeFighter(Tables(), 1 + seed % 3, 45);
    // The limit runs from 4 to 15 turns, short enough for some fights to end undecided.
    referee.Check(*Fight(
        Tables(),
        {.allies = party, .enemies = rivals, .maxTurn = 4 + seed % 12, .seed = static_cast<std::uint32_t>(seed)}));
  }

  std::set<std::string> all{"WIN",        "LOSE",       "TURN_OVER_LOSE", "HIT",           "CRITICAL",  "AVOID",
                            "EFFECT",     "turn start", "own buff",       "own buff ends", "buff ends", "heal",
                            "reflection", "mana lost",  "mana gained",    "advantage"};
  // Every buff in the table must turn up in some record, so a new one that none of these fighters
  // can cause fails the test.
  for (const auto& buff : Tables().Buff()) all.insert("buff " + std::to_string(buff->Id));
  for (const auto& kind : all) EXPECT_TRUE(referee.seen.contains(kind)) << kind;
}

TEST_F(SimulatorTest, ASeedFixesTheRecord) {
  LogInDemo();
  const auto fight = [&](int seed) {
    // Encoded records are compared, so a difference in any encoded field counts.
    return records::Encode(*Fight(
        Tables(),
        {.allies = LineUp(Tables(), 39), .enemies = LineUp(Tables(), 41), .seed = static_cast<std::uint32_t>(seed)}));
  };
  EXPECT_EQ(fight(1), fight(1));
  EXPECT_NE(fight(1), fight(2));
  // With allies but no enemies given, Fight throws and there is no record.
  EXPECT_THROW(Fight(Tables(), {.allies = LineUp(Tables(), 11)}), Refusal);
}

class NewAccountBalance : public SimulatorTest, public ::testing::WithParamInterface<JobType> {};

TEST_P(NewAccountBalance, SheWinsTheFirstStagesAlone) {
  LogInNew(GetParam());
  // At least 18 allows two lost seeds out of 20. Below, the first boss must be as easy, and the
  // fifth must not fall even once.
  for (const int set : {11, 12, 21, 22}) EXPECT_GE(Wins(set, Tables().HuntGroup().Get(0)->Turn), 18) << set;
  EXPECT_GE(BossWins(1), 18);
  EXPECT_EQ(BossWins(5), 0);
}
INSTANTIATE_TEST_SUITE_P(Jobs, NewAccountBalance,
                         ::testing::Values(JobType::JT_SWORDMAN, JobType::JT_ARCHER, JobType::JT_MAGICIAN));

TEST_F(SimulatorTest, TheDemoPartyBeatsSomeBossesButNotTheLast) {
  LogInDemo();
  EXPECT_GE(BossWins(11), 19);
  EXPECT_GE(BossWins(12), 18);
  EXPECT_LE(BossWins(15), 1);
}

using HuntServerTest = test::ServerTest;

TEST_F(HuntServerTest, IdleTimeIsPaidOnceAtTheShownRateUpToTheLimit) {
  const std::int64_t gold = LogInDemo()->user_info->gold_free;
  const auto battle = Ok(HuntBattleStartReq{});
  EXPECT_EQ(battle->battle_start->meta_id, 11);

  // Claimed at the hour of the login, with two hours already waiting in the demo account. The
  // rates were read before the claim, and both exp and gold must be twice them.
  const auto paid = Ok(HuntRewardReq{});
  EXPECT_EQ(paid->hunt_time, 2 * kSecondsPerHour);
  EXPECT_EQ(paid->last_hunt_reward_at, kStart);
  EXPECT_EQ(paid->level_change_list.front()->exp_change->delta, 2 * battle->hunt_statistics->exp_hour);
  EXPECT_EQ(Relogin()->user_info->gold_free, gold + 2 * battle->hunt_statistics->gold_hour);
  // No time has passed since the claim, so there is nothing to pay.
  EXPECT_EQ(Send(HuntRewardReq{}).result, KTResult::BadHuntTime);

  PassSeconds(20 * kSecondsPerHour);
  // Of the 20 hours gone by, 12 are paid.
  EXPECT_EQ(Ok(HuntRewardReq{})->hunt_time, 12 * kSecondsPerHour);
}

// A party she never saved fights as her party screen shows it: her and her strongest in every open slot. The wars'
// parties are planned apart and stay hers alone.
TEST_F(HuntServerTest, AnUnsavedPartyIsHerStrongestInTheOpenSlots) {
  LogInDemo();
  int mainId = 0, slots = 0;
  List<Ref<CharProto>> heroes;
  Game().Edit([&](Call& call) {
    // With both parties gone from the account, PartyOf has to make them up.
    std::erase_if(call.account.party_info, [](const auto& party) {
      return party->party_type == PartyType::PARTY_NORMAL || party->party_type == PartyType::PARTY_LAND_WAR_ATTACK;
    });
    mainId = MainChar(call)->char_id;
    slots = OpenPartySlots(call);
    heroes = call.account.sub_char_info;
    EXPECT_THAT(PartyOf(call, PartyType::PARTY_LAND_WAR_ATTACK), testing::SizeIs(1));
  });
  // With a single slot no hero would be chosen, and with too few heroes none would be left out to
  // compare.
  ASSERT_GT(slots, 1);
  ASSERT_GT(heroes.Count(), slots);

  const auto battle = Ok(HuntBattleStartReq{});
  List<int> fighters;
  for (const auto& ally : battle->battle_start->ally_list) fighters.push_back(ally->char_id);
  ASSERT_EQ(fighters.Count(), slots);
  EXPECT_EQ(fighters.front(), mainId);
  const auto power = [&](int id) {
    return heroes.Find([&](const auto& hero) { return hero->char_id == id; })->char_param->battle_point;
  };
  std::int64_t weakestChosen = std::numeric_limits<std::int64_t>::max();
  // Starts at 1, since the first fighter is the main character and not among the heroes.
  for (int i = 1; i < fighters.Count(); ++i) weakestChosen = std::min(weakestChosen, power(fighters[i]));
  for (const auto& hero : heroes) {
    // A tie is allowed: of two heroes with equal power, either may stay out.
    if (!fighters.Contains(hero->char_id)) EXPECT_LE(hero->char_param->battle_point, weakestChosen) << hero->char_id;
  }
}

TEST_F(HuntServerTest, MarkedGradesAreSold) {
  const auto before = LogInDemo();
  Game().Edit([](Call& call) {
    // With every grade marked all found equipment is sold, so the number of pieces must stay as it
    // was.
    for (const auto grade : EnumValues<EquipGradeType>()) {
      call.account.user_setting_info->equip_auto_sell_grade_list.push_back(grade);
    }
  });
  const int goldPerHour = Ok(HuntBattleStartReq{})->hunt_statistics->gold_hour;
  std::int64_t sold = 0;
  // The answer is held by the loop itself, so its list lives until the last sale is added.
  for (const auto paid = Ok(HuntRewardReq{}); const auto& sale : paid->sell_equip_list) sold += sale->auto_sell_gold;

  const auto after = Relogin();
  EXPECT_GT(sold, 0);
  EXPECT_EQ(after->equips.Count(), before->equips.Count());
  EXPECT_EQ(after->user_info->gold_free, before->user_info->gold_free + 2 * goldPerHour + sold);
}

TEST_F(HuntServerTest, FastBattlesTakeATicketAndOneOfTheDaysTries) {
  const std::int64_t collectedAt = LogInDemo()->user_info->last_hunt_reward_at;
  EXPECT_EQ(Send(FastHuntRewardReq{kBossTicket}).result, KTResult::BadType);
  int fought = 0;
  while (fought < 10 && Send(FastHuntRewardReq{kFastTicket}).result == KTResult::KTR_SUCCESS) ++fought;

  const auto after = Relogin();
  EXPECT_EQ(fought, 5);
  // Fast battles leave the idle time's own clock alone.
  EXPECT_EQ(after->user_info->last_hunt_reward_at, collectedAt);
  // Five fights took one ticket each from 200, and the refused tries took none.
  Game().Edit([](Call& call) { EXPECT_EQ(CountOf(call, RwdType::Material, kFastTicket), 195); });
}

TEST_F(HuntServerTest, TicketsTurnIntoTheirTokens) {
  LogInDemo();
  int tokens = 0;
  Game().Edit([&](Call& call) { tokens = TokenCount(call, TokenType::Boss); });
  Ok(BattleTokenBuyReq{kBossTicket, 3});
  EXPECT_EQ(Send(BattleTokenBuyReq{kFastTicket, 1}).result, KTResult::BadType);
  EXPECT_EQ(Send(BattleTokenBuyReq{kBossTicket, 0}).result, KTResult::BadCount);
  EXPECT_NE(Send(BattleTokenBuyReq{kBossTicket, 198}).result, KTResult::KTR_SUCCESS);
  // Only the purchase of 3 counts, so the refused ones left no tokens behind.
  Game().Edit([&](Call& call) { EXPECT_EQ(TokenCount(call, TokenType::Boss), tokens + 3); });
}

}  // namespace
}  // namespace kest::server
