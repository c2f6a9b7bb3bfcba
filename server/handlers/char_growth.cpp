/*
 * Answers the requests that spend materials or currency on a character: star exp from training
 * items, rolled stats from growth potions, and levels of stat tree nodes. A request that spends
 * checks the character, the table rows and the limits first, then pays, changes the record, calls
 * RefreshCharacters and fills the answer, with the item changes taken last. Star exp and tree
 * nodes live on the character herself, while potion growth has its own record in the account. That
 * record can also hold one roll that is not applied yet, until the player accepts it or uses
 * another potion.
 */
#include <algorithm>
#include <array>
#include <map>

#include "engine/text/random.h"
#include "protocol/character_item/stat_tree.h"
#include "protocol/character_item/sub_char_growth.h"
#include "protocol/character_item/sub_char_training.h"
#include "protocol/core/character.h"
#include "server/handler.h"
#include "server/server_rules/characters.h"
#include "server/server_rules/holdings.h"
#include "server/server_rules/stats.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/item_tables.h"

// Star training, growth potions and the stat tree: the ways a character grows by spending materials.
namespace kest::server {
namespace {

// An id without a table row is refused before the account is looked at, and so is a character of
// another type. Code that runs after this may read the table row of the same id without a null
// check, as GrowthCap does.
Ref<CharProto> NeedSubChar(const Reading& call, int charId) {
  const auto row = Need(call.tables.Character()[charId], KTResult::BadCharMetaId);
  Require(row->Type == CharType::CT_CHAR_SUB, KTResult::KTR_INVALID_CHAR_TYPE);
  return NeedChar(call, charId);
}

// --- Star training ---

struct Luck {
  LuckyGradeType grade;
  // The share of rolls that this grade takes by itself. RollExp adds the shares up in list order.
  float chance;
  float factor;
};
// The rarest first; what none of them takes is plain.
constexpr std::array<Luck, 2> kLucks{
    {{LuckyGradeType::LUCKY_GRADE_2, 0.03f, 2.0f}, {LuckyGradeType::LUCKY_GRADE_1, 0.10f, 1.5f}}};

bool IsTrainingMaterial(const KeTableGameConstData& constants, int matId) {
  // The test for a positive id keeps a constant left at 0 from matching a request for item 0.
  const std::array ids{constants.TrainingMatItemID_1, constants.TrainingMatItemID_2, constants.TrainingMatItemID_3,
                       constants.TrainingMatItemID_4};
  return matId > 0 && std::ranges::find(ids, matId) != ids.end();
}

// The exp is the second parameter of the material's row. A row without one, or with a negative
// one, gives 0.
int ExpPerItem(const KeTableItemMatData& row) { return row.Param.Count() > 1 ? std::max(row.Param[1], 0) : 0; }

// The StarLv row of the star after this one, counted over every awakening.
Ref<KeTableStarLvData> NextStar(const Reading& call, const CharProto& character) {
  // Awakenings 0 and 1 both count as none completed. With a StarLvMax of 5, a character at
  // awakening 3 and star 2 reads row 2 + 5 * 2 + 1 = 13.
  const int awakenings = std::max(character.awaken_lv - 1, 0);
  return call.tables.StarLv()[character.star_lv + call.constants.StarLvMax * awakenings + 1];
}

Ref<CharSubParamInfoProto> PreviewOf(const CharParamProto& p) {
  return Share(CharSubParamInfoProto{.next_battle_point = static_cast<float>(p.battle_point),
                                     .next_life = p.life,
                                     .next_mana = p.mana,
                                     .next_atk = p.atk,
                                     .next_cri = p.cri,
                                     .next_hit = p.hit,
                                     .next_avo = p.avo,
                                     .next_phy_def = p.phy_def,
                                     .next_mag_def = p.mag_def});
}

// Null at the top star, where there is no next one.
Ref<CharSubParamInfoProto> NextStarPreview(const Reading& call, const CharProto& character) {
  if (character.star_lv >= call.constants.StarLvMax) return nullptr;
  // The star is raised on a copy, so the stats are worked out for one star more while her own
  // record stays as it is.
  CharProto next = character;
  ++next.star_lv;
  return PreviewOf(*StatsOf(call, next).ToParam());
}

// The exp still to gain before the top star.
std::int64_t ExpToTop(const Reading& call, const CharProto& character) {
  CharProto climb = character;
  // Starts below zero by the exp already in the bar, then adds the cost of each star still to
  // climb. With 30 exp held and two stars left at 100 and 150, the result is 220.
  std::int64_t needed = -climb.star_exp;
  for (; climb.star_lv < call.constants.StarLvMax; ++climb.star_lv) {
    const auto row = NextStar(call, climb);
    // A missing row ends the sum here as it ends the climb in GainStarExp, so no items are counted
    // for stars that the table lacks.
    if (!row) break;
    needed += std::max(row->Exp, 0);
  }
  return std::max<std::int64_t>(needed, 0);
}

// Each use rolls its luck; the answer has a line to each grade that came up. No item is used once the top star is
// reached, so `uses` may come out lower than asked.
List<Ref<CharSubStarChangeExpProto>> RollExp(int& uses, int expPerItem, std::int64_t needed, int& total) {
  // The map sorts by grade, so the lines of the answer follow the order of the enum's values and
  // not that of the rolls.
  std::map<LuckyGradeType, Ref<CharSubStarChangeExpProto>> lines;
  int used = 0;
  // The total is compared before each roll, so the last item may carry it past what is needed.
  // With 100 exp an item and 220 needed, three plain rolls are made and the rest of the request
  // stays unspent.
  for (; used < uses && total < needed; ++used) {
    const float roll = Random::Value();
    float below = 0;
    Luck luck{LuckyGradeType::LUCKY_NONE, 0, 1};
    for (const Luck& candidate : kLucks) {
      // The chances pile up as the loop goes: a roll under 0.03 is grade 2, one from there to
      // under 0.13 is grade 1, and a higher one keeps the plain factor of 1.
      below += candidate.chance;
      if (roll < below) {
        luck = candidate;
        break;
      }
    }
    // The cast drops the fraction: 25 exp at a factor of 1.5 makes 37.5 and counts as 37.
    const int gain = static_cast<int>(expPerItem * luck.factor);
    auto& line = lines[luck.grade];
    if (!line) line = Share(CharSubStarChangeExpProto{.luck_grade_type = luck.grade});
    line->exp_change += gain;
    ++line->use_cnt;
    total += gain;
  }
  uses = used;
  List<Ref<CharSubStarChangeExpProto>> list;
  for (const auto& [grade, line] : lines) list.push_back(line);
  return list;
}

// Turns each full bar into a star and carries the rest over. With 90 exp in the bar, a gain of 120
// and stars at 100 and then 150, she rises one star and keeps 110.
void GainStarExp(const Reading& call, CharProto& character, int exp) {
  character.star_exp += exp;
  while (character.star_lv < call.constants.StarLvMax) {
    const auto row = NextStar(call, character);
    // A cost of 0 or less stops the climb, since paying it would never empty the bar.
    if (!row || row->Exp <= 0 || character.star_exp < row->Exp) break;
    character.star_exp -= row->Exp;
    ++character.star_lv;
  }
  // Nothing is kept past the top: the next step is an awakening.
  if (character.star_lv >= call.constants.StarLvMax) character.star_exp = 0;
  // The best star reached is kept apart from the current one, and this line can only raise it.
  character.star_lv_max = std::max(character.star_lv_max, character.star_lv);
}

}  // namespace

KEST_CATCH_UP(CharSubStarInfoReq) { RefreshCharacters(call); }

KEST_HANDLE(CharSubStarInfoReq) {
  const auto character = NeedSubChar(call, req.char_id);
  res.star_exp = character->star_exp;
  res.star_lv = character->star_lv;
  res.awaken_lv = character->awaken_lv;
  res.char_sub_param_info = NextStarPreview(call, *character);
}

KEST_HANDLE(CharSubStarAddReq) {
  const auto character = NeedSubChar(call, req.char_id);
  Require(IsTrainingMaterial(call.constants, req.item_mat_id), KTResult::BadMaterialMetaId);
  Require(req.cnt > 0, KTResult::BadCount);
  Require(character->star_lv < call.constants.StarLvMax, KTResult::BadStep);
  const auto material = Need(call.tables.ItemMat()[req.item_mat_id], KTResult::BadMaterialMetaId);
  // The full count asked for must be owned, even where the top star comes sooner and fewer are
  // spent.
  Require(CountOf(call, RwdType::Material, material->Id) >= req.cnt, KTResult::NeedMaterial);

  int exp = 0;
  int uses = req.cnt;
  // The luck is rolled before the payment, because only the rolls tell how many items are used.
  // RollExp writes that number back into `uses` and the exp into `exp`.
  res.exp_change_list = RollExp(uses, ExpPerItem(*material), ExpToTop(call, *character), exp);
  if (uses > 0) Spend(call, RwdType::Material, material->Id, uses);
  const int before = character->star_lv;
  GainStarExp(call, *character, exp);
  if (character->star_lv > before) {
    // Reports the stars gained by this request, not the star reached: going from 2 to 4 is
    // progress of 2.
    call.Raise(Progress{AchieveMissionType::AMT_CHAR_SUB_STAR_COUNT, character->star_lv - before});
  }
  RefreshCharacters(call);
  res.sub_char_info = character;
  res.star_lv = character->star_lv;
  res.star_exp = character->star_exp;
  res.awaken_lv = character->awaken_lv;
  res.char_sub_param_info = NextStarPreview(call, *character);
  res.change_list = call.TakeChanges();
}

namespace {

// --- Growth potions ---

// A stat's cap is this times the GrowthGrade factor of the character's grade.
constexpr float kGrowthCapBase = 100;
constexpr int kPotionsPerBundle = 10;
// A roll moves each stat within these; the potion's own stat gains more.
constexpr int kRollLow = -3;
constexpr int kRollHigh = 4;
constexpr int kFavouredLow = 0;
constexpr int kFavouredHigh = 7;

// Grades count from 1 and the factors from 0, so grade 3 reads the third factor, and 1.5 there
// makes a cap of 150. Without a factor the cap is 0, which IsGrown takes as reached by any stat
// that is not negative, so no potion is used.
float GrowthCap(const Reading& call, int charId) {
  const auto row = call.tables.GrowthGrade().Get(0);
  const int grade = call.tables.Character()[charId]->Grade;
  return row && row->Grade.HasIndex(grade - 1) ? row->Grade[grade - 1] * kGrowthCapBase : 0;
}

// Makes the record and the stats inside it where they are missing, so callers may read `growth`
// without a null check. The info request uses FindBy instead, so that a mere look adds nothing to
// the account.
Ref<SubCharGrowth> GrowthOf(Call& call, int charId) {
  const auto found = FindOrAdd(call.account.sub_char_growth, &SubCharGrowth::char_id, charId);
  if (!found->growth) found->growth = Share(CharSubGrowthProto{});
  return found;
}

Ref<CharSubGrowthProto> GrowthAnswer(const Reading& call, int charId, const CharSubGrowthProto& growth) {
  const float cap = GrowthCap(call, charId);
  // The caps go into a copy: they are read from the tables for each answer and not stored with the
  // stats.
  CharSubGrowthProto answer = growth;
  answer.max_str = answer.max_dex = answer.max_wis = answer.max_vit = cap;
  return Share(answer);
}

// This order gives the index from FavouredStat its meaning: 0 is str, 1 dex, 2 wis and 3 vit. The
// pointers lead into the argument, so it has to outlive them.
std::array<float*, 4> StatsIn(CharSubGrowthProto& growth) {
  return {&growth.str, &growth.dex, &growth.wis, &growth.vit};
}

// Works on its own copy, since StatsIn hands out pointers that can write. All four stats must be
// at the cap; a single one with room left still lets a potion be used.
bool IsGrown(CharSubGrowthProto growth, float cap) {
  return std::ranges::all_of(StatsIn(growth), [cap](const float* stat) { return *stat >= cap; });
}

// The potion's place among the growth potions names the stat that it favours.
int FavouredStat(const Reading& call, int matId) {
  const auto potions =
      call.tables.ItemMat().FindAll([](const auto& row) { return row->Type == ItemMatType::GROW_POTION; });
  const int index = potions.IndexWhere([&](const auto& row) { return row->Id == matId; });
  // Any item that is not a growth potion is refused here, so the handler has no check of its own
  // for that.
  Require(index >= 0, KTResult::BadMaterialMetaId);
  // The order of the potion rows in the table matters: the sixth potion has index 5 and favours
  // stat 5 % 4 = 1, which is dex.
  return index % 4;
}

// The changes of one roll, kept within 0 and the cap.
CharSubGrowthProto Roll(CharSubGrowthProto current, float cap, int favoured) {
  CharSubGrowthProto change;
  const auto stats = StatsIn(current);
  const auto changes = StatsIn(change);
  for (int i = 0; i < 4; ++i) {
    // The change is what remains of the step after the clamp. Under a cap of 100, a stat at 98
    // that rolls 3 changes by 2, and a stat at 1 that rolls -3 changes by -1.
    const int step = i == favoured ? Random::Range(kFavouredLow, kFavouredHigh) : Random::Range(kRollLow, kRollHigh);
    *changes[i] = std::clamp(*stats[i] + static_cast<float>(step), 0.0f, cap) - *stats[i];
  }
  return change;
}

float Sum(CharSubGrowthProto change) {
  float sum = 0;
  for (const float* stat : StatsIn(change)) sum += *stat;
  return sum;
}

// Does not clamp, so a change from Roll fits only the stats that it was rolled against.
void AddTo(CharSubGrowthProto& growth, CharSubGrowthProto change) {
  const auto stats = StatsIn(growth);
  const auto changes = StatsIn(change);
  for (int i = 0; i < 4; ++i) *stats[i] += *changes[i];
}

}  // namespace

// One never grown shows as grown by nothing.
KEST_HANDLE(CharSubGrowInfoReq) {
  NeedSubChar(call, req.char_id);
  const auto found = FindBy(call.account.sub_char_growth, &SubCharGrowth::char_id, req.char_id);
  res.char_sub_growth_info =
      GrowthAnswer(call, req.char_id, found && found->growth ? *found->growth : CharSubGrowthProto{});
}

// A roll that takes more than it gives waits for the player, unless she lets it through; a new use drops it.
KEST_HANDLE(CharSubGrowAddReq) {
  const auto character = NeedSubChar(call, req.char_id);
  const int favoured = FavouredStat(call, req.item_mat_id);
  const float cap = GrowthCap(call, req.char_id);
  const auto rolled = GrowthOf(call, req.char_id);
  // Has to go before the stats move: the held change was cut to fit the stats of its own roll, and
  // added to others it could pass the cap or fall below 0.
  rolled->held = nullptr;
  Require(!IsGrown(*rolled->growth, cap), KTResult::BadStep);

  CharSubGrowthProto total;
  const int uses = req.bundle_add ? kPotionsPerBundle : 1;
  for (int i = 0; i < uses; ++i) {
    // From the second potion on, full stats or an empty stock end the bundle without a refusal.
    // With four potions left and no roll held, a bundle of ten uses four.
    if (i > 0 && (IsGrown(*rolled->growth, cap) || CountOf(call, RwdType::Material, req.item_mat_id) < 1)) break;
    Spend(call, RwdType::Material, req.item_mat_id, 1);
    ++res.add_count;
    const CharSubGrowthProto change = Roll(*rolled->growth, cap, favoured);
    // Counts a held roll too, so the change fields of the answer can include a change that the
    // stats do not have yet.
    AddTo(total, change);
    // Only the sum decides: -3, 1, 1 and 2 make 1 and are applied although one stat falls, while
    // -3, -1, 1 and 2 make -1 and are held.
    if (Sum(change) < 0 && !req.auto_accept) {
      rolled->held = Share(change);
      res.bad_stat_generated = true;
      // Ends the bundle as well, since the record has room for one held roll and the next would
      // need stats that are settled.
      break;
    }
    AddTo(*rolled->growth, change);
  }
  call.Raise(Progress{AchieveMissionType::AMT_CHAR_SUB_GROW_COUNT, res.add_count});
  res.change_str = total.str;
  res.change_dex = total.dex;
  res.change_wis = total.wis;
  res.change_vit = total.vit;
  RefreshCharacters(call);
  res.sub_char_info = character;
  res.char_sub_growth_info = GrowthAnswer(call, req.char_id, *rolled->growth);
  res.change_list = call.TakeChanges();
}

KEST_HANDLE(CharSubGrowBadStatAcceptReq) {
  const auto character = NeedSubChar(call, req.char_id);
  const auto rolled = GrowthOf(call, req.char_id);
  Require(rolled->held != nullptr, KTResult::BadStep);
  // The stats are still those of the held roll, because CharSubGrowAddReq drops it before changing
  // them. The plain sum therefore stays within 0 and the cap. The potion was already spent when it
  // was rolled.
  AddTo(*rolled->growth, *rolled->held);
  // Cleared so that one roll cannot be accepted twice.
  rolled->held = nullptr;
  RefreshCharacters(call);
  res.sub_char_info = character;
  res.char_sub_growth_info = GrowthAnswer(call, req.char_id, *rolled->growth);
}

namespace {

// --- The stat tree ---

int LevelOf(const CharProto& character, int node) {
  // A node never bought has no entry and counts as level 0.
  const auto found = FindBy(character.stat_tree_list, &StatTreeProto::meta_id, node);
  return found ? found->lv : 0;
}

// Each node named in ReqSlot must stand at its own top level. An id of 0 is an empty slot and asks
// for nothing, while an id without a row keeps the node closed.
bool IsOpen(const Reading& call, const CharProto& character, const KeTableStatTreeData& row) {
  return std::ranges::all_of(row.ReqSlot, [&](int id) {
    const auto before = id == 0 ? nullptr : call.tables.StatTree()[id];
    return id == 0 || (before && LevelOf(character, id) >= before->LvMax);
  });
}

// The daughter's points come with her job, a collectible's with its awakenings.
int PointsLeft(const Reading& call, const CharProto& character) {
  // The remainder is worked out anew each time and stored nowhere. With 20 points, a node at level
  // 3 for 2 points a level and one at level 4 for 1 leave 20 - 6 - 4 = 10.
  int points = 0;
  if (const int job = JobOf(call, character.char_id); job > 0) {
    points = Need(call.tables.Job()[job], KTResult::BadMetaData)->StatTreePointMax;
  } else if (const auto awakening = call.tables.AwakenLv()[character.awaken_lv]) {
    points = awakening->StatTreePointMax;
  }
  for (const auto& node : character.stat_tree_list) {
    if (const auto row = call.tables.StatTree()[node->meta_id]) points -= node->lv * row->ReqPoint;
  }
  return points;
}

// Upgrade and reset both find the leaf by its type through here, so the item given back is the one
// that was charged.
int LeafId(const Reading& call) {
  const auto leaf =
      call.tables.ItemMat().Find([](const auto& row) { return row->Type == ItemMatType::STAT_TREE_LEAF; });
  return Need(leaf, KTResult::BadMetaData)->Id;
}

Ref<CharProto> NeedTreeOwner(const Reading& call, int charId) {
  const auto character = NeedChar(call, charId);
  const bool isMain = call.tables.Character()[charId]->Type == CharType::CT_CHAR_MAIN;
  // A main character has the tree from the start; any other must first reach the awakening set in
  // CharStatTreeGrade.
  Require(isMain || character->awaken_lv >= call.constants.CharStatTreeGrade, KTResult::BadStep);
  return character;
}

}  // namespace

KEST_HANDLE(StatTreeUpgradeReq) {
  const auto character = NeedTreeOwner(call, req.char_id);
  const auto row = Need(call.tables.StatTree()[req.meta_id]);
  Require(IsOpen(call, *character, *row), KTResult::BadStep);
  Require(LevelOf(*character, row->Id) < row->LvMax, KTResult::BadStep);
  Require(PointsLeft(call, *character) >= row->ReqPoint, KTResult::BadCount);
  if (row->ReqGold > 0) Charge(call, CostType::Gold, row->ReqGold);
  if (row->ReqItemCnt > 0) Charge(call, CostType::Material, row->ReqItemCnt, LeafId(call));
  // The first level also makes the node's entry.
  ++FindOrAdd(character->stat_tree_list, &StatTreeProto::meta_id, row->Id)->lv;
  RefreshCharacters(call);
  res.char_info = character;
  res.item_change_list = call.TakeChanges();
}

// Gives back the gold and leaves that the nodes took; the points come back by themselves.
KEST_HANDLE(StatTreeResetReq) {
  const auto character = NeedTreeOwner(call, req.char_id);
  // Comes before the charge, so an empty tree costs no diamonds.
  Require(!character->stat_tree_list.empty(), KTResult::BadStep);
  Charge(call, CostType::DiaFreeFirst, call.constants.StatTreeResetCostDia);
  std::int64_t gold = 0;
  std::int64_t leaves = 0;
  for (const auto& node : character->stat_tree_list) {
    const auto row = call.tables.StatTree()[node->meta_id];
    if (!row) continue;
    // Each level costs the same, so the refund is the cost times the level: a node at level 3 for
    // 500 gold and 2 leaves gives back 1500 gold and 6 leaves.
    gold += row->ReqGold * node->lv;
    leaves += static_cast<std::int64_t>(row->ReqItemCnt) * node->lv;
  }
  character->stat_tree_list.clear();
  if (gold > 0) Grant(call, RwdType::GoldFree, 0, gold);
  if (leaves > 0) Grant(call, RwdType::Material, LeafId(call), leaves);
  RefreshCharacters(call);
  res.char_info = character;
  res.item_change_list = call.TakeChanges();
}

}  // namespace kest::server
