/*
 * Plays a whole battle at once and writes it down as a record to be played back. Fight builds a
 * Simulator, which lists the fighters in their order of action, and Run plays turns until a side
 * has fallen or the turns are spent. In each turn StartTurn settles the buffs, then whoever can
 * act goes through Act, Land and Strike, which change life and mana and note it in the record in
 * the same step. One generator makes all the rolls, so adding, dropping or reordering a roll
 * changes every seeded fight after it. LivesAfter reads a finished record back into the life left
 * in each slot.
 */
#include "server/battle/simulator.h"

#include <cmath>
#include <random>

#include "engine/text/random.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"

namespace kest::server {
namespace {

// Values of the skill and buff rows' columns.
constexpr int kMagical = 2, kHealing = 4, kBuffOnly = 5;
// A skill whose Side is neither of these aims at the other team.
constexpr int kOwnTeam = 1, kUser = 4;
constexpr int kEveryone = 2;
constexpr int kChangesStats = 1, kStuns = 2, kHurtsEachTurn = 3, kHealsEachTurn = 4;
constexpr int kJump = 3;

// How often a skill from the entry's list is used, when one is usable, in place of the normal one.
constexpr float kSkillChance = 0.5f;
constexpr float kWorthHealingBelow = 0.7f;
constexpr float kSpread = 0.1f;
constexpr float kCriticalFactor = 1.5f;
constexpr float kMaxAvoidChance = 0.3f;
constexpr float kMaxCriticalChance = 0.6f;
// The critical rating at which half of all hits would be critical.
constexpr float kEvenCriticalRating = 250;
constexpr float kManaLostToCriticalSpell = 10;
constexpr float kReflectedShare = 0.1f;

constexpr float kTurnPause = 1;
constexpr float kActionPause = 0.1f;

struct ActiveBuff {
  Ref<KeTableBuffData> row;
  // Counted in the bearer's own turns.
  int turnsLeft = 0;
};

// The life and mana here run down during the fight. The entry is the record's own: its life and
// mana stay as the upper limits, and its life_play as the life at the start, from which LivesAfter
// counts.
struct Combatant {
  Team team;
  Ref<EntryProto> entry;
  Ref<CharParamProto> stats;
  Ref<KeTableCharacterData> row;
  float life = 0;
  float mana = 0;
  List<ActiveBuff> buffs;

  bool IsAlive() const { return life > 0; }
  float Health() const { return life / entry->life; }
  bool IsStunned() const {
    return std::ranges::any_of(buffs, [](const ActiveBuff& buff) { return buff.row->Func == kStuns; });
  }

  // Stat2 and Val run side by side, so the status's place in one finds its amount in the other.
  // Several buffs add up: 0.1 and 0.2 give 0.3.
  float Boost(StatusType status) const {
    float sum = 0;
    for (const ActiveBuff& buff : buffs) {
      const int index = buff.row->Stat2.IndexOf(static_cast<int>(status));
      if (buff.row->Func == kChangesStats && buff.row->Val.HasIndex(index)) sum += buff.row->Val[index];
    }
    return sum;
  }

  // One that is already there starts its time anew.
  void AddBuff(const Ref<KeTableBuffData>& buff, int turns) {
    std::erase_if(buffs, [&](const ActiveBuff& old) { return old.row == buff; });
    buffs.push_back({buff, turns});
  }

  // The ids are taken before the rows are erased, as the record has to name what ended.
  List<int> DropSpentBuffs() {
    List<int> ids;
    for (const ActiveBuff& buff : buffs) {
      if (buff.turnsLeft <= 0) ids.push_back(buff.row->Id);
    }
    std::erase_if(buffs, [](const ActiveBuff& buff) { return buff.turnsLeft <= 0; });
    return ids;
  }

