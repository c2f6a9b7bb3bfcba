#pragma once

#include "engine/base/enum.h"
#include "engine/scene/component.h"

namespace kest {

enum class EAniType { Normal, Idle, Click };
KEST_ENUM(EAniType, Normal, Idle, Click);

enum class EStyle { Once, Loop, NumLoop };

// Where one property's animation lies within its preset's duration.
struct KeUIAniPresetData {
  bool m_bIsLoop = false;
  int m_iLoopNum = 2;
  // The percent of the duration that it waits before, and after.
  float m_fStartPercentage = 0;
  float m_fEndPercentage = 0;
};

struct KeUIAniControllerData {
  Handle<Node> tr;
  EAniType eAniType = EAniType::Normal;
  bool bLoop = false;
  bool bIsCustDuration = false;
  float fCustDuration = 1;
};

// The timing of one animated property, or of a colour.
class KeUIAniBase : public Component {
 public:
  void PlayAni() { m_bPlayAni = true; }
  void PauseAni() { m_bPlayAni = false; }
  // Shows the end state.
  void StopAni();
  bool IsPlayAni() const { return m_bPlayAni; }
  void ResetToBeginning();

  void PlayColorAni() { m_bPlayColorAni = true; }
  void StopColorAni();
  bool IsPlayColorAni() const { return m_bPlayColorAni; }

  // Shows one moment of a pass, from 0 to 1.
  virtual void CurveProcess(float factor) = 0;

 protected:
  void SetUIAniData(float duration, const KeUIAniPresetData& timing, const KeUIAniControllerData& controller);
  // -1 loops for ever and 0 plays once.
  void SetUIAniColor(float duration, int loopCount);
  void Update() override;

  KeUIAniControllerData m_ControllerData;

 private:
  void SetAniDuration(float duration);
  void SetAniType(EAniType type, bool loop);
  void InitTimer();
  bool CheckTotalDuration(float seconds);
  bool CheckDelayTime(float seconds);
  void UpdateAni(float factor);

  KeUIAniPresetData m_PresetData;
  EStyle m_EStyle = EStyle::Once;
  bool m_bPlayAni = false;
  bool m_bPlayColorAni = false;
  int m_iLoopNum = 0;
  int m_iLoopCount = 0;
  // Of one pass, and of the whole.
  float m_fDuration = 1;
  float m_fTotalTime = 0;
  float m_fDelayStartTime = 0;
  float m_fAniTotalTimer = 0;
  float m_fAniTimer = 0;
  float m_fDelayTimer = 0;
};

}  // namespace kest
