// Behaviour that templates wire up without code of their own.
#pragma once

#include <string>
#include <string_view>

#include "ui/window/window.h"

namespace kest {

class Text;

// On a button: opens a window.
class KeUIOpenWindow : public Component {
 public:
  void OnOpenUI();

  EUIOpenType m_EUIType = EUIOpenType::Body;
  std::string m_stUIPath;
  bool m_bParentHide = true;
  bool m_bIsAction = true;

 protected:
  void Start() override;
};

// On a button: closes the window that it sits in, or leaves a main screen for the home screen.
class KeUICloseWindow : public Component {
 public:
  void OnBtnClose();

 protected:
  void Start() override;
};

struct VisibilityInfo {
  Handle<Node> TargetObject;
  bool Visible = false;
};

// On a button or toggle: switches nodes on and off, the same way whatever a toggle's value.
class KeUISetVisibility : public Component {
 public:
  void OnVisibility();

  List<VisibilityInfo> VisibilityList;
  bool bIsAction = true;

 protected:
  void Start() override;
};

class KeUIScreenLock : public KeUIWindow {
 public:
  bool IsAllowedBackNavigation() const override { return false; }
};

class KeUILoadingCircle : public Component {
  KEST_COMPONENT;

 public:
  void SetText(std::string_view text);

 protected:
  void OnEnable() override { _angle = 0; }
  void Update() override;

 private:
  Handle<Node> _imgTR;
  Handle<Text> _text;
  // Degrees a second, counter-clockwise.
  float _speed = 300;
  float _angle = 0;
};

}  // namespace kest