  // All amounts are whole, so that the bars of the playback end exactly where these do.
  void Hurt(float amount, BattleTargetProto& effect) {
    // A hit that lands costs at least 1. The effect keeps the full amount even past the life left:
    // 50 against a life of 30 is noted as 50, with the dead flag set.
    const float lost = std::max(std::round(amount), 1.f);
    effect.life_dmg += lost;
    life = std::max(life - lost, 0.f);
    effect.dead = !IsAlive();
  }
  void Heal(float amount, BattleTargetProto& effect) {
    // Only what is missing is given, up to the whole part of the maximum: at 95 of 100.5, an
    // amount of 7.6 rounds to 8 and heals 5.
    const float gained = std::min(std::round(amount), std::floor(entry->life) - life);
    effect.life_heal += gained;
    life += gained;
  }

  Ref<BattleTargetProto> NewEffect(AtkType type) const { return Share(BattleTargetProto{entry->actor_type, type}); }
};

bool ChangesAnything(const BattleTargetProto& effect) {
  return effect.life_dmg + effect.life_heal + effect.mana_heal > 0 || !effect.apply_buff_list.empty() ||
         !effect.del_buf_list.empty();
}

struct Skill {
  Ref<KeTableSklActData> row;
  int level = 1;

  // Level 1 costs the plain Mana; with 20 and 5 more a level, level 3 costs 30.
  float Cost() const { return row->Mana + row->AddMana * (level - 1); }
  // A hit past the end of Atk has no power. With 1.5 and 0.1 more a level, level 3 has 1.5 * 1.2 =
  // 1.8.
  float Power(int hit) const { return (row->Atk.HasIndex(hit) ? row->Atk[hit] : 0) * (1 + row->AddAtk2 * (level - 1)); }
};

class Simulator {
 public:
  Simulator(const KeTableSet& tables, const Battle& battle)
      : tables_(tables),
        dice_(battle.seed ? *battle.seed : Random::Range(0, std::numeric_limits<int>::max())),
        record_(Share(BattleStartProto{.battle_type = battle.type,
                                       .max_turn = std::max(battle.maxTurn, 1),
                                       .ally_list = Entries(battle.allies, Team::Ally),
                                       .enemy_list = Entries(battle.enemies, Team::Enemy),
                                       .meta_id = battle.metaId,
                                       .btl_set_id = battle.btlSetId})) {
    // The sides act by turns, slot by slot.
    for (int i = 0; i < std::max(battle.allies.Count(), battle.enemies.Count()); ++i) {
      // Two allies against three enemies act as ally 1, enemy 1, ally 2, enemy 2, enemy 3. The
      // entries are the record's copies, which have their slots filled in.
      if (battle.allies.HasIndex(i)) Enlist(Team::Ally, record_->ally_list[i], battle.allies[i].stats);
      if (battle.enemies.HasIndex(i)) Enlist(Team::Enemy, record_->enemy_list[i], battle.enemies[i].stats);
    }
    // The picks of targets below rely on somebody standing on both sides.
    Require(!IsOver(), KTResult::BadCount);
  }

  Ref<BattleStartProto> Run() {
    for (int turn = 1; turn <= record_->max_turn && !IsOver(); ++turn) PlayTurn(turn);
    // The allies are looked at first: if the last of both sides fall together, as reflected damage
    // can bring about, it is a loss.
    record_->battle_result = Living(Team::Ally).empty()    ? BattleResult::LOSE
                             : Living(Team::Enemy).empty() ? BattleResult::WIN
                                                           : BattleResult::TURN_OVER_LOSE;
    record_->play_time = static_cast<int>(std::ceil(seconds_));
    return record_;
  }

 private:
  void Enlist(Team team, const Ref<EntryProto>& entry, const Ref<CharParamProto>& stats) {
    // Someone left out here still stands in the record's list, so the other slots keep their
    // numbers.
    if (entry->char_id == 0 || entry->life_play < 1) return;
    everyone_.push_back({team, entry, stats, Need(tables_.Character()[entry->char_id], KTResult::BadCharMetaId),
                         std::floor(std::min(entry->life_play, entry->life)), std::floor(entry->mana)});
  }

