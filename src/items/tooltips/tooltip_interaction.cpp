#include "items/tooltips/tooltip_interaction.h"

#include <limits>

#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/graphic.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/client/text.h"

namespace kest {
namespace {

// A line is read as it is typed, if more slowly, and stays whole for a moment after its last letter.
constexpr float kLettersReadPerSecond = 25;
constexpr float kSecondsWhole = 1;

}  // namespace

KEST_REGISTER(KeUITooltip_Interaction, KeAssetUI) {
  KEST_FIELDS(m_txTalk, m_FadeInCurve, m_FadeOutCurve, m_fFadeTime, m_Typewriter);
}

void KeUITooltip_Interaction::ShowText(int iTalk) {
  StopAllRoutines();
  talk = {};
  SetActive(true);
  SetOpacity(1);
  m_txTalk->SetText(GetString(iTalk));
  m_txTalk->SetVisibleCharacters(-1);
}

void KeUITooltip_Interaction::SetTalk(int iTalk) { ShowText(iTalk); }

void KeUITooltip_Interaction::EndTalk() {
  StopAllRoutines();
  talk = {};
  SetActive(false);
}

void KeUITooltip_Interaction::StartTalk(int iTalk, float fTime) {
  ShowText(iTalk);
  talk = {.isTalking = true, .seconds = fTime, .wholeAt = m_Typewriter > 0 ? -1.0f : 0.0f};
  // Its first letter comes with the box, which never shows empty.
  if (m_Typewriter > 0) m_txTalk->SetVisibleCharacters(talk.typed = 1);
  SetOpacity(0);
  ResumeTalk();
}

// Only the box fades: dark letters on a half-faded light box over a dark screen are lost long before the box, which
// would show as an empty grey patch. Solid letters go as the box's colour sinks into what lies behind it.
void KeUITooltip_Interaction::SetOpacity(float alpha) {
  if (boxAlphas.empty()) {
    for (const Handle<Graphic> graphic : GetNode()->GetAllInChildren<Graphic>(Include::Inactive)) {
      if (graphic != m_txTalk) boxAlphas.emplace_back(graphic, graphic->GetColor().a);
    }
  }
  opacity = alpha;
  for (const auto& [graphic, full] : boxAlphas) {
    if (graphic) graphic->SetAlpha(full * alpha);
  }
}

void KeUITooltip_Interaction::OnEnable() { ResumeTalk(); }

// Routines end while the bubble is hidden, so they start again from the progress kept.
void KeUITooltip_Interaction::ResumeTalk() {
  if (!talk.isTalking || !GetNode()->IsActiveInHierarchy()) return;
  StopAllRoutines();
  StartRoutine(Talk());
  if (m_Typewriter > 0) StartRoutine(Type());
}

bool KeUITooltip_Interaction::IsWhole() const { return talk.wholeAt >= 0; }

// Unknown, and so never, while letters are still to come.
float KeUITooltip_Interaction::FadeOutAt() const {
  if (!IsWhole()) return std::numeric_limits<float>::infinity();
  const float read =
      std::max(static_cast<float>(m_txTalk->CharacterCount()) / kLettersReadPerSecond, talk.wholeAt + kSecondsWhole);
  return std::max(m_fFadeTime + std::max(talk.seconds - 1, 0.0f), read);
}

Routine KeUITooltip_Interaction::Talk() {
  const auto progress = [this](float time) { return m_fFadeTime > 0 ? Clamp01(time / m_fFadeTime) : 1; };
  for (; talk.elapsed < FadeOutAt() + m_fFadeTime; talk.elapsed += Clock::DeltaTime()) {
    const float time = talk.elapsed;
    const float fadeOutAt = FadeOutAt();
    SetOpacity(Clamp01(time < fadeOutAt ? m_FadeInCurve.Evaluate(progress(time))
                                        : m_FadeOutCurve.Evaluate(progress(time - fadeOutAt))));
    co_await NextFrame();
  }
  talk = {};
  SetActive(false);
}

Routine KeUITooltip_Interaction::Type() {
  for (; talk.typed < m_txTalk->CharacterCount(); talk.typed += m_Typewriter * Clock::DeltaTime()) {
    m_txTalk->SetVisibleCharacters(static_cast<int>(talk.typed));
    co_await NextFrame();
  }
  m_txTalk->SetVisibleCharacters(-1);
  if (!IsWhole()) talk.wholeAt = talk.elapsed;
}

}  // namespace kest
