/*
 * Checks the battle that the test bed makes up without a server, first as a bare record and then
 * played in its scene. TestBedBuild fills a loader with characters and reads the record it builds,
 * so it needs the sample tables but no window. Characters must be created before a record is
 * built, because the targets are picked from them. TestBed follows the manager round the loop of
 * Load, InBattle and BattleEnd, also with records stored on disk, and BattleHistory covers that
 * storage by itself.
 */
#include "battle/battle_history.h"
#include "battle/field/battle_actor.h"
#include "battle/window/actor_info.h"
#include "content/hunt/test_bed_battle.h"
#include "core/states/game_state_manager.h"
#include "data/data_manager.h"
#include "engine/io/files.h"
#include "engine/render/text.h"
#include "engine/resources/resources.h"
#include "engine/templates/template.h"
#include "protocol/battle_guild/hunt.h"
#include "support/expected_errors.h"
#include "support/sample_tables.h"
#include "support/ui_test.h"
#include "tables/catalogue/skill_rows.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

using enum KTActorType;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Skill ids in the sample tables: 101 strikes one enemy, 102 strikes two and also buffs its user.
constexpr int kDefaultSkill = 101;
constexpr int kSkillWithOwnBuff = 102;

// One target cut down to what the tests compare; the defaulted equality lets ElementsAre match
// whole values.
struct Target {
  KTActorType actor;
  AtkType atk;
  int buff;
  bool operator==(const Target&) const = default;
};

// Reads the first attack of the first action of the first turn, so the record needs at least one
// of each. A target without a buff still has an entry in its buff list, with the value 0, which is
// why the first entry is read unasked.
std::vector<Target> TargetsOf(const BattleStartProto& record) {
  std::vector<Target> targets;
  for (const auto& target : record.battle_turns.at(0)->battle_action_list.at(0)->atk_list.at(0)->target_list) {
    targets.push_back({target->actor_type, target->atk_type, target->apply_buff_list.at(0)});
  }
  return targets;
}

std::vector<KTActorType> ActorsOf(const List<Ref<EntryProto>>& entries) {
  std::vector<KTActorType> actors;
  for (const auto& entry : entries) actors.push_back(entry->actor_type);
  return actors;
}

class TestBedBuild : public testing::Test {
 protected:
  TestBedBuild() { test::LoadSampleTables(); }

  // Nests the parts from the inside out: the attack finds its targets, the action wraps it, then
  // come the turn and the record. Ally1 is the owner throughout, whether or not that slot is
  // filled.
  Ref<BattleStartProto> Build(int skill) {
    return load.BuildBattleStart(
        load.BuildTurn(1, KeTestBedBattleStateLoad::BuildAction(Ally1, skill, load.BuildBattleAtk(Ally1, skill))));
  }
  // Asks for the targets of a skill row made up here, so side and reach can be varied without a
  // table row for each pair.
  List<KTActorType> Targets(int side, int target, const KeTableSklActBuffData* buff = nullptr) {
    KeTableSklActData skill;
    skill.Side = side;
    skill.Target = target;
    skill.Atk = {1};
    return load.GetTargetActorTypes(skill, Ally1, buff);
  }

  KeTestBedBattleStateLoad load;
  // Character id and avatar id for each slot. Both slots of a side hold the same character, so the
  // actor type is what tells them apart.
  const List<TestBedChar> twoAllies{{1010, 0}, {1010, 0}};
  const List<TestBedChar> twoEnemies{{4205, 0}, {4205, 0}};
};

TEST_F(TestBedBuild, TheDefaultsMakeOneUntouchableBlowOfTheFirstAlly) {
  load.CreateChars(twoAllies, twoEnemies);
  const Ref<BattleStartProto> record = Build(kDefaultSkill);

  EXPECT_EQ(record->battle_type, BattleType::NORMAL_BATTLE);
  EXPECT_EQ(record->battle_result, BattleResult::WIN);
  EXPECT_EQ(record->max_turn, 99);
  EXPECT_THAT(ActorsOf(record->ally_list), ElementsAre(Ally1, Ally2));
  EXPECT_THAT(ActorsOf(record->enemy_list), ElementsAre(Enemy1, Enemy2));
  List<Ref<EntryProto>> everyone = record->ally_list;
  everyone.insert(everyone.end(), record->enemy_list.begin(), record->enemy_list.end());
  for (const auto& entry : everyone) {
    // Allies come before Enemy1 in the enum, so one comparison tells the side.
    EXPECT_EQ(entry->char_id, entry->actor_type < Enemy1 ? 1010 : 4205);
    EXPECT_EQ(entry->life, 9999);
    EXPECT_EQ(entry->life_play, 9999);
    EXPECT_EQ(entry->mana, 9999);
  }
  ASSERT_EQ(record->battle_turns.Count(), 1);
  const auto action = record->battle_turns[0]->battle_action_list.at(0);
  EXPECT_EQ(action->actor_type, Ally1);
  EXPECT_EQ(action->skill_id, kDefaultSkill);
  EXPECT_EQ(action->mana, 15);
  // A single blow on the first enemy, which does no harm.
  EXPECT_THAT(TargetsOf(*record), ElementsAre(Target{Enemy1, AtkType::HIT, 0}));
  EXPECT_EQ(action->atk_list[0]->target_list[0]->life_dmg, 0);
}

