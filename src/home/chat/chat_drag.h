#pragma once

#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

// The handle that pulls the open chat taller or shorter, between SizeMin and a share of the canvas.
class KeUIChatDrag : public Component, public DragHandler {
  KEST_COMPONENT;

 public:
  static constexpr float SizeMin = 360.0f;

  // Sets the panel's height; at SizeMin or below the chat closes, and opens again at its former height.
  void TweenHide(float height);

  bool isDragging = false;
  float SizeMax = 1246;

 private:
  void Start() override;
  void OnEnable() override { isDragging = false; }
  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  void SetPanelHeight(float height);

  Handle<Node> m_rtPanel;
  float dragStartY = 0;
  float dragStartViewHeight = 0;
  float m_fDragTime = 0.5f;
};

}  // namespace kest
