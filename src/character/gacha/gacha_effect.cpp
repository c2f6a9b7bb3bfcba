/*
 * Plays the cut-scene between a pull and its results. SetReward stores the rewards and callbacks
 * and starts the effect for the best grade among the main and bonus rewards. The scene ends after
 * its longest clip or by a skip, and both ways meet in FinishGachaEffect, which opens the results
 * window and hands the stored data over. The animators are gathered in order, the camera's in
 * SetReward and the grade's in StartGradeEffect, and the routine that plays them has to start
 * after both.
 */
#include "character/gacha/gacha_effect.h"

#include <algorithm>
#include <utility>

#include "character/gacha/gacha_reward.h"
#include "core/define/asset_paths.h"
#include "data/shop/gacha_data.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/animation/particles.h"
#include "engine/async/wait.h"
#include "engine/scene/bindings.h"
#include "engine/widgets/button.h"
#include "protocol/core/item.h"
#include "tables/catalogue/character_tables.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr float kDecalHeightSingle = 2050;
constexpr float kDecalHeightMulti = 2090;
// Where a skip leaves the decal's own clips: past the longest of them.
constexpr float kDecalSkipTime = 6.5F;

}  // namespace

KEST_REGISTER(KeUIGachaEffect, Component) {
  KEST_FIELDS(m_goGachaChar, m_goFlareEffectNOR, m_goFlareEffectSSR, m_goFlareEffectUR, m_goDecalEffectNOR,
              m_goDecalEffectSSR, m_goDecalEffectUR, btnSkip);
  KEST_HANDLERS(OnBtnSkip);
}

void KeUIGachaEffect::SetReward(List<Ref<RwdItemProto>> listReward, List<Ref<RwdItemProto>> rewardBonus,
                                List<Ref<RwdItemProto>> rewardMileage, int before, int after,
                                std::function<void()> redrawGacha, std::function<void()> shown,
                                Ref<KeGachaPickData> pickAgain) {
  m_ListReward = std::move(listReward);
  m_Shown = std::move(shown);
  m_PickAgain = std::move(pickAgain);
  m_RedrawGacha = std::move(redrawGacha);
  m_RewardBonus = std::move(rewardBonus);
  m_RewardMileage = std::move(rewardMileage);
  mileageBefore = before;
  mileageAfter = after;
  // RaiseGrade only ever raises, so without this reset a high grade would colour the pulls after
  // it. The animators are likewise gathered anew, as the grade's effects differ from pull to pull.
  showGradeType = CharGradeType::CGT_N;
  m_Animator.clear();
  if (const auto cam = GetNode()->Find("Cam")) {
    if (const auto animator = cam->Get<Animator>()) m_Animator.push_back(animator);
  }
  StartGachaEffect();
}

// The node is on from the start of the effect until FinishGachaEffect, so its state serves as the
// flag.
bool KeUIGachaEffect::IsPlaying() const { return m_goGachaChar && m_goGachaChar->IsActiveInHierarchy(); }

void KeUIGachaEffect::StartGachaEffect() {
  // A pull again from the rewards replaces them.
  KeUIManager::Instance().CloseIfOpen<KeUIGachaReward>();
  KeUIManager::Instance().VisibleGachaUIRoot(true);
  GetNode()->SetActive(true);
  m_goGachaChar->SetActive(true);
  ShowSkip(true);
  StartGradeEffect();
  // A wait left from an earlier run would otherwise finish this one too soon.
  StopAllRoutines();
  StartRoutine(CoGachaEffect());
}

// Only character pieces count. A piece without a character row counts as grade 0, and the
// comparison relies on the grades being numbered in rising order.
void KeUIGachaEffect::RaiseGrade(const List<Ref<RwdItemProto>>& rewards) {
  for (const auto& reward : rewards) {
    if (!reward || reward->rwd_type != RwdType::CharPiece) continue;
    const auto character = Tables().Character()[reward->meta_id];
    const auto grade = static_cast<CharGradeType>(character ? character->Grade : 0);
    showGradeType = std::max(showGradeType, grade);
  }
}

