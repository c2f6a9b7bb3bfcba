/*
 * Assembles a battle record by hand, or takes a stored one, and feeds it to the hunt's own battle
 * code. The manager holds the choices; the load state reads them when it starts, turns them into a
 * record, and hands that record to the data manager and the battle manager before it loads.
 * Fighters have to be created before the turn is built, because targets are picked from the list
 * of created fighters. The window reads the running battle back from the manager, and fills in
 * background and title from the tables when no user data is there.
 */
#include "content/hunt/test_bed_battle.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle_history.h"
#include "battle/window/battle_window.h"
#include "core/debug.h"
#include "core/utils/transform_utils.h"
#include "data/data_manager.h"
#include "engine/scene/bindings.h"
#include "engine/text/format.h"
#include "protocol/battle_guild/hunt.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/hunt_tables.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

using enum KTActorType;

constexpr int kDefaultSkill = 101;
constexpr int kDefaultAlly = 1010;
constexpr int kDefaultEnemy = 4205;
constexpr int kDefaultFighters = 2;

// Nobody falls and nobody runs dry, so the skill can be watched again and again.
constexpr float kEndlessLife = 9999;
constexpr float kEndlessMana = 9999;

// The first four are compared with a skill row's Side, kTargetWholeSide with its Target.
constexpr int kSideOwnTeam = 1;
constexpr int kSideOtherTeam = 2;
constexpr int kSideEveryone = 3;
constexpr int kSideOwnerOnly = 4;
constexpr int kTargetWholeSide = 2;
constexpr int kWholeSide = 6;
constexpr int kTeamSpread = 20;

constexpr int kPlayTime = 99;
constexpr int kMaxTurn = 99;
constexpr int kStage = 3;
constexpr int kBattleSet = 503;

// The 12 leaves room for 11 characters and the terminator, so a longer name here does not compile.
constexpr char kHiddenChildren[][12] = {"AutoReward", "Menu_Bot"};
constexpr char kPlayersBar[] = "Menu_Top";

// Positions count from 0, so AllyAt(0) is Ally1 and AllyAt(1) the value after it. This relies on
// the enum numbering the fighters of a side in a row.
KTActorType AllyAt(int position) { return static_cast<KTActorType>(static_cast<int>(Ally1) + position); }
KTActorType EnemyAt(int position) { return static_cast<KTActorType>(static_cast<int>(Enemy1) + position); }

// TurnStart entries are passed over, since they are not a fighter's move. With a TurnStart entry
// first and Ally1's skill 101 second, the result is 101; a record without such a move gives 0.
int FirstSkill(const BattleStartProto& record) {
  for (const auto& turn : record.battle_turns) {
    for (const auto& action : turn->battle_action_list) {
      if (action->actor_type != TurnStart) return action->skill_id;
    }
  }
  return 0;
}

}  // namespace

std::string KeTestBedBattleManager::GetBattleLogPath() const {
  // The member pointer serves as the predicate, so the search stops at the first entry whose `use`
  // is true. StoredBattle takes the empty string as the sign to read the last battle instead.
  const auto chosen = std::ranges::find_if(_logFiles, &TestBedBattleSelector::use);
  return chosen == _logFiles.end() ? std::string() : chosen->filePath;
}

void KeTestBedBattleManager::CreateStates() {
  InitTestBed();
  AddHuntStates(std::make_unique<KeTestBedBattleStateLoad>());
}

// Overwrites whatever skill and fighters were set before the states were created, so a choice of
// one's own has to be made afterwards. UseJsonFile and the list of log files are left as they are.
void KeTestBedBattleManager::InitTestBed() {
  _skillID = kDefaultSkill;
  _allyChars = List<TestBedChar>(kDefaultFighters, {.charID = kDefaultAlly});
  _enemyChars = List<TestBedChar>(kDefaultFighters, {.charID = kDefaultEnemy});
}

void KeTestBedBattleStateLoad::DoStart() {
  // Looked up at the first start and kept for later ones.
  if (!_battleMngr) _battleMngr = m_BattleManager.As<KeTestBedBattleManager>();
  Ref<BattleStartProto> record;
  if (_battleMngr->UseJsonFile) {
    record = StoredBattle();
  } else {
    // Has to come before the turn is built: BuildTargets walks _allActorList, and BuildBattleStart
    // copies the two fighter lists that are filled here.
    CreateChars(_battleMngr->AllyChars(), _battleMngr->EnemyChars());
    const int skill = _battleMngr->SkillID();
    record = BuildBattleStart(BuildTurn(1, BuildAction(Ally1, skill, BuildBattleAtk(Ally1, skill))));
  }
  // The hunt's end state finds the running battle there.
  KeDataManager::Instance().MainBattleRes = BuildBattStartRes(record);
  _battleMngr->InitBattle(record);
  LoadBattleState();
}

