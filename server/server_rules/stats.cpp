/*
 * Adds up a character's stats and turns the sums into the final figures sent as a
 * `CharParamProto`. `BaseStats` fills a sheet from the level tables, and `StatsOf` adds every
 * further source to that same sheet. These steps only add, so their order does not change what is
 * summed in principle. Percentages are collected next to the flat amounts and applied once, in
 * `ToParam`, which also derives the secondary stats and the battle point.
 */
#include "server/server_rules/stats.h"

#include <initializer_list>
#include <utility>

#include "server/server_rules/characters.h"
#include "tables/catalogue/character_tables.h"
#include "tables/catalogue/item_rows.h"
#include "tables/catalogue/skill_rows.h"

namespace kest::server {
namespace {

using enum StatusType;

// These flat amounts go to everyone through `BaseStats`, whatever the level.
constexpr float kBaseMana = 100;
constexpr float kBaseManaCure = 10;
constexpr float kBaseHit = 100;
constexpr float kBaseAvoid = 10;
constexpr float kBaseCritical = 20;
constexpr float kLifePerVitality = 5;
// Of hit, avoid and critical for a point of dexterity; of the defences for one of strength or wisdom.
constexpr float kSideGainPerAttribute = 0.25f;

// Which stat each column of a row raises.
template <class Row>
using StatColumns = std::initializer_list<std::pair<StatusType, float Row::*>>;

// Each pair names a stat and a pointer to the row member that feeds it, so another column needs
// just one more pair. `times` scales the whole row, and a `times` of 0 adds nothing.
template <class Row>
void AddColumns(StatSheet& sheet, const Row& row, StatColumns<Row> columns, float times) {
  for (const auto& [stat, column] : columns) sheet.Add(stat, row.*column * times);
}

// A template because it serves both the base row and the gain per level; any type with these eight
// float members fits.
template <class Growth>
void AddGrowth(StatSheet& sheet, const Growth& growth, float times) {
  AddColumns<Growth>(sheet, growth,
                     {{Str, &Growth::Str},
                      {Dex, &Growth::Dex},
                      {Wis, &Growth::Wis},
                      {Vit, &Growth::Vit},
                      {LifeRaw, &Growth::LifeRaw},
                      {AtkRaw, &Growth::AtkRaw},
                      {PhyDefRaw, &Growth::PhyDefRaw},
                      {MagDefRaw, &Growth::MagDefRaw}},
                     times);
}

void AddPercentages(StatSheet& sheet, const AwakenPer& gain, float times) {
  AddColumns<AwakenPer>(sheet, gain,
                        {{LifePer, &AwakenPer::LifePer},
                         {ManaPer, &AwakenPer::ManaPer},
                         {AtkPer, &AwakenPer::AtkPer},
                         {CriPer, &AwakenPer::CriPer},
                         {HitPer, &AwakenPer::HitPer},
                         {AvoPer, &AwakenPer::AvoPer},
                         {PhyDefPer, &AwakenPer::PhyDefPer},
                         {MagDefPer, &AwakenPer::MagDefPer}},
                        times);
}

// Value lists can be shorter than the stat lists they go with; a missing value counts as 0.
float At(const List<float>& values, int index) { return values.HasIndex(index) ? values[index] : 0; }

// One awakening row, at 0, serves all characters. Awakening level 1 is the starting point and
// counts as none. Each awakening is worth its own gain plus a full set of stars: with awaken_lv 3,
// star_lv 2 and a StarLvMax of 5, StarStart counts 2 times and StarAdd 2 * 5 + 2 = 12 times.
void AddStars(StatSheet& sheet, const Reading& call, const CharProto& character) {
  const auto gains = call.tables.CharAwaken().Get(0);
  const int awakenings = std::max(character.awaken_lv - 1, 0);
  AddPercentages(sheet, *gains->StarStart, awakenings);
  AddPercentages(sheet, *gains->StarAdd, awakenings * call.constants.StarLvMax + character.star_lv);
}

// What growth potions rolled, on top of the table's stats.
void AddGrowthRolls(StatSheet& sheet, const Reading& call, int charId) {
  const auto rolled = FindBy(call.account.sub_char_growth, &SubCharGrowth::char_id, charId);
  if (!rolled || !rolled->growth) return;
  sheet.Add(Str, rolled->growth->str);
  sheet.Add(Dex, rolled->growth->dex);
  sheet.Add(Wis, rolled->growth->wis);
  sheet.Add(Vit, rolled->growth->vit);
}

// Education rows are matched by position: the row with Id 1 belongs to the first level in the
// list, Id 6 to the last, so the order of `levels` must follow the table. Rows with other ids are
// skipped.
void AddEducation(StatSheet& sheet, const Reading& call) {
  const EduProto& edu = *call.account.edu_info;
  const List<int> levels{edu.affection, edu.charm, edu.harmony, edu.emotion, edu.writing, edu.grace};
  for (const auto& row : call.tables.Education()) {
    if (!levels.HasIndex(row->Id - 1)) continue;
    for (int i = 0; i < row->EduStat.Count(); ++i)
      sheet.Add(row->EduStat[i], At(row->StatVal, i) * levels[row->Id - 1]);
  }
}

// The main stat grows by enchanting first and is then scaled by reforging. With BaseStat 100,
// AddStat 10, 7 enchants, ReforgeAdd 0.02 and reforge 3, it is (100 + 70) * 1.06 = 180.2.
// Over-enchants count only where the row allows them.
void AddPiece(StatSheet& sheet, const KeTableSet& tables, const EquipProto& equip, const KeTableItemEquData& row) {
  const auto type = tables.ItemEquipType()[row.Type];
  const int enchants = equip.enchant + (row.OverEnct ? equip.over_enchant : 0);
  sheet.Add(type->Stat, (row.BaseStat + row.AddStat * enchants) * (1 + type->ReforgeAdd * equip.reforge));
  // A god option of 0 is absent. Level 1 gives the base alone and level 3 the base plus two steps,
  // hence the minus 1.
  if (equip.god_option_1 > 0)
    sheet.Add(type->GodOpt1Stat, type->GodOpt1Base + type->GodOpt1Add * (equip.god_option_1 - 1));
  if (equip.god_option_2 > 0)
    sheet.Add(type->GodOpt2Stat, type->GodOpt2Base + type->GodOpt2Add * (equip.god_option_2 - 1));
  for (const auto& option : equip.options) sheet.Add(static_cast<int>(option->opt), option->value);
  for (const int id : equip.jewels) {
    // An empty or unknown jewel slot finds no row and adds nothing.
    if (const auto jewel = tables.ItemJewel()[id]) sheet.Add(tables.ItemJewelType()[jewel->Type]->Stat, jewel->StatVal);
  }
}

// Goes through the worn pieces once, adding each one's own stats while counting pieces by set, and
// only then pays the set bonuses, since those need the complete counts.
void AddEquipment(StatSheet& sheet, const Reading& call, const CharProto& character) {
  std::map<int, int> piecesOfSet;
  for (const auto& worn : character.char_equip) {
    const auto equip = call.FindEquip(worn->equip_idx);
    const auto row = equip ? call.tables.ItemEquip()[equip->equip_id] : nullptr;
    // A worn index with no equipment behind it, or equipment with no row, counts neither for stats
    // nor for its set.
    if (!row) continue;
    AddPiece(sheet, call.tables, *equip, *row);
    ++piecesOfSet[row->Set];
  }
  for (const auto& set : call.tables.ItemEquipSet()) {
    for (int i = 0; i < set->Count.Count(); ++i) {
      // Thresholds add up: with counts 2 and 4, four pieces earn both bonuses. A count of 0 must
      // be skipped, because zero worn pieces would otherwise satisfy it.
      if (set->Count[i] > 0 && piecesOfSet[set->Id] >= set->Count[i]) sheet.Add(set->Stat[i], At(set->Val, i));
    }
  }
}

// All passive skills share the character's one passive level, and level 1 gives BaseVal alone. The
// user-level part is multiplied by the full level: BaseVal 10, AddVal 2, UserLvAddVal 1, passive
// level 3 and user level 20 give 10 + 4 + 20 = 34.
void AddPassiveSkills(StatSheet& sheet, const Reading& call, const CharProto& character) {
  for (const int id : character.pass_skill_set) {
    const auto skill = call.tables.SklPas()[id];
    for (int i = 0; skill && i < skill->Stat2.Count(); ++i) {
      sheet.Add(skill->Stat2[i], At(skill->BaseVal, i) + At(skill->AddVal, i) * (character.pass_skill_lv - 1) +
                                     At(skill->UserLvAddVal, i) * call.user.lv);
    }
  }
}

// Each relation of the account gives its `all_char_stat_val` to whichever character is being
// computed; the row's own StatVal goes only to characters that RelationChar lists as members of
// it.
void AddRelations(StatSheet& sheet, const Reading& call, int charId) {
  for (const auto& relation : call.account.relation_list) {
    const auto row = call.tables.Relation()[relation->relation_id];
    if (!row) continue;
    sheet.Add(row->AllCharStat, relation->all_char_stat_val);
    const auto isMember = [&](const auto& member) { return member->Relation == row->Id && member->Char == charId; };
    if (call.tables.RelationChar().Find(isMember)) sheet.Add(row->Stat, row->StatVal);
  }
}

// Works on final totals, so it must run after they are filled in. Life 1000, attack 200, both
// defences 50, hit 100, avoid 20 and critical 20, with the rest 0, give 100 + 400 + 100 + 35 =
// 635.
std::int64_t BattlePointOf(const CharParamProto& p) {
  return std::llround(p.life / 10 + p.atk * 2 + p.phy_def + p.mag_def + p.dmg_res + p.attr_res + p.phy_pie + p.mag_pie +
                      (p.hit + p.avo + p.cri + p.cri_res) / 4);
}

}  // namespace

void StatSheet::Add(int status, float value) {
  // A negative number becomes a huge one in the cast, so this one comparison rejects both ends of
  // the range.
  if (static_cast<std::size_t>(status) < values_.size()) values_[status] += value;
}

// The four attributes are rounded first, and the life, defence and dexterity gains below are taken
// from those rounded values. The stats set in this initializer have no percentage part, and apart
// from the attributes they are passed on unrounded.
Ref<CharParamProto> StatSheet::ToParam() const {
  const StatSheet& sum = *this;
  const auto param = Share(CharParamProto{.str = std::round(sum[Str]),
                                          .dex = std::round(sum[Dex]),
                                          .wis = std::round(sum[Wis]),
                                          .vit = std::round(sum[Vit]),
                                          .mana_cure = sum[ManaCure],
                                          .cri_res = sum[CriRes],
                                          .eat_life_pro = sum[EatLifePro],
                                          .phy_pie = sum[PhyPie],
                                          .mag_pie = sum[MagPie],
                                          .life_cure_pro = sum[LifeCurePro],
                                          .attr_res = sum[AttrRes],
                                          .attr_res_pro = sum[AttrResPro]});
  CharParamProto& p = *param;
  // The flat part is rounded before the percentage is applied, so the total can be worked out
  // again from the raw value sent with it: flat 100.4 with 0.5 gives raw 100 and total 150.
  const auto join = [](float& total, float& raw, float& per, float flat, float percentage) {
    raw = std::round(flat);
    per = percentage;
    total = std::round(raw * (1 + per));
  };
  // 40 dexterity adds 10 each to hit, avoid and critical.
  const float nimbleness = p.dex * kSideGainPerAttribute;
  join(p.life, p.life_raw, p.life_per, sum[Life] + sum[LifeRaw] + p.vit * kLifePerVitality, sum[LifePer]);
  join(p.mana, p.mana_raw, p.mana_per, sum[Mana] + sum[ManaRaw], sum[ManaPer]);
  // Attack takes the main attribute one for one, from the unrounded sum.
  join(p.atk, p.atk_raw, p.atk_per, sum[Atk] + sum[AtkRaw] + sum[mainAttribute], sum[AtkPer]);
  join(p.phy_def, p.phy_def_raw, p.phy_def_per, sum[PhyDef] + sum[PhyDefRaw] + p.str * kSideGainPerAttribute,
       sum[PhyDefPer]);
  join(p.mag_def, p.mag_def_raw, p.mag_def_per, sum[MagDef] + sum[MagDefRaw] + p.wis * kSideGainPerAttribute,
       sum[MagDefPer]);
  join(p.hit, p.hit_raw, p.hit_per, sum[Hit] + sum[HitRaw] + nimbleness, sum[HitPer]);
  join(p.avo, p.avo_raw, p.avo_per, sum[Avo] + sum[AvoRaw] + nimbleness, sum[AvoPer]);
  join(p.cri, p.cri_raw, p.cri_per, sum[Cri] + sum[CriRaw] + nimbleness, sum[CriPer]);
  join(p.dmg_res, p.dmg_res_raw, p.dmg_res_per, sum[DmgRes] + sum[DmgResRaw], sum[DmgResPer]);
  // Reads the totals that `join` has just written, so it stays last.
  p.battle_point = BattlePointOf(p);
  return param;
}

Ref<KeTableCharStatData> StatRow(const KeTableSet& tables, int charId, int job) {
  const auto matches = [&](const auto& row) { return row->Char == charId && (job == 0 || row->Job == job); };
  return Need(tables.CharStat().Find(matches), KTResult::BadCharMetaId);
}

StatSheet BaseStats(const KeTableSet& tables, int charId, int level, int job) {
  const auto row = StatRow(tables, charId, job);
  StatSheet sheet;
  // Without a job type row the sheet keeps its default main attribute, Str.
  if (const auto jobType = tables.JobType()[tables.Character()[charId]->JobType]) {
    sheet.mainAttribute = static_cast<StatusType>(jobType->StatAttr);
  }
  AddGrowth(sheet, *row->Base, 1);
  // Level 1 has the base alone; level 10 adds the gain 9 times.
  AddGrowth(sheet, *row->Add, level - 1);
  sheet.Add(ManaRaw, kBaseMana);
  sheet.Add(ManaCure, kBaseManaCure);
  sheet.Add(HitRaw, kBaseHit);
  sheet.Add(AvoRaw, kBaseAvoid);
  sheet.Add(CriRaw, kBaseCritical);
  return sheet;
}

StatSheet StatsOf(const Reading& call, const CharProto& character) {
  const KeTableSet& tables = call.tables;
  // Level-based growth follows the user's level, as the character brings no level of its own to
  // this call.
  StatSheet sheet = BaseStats(tables, character.char_id, call.user.lv, JobOf(call, character.char_id));
  const auto row = tables.Character()[character.char_id];
  // The main character grows by education, the others by stars and growth potions; neither kind
  // gets both.
  if (row->Type == CharType::CT_CHAR_MAIN) {
    AddEducation(sheet, call);
  } else {
    AddStars(sheet, call, character);
    AddGrowthRolls(sheet, call, character.char_id);
  }
  AddEquipment(sheet, call, character);
  AddPassiveSkills(sheet, call, character);
  AddRelations(sheet, call, character.char_id);
  for (const auto& node : character.stat_tree_list) {
    if (const auto gain = tables.StatTree()[node->meta_id]) sheet.Add(gain->Stat, gain->StatAdd * node->lv);
  }
  if (const auto attr = tables.Attr()[row->Attr])
    sheet.Add(AttrRes, static_cast<float>(attr->AddStat) * character.attr_enchant_lv);
  return sheet;
}

}  // namespace kest::server
