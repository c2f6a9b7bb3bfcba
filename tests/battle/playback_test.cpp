/*
 * Plays battle records through a minimal battle window and checks what the player sees: life,
 * mana, animations, log lines, popups and the moment each change happens. Records are either
 * written by hand with Action and OneTurn or fought out by the server simulator from a seed. The
 * BattlePlayback fixture opens the window, gives its manager the record and then drives frames
 * until a state or condition is reached. Times are taken from startTime, which Begin sets, so a
 * test asks for its events in the order they occur.
 */
#include "battle/field/battle_actor.h"
#include "battle/field/field_parts.h"
#include "battle/window/actor_info.h"
#include "battle/window/battle_log.h"
#include "battle/window/battle_popups.h"
#include "battle/window/battle_window.h"
#include "battle/window/buff_icon.h"
#include "data/user_data.h"
#include "engine/animation/skeleton.h"
#include "engine/async/clock.h"
#include "engine/async/main_loop.h"
#include "engine/base/log.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "server/battle/simulator.h"
#include "support/expected_errors.h"
#include "support/sample_login.h"
#include "support/window_test.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"

namespace kest {

// The least that a mode has to be.
class KeUISampleBattle : public KeUIModeBattle {
  // The skip button has to be on offer, since the seeded test ends its second playback by tapping
  // it.
  struct Ready : KeBattleStateReady {
    bool OffersSkip() const override { return true; }
  };
  // Writes the record's result to the log and opens no result screen, so the battle window stays
  // in place for the checks made after the end.
  struct Result : KeModeBattleStateBattleEnd {
    void ShowBattleResult() override { LogResult(Record().battle_result); }
  };
  struct Manager : KeBattleManager {
    void CreateStates() override { AddStates<KeBattleStateLoad, Ready, Result>(); }
  };

  void CreateBattleManager() override { AddManager<Manager>(); }
  void LoadBackground() override { SetBackground("Battle/Bg/Bg_Meadow"); }
  void UpdateStageInfo() override { ShowStage(KeTableManager::Instance().SklAct()[1]->Name); }
};
// The template that the fixture adds names this class in its script attribute, so the two
// spellings have to agree.
KEST_REGISTER(KeUISampleBattle, KeUIModeBattle) {}

namespace {

using enum KTActorType;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

// kPip, kSnail and kBoar are also the first ids of the ranges that Simulated picks from, so
// changing one changes the seeded battles too.
constexpr int kPip = 1001, kTansy = 1002, kSnail = 4201, kFrog = 4204, kBoar = 5001;
constexpr int kSlash = 11, kArrow = 12, kTwoSlashes = 102, kTwoArrows = 202, kCutInSkill = 106;

// The outer list holds the hits and each inner list the targets of one hit: {{a}, {b}} strikes
// twice, {{a, b}} strikes two targets at once, and {} makes an action without hits. The cost is 10
// mana whatever the skill.
Ref<BattleActionProto> Action(KTActorType actor, int skill, const std::vector<std::vector<BattleTargetProto>>& hits) {
  const auto action = Share(BattleActionProto{.actor_type = actor, .skill_id = skill, .mana = 10});
  for (const auto& targets : hits) {
    // hit refers to the proto already in the action's list, so the targets added through it below
    // end up in the action.
    const auto hit = action->atk_list.emplace_back(MakeRef<BattleAtkProto>());
    for (const BattleTargetProto& target : targets) hit->target_list.push_back(Share(target));
  }
  return action;
}

// Pip, an empty slot and Tansy against a snail, a frog and the boar, for one turn.
Ref<BattleStartProto> OneTurn(List<Ref<BattleActionProto>> actions) {
  const auto entry = [](KTActorType slot, int charId) {
    // Fighters enter at 1500 life out of 2000, so a hit of 100 is expected to leave 1400 and a
    // small heal still has room. A char_id of 0 stands for an empty slot.
    return Share(EntryProto{.actor_type = slot, .char_id = charId, .life = 2000, .life_play = 1500, .mana = 100});
  };
  return Share(BattleStartProto{.max_turn = 10,
                                .ally_list = {entry(Ally1, kPip), entry(Ally2, 0), entry(Ally3, kTansy)},
                                .enemy_list = {entry(Enemy1, kSnail), entry(Enemy2, kFrog), entry(Enemy3, kBoar)},
                                .battle_turns = {Share(BattleTurnProto{.battle_action_list = actions})}});
}

// The same seed builds the same line-ups, so a failing seed can be run again by itself.
Ref<BattleStartProto> Simulated(std::uint32_t seed) {
  const KeTableSet& tables = KeTableManager::Instance();
  server::Battle battle{.maxTurn = 5, .seed = seed};
  for (int i = 0; i < 6; ++i) {
    // Steps of 5 modulo 12 give six different allies: seed 0 picks offsets 0, 5, 10, 3, 8 and 1.
    // The enemies take consecutive offsets modulo 9, except that the fourth place goes to one of
    // three ids from kBoar on.
    battle.allies.push_back(server::MakeFighter(tables, kPip + (seed + 5 * i) % 12, 20, 3));
    battle.enemies.push_back(server::MakeFighter(tables, i == 3 ? kBoar + seed % 3 : kSnail + (seed + i) % 9, 24));
  }
  return server::Fight(tables, battle);
}

class BattlePlayback : public test::WindowTest {
 protected:
  BattlePlayback() {
    AddTemplate("UI/Sample_Battle", R"(<Use template="Battle/Battlefield" script="KeUISampleBattle"/>)");
  }

