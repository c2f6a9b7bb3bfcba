#pragma once

#include <optional>

#include "engine/render/display.h"
#include "engine/render/insets.h"
#include "engine/scene/component.h"

namespace kest {

// A switch for canvases: they are drawn only while their camera is active and enabled, deeper cameras on top.
class Camera : public Component {
  KEST_COMPONENT;

 public:
  int Depth() const { return depth_; }
  void SetDepth(int depth);
  // The share of the canvas that its canvases draw on and are hit in, from (0, 0) at the bottom left to (1, 1).
  const Rect& Viewport() const { return viewport_; }
  void SetViewport(const Rect& viewport);
  // The same in world space.
  Rect ViewportInWorld() const;

 private:
  int depth_ = 0;
  Rect viewport_{{0, 0}, {1, 1}};
};

// Shows or hides everything below it, and sorts it. The outermost canvas gives a node without a size the screen's.
class Canvas : public Component {
  KEST_COMPONENT;

 public:
  // Without one it follows the canvas above it.
  const Handle<Camera>& GetCamera() const { return camera_; }
  void SetCamera(Handle<Camera> camera);
  // With an order of its own it leaves the masks above it and is sorted among all canvases of its camera's depth.
  // Equal orders draw in the order of the tree.
  std::optional<int> SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(std::optional<int> order);
  // Everything below a canvas of a higher layer is drawn over everything of a lower one, whatever their orders, so
  // that a popup stays above the sorted parts of the screen under it.
  std::optional<int> SortingLayer() const { return sortingLayer_; }
  void SetSortingLayer(std::optional<int> layer);

  // When off, nothing below it can be hit.
  bool receivesInput = true;

 protected:
  void OnEnable() override;
  void OnParentChanged() override;

 private:
  bool IsOutermost() const;

  bool tookScreenSize_ = false;
  Handle<Camera> camera_;
  std::optional<int> sortingOrder_;
  std::optional<int> sortingLayer_;
};

// Fades or locks everything on and below its node.
class CanvasGroup : public Component {
  KEST_COMPONENT;

 public:
  // Whether no group on or above the node locks it.
  static bool IsInteractable(const Node& node);

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Cuts off everything below its node at the node's rectangle, for drawing and for hits.
class ClipMask : public Component {
  KEST_COMPONENT;

 public:
  Insets padding;
  float radius = 0;
};

}  // namespace kest