Ref<BattleStartProto> KeTestBedBattleStateLoad::StoredBattle() const {
  const std::string path = _battleMngr->GetBattleLogPath();
  return path.empty() ? KeBattleHistoryReader::ReadLastBattle() : KeBattleHistoryReader::Read(path);
}

void KeTestBedBattleStateLoad::CreateChars(const List<TestBedChar>& allyCharList,
                                           const List<TestBedChar>& enemyCharList) {
  // The lists outlive one start, so without clearing them a second start would add the same
  // fighters again.
  _allActorList.clear();
  _allyList.clear();
  for (int p = 0; p < allyCharList.Count(); ++p) {
    // An empty slot is skipped but still counts as a position: character ids {1010, 0, 1010} give
    // AllyAt(0) and AllyAt(2), and nobody moves up.
    if (allyCharList[p].charID < 1) continue;
    _allyList.push_back(BuildChar(AllyAt(p), allyCharList[p].charID, allyCharList[p].avatarID));
    _allActorList.push_back(AllyAt(p));
  }
  _enemyList.clear();
  for (int p = 0; p < enemyCharList.Count(); ++p) {
    if (enemyCharList[p].charID < 1) continue;
    _enemyList.push_back(BuildChar(EnemyAt(p), enemyCharList[p].charID, enemyCharList[p].avatarID));
    _allActorList.push_back(EnemyAt(p));
  }
}

// A character without a stat row is still built, with job 0. Life and life_play start equal, so
// the fighter enters unhurt.
Ref<EntryProto> KeTestBedBattleStateLoad::BuildChar(KTActorType actor, int charID, int avatarID) {
  const auto stat = KeTableManager::Instance().CharStat().GetDataByCharId(charID);
  return Share(EntryProto{.actor_type = actor,
                          .char_id = charID,
                          .avatar_id = avatarID,
                          .lv = 1,
                          .life = kEndlessLife,
                          .life_play = kEndlessLife,
                          .mana = kEndlessMana,
                          .battle_point = 0,
                          .job = stat ? stat->Job : 0});
}

// An unknown skill is logged and gives an attack to which no targets were added; the battle is
// built all the same, and BuildAction then sets its mana cost to 0.
Ref<BattleAtkProto> KeTestBedBattleStateLoad::BuildBattleAtk(KTActorType actor, int skillID) const {
  const auto atk = MakeRef<BattleAtkProto>();
  if (const auto skill = KeTableManager::Instance().SklAct()[skillID]) {
    atk->target_list = BuildTargets(*skill, actor);
  } else {
    KeDebug::LogError(Format("The test bed has no skill {0}", skillID));
  }
  return atk;
}

List<Ref<BattleTargetProto>> KeTestBedBattleStateLoad::BuildTargets(const KeTableSklActData& skill,
                                                                    KTActorType owner) const {
  const auto buff = KeTableManager::Instance().SkillActiveBuff()[skill.Buff];
  List<Ref<BattleTargetProto>> targets;
  for (const KTActorType actor : GetTargetActorTypes(skill, owner, buff.Get())) {
    const bool isOwner = actor == owner;
    // The owner takes the row's UserBuff and anyone else its TargetBuff, teammates included.
    // Without a buff row the id is 0, and BuildTarget still puts that 0 in the list as its one
    // entry.
    const int buffID = !buff ? 0 : isOwner ? buff->UserBuff : buff->TargetBuff;
    targets.push_back(BuildTarget(actor, isOwner ? AtkType::EFFECT : AtkType::HIT, buffID));
  }
  return targets;
}

// Picks targets in the order of _allActorList, so allies come before enemies and lower positions
// before higher ones. A Side outside the four known values matches nobody, which leaves at most
// the owner added at the end.
List<KTActorType> KeTestBedBattleStateLoad::GetTargetActorTypes(const KeTableSklActData& skill, KTActorType owner,
                                                                const KeTableSklActBuffData* buff) const {
  List<KTActorType> actors;
  if (skill.Side == kSideOwnerOnly) {
    actors.push_back(owner);
  } else if (skill.Side == kSideEveryone) {
    actors = _allActorList;
  } else {
    // The limit is the larger of the target rule and the number of Atk entries. A single-target
    // skill with three entries may reach max(1, 3) = 3 fighters, one for the whole side max(6, 3)
    // = 6; fewer are returned when the side is smaller.
    const int limit = std::max(skill.Target == kTargetWholeSide ? kWholeSide : 1, static_cast<int>(skill.Atk.size()));
    for (const KTActorType actor : _allActorList) {
      if (actors.Count() >= limit) break;
      const bool sameTeam = IsSameTeam(actor, owner);
      if ((skill.Side == kSideOwnTeam && sameTeam) || (skill.Side == kSideOtherTeam && !sameTeam)) {
        actors.push_back(actor);
      }
    }
  }
  // Comes after the limit, so the owner can be one more than it allows: Ally1 striking one enemy
  // with a UserBuff gives {Enemy1, Ally1}. The Contains check keeps an owner who is already a
  // target from being listed twice.
  if (buff && buff->UserBuff > 0 && !actors.Contains(owner)) actors.push_back(owner);
  return actors;
}