  void Open(Ref<BattleStartProto> record) {
    // A test may open several records in turn, so the window of the previous one is closed first.
    if (window) window->Close();
    window = Ui().Open<KeUIBattle>("Sample_Battle", EUIOpenType::BattleLayer2);
    manager = window->m_BattleManager;
    // The record goes in before the first frame runs, so the manager already has it when the
    // states start to update.
    manager->InitBattle(record);
    Frame();
  }
  // Plays the battle in coarse steps of its own time. The fighters' pictures are read on a worker as it loads: each
  // step first waits for what the workers have under way to come back, so that none outruns them.
  void RunTo(EBattleState state) {
    constexpr double kStep = 0.05;
    constexpr double kLongestBattle = 1000;
    // Gives up after 1000 seconds of battle time, about 20,000 steps, so a battle that hangs fails
    // instead of running forever.
    for (double played = 0; played < kLongestBattle && manager->CurrentState() != state; played += kStep) {
      if (MainLoop::HasBackgroundWork()) MainLoop::WaitForBackgroundWork(kLongestRealWait);
      MainLoop::Tick(kStep);
    }
    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // statement.
    ASSERT_EQ(manager->CurrentState(), state);
  }
  // Stops on the frame in which the first turn begins.
  void Begin(Ref<BattleStartProto> record) {
    // The loop below relies on the states that come before InBattle having lower values in the
    // enum.
    Open(record);
    while (manager->CurrentState() < EBattleState::InBattle) Frame();
    startTime = Clock::Time();
  }
  // Seconds from there.
  double When(const std::function<bool()>& holds) {
    // Waiting moves the clock on, and the next call starts from there. An event that has already
    // passed can't be timed afterwards, so the order of the calls matters.
    WaitUntil(holds);
    return Clock::Time() - startTime;
  }

  Handle<KeUISBattleActorInfo> Hud(KTActorType slot) { return manager->GetUIActorInfo(slot); }
  Handle<KeBattleActor> Actor(KTActorType slot) { return manager->GetBattleActor(slot); }
  std::function<bool()> Plays(KTActorType slot, std::string animation) {
    // The slot and name are captured by value because the predicate outlives this call. The actor
    // is looked up anew on each check.
    return [=, this] { return Actor(slot)->SkelAni()->CurrentName(0) == animation; };
  }
  std::function<bool()> HasHP(KTActorType slot, float hp) {
    // The comparison is exact, which suits the whole numbers used here; a value that the life
    // never rests on would not be seen.
    return [=, this] { return Hud(slot)->GetHP() == hp; };
  }
  std::function<bool()> HasEnded() {
    return [this] { return manager->CurrentState() == EBattleState::BattleEnd; };
  }
  // What is shown under a node, by its templates' names.
  static std::vector<std::string> Shown(Handle<Node> root) {
    std::vector<std::string> names;
    for (const Handle<Node> child : root->Children()) {
      // Cuts the name at the first bracket, so "Ally_Avoid(2)" gives "Ally_Avoid". Without a
      // bracket, find returns npos and substr keeps the whole name. Inactive children are left
      // out, and the order is that of the children.
      if (child->IsActive()) names.push_back(child->Name().substr(0, child->Name().find('(')));
    }
    return names;
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    for (const auto line : window->m_BattleLog->GetNode()->Find("Lines")->GetAllInChildren<Text>()) {
      lines.push_back(line->PlainText());
    }
    return lines;
  }

