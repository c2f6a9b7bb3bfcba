#pragma once

#include "ui/window/window.h"

namespace kest {

// A small window that hangs above or below a node, stays on the screen, and closes at the next touch.
class KeUITooltipBase : public KeUIWindow {
  KEST_COMPONENT;

 public:
  enum class Direction { Up, Down };

 protected:
  // Subclasses call this first, fill the view, and then show it.
  virtual void Init(Handle<Node> anchor, Direction side);
  void Show();
  void Update() override;

  Handle<Node> trTooltipView;

 private:
  void Place();

  Handle<Node> target;
  Direction direction = Direction::Up;
};

}  // namespace kest
