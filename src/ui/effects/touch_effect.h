#pragma once

#include <optional>

#include "engine/base/ref.h"
#include "engine/scene/component.h"

namespace kest {

class Particles;
class Template;

// A burst wherever the pointer lifts, and a trail behind it while it drags.
class KeUITouchEffect : public Component {
  KEST_COMPONENT;

 protected:
  void Start() override;
  void Update() override;

 private:
  void FollowPointer(Vec2 position);

  Ref<Template> m_goFxDragObj;
  Ref<Template> m_goFxTouchObj;
  // How long the trail lingers, and how far the pointer moves before it shows.
  float m_fDragEffectTime = 0.75f;
  float m_fDragDist = 12;

  Handle<Node> m_trFxDrag;
  Handle<Particles> m_FxTouch;
  std::optional<Vec2> m_vDownStartPos;
  double m_ftime = 0;
  bool m_bDrag = false;
};

}  // namespace kest
