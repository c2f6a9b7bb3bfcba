#pragma once

#include "assets/asset.h"
#include "engine/animation/curve.h"

namespace kest {

class Graphic;
class Text;

// A character's speech bubble. Its tail is at its origin, and it grows upwards with its text.
class KeUITooltip_Interaction : public KeAssetUI {
  KEST_COMPONENT;

 public:
  // Fades in while the text is typed, and has faded out and hidden itself after `fTime` seconds of being shown, or
  // once the whole line has had time to be read, whichever is later.
  void StartTalk(int iTalk, float fTime);
  // Shows the text at once, and for good.
  void SetTalk(int iTalk);
  // Whether a talk is under way, also while its host hides it for a while.
  bool IsTalking() const { return talk.isTalking; }
  // Ends the talk at once, and hides the bubble.
  void EndTalk();
  // How far the box has faded in, from 0 to 1. Its text is not faded.
  float Opacity() const { return opacity; }

 protected:
  // A window above may hide the bubble's host for a while; the talk goes on from where it was when it shows again.
  void OnEnable() override;

 private:
  void ShowText(int iTalk);
  void SetOpacity(float alpha);
  void ResumeTalk();
  Routine Talk();
  Routine Type();
  bool IsWhole() const;
  float FadeOutAt() const;

  Handle<Text> m_txTalk;
  Curve m_FadeInCurve;
  Curve m_FadeOutCurve = Curve::Parse("1 0");
  float m_fFadeTime = 0.5f;
  // Letters to the second; 0 shows them all at once.
  float m_Typewriter = 0;

  float opacity = 1;
  // The box's own colours, faded from.
  List<std::pair<Handle<Graphic>, float>> boxAlphas;

  // The talk under way: how long it lasts, how much of it has been shown, how many letters typed and when the last
  // of them was (below 0 until then).
  struct TalkProgress {
    bool isTalking = false;
    float seconds = 0;
    float elapsed = 0;
    float typed = 0;
    float wholeAt = -1;
  } talk;
};

}  // namespace kest
