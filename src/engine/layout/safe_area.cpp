/*
 * Stretches a node over its parent and draws it in by the screen's insets, on being enabled and
 * again when an update finds that they differ from those last fitted.
 */
#include "engine/layout/safe_area.h"

#include "engine/render/display.h"
#include "engine/scene/bindings.h"

namespace kest {
namespace {

std::optional<Insets>& MadeUpInsets() {
  static std::optional<Insets> insets;
  return insets;
}

}  // namespace

KEST_REGISTER(SafeArea, Component) { KEST_OPTIONAL_FIELDS(conformX, conformY); }

Insets SafeArea::ScreenInsets() {
  if (MadeUpInsets()) return *MadeUpInsets();
  const Display* display = Display::Current();
  return display ? display->UnsafeInsets() : Insets{};
}

void SafeArea::SetScreenInsets(std::optional<Insets> insets) { MadeUpInsets() = insets; }

void SafeArea::OnEnable() { Fit(ScreenInsets()); }

void SafeArea::Update() {
  if (const Insets insets = ScreenInsets(); insets != fitted_) Fit(insets);
}

void SafeArea::Fit(const Insets& insets) {
  const Handle<Node> node = GetNode();
  node->SetAnchors({0, 0}, {1, 1});
  const Vec2 min{conformX ? insets.left : 0, conformY ? insets.bottom : 0};
  const Vec2 max{conformX ? insets.right : 0, conformY ? insets.top : 0};
  // Offsets count right and up from the anchors, so the far sides are negated: 40 on the right
  // becomes -40.
  node->SetOffsets(min, -max);
  fitted_ = insets;
}

}  // namespace kest
