/*
 * Stages an awakening: the character's illustration appears, the stars light up to the new level,
 * and the result window opens. KeUICharAwakenAnim::Init runs the sequence as one routine, from
 * LoadChar through WaitForStar to the star effect's Play. The before and after parameters are
 * carried along to the result window. The animation's events come in from the side: one raises the
 * _showStar flag that WaitForStar polls, the other starts the voice and the talk.
 */
#include "character/awakening/awaken_anim.h"

#include <string>

#include "assets/asset_manager.h"
#include "character/awakening/awaken_result.h"
#include "core/define/asset_paths.h"
#include "core/sound/sound_manager.h"
#include "data/data_manager.h"
#include "data/shorthands.h"
#include "engine/animation/animator.h"
#include "engine/animation/tween.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"
#include "items/tooltips/tooltip_interaction.h"
#include "tables/catalogue/character_tables.h"
#include "ui/effects/spine_tint.h"
#include "ui/window/ui_manager.h"

namespace kest {
namespace {

constexpr float kFadeSeconds = 0.5f;
constexpr double kStarSeconds = 0.3;
constexpr double kBeforeLastStarSeconds = 1;
constexpr double kBurstSeconds = 2.5;
constexpr float kTalkSeconds = 5;
constexpr char kStarState[] = "FX_AwakenLv";
constexpr char kFlash[] = "Fx_Flash_Variant";

// Empties the caller's handle as it returns the asset, so a second call does nothing.
void PutBack(Handle<Node>& instance) {
  if (instance) KeAssetManager::Instance().PutBack(EAssetType::UI, std::exchange(instance, nullptr));
}

}  // namespace

float FirstClipLength(const Handle<Node>& node) {
  // Inactive nodes are searched too, so a stage or popup that is still hidden can be measured.
  const auto animator = node ? node->GetInChildren<Animator>(Include::Inactive) : nullptr;
  const auto first = animator ? animator->StateAt(0) : nullptr;
  return first ? first->Length() : 0;
}

KEST_REGISTER(KeUICharAwakenEffect, Component) { KEST_FIELDS(trLvRoot, trSkill, _goFXGroup); }

void KeUICharAwakenEffect::FadeTo(float alpha) {
  // The id is kept so that CancelTweens can end the fade.
  tweens.push_back(Tweens::Alpha(GetNode()->GetOrAdd<CanvasGroup>(), alpha, kFadeSeconds).Id());
}

void KeUICharAwakenEffect::CancelTweens() {
  // The list is emptied before the loop, so a later call does not cancel the same ids again.
  for (const int id : std::exchange(tweens, {})) Tweens::Cancel(id);
}

Routine KeUICharAwakenEffect::Play(int charId, int level, int skillActId, int skillPasId, Ref<CharParamProto> prev,
                                   Ref<CharParamProto> curr) {
  prevParam = std::move(prev);
  currParam = std::move(curr);
  GetNode()->SetActive(true);
  // Starts fully transparent, or the effect would show at its old opacity before the fade-in takes
  // hold.
  GetNode()->GetOrAdd<CanvasGroup>()->alpha = 0;
  FadeTo(1);
  // Stars lit by an earlier run would otherwise be visible from the start.
  for (const auto& star : trLvRoot->Children()) star->SetActive(false);
  trSkill->SetActive(false);
  co_await CoPlay(charId, level, skillActId, skillPasId);
}

Routine KeUICharAwakenEffect::CoPlay(int charId, int level, int skillActId, int skillPasId) {
  _goFXGroup->SetActive(false);
  // Stars are looked up by name, counted from 0: level 3 lights "0", "1" and "2".
  for (int i = 0; i < level; ++i) {
    // A level from the server may pass the stars that the stage has.
    if (const auto star = trLvRoot->Find(std::to_string(i))) {
      if (i != 0) {
        // Just the last star flashes, so an earlier star's flash is switched off. The first star's
        // flash is left as it is.
        if (const auto flash = star->Find(kFlash)) flash->SetActive(i == level - 1);
      }
      star->SetActive(true);
      if (const auto animator = star->Get<Animator>()) animator->Play(kStarState);
    }
    // The longer pause falls just before the last star. At level 4 the pauses are 0.3, 0.3, 1 and
    // 0.3 s, so the burst starts after 1.9 s. At level 1 there is no long pause.
    co_await Delay(i == level - 2 ? kBeforeLastStarSeconds : kStarSeconds);
  }
  _goFXGroup->SetActive(true);
  co_await Delay(kBurstSeconds);
  _goFXGroup->SetActive(false);
  // The fade is not awaited, so the result window opens while the effect is still fading out.
  FadeTo(0);
  const auto result = KeUIManager::Instance().OpenPopup<KeUICharAwakenResult>(KeDefine::UI_CHAR_AWAKEN_RESULT);
  if (result) result->Init(charId, level, prevParam, currParam, skillActId, skillPasId);
}

void KeUICharAwakenEffect::Stop() { GetNode()->SetActive(false); }

void KeUICharAwakenEffect::StopEffect() { _goFXGroup->SetActive(false); }

KEST_REGISTER(KeUICharAwakenAnim, Component) {
  KEST_FIELDS(_posIcon, _starEffect);
  KEST_OPTIONAL_FIELDS(_goTooltip);
  KEST_HANDLERS(OnAnim_ShowStarEffect, OnAnim_ShowChat);
}

void KeUICharAwakenAnim::OnEnable() {
  if (_starEffect) _starEffect->GetNode()->SetActive(false);
}

Routine KeUICharAwakenAnim::Init(int charId, int awakenLvl, int skillActId, int skillPasId, Ref<CharParamProto> prev,
                                 Ref<CharParamProto> curr) {
  // Repeated here because OnEnable does not run again when the stage is already active.
  _starEffect->GetNode()->SetActive(false);
  _charId = charId;
  _awakenLvl = awakenLvl;
  _prevChar = std::move(prev);
  _currChar = std::move(curr);
  LoadChar(charId);
  if (const auto animator = GetNode()->GetInChildren<Animator>()) animator->Play();
  co_await WaitForStar();
  co_await _starEffect->Play(_charId, _awakenLvl, skillActId, skillPasId, _prevChar, _currChar);
}

// Until the animation says so, but never past its first clip, so that one without the event still goes on.
Routine KeUICharAwakenAnim::WaitForStar() {
  co_await NextFrame();
  // Cleared after the first frame, so a cue left from an earlier run cannot end the wait at once.
  _showStar = false;
  // Without a clip the length is 0, and the wait ends as soon as the clock moves on.
  const float length = GetAnimPlayLength();
  const double start = Clock::Time();
  while (!_showStar && Clock::Time() - start <= length) co_await NextFrame();
}

void KeUICharAwakenAnim::LoadChar(int charId) {
  // Returned before any lookup, so the previous character does not stay on stage when the new one
  // has no illustration.
  PutBack(_goLoadChar);
  PutBack(_goLoadCharBg);
  const auto show = KeDataManager::GetSubCharShow(charId);
  if (!show) return;
  const auto& path = KeDataManager::Instance().IsIOSReview ? show->IllustChar_IOS : show->IllustChar;
  if (path.empty()) return;
  _goLoadChar = KeAssetManager::Instance().GetAsset(EAssetType::UI, path, _posIcon);
  if (!_goLoadChar) return;
  const auto subway = _goLoadChar->GetOrAdd<KeSpineSubway>();
  // Both cases are set explicitly, since a reused illustration may carry the state of its last
  // use.
  KeDataManager::Instance().IsSubwayMode ? subway->EnableSubway() : subway->DisableSubway();
}

float KeUICharAwakenAnim::GetAnimPlayLength() const { return FirstClipLength(GetNode()); }

void KeUICharAwakenAnim::PlaySoundAndTalk() {
  // Condition counts from one level lower: reaching level 3 picks the character's row with
  // Condition 2. The voice and the talk are independent, so a row without a voice still shows its
  // text.
  const auto row = Tables().AwakenVoice().Find(
      [&](const auto& each) { return each->CharID == _charId && each->Condition == _awakenLvl - 1; });
  if (!row) return;
  const auto show = KeDataManager::GetSubCharShow(_charId);
  if (show && !row->Voice.empty()) KeSoundManager::PlayTalkAsync(show->VoicePathPrefix + row->Voice, true, -1);
  if (!_goTooltip) return;
  _goTooltip->SetActive(true);
  if (const auto talk = _goTooltip->Get<KeUITooltip_Interaction>()) talk->StartTalk(row->Talk, kTalkSeconds);
}

}  // namespace kest
