#include "engine/animation/tween.h"
#include "engine/async/clock.h"
#include "engine/render/canvas.h"
#include "engine/scene/bindings.h"
#include "net/api_server.h"

namespace kest {

// The overlay that swallows touches while a request is pending, and shows a cue and dims the screen when it drags on.
class KeUIServerWait : public Component {
  KEST_COMPONENT;

  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kCueFadeOutSeconds = 0.2f;
  static constexpr float kDegreesPerSecond = 300;

  void Start() override {
    canvasGroupForBlockingInput->SetActive(false);
    goWait->SetActive(false);
    canvasGroupForWaitingCue->alpha = 0;
    canvasGroupForDimBackground->alpha = 0;
  }

  // Late, so that the tap that sent a request is the last one to get through.
  void LateUpdate() override {
    const KTNetworkMessageWaitInfo& wait = KTApiServer::Instance().WaitInfo;
    canvasGroupForBlockingInput->SetActive(wait.ShouldBlockInput());
    ShowCue(wait.ShouldShowWaitingCue());
    ShowDim(wait.ShouldShowBlockInput());
    if (goWait->IsActive()) trIcon->SetRotation(trIcon->Rotation() - Clock::DeltaTime() * kDegreesPerSecond);
  }

  void ShowCue(bool show) {
    if (std::exchange(isWaitShown, show) == show) return;
    cueFade.Cancel();
    goWait->SetActive(true);
    cueFade = Tweens::Alpha(canvasGroupForWaitingCue, show ? 1 : 0, show ? kFadeSeconds : kCueFadeOutSeconds);
    if (!show) cueFade.OnComplete([this] { goWait->SetActive(false); });
  }

  void ShowDim(bool show) {
    if (std::exchange(isDimBackgroundShown, show) == show) return;
    dimFade.Cancel();
    dimFade = Tweens::Alpha(canvasGroupForDimBackground, show ? 1 : 0, kFadeSeconds);
  }

  Handle<CanvasGroup> canvasGroupForBlockingInput;
  Handle<CanvasGroup> canvasGroupForDimBackground;
  Handle<CanvasGroup> canvasGroupForWaitingCue;
  Handle<Node> goWait;
  Handle<Node> trIcon;
  Tween cueFade;
  Tween dimFade;
  bool isWaitShown = false;
  bool isDimBackgroundShown = false;
};

KEST_REGISTER(KeUIServerWait, Component) {
  KEST_FIELDS(canvasGroupForBlockingInput, canvasGroupForDimBackground, canvasGroupForWaitingCue, goWait, trIcon);
}

}  // namespace kest