  // The pointers lead into everyone_, which must not grow or shrink after the constructor.
  List<Combatant*> Living(Team team) {
    List<Combatant*> found;
    for (Combatant& fighter : everyone_) {
      if (fighter.team == team && fighter.IsAlive()) found.push_back(&fighter);
    }
    return found;
  }
  bool IsOver() { return Living(Team::Ally).empty() || Living(Team::Enemy).empty(); }
  // By share of life, not amount: 50 of 200 comes before 30 of 60. The team must have someone
  // living, as an empty range has no minimum.
  Combatant* Weakest(Team team) { return std::ranges::min(Living(team), {}, &Combatant::Health); }

  // The upper 24 bits fit a float exactly, so the result is at least 0 and always below 1: a
  // chance of 0 never comes true and a chance of 1 always does.
  float Roll() { return static_cast<float>(dice_() >> 8) / (1 << 24); }
  bool Chance(float probability) { return Roll() < probability; }
  template <class T>
  T Pick(const List<T>& choices) {
    // The list must not be empty, or this divides by zero.
    return choices[dice_() % choices.size()];
  }

  void PlayTurn(int number) {
    auto& actions = record_->battle_turns.emplace_back(Share(BattleTurnProto{number}))->battle_action_list;
    const auto opening = StartTurn(number);
    for (Combatant& fighter : everyone_) {
      // Asked anew for each fighter, as those before it may have felled it or ended the battle.
      if (!fighter.IsAlive() || IsOver()) continue;
      if (!fighter.IsStunned()) {
        actions.push_back(Act(fighter));
        continue;
      }
      // Act counts down the buffs of those who act; without this a stun would never run out.
      for (ActiveBuff& buff : fighter.buffs) --buff.turnsLeft;
    }
    // A turn may not be empty, even when everyone is stunned.
    const bool showsOpening = actions.empty() || !opening->atk_list.front()->target_list.empty();
    if (showsOpening) actions.insert(actions.begin(), opening);
    // A shown opening brings its own duration in the loop below; the pause stands in for it
    // otherwise.
    seconds_ += showsOpening ? 0 : kTurnPause;
    for (const auto& action : actions) seconds_ += Duration(*action);
  }

  Ref<BattleActionProto> StartTurn(int number) {
    const auto hit = Share(BattleAtkProto{});
    for (Combatant& fighter : everyone_) {
      if (!fighter.IsAlive()) continue;
      const auto effect = fighter.NewEffect(AtkType::EFFECT);
      if (number == 1) effect->apply_buff_list = PassiveBuffs(*fighter.entry);
      // Before the shares are summed, so that a spent buff does no more. Buffs that ran out under
      // a stun go here, as Act drops its own.
      effect->del_buf_list = fighter.DropSpentBuffs();
      // Damage first, as the playback has it.
      if (const float share = ShareEachTurn(fighter, kHurtsEachTurn); share > 0) {
        effect->atk_type = AtkType::HIT;
        // A share of the full life, not of what is left: 0.05 of 200 takes 10 each turn.
        fighter.Hurt(fighter.entry->life * share, *effect);
      }
      // The damage may have felled the fighter, and healing must not bring it back.
      if (fighter.IsAlive()) fighter.Heal(fighter.entry->life * ShareEachTurn(fighter, kHealsEachTurn), *effect);
      if (ChangesAnything(*effect)) hit->target_list.push_back(effect);
    }
    return Share(BattleActionProto{
        .actor_type = KTActorType::TurnStart, .skill_id = tables_.GameConstant()->Btl_Turn_SklAct, .atk_list = {hit}});
  }

  static float ShareEachTurn(const Combatant& fighter, int func) {
    float share = 0;
    for (const ActiveBuff& buff : fighter.buffs) share += buff.row->Func == func ? buff.row->Val.front() : 0;
    return share;
  }

