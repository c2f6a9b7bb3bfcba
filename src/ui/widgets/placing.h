#pragma once

#include "engine/scene/component.h"

namespace kest {

// Keeps its node at the left edge of a sibling.
class KeUISticky : public Component {
 public:
  Handle<Node> _target;

 protected:
  void Update() override;

 private:
  Vec2 _targetPos;
  Vec2 _targetSize;
};

// Centres the columns of the grid on its node, when that takes as many as fit, by widening its padding.
class FlexibleGridLayoutCenterAligner : public Component {
 public:
  Handle<Node> viewport;
  int paddingLeft = 0;
  int paddingRight = 0;

 protected:
  void Start() override;
};

// Lets nodes drift with the device's tilt.
class KeAccelerationController : public Component {
 public:
  struct KeAccelerationTarget {
    Handle<Node> m_goTarget;
    float m_fSensitivityX = 1;
    float m_fSensitivityZ = 1;
    float m_fSpeed = 2;
  };

  // Sideways and out of the screen, in units of gravity. A desktop has no sensor, so it stays as it is set.
  Vec2 m_Acceleration;
  List<KeAccelerationTarget> m_Targets;

 protected:
  void Update() override;
};

}  // namespace kest
