/*
 * Plays the short-lived texts of a battle: damage numbers, attribute marks, skill names and
 * cut-ins. Each is placed or filled by a single call, and those built on KeUISCallout also set a
 * timer there that returns them to the pool. KeUICutIn sets no timer and stays until someone else
 * puts it back.
 */
#include "battle/window/callouts.h"

#include "assets/asset_manager.h"
#include "battle/field/field_parts.h"
#include "core/define/define.h"
#include "core/utils/number_extensions.h"
#include "core/utils/transform_utils.h"
#include "engine/animation/animator.h"
#include "engine/animation/tween.h"
#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

struct NumberStyle {
  float size;
  Color color;
};
constexpr NumberStyle kStrong{50, {1, 0.8f, 0}};
constexpr NumberStyle kWeak{32, {0.47f, 0.83f, 1}};
constexpr NumberStyle kEven{40, kWhite};

constexpr Vec2 kFramedHeight{0, 1.5f * kFieldUnit};
constexpr float kFramedSeconds = 0.7f;
constexpr float kNumberSlideSeconds = 0.3f;
constexpr float kBurstSeconds = 0.12f;
constexpr float kWordSeconds = 0.15f;
constexpr Vec2 kMarkHeight{0, 1.7f * kFieldUnit};
constexpr float kMarkSeconds = 2;

// Fades in small, and then springs to its size.
void PopIn(Handle<Node> node, float seconds) {
  // The two tweens run one after the other, so the whole takes twice the given time: 0.12 fades
  // until 0.12 and springs until 0.24.
  constexpr float kStartScale = 0.7f;
  Tweens::Alpha(node, 1, seconds).SetFrom(0).SetEase(Ease::OutCubic);
  Tweens::Scale(node, {1, 1}, seconds).SetFrom(kStartScale).SetDelay(seconds).SetEase(Ease::OutBack);
}

}  // namespace

KEST_REGISTER(KeUISCallout, KeAssetUI) {}
KEST_REGISTER(KeUISDamageText, KeUISCallout) { KEST_FIELDS(m_textDamage, m_fMoveY, m_Curve); }
KEST_REGISTER(KeUISDamageTextEx, KeUISCallout) {
  KEST_OPTIONAL_FIELDS(EffectBG, EffectText, txDamage, fStartPosY, fTargetPosY);
}
KEST_REGISTER(KeUISDamageAttr, KeUISCallout) { KEST_FIELDS(Up, Down); }
KEST_REGISTER(KeUISSkillName, KeUISCallout) { KEST_FIELDS(m_txName); }
KEST_REGISTER(KeUICutIn, KeAssetUI) { KEST_FIELDS(m_txName, m_txSkill, trChar, anim); }

void KeUISCallout::PutAssetAfter(float seconds) {
  // Tied to unloading, so a callout returned early drops its timer, which could otherwise put the
  // instance away during its next use.
  AddDisposableOnUnload(CallAfter(this, seconds, [this] { PutAsset(); }));
}

void KeUISDamageText::SetDamage(Vec2 vStartPos, std::int64_t iDamage, float fAttrVal) {
  // The sign alone picks the style: 0.2 gives size 50, -0.2 gives 32 and 0 gives 40.
  const NumberStyle& style = fAttrVal > 0 ? kStrong : fAttrVal < 0 ? kWeak : kEven;
  m_textDamage->EditFormat().size = style.size;
  m_textDamage->SetColor(style.color);
  m_textDamage->SetText(ToNumberString(iDamage));
  StartRoutine(Rise(vStartPos));
  PutAssetAfter(KeDefine::BATTLE_DAMAGE_TEXT_TIME);
}

// Has no end of its own; the timer set in SetDamage takes the text away. Height is measured from
// the start each frame, not added up: a curve value of 0.5 with m_fMoveY 2 puts it one field unit
// up. The clamp keeps a curve that overshoots within the full rise.
Routine KeUISDamageText::Rise(Vec2 from) {
  for (float time = 0;; time += Clock::DeltaTime()) {
    const float progress = Clamp01(m_Curve.Evaluate(time / KeDefine::BATTLE_DAMAGE_TEXT_TIME));
    GetNode()->SetWorldPosition(from + Vec2{0, progress * m_fMoveY * kFieldUnit});
    co_await NextFrame();
  }
}

void KeUISDamageTextEx::SetDamage(Vec2 vStartPos, std::int64_t iDamage) {
  GetNode()->SetWorldPosition(vStartPos + kFramedHeight);
  // Set before the check for txDamage, so a template without a number goes back in time as well.
  PutAssetAfter(kFramedSeconds);
  if (EffectBG) PopIn(EffectBG, kBurstSeconds);
  if (EffectText) PopIn(EffectText, kWordSeconds);
  if (!txDamage) return;
  txDamage->SetText(ToNumberString(iDamage));
  KeTransformUtils::SetLocalY(txDamage->GetNode(), fStartPosY);
  Tweens::MoveLocalY(txDamage->GetNode(), fTargetPosY, kNumberSlideSeconds).SetEase(Ease::OutCubic);
}

// Stops tweens still running on the parts, which would otherwise go on moving and fading nodes
// that are back in the pool.
void KeUISDamageTextEx::OnUnload() {
  for (const Handle<Node> part : {EffectBG, EffectText, txDamage ? txDamage->GetNode() : nullptr}) {
    if (part) Tweens::Cancel(part);
  }
}

void KeUISDamageAttr::SetDamage(Vec2 vStartPos, float fAttrVal) {
  GetNode()->SetWorldPosition(vStartPos + kMarkHeight);
  // At exactly 0 neither mark shows.
  Up->SetActive(fAttrVal > 0);
  Down->SetActive(fAttrVal < 0);
  PutAssetAfter(kMarkSeconds);
}

void KeUISSkillName::SetSkillName(std::string_view stName, float fTime) {
  m_txName->SetText(stName);
  PutAssetAfter(fTime);
}

void KeUICutIn::StartEffect(std::string_view cutInImgName, std::string_view charName, std::string_view skillName,
                            float tTime) {
  // A cut-in started again still holds its last picture, which would stay beside the new one. An
  // empty image name leaves it without any.
  PutIllustration();
  if (!cutInImgName.empty()) illustration = KeAssetManager::Instance().GetAsset(EAssetType::UI, cutInImgName, trChar);
  m_txName->SetText(charName);
  m_txSkill->SetText(skillName);
  anim->Play();
  // Stretches or squeezes the clip to fill tTime: a clip of 2 seconds in 0.5 runs at speed 4. It
  // is read after Play, so the length is that of the clip now playing. Zero or less keeps normal
  // speed and avoids the division.
  anim->speed = tTime > 0 ? anim->CurrentLength() / tTime : 1;
}

void KeUICutIn::PutIllustration() {
  KeAssetManager::Instance().PutBack(EAssetType::UI, std::exchange(illustration, nullptr));
}

}  // namespace kest
