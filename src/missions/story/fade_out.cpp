#include "missions/story/fade_out.h"

#include "engine/async/wait.h"
#include "engine/render/image.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

// By the frame, not by the clock.
constexpr float kStep = 0.01f;

}  // namespace

KEST_REGISTER(KeFadeOut, KeUIWindow) { KEST_FIELDS(FadeOutImg); }

// Every opening fades afresh: a pooled instance that stayed black would cover the screen for good.
void KeFadeOut::OnSetupView() {
  alphaRatio = 0;
  FadeOutImg->SetAlpha(alphaRatio);
  StartRoutine(Fade());
}

Routine KeFadeOut::Fade() {
  while (alphaRatio < 1) {
    alphaRatio += kStep;
    FadeOutImg->SetAlpha(std::min(alphaRatio, 1.0f));
    co_await NextFrame();
  }
  // Closing returns it to its pool, and tells the windows below that it has gone.
  Close();
}

}  // namespace kest