  // Passive skills are in the stats already; the passive buffs of the same stats only announce them.
  List<int> PassiveBuffs(const EntryProto& entry) const {
    List<int> ids;
    for (const auto& buff : tables_.Buff()) {
      const auto isAlike = [&](int id) {
        return tables_.SklPas().Has(id) && tables_.SklPas()[id]->Stat2 == buff->Stat2;
      };
      if (buff->IsPassive && std::ranges::any_of(entry.pass_skill_set, isAlike)) ids.push_back(buff->Id);
    }
    return ids;
  }

  Skill ChooseSkill(const Combatant& actor) {
    List<Skill> usable;
    for (const auto& known : actor.entry->act_skill_list) {
      const Skill skill{Need(tables_.SklAct()[known->skill_id], KTResult::BadMetaData), known->skill_lv};
      // Healing is left out while even the weakest of the team has 0.7 of its life or more.
      const bool isNeedless = skill.row->DmgType == kHealing && Weakest(actor.team)->Health() >= kWorthHealingBelow;
      if (skill.Cost() <= actor.mana && !isNeedless) usable.push_back(skill);
    }
    // With nothing usable no die is rolled. The fallback is the character's normal skill at level
    // 1.
    if (!usable.empty() && Chance(kSkillChance)) return Pick(usable);
    return {tables_.SklAct()[tables_.SklSet()[actor.row->SklActSet]->SklNormal]};
  }

  List<Combatant*> ChooseTargets(Combatant& actor, const KeTableSklActData& skill) {
    if (skill.Side == kUser) return {&actor};
    const bool isFriendly = skill.Side == kOwnTeam;
    // A friendly skill of an ally and a hostile one of an enemy both aim at the allies; the other
    // two cases aim at the enemies.
    const Team team = isFriendly == (actor.team == Team::Ally) ? Team::Ally : Team::Enemy;
    if (skill.Target == kEveryone) return Living(team);
    return {isFriendly ? Weakest(team) : Pick(Living(team))};
  }

  Ref<BattleActionProto> Act(Combatant& actor) {
    const Skill skill = ChooseSkill(actor);
    // Chosen once for all the hits, so a later hit does not turn to someone new when a target
    // falls.
    const auto targets = ChooseTargets(actor, *skill.row);
    const auto buffs = tables_.SkillActiveBuff()[skill.row->Buff];
    const auto action = Share(BattleActionProto{actor.entry->actor_type, skill.row->Id, skill.Cost()});
    actor.mana -= action->mana;
    // Counted before the hits but dropped after them, so a buff in its last turn still works for
    // this action.
    for (ActiveBuff& buff : actor.buffs) --buff.turnsLeft;

    const int hits = tables_.SkillActiveShow()[skill.row->Show]->HitTime.Count();
    for (int i = 0; i < hits; ++i) {
      // Once the actor or all its targets have fallen, the remaining hits touch nobody.
      const auto hit = action->atk_list.emplace_back(Share(BattleAtkProto{}));
      // Only the last hit carries the buffs, so a skill of three hits rolls for them once a
      // target, not three times.
      if (actor.IsAlive()) hit->target_list = Land(actor, skill, i, targets, i == hits - 1 ? buffs : nullptr);
      for (const auto& effect : hit->target_list) DamageSum(actor.team) += static_cast<std::int64_t>(effect->life_dmg);
    }
    if (!actor.IsAlive()) return action;

    action->del_buf_list = actor.DropSpentBuffs();
    if (buffs && buffs->UserBuff && Chance(buffs->UserBuffPro)) {
      // Added after the countdown and the drop, so the new buff keeps its full time until the next
      // action.
      actor.AddBuff(tables_.Buff()[buffs->UserBuff], buffs->UserBuffTurn);
      action->apply_buff_list = {buffs->UserBuff};
    }
    return action;
  }

