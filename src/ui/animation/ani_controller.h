#pragma once

#include <functional>
#include <string>

#include "assets/asset.h"
#include "engine/input/pointer.h"
#include "ui/animation/ani_base.h"

namespace kest {

class KeUIAniPreset;

// Plays a preset on a node: once (Normal), for ever (Idle), or at each press of the nearest control (Click).
class KeUIAniController : public Component {
 public:
  void LoadAniPreset();
  void SetAniPreset(std::string path);
  void ClearAniPreset();
  // Plays it from its beginning.
  void ResetAniPreset();
  void PlayAni();
  void PauseAni();
  void StopAni();
  // The preset's own, whatever the custom duration; 0 without one.
  float GetAniPresetDuration() const;

  // Save the target's look, and bring it back.
  void InitProperty();
  void ResetProperty();

  void OnButtonAni() { ResetAniPreset(); }
  void OnToggleAni(bool value);

  // Its own node when empty.
  Handle<Node> m_trTarget;
  std::string m_stPresetName;
  EAniType m_EAniType = EAniType::Normal;
  bool m_bLoop = false;
  bool m_bOn = false;
  // A Normal preset starts over whenever the controller is enabled.
  bool m_bRepeat = false;
  // SetAniPreset first restores the saved look.
  bool m_bIsTargetReset = false;
  bool m_bIsCustDuration = false;
  float m_fCustDuration = 1;

 protected:
  void Start() override { LoadAniPreset(); }
  void OnEnable() override;
  void OnDisable() override { PauseAni(); }

 private:
  struct Look {
    float alpha;
    float rotation;
    Vec2 scale;
    Placement placement;
  };

  Handle<Node> Target() const { return m_trTarget ? m_trTarget : GetNode(); }
  void ListenToControl();

  Handle<KeUIAniPreset> m_UIAniPreset;
  std::optional<Look> original;
  bool isListening = false;
};

class KeUIAniPress : public Component, public PressHandler {
 public:
  void OnPointerDown(const PointerEvent& event) override;

  std::function<void()> m_delPressFunc;
};

// Shows its node for a while, and then runs a callback.
class KeUIAniDelay : public Component {
 public:
  void SetDelay(std::function<void()> callback);

  float m_fDelayTime = 0;

 protected:
  void Start() override;
  void OnDisable() override { Init(); }

 private:
  void Init();
  Routine Wait();

  std::function<void()> OnComplete;
  RoutineHandle wait;
};

// A pooled effect that goes back by itself once its presets and its animator's clip have played.
class KeAssetUIAni : public KeAsset {
 public:
  void InitAsset(EAssetType type) override;
  void GetAsset(EAssetType type) override;

 private:
  Routine SetInvokePutAsset();
};

}  // namespace kest