TEST_F(TestBedBuild, TheSkillsSideAndReachChooseTheTargets) {
  load.CreateChars(twoAllies, twoEnemies);
  EXPECT_THAT(Targets(2, 2), ElementsAre(Enemy1, Enemy2)) << "up to six of the other side";
  EXPECT_THAT(Targets(2, 1), ElementsAre(Enemy1));
  EXPECT_THAT(Targets(1, 2), ElementsAre(Ally1, Ally2)) << "the owner's own side, from the first";
  // Side 3 takes in both sides whole, though the same reach of 1 stops at the first enemy on side
  // 2.
  EXPECT_THAT(Targets(3, 1), ElementsAre(Ally1, Ally2, Enemy1, Enemy2));
  EXPECT_THAT(Targets(4, 2), ElementsAre(Ally1));
  EXPECT_THAT(Targets(5, 2), IsEmpty());

  KeTableSklActBuffData ownBuff;
  ownBuff.UserBuff = 7;
  EXPECT_THAT(Targets(2, 1, &ownBuff), ElementsAre(Enemy1, Ally1)) << "a buff of the owner's brings it in";
  // The owner is already the target on its own side, and the buff must not list it twice.
  EXPECT_THAT(Targets(1, 1, &ownBuff), ElementsAre(Ally1));
}

TEST_F(TestBedBuild, TheOwnerTakesItsBuffAndTheOthersTheirs) {
  load.CreateChars(twoAllies, twoEnemies);
  // Two hits' reach on the enemies, and a buff for the one who strikes.
  EXPECT_THAT(
      TargetsOf(*Build(kSkillWithOwnBuff)),
      ElementsAre(Target{Enemy1, AtkType::HIT, 0}, Target{Enemy2, AtkType::HIT, 0}, Target{Ally1, AtkType::EFFECT, 1}));
}

TEST_F(TestBedBuild, AnEmptySlotIsSkippedNotFilled) {
  // An id of 0 marks an empty slot. The position decides the actor type, so {0, 0} followed by
  // {1010, 3} gives Ally2 with avatar 3 and no Ally1.
  load.CreateChars({{0, 0}, {1010, 3}}, {{4205, 0}, {0, 0}, {4201, 0}});
  const Ref<BattleStartProto> record = Build(kDefaultSkill);
  EXPECT_THAT(ActorsOf(record->ally_list), ElementsAre(Ally2));
  EXPECT_EQ(record->ally_list[0]->avatar_id, 3);
  EXPECT_THAT(ActorsOf(record->enemy_list), ElementsAre(Enemy1, Enemy3));
  EXPECT_THAT(load._allActorList, ElementsAre(Ally2, Enemy1, Enemy3));
  EXPECT_EQ(record->battle_turns[0]->battle_action_list[0]->actor_type, Ally1) << "the action stays the first ally's";
}

// The scene of its own, with the tables but without a player or a server.
class TestBed : public test::UiTest {
 protected:
  TestBed() {
    test::LoadSampleTables();
    Template::Parse(*Resources::Read(Format("Scenes/TestBed{0}", Template::kExtension)), "TestBed.xml")
        ->InstantiateAsScene();
    // The window is tested first because Manager() goes through it.
    WaitUntil([] { return Window() && Manager(); }, "the test bed's window");
  }

  static Handle<KeUITestBedBattle> Window() { return KeUIManager::Instance().FindByClass<KeUITestBedBattle>(); }
  static Handle<KeTestBedBattleManager> Manager() { return Window()->m_BattleManager.As<KeTestBedBattleManager>(); }
  // Returns at once if the manager is already in the state; to see a new round, wait for another
  // state in between.
  void WaitFor(EBattleState state) {
    WaitUntil([&] { return Manager()->CurrentState() == state; }, EnumName(state));
  }
};

