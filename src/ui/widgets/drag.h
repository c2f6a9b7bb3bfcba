#pragma once

#include "engine/input/pointer.h"
#include "engine/scene/component.h"

namespace kest {

// Lets the pointer carry a node about.
class KeUISDrag : public Component, public DragHandler {
 public:
  void OnDrag(const PointerEvent& event) override;

  // Its own node when empty.
  Handle<Node> DragObject;
};

enum class KeDragState { Begin, End, Drop, Hover };

struct KeDragEventData {
  KeDragState state;
  Handle<Node> dragGO;
  Handle<Node> dropGO;
  Handle<Node> hoveredGO;
  PointerEvent eventData;
};

// Both ends of a drag and drop. The source tells of Begin, Hover and End, the target of Drop.
class KeUISDragDropEvent : public Component, public DragHandler, public DropHandler {
 public:
  Observable<KeDragEventData> OnDragAsObservable() const { return _onDragState.AsObservable(); }
  // What follows the pointer from here until the drag ends, and is then hidden.
  void SetDragItem(Handle<Node> item);

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;
  void OnDrop(const PointerEvent& event) override;

 private:
  Handle<Node> _dragItem;
  Subject<KeDragEventData> _onDragState;
};

}  // namespace kest
