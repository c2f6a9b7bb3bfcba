#pragma once

#include <string>

#include "engine/scene/component.h"

namespace kest {

class Skeleton;

struct ListSpineAni {
  std::string m_stAniName;
  // -1 loops until the time limit, or until NextAppointAni.
  int m_iPlayCount = 1;
  // In seconds; 0 for none.
  float m_fTimeLimit = 0;
};

// Takes a figure through a sequence of animations, some times over, and then lets it idle. It starts over when enabled.
class KeUISpineAniController : public Component {
 public:
  void StartSpineAni();
  void PlayAppointAni();
  void NextAppointAni();
  void PlayNormalDelayAni();
  void PlayRepeat();
  void EndRepeat();
  // False, with a warning, when the figure has no such animation.
  bool SetAnimation(int trackIndex, const std::string& animationName, bool loop);

  Handle<Skeleton> m_Target;
  std::string m_stIdelAni;
  List<ListSpineAni> m_AppointAni;
  // -1 for ever.
  int m_iRepeatCount = 1;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Routine PlayStep(ListSpineAni step);
  void StartRepeat();
  void Rewind();

  int m_iAppointIndex = 0;
  int m_iPlayRepeatCount = 0;
  // What is left of the step's time limit.
  std::optional<float> timeLeft;
  bool m_bIsStart = false;
};

}  // namespace kest