void KeUIGachaEffect::StartGradeEffect() {
  // The mileage rewards have no say in the grade.
  RaiseGrade(m_ListReward);
  RaiseGrade(m_RewardBonus);
  for (const auto& effect : {m_goFlareEffectNOR, m_goFlareEffectSSR, m_goFlareEffectUR, m_goDecalEffectNOR,
                             m_goDecalEffectSSR, m_goDecalEffectUR}) {
    // All are switched off first, because the last pull may have left those of another grade on.
    effect->SetActive(false);
  }
  const bool ssr = showGradeType == CharGradeType::CGT_SSR;
  const bool ur = showGradeType == CharGradeType::CGT_UR;
  // Every grade other than SSR and UR gets the NOR effects.
  goTargetFlareEffect = ur ? m_goFlareEffectUR : ssr ? m_goFlareEffectSSR : m_goFlareEffectNOR;
  goTargetDecalEffect = ur ? m_goDecalEffectUR : ssr ? m_goDecalEffectSSR : m_goDecalEffectNOR;
  auto placement = goTargetDecalEffect->GetPlacement();
  // Tests for exactly one reward, as OpenUIGachaReward does, so the decal's height matches the
  // layout that follows.
  placement.anchoredPosition.y = m_ListReward.Count() == 1 ? kDecalHeightSingle : kDecalHeightMulti;
  goTargetDecalEffect->SetPlacement(placement);
  for (const auto& effect : {goTargetFlareEffect, goTargetDecalEffect}) {
    effect->SetActive(true);
    if (const auto animator = effect->Get<Animator>()) m_Animator.push_back(animator);
  }
  m_goGacharRing = goTargetFlareEffect->Find("Gacha_Ring");
  if (m_goGacharRing) m_goGacharRing->SetActive(true);
}

Routine KeUIGachaEffect::CoGachaEffect() {
  float wait = 0;
  for (const auto& animator : m_Animator) {
    const ClipState* clip = animator ? animator->Current() : nullptr;
    if (!clip) continue;
    animator->Play(clip->Name(), 0);
    // The longest clip sets the wait: lengths of 3 and 5 give 5. With no clip at all it stays 0
    // and the results come without a pause.
    wait = std::max(wait, clip->Length());
  }
  co_await Delay(wait);
  FinishGachaEffect();
}

void KeUIGachaEffect::OnBtnSkip() {
  // Finishing disables the button, so a second press cannot open the results again.
  if (!btnSkip->IsInteractable()) return;
  // Otherwise the waiting routine would also reach FinishGachaEffect.
  StopAllRoutines();
  AniSkip();
  FinishGachaEffect();
}

void KeUIGachaEffect::ShowSkip(bool shown) {
  btnSkip->SetInteractable(shown);
  btnSkip->GetNode()->SetActive(shown);
}

void KeUIGachaEffect::AniSkip() {
  for (const auto& animator : m_Animator) {
    const ClipState* clip = animator ? animator->Current() : nullptr;
    // Jumps to the end of the clip, where the routine started it at 0.
    if (clip) animator->Play(clip->Name(), 1);
  }
  for (const auto& animator : goTargetDecalEffect->GetAllInChildren<Animator>()) {
    // The decal's own animator was already moved to its end by the loop above.
    if (animator == goTargetDecalEffect->Get<Animator>()) continue;
    // Never beyond the clip itself: one of length 4 is set to 4.
    if (ClipState* first = animator->StateAt(0)) first->time = std::min(kDecalSkipTime, first->Length());
  }
}

void KeUIGachaEffect::FinishGachaEffect() {
  for (const auto& particles : goTargetDecalEffect->GetAllInChildren<Particles>()) particles->Play();
  // The results stand over the cut-scene's last frame: a greyed skip would show through behind them.
  ShowSkip(false);
  if (m_goGacharRing) m_goGacharRing->SetActive(false);
  // Turns IsPlaying false before the results open.
  m_goGachaChar->SetActive(false);
  OpenUIGachaReward();
}

// One reward gets the single layout; none or several the grid.
void KeUIGachaEffect::OpenUIGachaReward() {
  const bool single = m_ListReward.Count() == 1;
  const auto window = KeUIManager::Instance().Open<KeUIGachaReward>(
      single ? KeDefine::UI_GACHA_NORMAL_SUCCESS : KeDefine::UI_GACHA_GREAT_SUCCESS, EUIOpenType::GachaBody);
  // Without a window the shown callback does not run, since no rewards are on the screen.
  if (!window) return;
  window->SetReward(m_ListReward, m_RewardBonus, m_RewardMileage);
  window->SetMileage(mileageBefore, mileageAfter);
  // Emptied as they are handed over, so a later run cannot pass on an old offer or redraw.
  window->SetPickAgain(std::exchange(m_PickAgain, nullptr));
  window->SetRedrawGacha(std::exchange(m_RedrawGacha, nullptr));
  // Runs last, when the window is filled, and its field is already empty should the callback start
  // another pull.
  if (const auto shown = std::exchange(m_Shown, nullptr)) shown();
}

}  // namespace kest
