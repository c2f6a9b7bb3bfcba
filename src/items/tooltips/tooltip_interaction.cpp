#include "items/tooltips/tooltip_interaction.h"

#include "engine/async/clock.h"
#include "engine/async/wait.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/scene/bindings.h"
#include "tables/client/text.h"

namespace kest {

KEST_REGISTER(KeUITooltip_Interaction, KeAssetUI) {
  KEST_FIELDS(m_txTalk, m_FadeInCurve, m_FadeOutCurve, m_fFadeTime, m_Typewriter);
}

void KeUITooltip_Interaction::SetTalk(int iTalk) {
  StopAllRoutines();
  SetActive(true);
  GetNode()->GetOrAdd<CanvasGroup>()->alpha = 1;
  m_txTalk->SetText(GetString(iTalk));
  m_txTalk->SetVisibleCharacters(-1);
}

void KeUITooltip_Interaction::StartTalk(int iTalk, float fTime) {
  SetTalk(iTalk);
  StartRoutine(Talk(fTime));
  if (m_Typewriter > 0) StartRoutine(Type());
}

Routine KeUITooltip_Interaction::Talk(float seconds) {
  const float fadeOutAt = m_fFadeTime + std::max(seconds - 1, 0.0f);
  const auto progress = [this](float time) { return m_fFadeTime > 0 ? Clamp01(time / m_fFadeTime) : 1; };
  for (float time = 0; time < fadeOutAt + m_fFadeTime; time += Clock::DeltaTime()) {
    Get<CanvasGroup>()->alpha = Clamp01(time < fadeOutAt ? m_FadeInCurve.Evaluate(progress(time))
                                                         : m_FadeOutCurve.Evaluate(progress(time - fadeOutAt)));
    co_await NextFrame();
  }
  SetActive(false);
}

Routine KeUITooltip_Interaction::Type() {
  for (float shown = 0; shown < m_txTalk->CharacterCount(); shown += m_Typewriter * Clock::DeltaTime()) {
    m_txTalk->SetVisibleCharacters(static_cast<int>(shown));
    co_await NextFrame();
  }
  m_txTalk->SetVisibleCharacters(-1);
}

}  // namespace kest