  // One hit on all its targets, and then what comes back to the actor.
  List<Ref<BattleTargetProto>> Land(Combatant& actor, const Skill& skill, int hit, const List<Combatant*>& targets,
                                    const Ref<KeTableSklActBuffData>& buffs) {
    // An attack of 200, boosted by 0.1, with a skill power of 1.5 gives 330 before luck and
    // defence.
    const float power = actor.stats->atk * (1 + actor.Boost(StatusType::AtkPer)) * skill.Power(hit);
    const int kind = skill.row->DmgType;
    List<Ref<BattleTargetProto>> effects;
    float dealt = 0, reflected = 0;
    for (Combatant* target : targets) {
      if (!target->IsAlive()) continue;
      // The reference stays good while the list grows, as the list holds only Refs to the effects.
      BattleTargetProto& effect = *effects.emplace_back(target->NewEffect(AtkType::HIT));
      if (kind == kHealing) {
        target->Heal(Vary(actor, *target, power, effect) * (1 + target->stats->life_cure_pro), effect);
      } else if (kind != kBuffOnly) {
        Strike(actor, *target, power, kind == kMagical, effect);
      }
      dealt += effect.life_dmg;
      // A raised physical defence sends back a tenth of what is not magical: 80 dealt returns 8.
      if (kind != kMagical && target->Boost(StatusType::PhyDefPer) > 0) reflected += effect.life_dmg * kReflectedShare;

      const bool takesBuff = buffs && buffs->TargetBuff && target->IsAlive() && effect.atk_type != AtkType::AVOID;
      if (takesBuff && Chance(buffs->TargetBuffPro)) {
        target->AddBuff(tables_.Buff()[buffs->TargetBuff], buffs->TargetBuffTurn);
        effect.apply_buff_list = {buffs->TargetBuff};
      }
    }

    const auto own = actor.NewEffect(AtkType::EFFECT);
    // What is reflected comes first, so an actor felled by it gets neither life nor mana from the
    // same hit.
    if (reflected > 0) actor.Hurt(reflected, *own);
    if (actor.IsAlive()) actor.Heal(dealt * actor.stats->eat_life_pro, *own);
    // Only a skill without cost restores mana, once for each hit and never above the entry's mana.
    if (actor.IsAlive() && skill.Cost() == 0) {
      own->mana_heal = std::floor(std::min(actor.stats->mana_cure, actor.entry->mana - actor.mana));
      actor.mana += own->mana_heal;
    }
    if (ChangesAnything(*own)) effects.push_back(own);
    return effects;
  }

  void Strike(const Combatant& actor, Combatant& target, float power, bool isMagical, BattleTargetProto& effect) {
    const CharParamProto &mine = *actor.stats, &theirs = *target.stats;
    // Evasion 20 against accuracy 80 avoids 0.2 of hits; 50 against 50 would be 0.5 and is held at
    // 0.3. The 1 keeps two zeros from dividing by zero, and the stunned cannot avoid.
    if (!target.IsStunned() && Chance(std::min(theirs.avo / std::max(theirs.avo + mine.hit, 1.f), kMaxAvoidChance))) {
      effect.atk_type = AtkType::AVOID;
      return;
    }
    const float guard = isMagical ? theirs.mag_def * (1 + target.Boost(StatusType::MagDefPer)) - mine.mag_pie
                                  : theirs.phy_def * (1 + target.Boost(StatusType::PhyDefPer)) - mine.phy_pie;
    const float advantage = Advantage(actor, target);
    // Piercing may push the guard below zero, which must not add damage. The attribute's
    // resistance counts only against an attacker with the advantage.
    const float resisted = std::max(guard + theirs.dmg_res + (advantage > 0 ? theirs.attr_res : 0), 0.f);
    effect.is_attk_atk = advantage > 0;
    // Resistance scales the amount: attack 200 against 100 leaves two thirds, so 300 becomes 200.
    // Vary also sets the critical mark, which the next step reads.
    target.Hurt(Vary(actor, target, power, effect) * (1 + advantage) * mine.atk / std::max(mine.atk + resisted, 1.f),
                effect);
    if (isMagical && effect.atk_type == AtkType::CRITICAL) {
      effect.mana_dmg = std::min(kManaLostToCriticalSpell, target.mana);
      target.mana -= effect.mana_dmg;
    }
  }

