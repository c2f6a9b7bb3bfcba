/*
 * Keeps the HP, MP, dealt damage and buffs of one fighter's slot during playback, and draws them.
 * Hits change only the target numbers, at once; Update then glides the bars towards them frame by
 * frame, so the numbers can be read at any time without waiting for the bars. InitInfo resets the
 * slot for a new fighter and must run before hits or buffs arrive. The buff list is kept sorted,
 * and each change to it decides anew which effects are shown.
 */
#include "battle/window/actor_info.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_manager.h"
#include "battle/field/battle_actor.h"
#include "battle/window/buff_icon.h"
#include "core/utils/number_extensions.h"
#include "core/utils/transform_utils.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/base/saturating.h"
#include "engine/base/sort.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/slider.h"
#include "tables/catalogue/character_rows.h"
#include "tables/catalogue/skill_rows.h"
#include "tables/client/table_manager.h"
#include "ui/utils/images.h"

namespace kest {
namespace {

constexpr int kAlwaysShown = -1;
constexpr float kPanelAboveHead = 10;

}  // namespace

KEST_REGISTER(KeUISBattleActorInfo, Component) {
  KEST_FIELDS(m_trActorRoot, m_trFxRoot, m_trInfoRoot, m_trPanel, m_trBuffRoot, m_sliderHP, m_sliderMP, m_txHP,
              m_imgAttr);
}

// Each frame closes a share of the gap, but no less than the floor. With a maximum of 100 and
// frames of 0.1 seconds, a bar falling from 100 to 0 first moves 40, the share, rather than 5, the
// floor. At 10 left the share is only 4, so it moves 5.
bool GlideBar(Slider& bar, float target) {
  constexpr float kGapsPerSecond = 4;
  // The tail of the glide goes at least this share of the bar a second, so that a fallen fighter's bar and number
  // reach 0 within a second, before the panel hides, and never crawl along the last few points.
  constexpr float kLeastBarsPerSecond = 0.5f;
  constexpr float kCloseEnough = 0.1f;
  const float value = bar.Value();
  const float seconds = Clock::DeltaTime();
  if (value == target || seconds <= 0) return false;
  const float gap = target - value;
  const float step = std::max(std::abs(gap) * Clamp01(kGapsPerSecond * seconds),
                              kLeastBarsPerSecond * std::max(bar.MaxValue(), 0.0f) * seconds);
  // A step can be too small for a float to tell, long before a large value is close.
  const float next = value + std::copysign(std::min(step, std::abs(gap)), gap);
  // Landing exactly on the target is what lets the next call return false. This call still returns
  // true, so the caller also draws the final number.
  bar.SetValue(std::abs(gap) <= kCloseEnough || next == value ? target : next);
  return true;
}

void KeUISBattleActorInfo::InitInfo(Handle<KeBattleActor> actor, std::int64_t iMaxHP, std::int64_t iMaxMP,
                                    std::int64_t iPlayHP, KTActorType actorType) {
  m_BattleActor = actor;
  m_ActorType = actorType;
  // The maximum is made 0 or more first, as std::clamp is undefined when its upper bound is below
  // its lower one.
  maxHP = std::max<std::int64_t>(iMaxHP, 0);
  m_fTargetHP = std::clamp<std::int64_t>(iPlayHP, 0, maxHP);
  // MP starts full, while HP starts at what the caller gives.
  targetMP = maxMP = std::max<std::int64_t>(iMaxMP, 0);
  m_sliderHP->SetMaxValue(maxHP);
  m_sliderHP->SetValue(m_fTargetHP);
  m_sliderMP->SetMaxValue(maxMP);
  m_sliderMP->SetValue(targetMP);
  // The bars were set straight to their targets, so Update sees no movement and would leave the
  // old number standing.
  ShowHP();
  ClearDamageRecord();
  RemoveAllBuff();
  RemoveAllFx();
  if (!actor) return;

  // A hide still waiting from the slot's last fighter would otherwise take the new one's panel
  // away.
  pendingHide.Dispose();
  KeTransformUtils::SetLocalY(m_trPanel, actor->Height() + kPanelAboveHead);
  const auto attr = KeTableManager::Instance().Attr()[actor->GetAttr()];
  m_imgAttr->SetActive(bool(attr));
  if (attr) KeUIUtils::SetTableIconImage(attr->IconSmall, m_imgAttr);
}

void KeUISBattleActorInfo::SetHide(float fDalayTime) {
  // Only the latest hide counts, so a second call starts the wait again.
  pendingHide.Dispose();
  pendingHide = CallAfter(this, fDalayTime, [this] { SetVisibility(false); });
}

// A hit of 500 on 300 HP leaves 1, until SetDead says that the fighter fell. The maximum is
// applied last, so an empty slot with a maximum of 0 stays at 0.
void KeUISBattleActorInfo::SetHP(float fHP) { m_fTargetHP = std::min<float>(fHP > 1 ? fHP : 1, maxHP); }

void KeUISBattleActorInfo::SetDead(float fHideTime) {
  m_fTargetHP = 0;
  SetHide(fHideTime);
}

void KeUISBattleActorInfo::SetMP(std::int64_t iMP) { targetMP = std::clamp<std::int64_t>(iMP, 0, maxMP); }

void KeUISBattleActorInfo::AddMP(std::int64_t iMP) { SetMP(SaturatingAdd(targetMP, iMP)); }

void KeUISBattleActorInfo::AddDamageRecord(std::int64_t iDamage) {
  m_iDamageRecord = SaturatingAdd(m_iDamageRecord, iDamage);
}

// Damage goes before healing, and each step is clamped, so the order matters: at 100 of 100 HP, 30
// damage and 20 healing give 90, but healing first would be lost and give 70. HP keeps its
// fractions, while MP and the damage record take whole parts.
void KeUISBattleActorInfo::ApplyHit(const BattleTargetProto& hit, Handle<KeUISBattleActorInfo> attacker) {
  if (hit.life_dmg != 0) AddHP(-hit.life_dmg);
  if (attacker) attacker->AddDamageRecord(WholePart(hit.life_dmg));
  AddMP(-WholePart(hit.mana_dmg));
  if (hit.life_heal != 0) AddHP(hit.life_heal);
  AddMP(WholePart(hit.mana_heal));
}

void KeUISBattleActorInfo::Update() {
  // The number follows the gliding bar, not the target, so both arrive together.
  if (GlideBar(*m_sliderHP, m_fTargetHP)) ShowHP();
  GlideBar(*m_sliderMP, targetMP);
}

void KeUISBattleActorInfo::ShowHP() { m_txHP->SetText(ToNumberString(m_sliderHP->Value())); }

Handle<KeUISBuffIcon> KeUISBattleActorInfo::FindBuff(int iBuffId) const {
  return m_BuffList.Find([&](Handle<KeUISBuffIcon> icon) { return icon->BuffId() == iBuffId; });
}

void KeUISBattleActorInfo::AddBuff(int iBuffId) {
  const auto buff = KeTableManager::Instance().Buff()[iBuffId];
  if (!buff || buff->IsPassive || !m_BattleActor || FindBuff(iBuffId)) return;
  const Handle<KeUISBuffIcon> icon = KeUISBuffIcon::Create(iBuffId, m_trBuffRoot);
  if (!icon) return;
  icon->Init(m_trFxRoot, m_BattleActor);
  m_BuffList.push_back(icon);
  // Negated to put the highest first, and widened so that negating the lowest int cannot overflow.
  // Buffs of equal order stay in the order they came.
  StableSortBy(m_BuffList, [](Handle<KeUISBuffIcon> each) { return -std::int64_t{each->TableBuffData()->ShowOrder}; });
  ActivateBuffs();
}

void KeUISBattleActorInfo::RemoveBuff(int iBuffId) {
  const Handle<KeUISBuffIcon> icon = FindBuff(iBuffId);
  if (!icon) return;
  // The icon leaves the list before ActivateBuffs runs, so the place it held can pass to the next
  // buff with an effect.
  m_BuffList.Remove(icon);
  m_BattleActor->RemoveExAnimation(EBattleActorSDAni::IdleBattle, icon->TableBuffData()->Ani);
  icon->Remove();
  ActivateBuffs();
}

// Of the buffs that are not always shown, only the first with an effect shows it.
void KeUISBattleActorInfo::ActivateBuffs() {
  bool isTaken = false;
  for (const Handle<KeUISBuffIcon> icon : m_BuffList) {
    const KeTableBuffData& buff = *icon->TableBuffData();
    icon->ShowFx(buff.ShowOrder == kAlwaysShown || !isTaken);
    // A buff without an effect does not take the place. With orders 5 (no effect), 3, 2 and -1
    // (all with effects), 3 takes it, 2 is hidden, and -1 shows as well.
    if (buff.ShowOrder == kAlwaysShown || isTaken || buff.Fx.empty()) continue;
    m_BattleActor->SetExAnimation(EBattleActorSDAni::IdleBattle, buff.Ani);
    isTaken = true;
  }
}

void KeUISBattleActorInfo::RemoveAllBuff() {
  for (const Handle<KeUISBuffIcon> icon : std::exchange(m_BuffList, {})) icon->Remove();
}

void KeUISBattleActorInfo::RemoveAllFx() { KeAssetManager::Instance().PutAssetChild(m_trFxRoot); }

}  // namespace kest
