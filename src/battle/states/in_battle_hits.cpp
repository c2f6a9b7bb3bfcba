// What a hit does to its targets, and the lines that it writes in the log.

#include "battle/battle_manager.h"
#include "battle/field/battle_actor.h"
#include "battle/field/field_parts.h"
#include "battle/states/in_battle.h"
#include "battle/window/actor_info.h"
#include "battle/window/battle_window.h"
#include "battle/window/callouts.h"
#include "core/define/define.h"
#include "core/utils/number_extensions.h"
#include "data/data_manager.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"

namespace kest {
namespace {

// How far a fighter who avoids a hit steps back: half a field unit.
constexpr float kSideStep = 0.5f * kFieldUnit;

// The log's texts about a fighter of one side.
struct LogTexts {
  // The two tables below fill these fields by position, and all are plain ints, so a field moved
  // here without its numbers would silently give wrong texts.
  int avoid, damage, criticalDamage, heal, criticalHeal, buff, buffDesc, dead;
};
constexpr LogTexts kAboutEnemy{2000013, 2000014, 2000015, 2000027, 2000017, 2000018, 2000019, 2000035};
constexpr LogTexts kAboutAlly{2000024, 2000025, 2000026, 2000027, 2000028, 2000029, 2000030, 2000036};

// The side is that of the fighter the line is about, which is the one hit, not the one acting.
const LogTexts& TextsAbout(Handle<KeBattleActor> actor) { return actor->IsEnemy() ? kAboutEnemy : kAboutAlly; }

// An avoided hit has one text whatever the type. Otherwise the parts are joined: critical MP
// damage with is_attk_atk set gives "Battle/Info/Ally_DamageMana_Attr_Cri", and a critical HP heal
// gives "Battle/Info/Ally_HealLife_Cri", as heals never take "_Attr".
std::string DamageTextPath(const BattleTargetProto& hit, EDamageTextType type) {
  if (hit.atk_type == AtkType::AVOID) return "Battle/Info/Ally_Avoid";
  // Indexed by the value of EDamageTextType, so the order must stay HP, MP, HP_Heal, MP_Heal.
  constexpr std::string_view kNames[] = {"DamageLife", "DamageMana", "HealLife", "HealMana"};
  const bool isDamage = type == EDamageTextType::HP || type == EDamageTextType::MP;
  return Format("Battle/Info/Ally_{0}{1}{2}", kNames[static_cast<int>(type)],
                isDamage && hit.is_attk_atk ? "_Attr" : "", hit.atk_type == AtkType::CRITICAL ? "_Cri" : "");
}

// A store review sees no death cut-ins.
float DeadCutInSeconds(Handle<KeBattleActor> actor) {
  // Kill takes 0 to mean that no cut-in is shown.
  return KeDataManager::Instance().IsIOSReview ? 0 : actor->CharShow()->TimeDead;
}

}  // namespace

// Cut-ins play one after the other, so their times add up: deaths of 1.5 and 2 seconds give 3.5.
// It reads the record and not the fighters, so it can be asked before the hit plays.
float KeBattleStateInBattle::GetDeadTimeInAction(int iAttackIndex) const {
  float seconds = 0;
  for (const Target& target : FightersOf(actionInfo->atk_list[iAttackIndex]->target_list)) {
    if (target.info->dead) seconds += DeadCutInSeconds(target.actor);
  }
  return seconds;
}

// Each call takes the next hit of the action. TargetAction counts its hits with an index of its
// own, so the two steps can run at different times for the same hit.
void KeBattleStateInBattle::TargetEffect() {
  const KeTableSklActData& skill = *rows.skill;
  const List<Ref<BattleTargetProto>>& hits = actionInfo->atk_list[m_iCurTargetFx++]->target_list;
  const auto countOtherThan = [&](AtkType type) -> int {
    return std::ranges::count_if(hits, [&](const auto& hit) { return hit->atk_type != type; });
  };
  const int sounding = countOtherThan(AtkType::EFFECT) + (skill.FxAvoid.empty() ? countOtherThan(AtkType::AVOID) : 0);
  const float volume = GetFxVolume(skill.FxHit.empty() ? 0 : sounding);

  for (const auto& [info, actor, hud] : FightersOf(hits)) {
    // The pad comes before the check for EFFECT, so an opponent gets it even from a hit that shows
    // nothing else.
    if (IsOpponent(info->actor_type)) CreateFxPad(skill.FxDefPad, actor->m_trSkelShadowRoot, actor->CurrentSort());
    if (info->atk_type == AtkType::EFFECT) continue;
    CreateFxSkill(info->atk_type == AtkType::AVOID ? skill.FxAvoid : skill.FxHit, actor->m_trSkelShadowRoot,
                  actor->GetNode(), actor->IsEnemy(), actor->CurrentSort(), volume);
  }
}

void KeBattleStateInBattle::TargetAction() {
  bool buffsChanged = false;
  for (const Target& target : FightersOf(actionInfo->atk_list[m_iCurTargetAction++]->target_list)) {
    const BattleTargetProto& hit = *target.info;
    // This must come before Kill. ApplyHit leaves the HP at 1 or more, and SetDead then takes it
    // to 0; the other way round, a killed fighter would be back at 1.
    target.hud->ApplyHit(hit, ActorHud());
    ShowAmounts(target);
    if (hit.atk_type == AtkType::AVOID) {
      // The type plays no part here, as the path of an avoided hit is chosen before the type is
      // looked at.
      SpawnDamageText(DamageTextPath(hit, EDamageTextType::HP), target.actor, 0);
      target.actor->SetMoveAndreturn(target.actor->Ahead(-kSideStep));
    }
    hit.dead ? Kill(target) : Flinch(target);
    ChangeBuffs(target);
    buffsChanged |= !hit.del_buf_list.empty() || !hit.apply_buff_list.empty();
    target.actor->ReSetSortOrder();
  }
  // Once for the whole hit, after the last target, so that the popup is not refreshed for each
  // fighter.
  if (buffsChanged) RefreshBuffPopup();
}

// MP has no lines of its own: it repeats the last line about HP, if there is one.
void KeBattleStateInBattle::ShowAmounts(const Target& target) const {
  // The calls below share `line`. On an ally, a normal hit of 120 HP and 30 MP logs text 2000025
  // twice, with 120 and then 30. A hit of 30 MP alone leaves `line` at 0, so its number pops up
  // but no amount is logged.
  const BattleTargetProto& hit = *target.info;
  const LogTexts& texts = TextsAbout(target.actor);
  const bool isCritical = hit.atk_type == AtkType::CRITICAL;
  int line = 0;
  const auto show = [&](EDamageTextType type, float amount, int ownLine) {
    if (amount == 0) return;
    if (ownLine != 0) line = ownLine;
    ShowDamageText(target, type, WholePart(amount));
    DamageOrHealLog(line, target, WholePart(amount));
  };
  show(EDamageTextType::HP, hit.life_dmg, isCritical ? texts.criticalDamage : texts.damage);
  show(EDamageTextType::MP, hit.mana_dmg, 0);
  show(EDamageTextType::HP_Heal, hit.life_heal, isCritical ? texts.criticalHeal : texts.heal);
  show(EDamageTextType::MP_Heal, hit.mana_heal, 0);
}

void KeBattleStateInBattle::ShowDamageText(const Target& target, EDamageTextType eTextType, std::int64_t iValue) const {
  // HP damage to the fighter who is acting counts as reflected. It has its own text, and shows
  // even when the rows are quiet.
  if (eTextType == EDamageTextType::HP && target.actor == actionActor) {
    SpawnDamageText("Battle/Info/Ally_Reflect", target.actor, iValue);
  } else if (!rows.IsQuiet()) {
    SpawnDamageText(DamageTextPath(*target.info, eTextType), target.actor, iValue);
  }
}

void KeBattleStateInBattle::SpawnDamageText(std::string_view path, Handle<KeBattleActor> actor,
                                            std::int64_t iValue) const {
  const Handle<Node> text = Window().Spawn(EAssetType::Battle, path, Window().m_trDamageTextRoot);
  if (!text) return;
  // The asset behind the path decides which of the two components is there, and only the first
  // takes the attribute value.
  if (const auto rising = text->Get<KeUISDamageText>()) {
    rising->SetDamage(actor->Position(), iValue, AttrValueAgainst(actor));
  } else if (const auto framed = text->Get<KeUISDamageTextEx>()) {
    framed->SetDamage(actor->Position(), iValue);
  }
}

void KeBattleStateInBattle::DamageOrHealLog(int iLogIndex, const Target& target, std::int64_t iValue) const {
  if (!IsLogged()) return;
  const std::string name = target.actor->CharName();
  // 0 stands for no line about the amount, as for MP without HP.
  if (iLogIndex != 0) {
    std::string buffs;
    for (const int buffId : target.info->apply_buff_list) {
      // Every name brings its own space in front, so the text can follow the amount directly and
      // stays empty without buffs. Ids that the table does not know are left out.
      if (const auto buff = KeTableManager::Instance().Buff()[buffId]) buffs += " " + GetString(buff->Name);
    }
    m_BattleManager->AddBattleLog(iLogIndex, name, ToNumberString(iValue), buffs);
  }
  if (target.info->atk_type == AtkType::AVOID) m_BattleManager->AddBattleLog(TextsAbout(target.actor).avoid, name);
}

void KeBattleStateInBattle::Kill(const Target& target) {
  const Handle<KeBattleActor> actor = target.actor;
  // Added up with |=, so that a later target who is not the acting fighter cannot clear it.
  m_bDeadActor |= actor == actionActor;
  if (IsLogged()) m_BattleManager->AddBattleLog(TextsAbout(actor).dead, actor->CharName());
  // Also for a fighter that is already dead, whose HP this hit has raised to 1 again.
  target.hud->SetDead(rows.show->DeadTime + KeDefine::BATTLE_DEAD_ALPHA_TIME);
  // A fighter dies once: a second deadly hit must not play the death again or queue another
  // cut-in.
  if (actor->isDead()) return;
  actor->SetDead(rows.show->DeadAni, rows.show->DeadTime);

  const float seconds = DeadCutInSeconds(actor);
  if (seconds == 0 || actor->CharShow()->CutInDead.empty()) return;
  m_quDeadCutIn.push_back({actor->CharShow()->CutInDead, actor});
  // Each entry in the queue gets one call, delayed by the cut-ins before it. If two fighters die
  // in one hit with times of 1.5 and 2, and none are waiting, the first shows at once, the second
  // after 1.5 seconds, and the next would wait 3.5.
  Schedule(&KeBattleStateInBattle::DeadCutIn, m_scheduler.GetTime() + m_fDeadCutInTime);
  m_fDeadCutInTime += seconds;
}

void KeBattleStateInBattle::DeadCutIn() {
  if (m_quDeadCutIn.empty()) return;
  // This copies the entry. A reference would dangle after pop_front.
  const auto [path, actor] = m_quDeadCutIn.front();
  m_quDeadCutIn.pop_front();
  Window().Spawn(EAssetType::Battle, path, Window().m_trCutInRoot);
  // The cut-in may play well after the death, so the fighter is checked again before its sound is
  // played.
  if (actor) PlaySound(actor, false);
}

void KeBattleStateInBattle::Flinch(const Target& target) const {
  const BattleTargetProto& hit = *target.info;
  if (hit.atk_type == AtkType::EFFECT || hit.atk_type == AtkType::AVOID || rows.IsQuiet()) return;
  if (target.actor->isDead()) return;
  // A heal wins over damage: a hit that does both plays the buff animation.
  const bool isHealed = hit.life_heal != 0 || hit.mana_heal != 0;
  target.actor->SetActAnimation(isHealed ? EBattleActorSDAni::SkillBuff : EBattleActorSDAni::Damage, rows.show->HitAni,
                                false, true);
}

void KeBattleStateInBattle::ChangeBuffs(const Target& target) const {
  const BattleTargetProto& hit = *target.info;
  // Removal goes first. AddBuff ignores a buff that is already there, so with the order turned
  // round a buff in both lists would end up gone instead of renewed.
  for (const int buffId : hit.del_buf_list) target.hud->RemoveBuff(buffId);
  for (const int buffId : hit.apply_buff_list) {
    target.hud->AddBuff(buffId);
    // A line about HP has named the buff already.
    const auto buff = KeTableManager::Instance().Buff()[buffId];
    // The icon is added above in any case; only the log lines are skipped. A hit on MP alone still
    // gets its lines here.
    if (!buff || hit.life_dmg != 0 || hit.life_heal != 0 || !IsLogged()) continue;
    m_BattleManager->AddBattleLog(TextsAbout(target.actor).buff, target.actor->CharName(), GetString(buff->Name));
    m_BattleManager->AddBattleLog(TextsAbout(target.actor).buffDesc, GetString(buff->Desc));
  }
}

}  // namespace kest
