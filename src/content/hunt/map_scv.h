#pragma once

#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

// A picture larger than its view, which glides after the pointer and stops at its edges.
class KeUIMapScv : public Component, public DragHandler {
  KEST_COMPONENT;

 public:
  void MoveTo(float x, float y) { targetPos = {x, y}; }
  // Glides until that anchor is as near the centre of the view as the edges allow.
  void MoveCategory(int index);

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override { isTouching = false; }

 protected:
  virtual Handle<Node> Anchor(int index) const = 0;
  // Where the picture stands with that anchor at the centre of the view.
  virtual Vec2 CentreOn(Vec2 anchor) const { return -anchor; }
  // A picture smaller than the view stays centred.
  virtual Vec2 ClampPosition(Vec2 position) const;
  void OnDisable() override { isTouching = false; }

 private:
  void Update() override;

  Handle<Node> mapBg;
  Handle<Node> mapView;
  Handle<Node> mapMoveTarget;
  Vec2 currentPos;
  Vec2 targetPos;
  Vec2 dragBeginPos;
  bool isTouching = false;
};

// Its anchors count from 0.
class KeUIWorldMapScv : public KeUIMapScv {
  KEST_COMPONENT;

  Handle<Node> Anchor(int index) const override { return m_trCategory[index]; }
  // The names of the valley fit the view only with the picture centred across, so it follows a ground up and down.
  Vec2 CentreOn(Vec2 anchor) const override { return {0, -anchor.y}; }

  List<Handle<Node>> m_trCategory;
};

// Moves sideways only. Its anchors are the stage spots, which are named by their numbers.
class KeUIStageScv : public KeUIMapScv {
  KEST_COMPONENT;

  Handle<Node> Anchor(int index) const override { return stageRoot->Find(std::to_string(index)); }
  Vec2 ClampPosition(Vec2 position) const override { return KeUIMapScv::ClampPosition({position.x, 0}); }

  Handle<Node> stageRoot;
};

}  // namespace kest
