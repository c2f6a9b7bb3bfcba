// The awakening itself as the player watches it: the character's stage, then the awaken stars lit one by one.
#pragma once

#include "assets/asset.h"
#include "engine/async/routine.h"
#include "engine/base/list.h"
#include "engine/base/ref.h"
#include "protocol/fwd.h"

namespace kest {

class CanvasGroup;

// Lights the stars up to the new level, bursts, and opens the result window.
class KeUICharAwakenEffect : public Component {
  KEST_COMPONENT;

 public:
  Routine Play(int charId, int level, int skillActId, int skillPasId, Ref<CharParamProto> prev,
               Ref<CharParamProto> curr);
  void Stop();
  void StopEffect();
  // The tweens that it started and that may still run.
  void CancelTweens();

 private:
  Routine CoPlay(int charId, int level, int skillActId, int skillPasId);
  void FadeTo(float alpha);

  Handle<Node> trLvRoot;
  Handle<Node> trSkill;
  Handle<Node> _goFXGroup;
  Ref<CharParamProto> prevParam;
  Ref<CharParamProto> currParam;
  List<int> tweens;
};

// The stage: the character's illustration with its own animation and voice line, then the star effect.
class KeUICharAwakenAnim : public Component {
  KEST_COMPONENT;

 public:
  Routine Init(int charId, int awakenLvl, int skillActId, int skillPasId, Ref<CharParamProto> prev,
               Ref<CharParamProto> curr);
  void LoadChar(int charId);
  float GetAnimPlayLength() const;
  void OnAnim_ShowStarEffect() { _showStar = true; }
  void OnAnim_ShowChat() { PlaySoundAndTalk(); }
  void PlaySoundAndTalk();

 protected:
  void OnEnable() override;

 private:
  Routine WaitForStar();

  Handle<Node> _posIcon;
  Handle<KeUICharAwakenEffect> _starEffect;
  Handle<Node> _goLoadChar;
  Handle<Node> _goLoadCharBg;
  Handle<Node> _goTooltip;
  int _charId = 0;
  int _awakenLvl = 0;
  Ref<CharParamProto> _prevChar;
  Ref<CharParamProto> _currChar;
  bool _showStar = false;
};

// The first clip's length of the first animator on the node or below it; 0 without one.
float FirstClipLength(const Handle<Node>& node);

}  // namespace kest
