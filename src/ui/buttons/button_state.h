#pragma once

#include "ui/buttons/button_ex.h"

namespace kest {

class Graphic;
class Shadow;

// Gives other nodes a look for each state of the nearest button. Highlighting keeps the look before it.
template <class Value>
class ButtonStateEffect : public Component {
 public:
  using TargetValue = Value;

  // Takes the present look of everything that any state touches as the normal one.
  void RefreshNormalState();

  Handle<ButtonEx> button;
  List<Value> normalValues;
  List<Value> pressedValues;
  List<Value> disableValues;
  bool autoFillNormal = false;

 protected:
  void Start() override;

 private:
  void Show(SelectionState state) const;
};

struct ButtonActiveValue {
  void Apply() const;
  void Capture();

  Handle<Node> target;
  bool active = false;
};

struct ButtonAlphaValue {
  void Apply() const;
  void Capture();

  Handle<Graphic> target;
  float alpha = 1;
};

struct ButtonColorValue {
  void Apply() const;
  void Capture();

  Handle<Graphic> target;
  Color color;
};

struct ButtonShadowValue {
  void Apply() const;
  void Capture();

  Handle<Shadow> target;
  Color effectColor;
};

class ButtonStateActive : public ButtonStateEffect<ButtonActiveValue> {};
class ButtonStateAlpha : public ButtonStateEffect<ButtonAlphaValue> {};
class ButtonStateColor : public ButtonStateEffect<ButtonColorValue> {};
class ButtonStateShadow : public ButtonStateEffect<ButtonShadowValue> {};

}  // namespace kest