  // Adds luck to an amount, and marks a critical hit.
  float Vary(const Combatant& actor, const Combatant& target, float amount, BattleTargetProto& effect) {
    // Someone of the same team does not resist, so healing can be critical at the full rating.
    const float rating = std::max(actor.stats->cri - (target.team == actor.team ? 0 : target.stats->cri_res), 0.f);
    // A rating of 250 gives 0.5; 1000 would give 0.8 and is held at 0.6, boosts included.
    if (Chance(
            std::min(rating / (rating + kEvenCriticalRating) + actor.Boost(StatusType::CriPro), kMaxCriticalChance))) {
      effect.atk_type = AtkType::CRITICAL;
      amount *= kCriticalFactor;
    }
    // The roll becomes a factor from 0.9 up to just under 1.1.
    return amount * (1 + kSpread * (2 * Roll() - 1));
  }

  float Advantage(const Combatant& actor, const Combatant& target) const {
    const auto attr = tables_.Attr()[actor.row->Attr];
    if (!attr) return 0;
    return target.row->Attr == attr->StrongAttr ? attr->StrongAtk
           : target.row->Attr == attr->WeakAttr ? attr->WeakAtk
                                                : 0;
  }

  std::int64_t& DamageSum(Team team) {
    return team == Team::Ally ? record_->ally_attack_damage_sum : record_->enemy_attack_damage_sum;
  }

  // How long the client takes to show it, farewells aside.
  float Duration(const BattleActionProto& action) const {
    const auto skill = tables_.SklAct()[action.skill_id];
    const KeTableSklActShowData& show = *tables_.SkillActiveShow()[skill->Show];
    const bool hasCutIn = show.UseCutin && action.actor_type < KTActorType::Enemy1;
    const float landings = tables_.SkillType()[skill->FxType]->Move == kJump ? 2 * show.LandingTime : 0;
    // Each hit has its own flight: three hits at 0.4 take 1.2 seconds.
    const float flights = skill->Projectile.empty() ? 0 : show.ProjectileTime * action.atk_list.Count();
    return (hasCutIn ? show.CutInReady + show.CutInTime : show.IdleTime) + show.MoveTime + landings + flights +
           show.AtkEndTime + show.ReturnTime + show.HitEffectTime + kActionPause;
  }

  const KeTableSet& tables_;
  std::mt19937 dice_;
  Ref<BattleStartProto> record_;
  std::vector<Combatant> everyone_;
  float seconds_ = 0;
};

}  // namespace

Ref<BattleStartProto> Fight(const KeTableSet& tables, const Battle& battle) { return Simulator(tables, battle).Run(); }

std::map<KTActorType, float> LivesAfter(const BattleStartProto& record) {
  std::map<KTActorType, float> lives;
  for (const auto& entry : record.ally_list) lives[entry->actor_type] = entry->life_play;
  for (const auto& entry : record.enemy_list) lives[entry->actor_type] = entry->life_play;
  for (const auto& turn : record.battle_turns) {
    for (const auto& action : turn->battle_action_list) {
      for (const auto& hit : action->atk_list) {
        for (const auto& target : hit->target_list) {
          const auto life = lives.find(target->actor_type);
          if (life == lives.end()) continue;
          // The dead flag goes before the sum, as damage is noted in full: 50 against 30 left must
          // give 0, not -20.
          life->second = target->dead ? 0.0F : life->second - target->life_dmg + target->life_heal;
        }
      }
    }
  }
  return lives;
}

}  // namespace kest::server