TEST_F(TestBed, PlaysTheSkillOverAndOver) {
  EXPECT_EQ(KeGameStateManager::Instance().CurrentState(), EGameState::Battle);
  EXPECT_EQ(Manager()->GetNode()->Name(), KeUITestBedBattle::kSimulatorName);
  EXPECT_FALSE(Visible("Menu_Bot"));
  EXPECT_FALSE(Visible("AutoReward"));

  for (int round = 0; round < 2; ++round) {
    WaitFor(EBattleState::InBattle);
    EXPECT_EQ(KeDataManager::Instance().MainBattleRes->battle_start, Manager()->BattleInfo());
    const Handle<KeBattleActor> first = Manager()->GetBattleActor(Ally1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->CharId(), 1010);
    EXPECT_EQ(Manager()->GetUIActorInfo(Enemy2)->GetHP(), 9999);
    WaitFor(EBattleState::BattleEnd);
    EXPECT_EQ(Manager()->GetUIActorInfo(Enemy1)->GetHP(), 9999) << "the blow harms nobody";
    // Load after BattleEnd shows that the bed starts over by itself, with no tap from the test.
    WaitFor(EBattleState::Load);
  }
}

// The footer's screens ask a server and a player that the bed does not have; they fail, and the battle plays on.
TEST_F(TestBed, TapsAnywhereLeaveItPlaying) {
  test::AllowError("[Net]");
  test::AllowError("an empty KeUserData was used");
  Monkey(400, 7);
  EXPECT_EQ(KeGameStateManager::Instance().CurrentState(), EGameState::Battle);
  // The manager may be InBattle already, and waiting for that alone would not show that a new
  // round began.
  WaitFor(EBattleState::Load);
  WaitFor(EBattleState::InBattle);
}

TEST_F(TestBed, PlaysAStoredBattleAgain) {
  // Writes a battle to the history and returns it for comparison. The two calls below differ in
  // the skill, so the record's text tells which one was read.
  const auto stored = [](int skill) {
    KeTestBedBattleStateLoad load;
    load.CreateChars({{1001, 0}}, {{4201, 0}});
    auto record = load.BuildBattleStart(KeTestBedBattleStateLoad::BuildTurn(
        1, KeTestBedBattleStateLoad::BuildAction(Ally1, skill, load.BuildBattleAtk(Ally1, skill))));
    KeBattleHistoryWriter::Write(*record);
    return record;
  };
  stored(11);
  const Ref<BattleStartProto> last = stored(12);
  // Must be set before the change to Load, which is where the record is picked.
  Manager()->UseJsonFile = true;

  // With no file chosen, the newest.
  Manager()->ChangeState(EBattleState::Load, /*bForce=*/true);
  // The record read from the file is another object, so the texts are compared and not the
  // references.
  EXPECT_EQ(Manager()->BattleInfo()->ToString(), last->ToString());
  WaitFor(EBattleState::InBattle);
  // 1001 comes from the stored record; the bed's own ally is 1010.
  EXPECT_EQ(Manager()->GetBattleActor(Ally1)->CharId(), 1001);

  // A chosen file that cannot be read plays an empty battle, which ends at once.
  Manager()->_logFiles = {{.use = false, .filePath = "unused.json"}, {.use = true, .filePath = "missing.json"}};
  test::ExpectError("missing.json");
  test::ExpectError("cannot be played");
  // The entry with use set is the one chosen, though it stands second.
  EXPECT_EQ(Manager()->GetBattleLogPath(), "missing.json");
  Manager()->ChangeState(EBattleState::Load, /*bForce=*/true);
  EXPECT_THAT(Manager()->BattleInfo()->battle_turns, IsEmpty());
  WaitFor(EBattleState::BattleEnd);
}

// The driver's own data folder, which is removed afterwards.
class BattleHistory : public test::UiTest {};

TEST_F(BattleHistory, KeepsTheNewestRecordsAndReadsThemBack) {
  EXPECT_EQ(KeBattleHistoryReader::ReadLastBattle()->ToString(), BattleStartProto{}.ToString()) << "none yet";
  // Each record carries its number as play_time. With a limit of 10, say, 12 are written, 1 and 2
  // are dropped and 3 to 12 stay, so the first file kept holds 3 and the last battle is 12.
  for (int written = 1; written <= KeBattleHistoryWriter::MaxLogFiles + 2; ++written) {
    KeBattleHistoryWriter::Write(BattleStartProto{.play_time = written});
  }
  const std::vector<std::filesystem::path> kept = ListFiles(KeBattleHistoryWriter::Folder());
  ASSERT_EQ(kept.size(), KeBattleHistoryWriter::MaxLogFiles);
  EXPECT_EQ(KeBattleHistoryReader::Read(kept.front().filename())->play_time, 3) << "the two oldest are gone";
  EXPECT_EQ(KeBattleHistoryReader::ReadLastBattle()->play_time, KeBattleHistoryWriter::MaxLogFiles + 2);

  // The object is never closed. The reader must answer with an empty record, play_time 0, and not
  // with the 4 that stands before the break.
  WriteFile(KeBattleHistoryWriter::Folder() / "torn.json", "{\"play_time\": 4");
  test::ExpectError("cannot be read as a battle");
  EXPECT_EQ(KeBattleHistoryReader::Read("torn.json")->play_time, 0);
}

}  // namespace
}  // namespace kest
