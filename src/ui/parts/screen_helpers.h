#pragma once

#include "engine/scene/component.h"

namespace kest {

class Camera;
class Text;

// Grows its node, such as a background, until it covers the canvas.
class KeFullscreen : public Component {
 public:
  void FitToScreen();

  // Their sizes and positions grow with it.
  List<Handle<Node>> matchingTransforms;
  bool preserveAspect = false;

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  Vec2 Covering(Vec2 size, Vec2 canvas) const;
  // Under a safe area that conforms vertically, centres the node on the screen. How far that moved it.
  Vec2 CentreOnScreen();

  bool IsInit = false;
};

// Gives the camera on its node the whole canvas, when it starts and whenever the space key goes down.
class KeResolutionSetting : public Component {
 protected:
  void Start() override;

 private:
  void Update() override;
  void ResetViewport();

  Handle<Camera> m_Camera;
};

// Shows the frame rate in its node's text.
class KeHUDFPS : public Component {
 public:
  float updateInterval = 0.5f;

 protected:
  void Start() override;

 private:
  void Update() override;

  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  Handle<Text> text;
};

}  // namespace kest