  // A team's final state in a form that == can compare: life, mana, damage record and whether it
  // is dead for each fighter, plus the team's total damage in 64 bits.
  struct Outcome {
    std::vector<std::tuple<float, std::int64_t, std::int64_t, bool>> slots;
    std::int64_t damage = 0;

    bool operator==(const Outcome&) const = default;
  };
  Outcome OutcomeOf(EBattleTeam team) {
    Outcome outcome;
    for (const Handle<KeUISBattleActorInfo> hud : window->Infos(team)) {
      // An empty slot has a panel but no actor. It is left out, so slots can be shorter than the
      // team's row of panels.
      if (!hud->BattleActor()) continue;
      outcome.slots.emplace_back(hud->GetHP(), hud->GetMP(), hud->GetDamageRecord(), hud->BattleActor()->isDead());
      outcome.damage += hud->GetDamageRecord();
    }
    return outcome;
  }

  Handle<KeUIBattle> window;
  Handle<KeBattleManager> manager;
  double startTime = 0;
};

// Each step runs on the first frame at or after its time, and those due together on successive frames.
MATCHER_P(IsAt, seconds, "") { return arg > seconds - 0.005 && arg < seconds + 0.055; }

class SeededPlayback : public BattlePlayback, public testing::WithParamInterface<int> {};
// Each parameter covers six seeds from its own value on, so 0, 6 and 12 together run seeds 0 to 17
// without overlap.
INSTANTIATE_TEST_SUITE_P(Battle, SeededPlayback, testing::Values(0, 6, 12));

TEST_P(SeededPlayback, PlayingAndSkippingEndAsTheRecordDoes) {
  // Listens for the whole test, so a warning logged during loading, play or skipping fails it and
  // shows the line.
  const LogListener missingAssets(
      [](LogLevel level, std::string_view line) { EXPECT_NE(level, LogLevel::Warning) << line; });
  for (int seed = GetParam(); seed < GetParam() + 6; ++seed) {
    SCOPED_TRACE(seed);
    const Ref<BattleStartProto> record = Simulated(seed);
    // The expected life is worked out from the record alone, starting at life_play, so it doesn't
    // depend on the playback being tested.
    std::map<KTActorType, float> life;
    for (const auto& side : {record->ally_list, record->enemy_list}) {
      for (const auto& entry : side) life[entry->actor_type] = entry->life_play;
    }
    for (const auto& turn : record->battle_turns) {
      for (const auto& action : turn->battle_action_list) {
        // The sum may go below zero here and is clamped just once, at the comparison: 30 life less
        // a hit of 50 gives -20, which is checked as 0.
        for (const auto& hit : TargetsOf(*action)) life[hit->actor_type] += hit->life_heal - hit->life_dmg;
      }
    }

    Open(record);
    RunTo(EBattleState::BattleEnd);
    const Outcome allies = OutcomeOf(EBattleTeam::Ally);
    const Outcome enemies = OutcomeOf(EBattleTeam::Enemy);
    EXPECT_EQ(allies.damage, record->ally_attack_damage_sum);
    EXPECT_EQ(enemies.damage, record->enemy_attack_damage_sum);
    for (const auto& [slot, left] : life) EXPECT_EQ(Hud(slot)->GetHP(), std::max(left, 0.0f)) << int(slot);

    // Part of the way in, so that some damage has been counted already.
    Open(record);
    RunTo(EBattleState::InBattle);
    // The skip comes later with each seed: at once for seed 0, and after 255 ticks or 12.75
    // seconds for seed 17.
    for (int frame = 0; frame < seed * 15; ++frame) MainLoop::Tick(0.05);
    Tap("Skip");
    ASSERT_EQ(manager->CurrentState(), EBattleState::BattleEnd);
    // Damage shown before the tap must be counted once, neither lost nor added again by the skip,
    // for the totals to match the full playback.
    EXPECT_EQ(OutcomeOf(EBattleTeam::Ally), allies);
    EXPECT_EQ(OutcomeOf(EBattleTeam::Enemy), enemies);
    EXPECT_FALSE(Visible("Skip"));
  }
}

TEST_F(BattlePlayback, AJumpKeepsItsTimes) {
  *KeTableManager::Instance().SkillActiveShow()[4] = {.HitTime = {0.2f, 0.3f},
                                                      .IdleTime = 0.3f,
                                                      .MoveTime = 0.4f,
                                                      .ReturnTime = 0.4f,
                                                      .LandingTime = 0.1f,
                                                      .AtkEndTime = 1,
                                                      .HitEffectTime = 0.5f};
  const BattleTargetProto hit{.actor_type = Enemy2, .life_dmg = 100};
  Begin(OneTurn({Action(Ally1, kTwoSlashes, {{hit}, {hit}})}));
  // Taken before the jump, to compare with where the fighter stands after the way back.
  const Vec2 home = Actor(Ally1)->Position();

  // A turn opens with a second for its banner.
  EXPECT_THAT(When([&] { return Hud(Ally1)->GetMP() == 90; }), IsAt(1.0));
  // The banner's 1.0 plus IdleTime 0.3. MoveTime then puts the landing at 1.7, and LandingTime the
  // attack at 1.8.
  EXPECT_THAT(When(Plays(Ally1, "Jump_Attack_W")), IsAt(1.3));
  EXPECT_THAT(When(Plays(Ally1, "Landing_W")), IsAt(1.7));
  // The attacker stops one and a half field units short of its target, on the allies' side.
  EXPECT_TRUE(HasArrived(Actor(Ally1)->Position(), Actor(Enemy2)->Position() - Vec2{1.5f * kFieldUnit, 0}));
  // Just in front of the second enemy, whom two stand behind.
  EXPECT_EQ(Actor(Ally1)->CurrentSort(), 11);
  EXPECT_THAT(When(Plays(Ally1, "Skill_Range_W")), IsAt(1.8));
  // The hit times add up: the attack starts at 1.8, so the first hit falls at 1.8 + 0.2 = 2.0 and
  // the second 0.3 later, at 2.3.
  EXPECT_THAT(When(HasHP(Enemy2, 1400)), IsAt(2.0));
  EXPECT_TRUE(Plays(Enemy2, "Damage")());
  EXPECT_THAT(When(HasHP(Enemy2, 1300)), IsAt(2.3));
  // AtkEndTime counts from the start of the attack, not from the last hit: 1.8 + 1 = 2.8.
  EXPECT_THAT(When(Plays(Ally1, "Jump_Return_W")), IsAt(2.8));
  EXPECT_THAT(When(HasEnded()), IsAt(3.9));
  EXPECT_TRUE(HasArrived(Actor(Ally1)->Position(), home));
}

TEST_F(BattlePlayback, ProjectilesLeaveAheadOfTheirHitsAndDelayTheWayBack) {
  *KeTableManager::Instance().SkillActiveShow()[7] = {
      .HitTime = {0.5f, 0.5f}, .IdleTime = 0.3f, .MoveTime = 0.4f, .AtkEndTime = 1, .ProjectileTime = 0.25f};
  const BattleTargetProto hit{.actor_type = Enemy1, .life_dmg = 100};
  Begin(OneTurn({Action(Ally3, kTwoArrows, {{hit}, {hit}})}));
  // Projectiles are looked for under the root that also carries the damage texts.
  const auto isFlying = [&] { return bool(window->m_trDamageTextRoot->GetInChildren<KeBattleProjectile>()); };

  // The attack starts at 1 + 0.3 + 0.4 = 1.7 and its first hit falls at 2.2. The projectile leaves
  // ProjectileTime earlier, at 2.2 - 0.25 = 1.95.
  EXPECT_THAT(When(isFlying), IsAt(1.95));
  EXPECT_THAT(When(HasHP(Enemy1, 1400)), IsAt(2.2));
  // Gives the first projectile time to go; one still under the root would satisfy isFlying at once
  // and spoil the next time.
  Step(0.1);
  EXPECT_THAT(When(isFlying), IsAt(2.45));
  EXPECT_THAT(When(HasHP(Enemy1, 1300)), IsAt(2.7));
  // AtkEndTime alone would give 1.7 + 1 = 2.7; the way back is expected half a second after that.
  EXPECT_THAT(When(Plays(Ally3, "Move_Battle_A")), IsAt(3.2));
}

TEST_F(BattlePlayback, OnlyAlliesHaveCutInsAndABossFallsWithOne) {
  Begin(OneTurn({Action(Enemy1, kCutInSkill, {{{.actor_type = Ally1, .life_dmg = 1}}}),
                 Action(Ally1, kCutInSkill, {{{.actor_type = Enemy3, .life_dmg = 1500, .dead = true}}})}));
  WaitUntil([&] { return !Shown(window->m_trCutInRoot).empty(); });
  // The enemy's action comes first with the same skill. Its 1 damage has already landed when a
  // cut-in first appears, so that cut-in belongs to the ally.
  EXPECT_EQ(Hud(Ally1)->GetHP(), 1499);
  EXPECT_EQ(Actor(Enemy3)->CurrentSort(), 105);
  // Back in its own place, in front of three.
  EXPECT_EQ(Actor(Enemy1)->CurrentSort(), 15);

  // When returns the time since startTime, so adding it moves startTime to the present. The end
  // below is thus measured from the blow that felled the boss.
  startTime += When(HasHP(Enemy3, 0));
  Frame();
  EXPECT_THAT(Shown(window->m_trCutInRoot), ElementsAre("Battle_CutIn_Calmed"));
  EXPECT_THAT(When(HasEnded()), testing::DoubleNear(1.05 + 1.2, 0.05));
  EXPECT_FALSE(Hud(Enemy3)->isVisibility());
}

// However much life it had, a fallen fighter's number reads 0 before its panel hides.
TEST_F(BattlePlayback, AFallenFightersLifeReachesZeroWhileItIsShown) {
  for (const float life : {40.0f, 1500.0f}) {
    SCOPED_TRACE(life);
    auto record = OneTurn({Action(Ally1, kSlash, {{{.actor_type = Enemy1, .life_dmg = life, .dead = true}}})});
    // Life is set equal to the damage, so the one hit brings the fighter to exactly 0.
    record->enemy_list.front()->life = record->enemy_list.front()->life_play = life;
    Begin(record);
    const Handle<KeUISBattleActorInfo> hud = Hud(Enemy1);
    const Handle<Text> label = hud->GetNode()->Find("Info/Panel/Life/Text")->Get<Text>();
    WaitUntil(HasHP(Enemy1, 0));
    std::string last;
    for (int frame = 0; frame < 600 && hud->isVisibility(); ++frame) {
      // Read before the frame runs, so after the loop last holds the text from the final frame on
      // which the panel was still visible.
      last = label->PlainText();
      Frame();
    }
    EXPECT_FALSE(hud->isVisibility());
    EXPECT_EQ(last, "0");
  }
}

// Each case plays a single hit by the first ally and compares the texts that pop up and the log
// lines it leaves.
TEST_F(BattlePlayback, EachKindOfHitHasItsTextsAndLines) {
  struct Case {
    BattleTargetProto hit;
    std::vector<std::string> texts;
    std::vector<std::string> lines;
  };
  const std::string enemy = GetCharName(kSnail);
  const auto buff = KeTableManager::Instance().Buff()[5];
  // Fractions are cut, not rounded: 1200.7 reads 1,200 and 30.9 reads 30. Buff 777 adds nothing
  // whether it stands before or after 5. With damage the buff's name joins the damage line;
  // without it the buff gets a line of its own and its description. A hit on the empty sixth slot
  // leaves no trace.
  const Case cases[] = {
      {{Enemy1, AtkType::CRITICAL, 1200.7f, 0, 30.9f},
       {"Ally_DamageLife_Cri", "Ally_DamageMana_Cri"},
       {"Critical! " + enemy + " takes 1,200 damage.", "Critical! " + enemy + " takes 30 damage."}},
      {{.actor_type = Enemy1, .mana_dmg = 5, .is_attk_atk = true}, {"Ally_DamageMana_Attr"}, {}},
      {{.actor_type = Enemy1, .atk_type = AtkType::AVOID}, {"Ally_Avoid"}, {}},
      {{.actor_type = Enemy1, .life_heal = 7, .is_attk_atk = true}, {"Ally_HealLife"}, {enemy + " recovers 7."}},
      {{.actor_type = Ally1, .life_dmg = 9}, {"Ally_Reflect"}, {"Pip takes 9 damage."}},
      {{.actor_type = Enemy1, .life_dmg = 9, .apply_buff_list = {5, 777}},
       {"Ally_DamageLife"},
       {enemy + " takes 9 damage. " + GetString(buff->Name)}},
      {{.actor_type = Enemy1, .apply_buff_list = {777, 5}},
       {},
       {enemy + " is under " + GetString(buff->Name) + ".", GetString(buff->Desc)}},
      {{.actor_type = Enemy6, .life_dmg = 9, .dead = true}, {}, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.hit.ToString());
    Begin(OneTurn({Action(Ally1, kSlash, {{each.hit}})}));
    Step(1.9);
    std::vector<std::string> texts = Shown(window->m_trDamageTextRoot);
    // The attribute text is dropped from the list, so the cases needn't say whether it accompanies
    // a hit.
    std::erase(texts, "Ally_Attr");
    EXPECT_EQ(texts, each.texts);
    const std::vector<std::string> lines = LogLines();
    // The first three lines are there before the hit's own and are not compared.
    EXPECT_EQ(std::vector(lines.begin() + 3, lines.end()), each.lines);
  }
}

// Her daughter goes by her own name, whatever her job and looks; a partner's daughter after her, by the job.
TEST_F(BattlePlayback, HerDaughterGoesByHerNameAndAPartnersByTheJob) {
  constexpr int kDaughter = 1, kDawnKnight = 7, kAcornArcherLooks = 2;
  const std::string name = test::LogIn().User->DaughterName.Value();
  const auto record = OneTurn({Action(Ally1, kSlash,
                                      {{BattleTargetProto{.actor_type = Ally1, .life_dmg = 9},
                                        BattleTargetProto{.actor_type = Ally3, .life_dmg = 8}}})});
  const auto daughter = [](KTActorType slot) {
    return Share(EntryProto{.actor_type = slot,
                            .char_id = kDaughter,
                            .avatar_id = kAcornArcherLooks,
                            .life = 2000,
                            .life_play = 1500,
                            .mana = 100,
                            .job = kDawnKnight});
  };
  record->ally_list[0] = daughter(Ally1);
  record->ally_list[2] = daughter(Ally3);
  Begin(record);
  Step(1.9);
  const std::string knight = GetString(KeTableManager::Instance().Job()[kDawnKnight]->Name);
  // With an empty name the check below would look for " takes 9 damage." and pass on a line that
  // names nobody.
  ASSERT_FALSE(name.empty());
  EXPECT_THAT(LogLines(), Contains(name + " takes 9 damage."));
  EXPECT_THAT(LogLines(), Contains(knight + " takes 8 damage."));
  EXPECT_THAT(LogLines(), Not(Contains(testing::HasSubstr("Acorn Archer"))));
}

TEST_F(BattlePlayback, WhatNamesNoFighterIsPassedOverInPlayAndSkipAlike) {
  // In order: a hit on an empty slot, a hit on a fighter and an empty slot together, an action by
  // an empty slot with an unknown skill, and an action by the turn itself.
  const auto record = OneTurn({Action(Ally1, kSlash, {{{.actor_type = Enemy5, .life_dmg = 50}}}),
                               Action(Ally3, kArrow, {{{.actor_type = Enemy1, .life_dmg = 3e9f}, {Ally2, {}, 40}}}),
                               Action(Ally2, 99999, {{{.actor_type = Enemy2, .life_dmg = 70}}}),
                               Action(TurnStart, 0, {{{.actor_type = Enemy2, .life_dmg = 5}}})});
  Begin(record);
  const Vec2 home = Actor(Ally1)->Position();
  WaitUntil(Plays(Ally1, "Landing_W"));
  // With nobody in the target slot there is nowhere to jump to, so the attacker lands where it
  // stood.
  EXPECT_EQ(Actor(Ally1)->Position(), home);
  EXPECT_FALSE(Actor(Ally2) || Hud(Ally2)->isVisibility());
  // The third slot stands in front of four others.
  EXPECT_EQ(Actor(Ally3)->DefaultSort(), 20);

  RunTo(EBattleState::BattleEnd);
  // The space after the 5 keeps lines such as "takes 50 damage" from matching.
  EXPECT_THAT(LogLines(), Not(Contains(testing::HasSubstr("takes 5 "))));
  // The first pass checks the playback; the loop's last clause then skips, and the second pass
  // expects the same figures again.
  for (int pass = 0; pass < 2; ++pass, manager->BattleSkipProcess()) {
    // The total is beyond what 32 bits can hold. It is exactly the one large hit: the 50 and 40 on
    // empty slots and the 70 and 5 without a living attacker are not counted for the allies.
    EXPECT_EQ(OutcomeOf(EBattleTeam::Ally).damage, 3'000'000'000);
    // The hit isn't marked dead, so the fighter keeps 1 life however large the damage.
    EXPECT_EQ(Hud(Enemy1)->GetHP(), 1);
    // Both hits without a fighter behind them still take life: 1500 - 70 - 5 = 1425.
    EXPECT_EQ(Hud(Enemy2)->GetHP(), 1425);
  }
}

TEST_F(BattlePlayback, AnUnplayableRecordGoesToTheEnd) {
  // Pairs a piece of the expected error with the change that causes it. One bad entry is enough,
  // even where the rest of the record can be played, as with the empty turn after a good one.
  const std::pair<const char*, void (*)(BattleStartProto&)> faults[] = {
      {"7 fighters for 6 slots", [](auto& record) { record.ally_list.resize(7, record.ally_list[0]); }},
      {"no turns", [](auto& record) { record.battle_turns.clear(); }},
      {"an empty turn", [](auto& record) { record.battle_turns.push_back(MakeRef<BattleTurnProto>()); }},
      {"incomplete", [](auto& record) { record.battle_turns[0]->battle_action_list[0]->atk_list.emplace_back(); }},
      {"skill 5", [](auto& record) { record.battle_turns[0]->battle_action_list[0]->skill_id = 5; }},
      {"character 77", [](auto& record) { record.enemy_list[1]->char_id = 77; }},
  };
  // Builds a new record on each call, so the faults don't pile up from one round to the next.
  const auto sound = [] { return OneTurn({Action(Ally1, kSlash, {{{.actor_type = Enemy1, .life_dmg = 50}}})}); };
  for (const auto& [error, damage] : faults) {
    test::ExpectError(error);
    const auto record = sound();
    damage(*record);
    Open(record);
    Step(0.2);
    EXPECT_TRUE(HasEnded()()) << error;
    // Skipping has to cope with a record that was refused as well.
    manager->BattleSkipProcess();
  }
  // A good record still plays after the refused ones.
  Begin(sound());
  WaitUntil(HasHP(Enemy1, 1450));
}

TEST_F(BattlePlayback, LoadingGoesOnAfterTheWindowWasHidden) {
  Open(OneTurn({Action(Ally1, kSlash, {})}));
  window->SetVisibility(false);
  Step(0.5);
  window->SetVisibility(true);
  RunTo(EBattleState::InBattle);
  // Six places less the empty second ally slot make five actors, so none was lost or loaded twice
  // while the window was hidden.
  EXPECT_EQ(window->GetNode()->GetAllInChildren<KeBattleActor>().Count(), 5);
}

TEST_F(BattlePlayback, TheStrongestBuffShowsItsEffectAndThePopupsListThemAll) {
  constexpr int kUp = 1, kShield = 2, kStun = 7, kPassive = 9;
  constexpr int kTextNoBuffs = 9008017;
  Begin(OneTurn(
      {Action(Ally1, kSlash, {{{.actor_type = Ally3, .apply_buff_list = {kUp, kStun, kPassive, kShield, kUp}}}}),
       Action(Ally1, kSlash, {{{.actor_type = Ally3, .del_buf_list = {kShield, 4}}}}),
       Action(Ally1, kTwoSlashes, {})}));
  Tap("OnBtnBuffInfo");
  const Handle<Node> popup = Wait("PopUp_BuffState_Info");
  const auto listed = [&] { return popup->GetAllInChildren<KeUISBuffIcon>().Count(); };
  // Five ids were applied but three icons appear: the repeated kUp counts once and kPassive is not
  // listed.
  WaitUntil([&] { return listed() == 3; });
  // The fighters without any say so, in place of an empty box.
  Wait(GetString(kTextNoBuffs));
  EXPECT_THAT(manager->GetCurrentBuffAlly(0)[0].BuffKeeps, ElementsAre(kShield, kUp, kStun));
  // The stun shows beside the shield, while kUp is held but has no effect on screen until the
  // shield goes.
  EXPECT_THAT(Shown(Actor(Ally3)->m_trSkelFxRoot), ElementsAre("Fx_Buff_Stun", "Fx_Buff_Shield"));
  EXPECT_THAT(Shown(Actor(Ally3)->m_trSkelShadowRoot), Not(Contains("Fx_Buff_Up")));

  // The second action takes the shield away; 4 is not among the buffs held and changes nothing.
  // kUp and kStun remain.
  WaitUntil([&] { return listed() == 2; });
  EXPECT_THAT(Shown(Actor(Ally3)->m_trSkelFxRoot), ElementsAre("Fx_Buff_Stun"));
  EXPECT_THAT(Shown(Actor(Ally3)->m_trSkelShadowRoot), Contains("Fx_Buff_Up"));
  Step(0.1);
  Tap("PopUp_BuffState_Info/Com_Icon_Buff");
  Wait(GetString(KeTableManager::Instance().Buff()[kStun]->Desc));

  WaitUntil(HasEnded());
  // The popups opened above must not outlast the battle.
  EXPECT_FALSE(Ui().CurrentWindowInNotice());
}

TEST_F(BattlePlayback, TheFastSpeedUnlocksAfterItsStageAndEndsWithTheWindow) {
  const auto record = OneTurn({Action(Ally1, kSlash, {})});
  Begin(record);
  Tap("OnBtnFastBattle");
  const Ref<KeUserData> user = test::LogIn().User;
  user->ClearHuntId.Set(1);
  Tap("OnBtnFastBattle");
  EXPECT_EQ(Clock::TimeScale(), 1);

  // The faster speed is expected once ClearHuntId reaches 2; at 1 the tap leaves the scale at 1.
  user->ClearHuntId.Set(2);
  Tap("OnBtnFastBattle");
  EXPECT_EQ(Clock::TimeScale(), 1.5f);
  Back();
  EXPECT_TRUE(window->IsOpened());
  window->Close();
  // The time scale belongs to the whole clock, so closing the window has to put it back. The
  // choice itself is remembered, and the next battle opens at 1.5 again.
  EXPECT_EQ(Clock::TimeScale(), 1);
  Open(record);
  EXPECT_EQ(Clock::TimeScale(), 1.5f);
}

TEST_F(BattlePlayback, TheLogKeepsItsLastLinesCountsDownAndResizes) {
  Open(OneTurn({Action(Ally1, kSlash, {})}));
  RunTo(EBattleState::BattleEnd);
  const Handle<KeUISBattleLog> log = window->m_BattleLog;
  for (int line = 1; line <= 100; ++line) log->AddTextLog(std::to_string(line));
  // A hundred lines were added and the first of them has gone, along with the battle's own: the
  // oldest lines make room for new ones.
  EXPECT_EQ(LogLines().front(), "2");
  Wait("100");

  log->SetWaitingMessage(3, BattleResult::TURN_OVER_LOSE);
  Step(1.1);
  // After 1.1 of the 3 seconds, 1.9 are left, which is shown rounded up to 2.
  EXPECT_EQ(LogLines().back(), "The next fight starts in 2s.");
  Step(2);
  // The countdown rewrites its own line, so "100" still stands right before it. The span points
  // into a temporary vector that lives until the end of this statement and must not be kept
  // longer.
  EXPECT_THAT(std::span<const std::string>(LogLines()).last(2), ElementsAre("100", "The next fight starts in 0s."));
  EXPECT_TRUE(Visible("The enemy ran away"));
  Step(0.3);
  EXPECT_FALSE(Visible("The enemy ran away"));

  // The size set by dragging has to survive folding: the first tap shrinks the log to 126 and the
  // second brings back 970.
  Drag("Grip", {0, 800});
  Tap("OnBtnBattleLog");
  EXPECT_EQ(log->GetNode()->Size().y, 126);
  Tap("OnBtnBattleLog");
  EXPECT_EQ(log->GetNode()->Size().y, 970);
}

TEST_F(BattlePlayback, TheWaitingPopupCountsRealSecondsAndIgnoresTheBackKey) {
  const auto open = [](float seconds) {
    const auto popup = Ui().OpenPopup<KeUIBattleWait>("Battle/PopUp_Battle_Wait");
    popup->SetWaitTime(seconds);
    return popup;
  };
  // At double speed, a popup that counted the scaled clock would close in about half the real
  // time, which the bounds below would catch.
  Clock::SetTimeScale(2);
  const Handle<KeUIBattleWait> popup = open(2.4f);
  Wait("Please wait 2s");
  Back();
  // Begin is not called here, so startTime is still 0 and When gives the clock's own reading.
  // Halving it turns time at scale 2 into real seconds.
  EXPECT_THAT(When([&] { return !popup->IsOpened(); }) / 2, testing::DoubleNear(3, 0.2));

  // A wait of zero closes the popup by itself almost at once.
  open(0);
  Step(0.1);
  EXPECT_FALSE(Ui().FindByClass<KeUIBattleWait>());
}

}  // namespace
}  // namespace kest
