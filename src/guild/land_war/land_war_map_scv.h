#pragma once

#include "engine/base/geometry.h"
#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

// Lets the player drag the land-war map, which is larger than its view, and glides it to a point the map window asks
// for. The map's edges stay inside the view.
class KeUILandWarMapScv : public Component, public DragHandler {
  KEST_COMPONENT;

 public:
  // The map glides there over the next frames.
  void MoveTo(float x, float y) { targetPos = {x, y}; }
  void SetPosition(float x, float y);
  Vec2 ClampPosition(float x, float y) const;

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override { isTouching = false; }

 protected:
  void Start() override;
  void Update() override;

 private:
  Handle<Node> mapBg;
  Handle<Node> mapView;
  Handle<Node> mapMoveTarget;
  Vec2 mapSize;
  Vec2 viewSize;
  Vec2 currentPos;
  Vec2 targetPos;
  Vec2 dragBeginPos;
  Vec2 canvasSize;
  // Pointer positions come in canvas units already.
  Vec2 inputToScreenRatio{1, 1};
  bool isTouching = false;
};

}  // namespace kest
