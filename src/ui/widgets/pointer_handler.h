#pragma once

#include <functional>

#include "engine/templates/event.h"
#include "engine/widgets/selectable.h"

namespace kest {

// Runs an action on a tap, or after being held; and then, if asked to, again and again while it is held.
class KeUIPointerHandler : public Selectable, public ClickHandler {
  KEST_COMPONENT;

 public:
  using DelIconFunc = std::function<void()>;

  void SetEnterState(float fEnterTime) { m_fEnterTime = fEnterTime; }
  void SetHovorState(bool bHovor, float fHovorTime);
  void StartPointerHandler();
  void StopPointerHandler() { hold.Stop(); }
  void CancelPointerHandler();

  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override { CancelPointerHandler(); }
  void OnPointerClick(const PointerEvent& event) override;
  void OnPointerEnter(const PointerEvent& event) override;
  void OnPointerExit(const PointerEvent& event) override;

  DelIconFunc m_delIconFunc;

 protected:
  void OnDisable() override;
  void OnPause(bool paused) override;

 private:
  bool IsHeld() const { return m_goTarget == this && m_bPointerEnter; }
  void Act() const;
  // Every handler's action waits while a request is under way.
  static bool IsWaiting();
  Routine Hold();

  static inline Handle<Component> m_goTarget;
  float m_fEnterTime = 0.5f;
  bool m_bUseHovor = false;
  float m_fHovorTime = 0.1f;
  // This press has not acted yet.
  bool m_bPointerClick = true;
  bool m_bPointerEnter = false;
  RoutineHandle hold;
};

class KeUILongPress : public Component, public PressHandler, public HoverHandler {
 public:
  void OnPointerDown(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override { pending.Dispose(); }
  void OnPointerExit(const PointerEvent& event) override { pending.Dispose(); }

  float holdTime = 1;
  Event<> m_onLongPress;

 protected:
  void OnDisable() override { pending.Dispose(); }

 private:
  Disposable pending;
};

}  // namespace kest