// Compares the enum's numbers: two actors fewer than 20 apart count as one team, so a fighter is
// on its own team too. Renumbering KTActorType can change the answer.
bool KeTestBedBattleStateLoad::IsSameTeam(KTActorType a, KTActorType b) {
  return std::abs(static_cast<int>(a) - static_cast<int>(b)) < kTeamSpread;
}

Ref<BattleTargetProto> KeTestBedBattleStateLoad::BuildTarget(KTActorType actor, AtkType atk, int buffID) {
  return Share(BattleTargetProto{.actor_type = actor, .atk_type = atk, .apply_buff_list = {buffID}});
}

Ref<BattleActionProto> KeTestBedBattleStateLoad::BuildAction(KTActorType actor, int skillID, Ref<BattleAtkProto> atk) {
  const auto skill = KeTableManager::Instance().SklAct()[skillID];
  return Share(BattleActionProto{.actor_type = actor,
                                 .skill_id = skillID,
                                 .mana = skill ? static_cast<float>(skill->Mana) : 0,
                                 .atk_list = {std::move(atk)}});
}

Ref<BattleTurnProto> KeTestBedBattleStateLoad::BuildTurn(int turn, Ref<BattleActionProto> action) {
  return Share(BattleTurnProto{.turn = turn, .battle_action_list = {std::move(action)}});
}

Ref<BattleStartProto> KeTestBedBattleStateLoad::BuildBattleStart(Ref<BattleTurnProto> turn) const {
  return Share(BattleStartProto{.battle_type = BattleType::NORMAL_BATTLE,
                                .battle_result = BattleResult::WIN,
                                .play_time = kPlayTime,
                                .max_turn = kMaxTurn,
                                .ally_list = _allyList,
                                .enemy_list = _enemyList,
                                .battle_turns = {std::move(turn)},
                                .meta_id = kStage,
                                .btl_set_id = kBattleSet,
                                .ally_attack_damage_sum = 0,
                                .enemy_attack_damage_sum = 0});
}

Ref<HuntBattleStartRes> KeTestBedBattleStateLoad::BuildBattStartRes(Ref<BattleStartProto> record) {
  return Share(
      HuntBattleStartRes{.battle_start = std::move(record), .hunt_statistics = MakeRef<HuntStatisticsProto>()});
}

KEST_REGISTER(KeUITestBedBattle, KeUIMainBattle) {}

void KeUITestBedBattle::OnStart() {
  KeUIMainBattle::OnStart();
  // Runs after the base start and searches at any depth; a name that is not found is skipped.
  for (const char* name : kHiddenChildren) {
    if (const Handle<Node> child = KeTransformUtils::FindDeepChild(GetNode(), name)) child->SetActive(false);
  }
}

// The purse and the rates of a player, when there is one.
void KeUITestBedBattle::OnSetupView() {
  if (KeDataManager::Instance().User) return KeUIMainBattle::OnSetupView();
  SetActiveIfAny(KeTransformUtils::FindDeepChild(GetNode(), kPlayersBar), false);
}

// Goes from the battle's meta_id to its hunt row, then to the group, whose Bg is the picture. A
// built battle carries kStage, a stored one its own id. If a row is missing, the background stays
// as it was.
void KeUITestBedBattle::LoadBackground() {
  if (KeDataManager::Instance().User) return KeUIMainBattle::LoadBackground();
  const KeTableSet& tables = KeTableManager::Instance();
  const auto stage = tables.Hunt()[m_BattleManager->BattleInfo()->meta_id];
  if (const auto ground = stage ? tables.HuntGroup()[stage->Grp] : nullptr) SetBackground(ground->Bg);
}

void KeUITestBedBattle::UpdateStageInfo() {
  if (KeDataManager::Instance().User) return KeUIMainBattle::UpdateStageInfo();
  // Calls the grandparent on purpose, because KeUIMainBattle's version is for the case with a
  // player.
  KeUIBattle::UpdateStageInfo();
  const auto skill = KeTableManager::Instance().SklAct()[FirstSkill(*m_BattleManager->BattleInfo())];
  ShowStage(skill ? skill->Name : 0);
}

void KeUITestBedBattle::CreateBattleManager() {
  // An existing manager is kept, so a repeated call adds no second simulator object.
  if (m_BattleManager) return;
  m_BattleManager = Node::Create(kSimulatorName)->Add<KeTestBedBattleManager>();
  m_BattleManager->InitManager(this);
}

}  // namespace kest
