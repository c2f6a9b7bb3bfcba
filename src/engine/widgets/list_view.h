#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/insets.h"
#include "engine/templates/event.h"
#include "engine/widgets/scroller.h"

namespace kest {

// A list that keeps only the items in view, and reuses them. Items may differ in kind and length. Its kinds are the
// templates named by `item`, and the children that it was authored with.
class ListView : public Scroller {
  KEST_COMPONENT;

 public:
  // As a count: every index is asked for, negative ones too.
  static constexpr int kEndless = -1;
  // Takes a node from NewItem, fills it and returns it. Null ends the list there.
  using ItemProvider = std::function<Handle<Node>(int index)>;

  struct Item {
    int index;
    Handle<Node> node;
  };

  // Shows the list from its start.
  void Init(int count, ItemProvider provider);
  // For a list of one kind: `list->Init<MailCell>(count, [this](MailCell& cell, int index) { ... })`.
  template <class Cell>
  void Init(int count, std::function<void(Cell&, int)> fill) {
    Init(count, [this, fill](int index) {
      const Handle<Node> item = NewItem();
      fill(*item->Get<Cell>(), index);
      return item;
    });
  }
  bool IsInitialized() const { return provider_ != nullptr; }
  void Clear();
  // Fills it with items as they are authored, for a look at a screen that has no data.
  void ShowSamples(int count);

  // An active item of the kind with that name (the last part of its path), or of the first kind. Throws for no kind.
  Handle<Node> NewItem(std::string_view kind = {});

  int Count() const { return count_; }
  // Keeps the position as far as it can, and fills the shown items again.
  void SetCount(int count);
  // Fills and measures the shown items again.
  void RefreshItems();
  List<Item> ShownItems() const;
  // Null when it is not shown.
  Handle<Node> ShownItem(int index) const;

  // At once: the item begins `offset` after the start of the view, or as near to that as the list's ends allow.
  void MoveTo(int index, float offset = 0);
  void MoveToEnd();
  bool IsAtEnd();

  // A snapping list comes to rest with an item at the centre of the view.
  int SnapIndex() const { return snapIndex_; }
  void SnapTo(int index);
  // Positive when the item's centre lies after the view's.
  float DistanceToSnap(Handle<Node> item) const;

  void OnBeginDrag(const PointerEvent& event) override;
  void OnWheel(const PointerEvent& event) override;

  float gap = 12;
  Insets padding;
  bool snap = false;
  // With the index, when another item has become the nearest to the centre.
  Event<int> onSnapChanged;

 protected:
  // How many items stand side by side.
  virtual int Lanes() { return 1; }
  float Breadth() const;
  Vec2 MeasureFirstKind();

  void MoveContent(Vec2 delta) override;
  Vec2 Overshoot() override;
  void OnCreate() override;
  void OnResize() override { resized_ = true; }
  void LateUpdate() override;

 private:
  struct Kind {
    std::string name;
    std::string path;
    Handle<Node> prototype;
    std::vector<Handle<Node>> free;
  };
  // A row of a vertical list or a column of a horizontal one. `start` is its distance from the start of the view.
  struct Line {
    int number;
    float start;
    float length;
    std::vector<Handle<Node>> items;

    float End() const { return start + length; }
  };

  int Axis() const { return horizontal ? 0 : 1; }
  float ViewLength() const;
  float LeadingPadding() const;
  float TrailingPadding() const;
  Vec2 Forwards(float distance) const;
  int LastLine() const;
  int LineOf(int index) const;
  bool HasLine(int number) const;
  std::optional<Line> MakeLine(int number);
  float PlaceAcross(Node& item, int lane);
  void Release(std::span<const Handle<Node>> items);
  void ReleaseAll();
  void RebuildFrom(int index, float start);
  void Shift(float distance);
  void Fill();
  void PlaceAlong();
  void DropLinesOutOfView();
  float EdgeDistance() const;
  float SnapDistance(const Line& line) const;
  void UpdateSnap();

  List<std::string> itemPaths_;

  std::vector<Kind> kinds_;
  // Every item made so far, with its kind; and those given out for the line being made.
  std::vector<std::pair<Handle<Node>, int>> made_;
  std::vector<Handle<Node>> lent_;
  Handle<Node> content_;
  ItemProvider provider_;
  std::deque<Line> lines_;
  int count_ = 0;
  int lanes_ = 1;
  int snapIndex_ = 0;
  std::optional<int> snapTarget_;
  bool resized_ = false;
  bool samples_ = false;
  bool pinnedToEnd_ = false;
};

// A list of equal cells in rows. The cell of an index is in row index / Columns().
class GridView : public ListView {
  KEST_COMPONENT;

 public:
  int Columns() { return Lanes(); }

 protected:
  int Lanes() override;

 private:
  // When zero, as many as fit.
  int columns_ = 0;
};

}  // namespace kest
