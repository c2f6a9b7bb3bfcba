#pragma once

#include <vector>

#include "engine/render/clip.h"

namespace kest {

class Graphic;
class Painter;

struct DrawItem {
  Graphic* graphic;
  Clip clip;
  // From the groups and canvases above it.
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // What the masks leave of the box around the node's rectangle, in world space.
  Rect VisibleRect() const;
  // False when it is faded out or cut off altogether.
  bool IsVisible() const;
  // Whether a pointer there would hit it. What is faded out can still be hit.
  bool Catches(Vec2 world) const;
};

// The enabled graphics of all active nodes whose canvases are shown, from back to front, after any pending layout.
// Needs no GL. The list holds until the scene changes or it is asked for again: run no handlers while walking it.
const std::vector<DrawItem>& DrawList();

// The topmost graphic that catches the point, or null.
Graphic* HitTest(Vec2 world);

// Builds the meshes that are out of date and hands everything visible to the painter.
void PaintScene(Painter& painter);
// The graphic's mesh changed: what the painter kept of it is no longer so.
void ForgetPainting(const Graphic& graphic);

}  // namespace kest
