/*
 * Keeps the tree of nodes: who owns whom, which nodes are active, and where each lies. A node is
 * owned by its parent's children_ or, at the top, by World::roots_, and components by their node.
 * Changes of activity, size and parent first update the stored state and then run component hooks.
 * Since a hook may change the tree again, walks that call hooks hold handles or ids and look each
 * one up anew. World matrices are only marked stale by a change, and computed when LocalToWorld is
 * next asked.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/component.h"
#include "engine/scene/engine_walk.h"
#include "engine/scene/world.h"

namespace kest {
namespace {

// Goes up when nodes or components are added or taken out, and when a layer, a node's own active
// flag or a component's live state changes. An equal number therefore means that none of these
// happened in between.
std::uint64_t structureVersion = 0;

template <class T>
auto Locate(std::vector<std::unique_ptr<T>>& owners, const T* object) {
  return std::ranges::find(owners, object, &std::unique_ptr<T>::get);
}

template <class T>
std::unique_ptr<T> TakeOut(std::vector<std::unique_ptr<T>>& owners, const T* object) {
  // The object must be in the list, as the place found is used without a test; Remove looks first
  // for that reason.
  const auto place = Locate(owners, object);
  std::unique_ptr<T> taken = std::move(*place);
  owners.erase(place);
  ++structureVersion;
  return taken;
}

// Visits a subtree depth first until `visit` returns true.
template <class Visit>
bool Walk(const Node& node, Include include, const Visit& visit) {
  // The starting node is visited even when inactive. Include decides only about children, and an
  // inactive child that is left out hides its whole subtree.
  if (visit(node)) return true;
  return std::ranges::any_of(node.RawChildren(), [&](const std::unique_ptr<Node>& child) {
    return (include == Include::Inactive || child->IsActive()) && Walk(*child, include, visit);
  });
}

// A list that a walk fills and then reads while hooks run. A hook may start another walk, which takes a list of its
// own; the lists are kept for later walks rather than freed, as nearly every change of activity makes one.
template <class T>
class Scratch {
 public:
  Scratch() {
    if (spares_.empty()) return;
    list_ = std::move(spares_.back());
    spares_.pop_back();
  }
  ~Scratch() {
    // Clearing keeps the capacity, which is what makes a spare list worth keeping.
    list_.clear();
    spares_.push_back(std::move(list_));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::vector<T>& operator*() { return list_; }

 private:
  [[clang::no_destroy]] static inline std::vector<std::vector<T>> spares_;
  std::vector<T> list_;
};

}  // namespace

// Made by GetStreams on the first request for an observable, so streams_ stays null on a node that
// nobody has asked.
struct Node::Streams {
  Subject<> enabled;
  Subject<> disabled;
  Subject<> destroyed;
};

Node::Node(std::string name) : name_(std::move(name)) {}
Node::~Node() = default;

Handle<Node> Node::Create(std::string name, Handle<Node> parent) {
  std::unique_ptr<Node> created(new Node(std::move(name)));
  Node& node = *created;
  node.parent_ = parent.Get();
  node.Siblings().push_back(std::move(created));
  ++structureVersion;
  if (!parent) return &node;

  node.layer_ = parent->layer_;
  // Both flags start equal, so a new node announces nothing until its activity really changes.
  node.activeInHierarchy_ = node.announcedActive_ = parent->activeInHierarchy_;
  parent->Notify(&Component::OnChildrenChanged);
  return &node;
}

void Node::Destroy() {
  if (!std::exchange(doomed_, true)) World::Doom(*this);
}

void Node::DestroyNow() {
  if (std::exchange(ending_, true)) return;
  const std::vector<Handle<Node>> subtree = Subtree();
  // Written directly, because SetActive refuses once ending_ is set. Going inactive here brings
  // OnDisable to the live components before the OnDestroy hooks below.
  active_ = false;
  RefreshActivity();

  // Every hook runs while the whole subtree is still there to be read.
  for (const Handle<Node> node : subtree) {
    // An earlier hook may have destroyed this node or moved it out of the subtree, in which case
    // it is no longer ours to end.
    if (!node || !node->IsWithin(this)) continue;
    for (const Handle<Component> component : node->AllComponents(EngineWalk())) {
      if (component) component->End();
    }
    if (!node || !node->streams_) continue;
    const Subject<>& destroyed = node->streams_->destroyed;
    destroyed.OnNext();
    destroyed.OnCompleted();
  }
  // A hook may have destroyed an ancestor, whose RetireChildren takes this node along; detaching
  // it a second time must not happen.
  if (!IsAlive()) return;

  // Read before Detach, which clears parent_.
  const Handle<Node> parent = parent_;
  std::unique_ptr<Node> self = Detach();
  RetireChildren();
  Retire(std::move(self));
  if (parent) parent->Notify(&Component::OnChildrenChanged);
}

void Node::RetireChildren() {
  ending_ = true;
  // The lists are emptied before their contents are handled, so a hook run from End finds no
  // half-retired entries in them. For components that DestroyNow has already ended, End does
  // nothing; one that a hook added since gets its End here.
  for (std::unique_ptr<Node>& child : std::exchange(children_, {})) {
    child->parent_ = nullptr;
    child->RetireChildren();
    Retire(std::move(child));
  }
  for (std::unique_ptr<Component>& component : std::exchange(components_, {})) {
    component->End();
    Retire(std::move(component));
  }
}

std::string Node::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

void Node::SetLayer(int layer) {
  if (std::exchange(layer_, layer) != layer) ++structureVersion;
}

void Node::SetActive(bool active) {
  if (ending_ || std::exchange(active_, active) == active) return;
  ++structureVersion;
  RefreshActivity();
  if (parent_) parent_->Notify(&Component::OnChildrenChanged);
}

// The flags of the whole subtree change before any hook runs, and a hook may change them again.
void Node::RefreshActivity() {
  Scratch<Handle<Node>> changed;
  MarkActivity(*changed);
  for (const Handle<Node> node : *changed) {
    if (node) node->AnnounceActivity();
  }
}

void Node::MarkActivity(std::vector<Handle<Node>>& changed) {
  const bool active = active_ && (!parent_ || parent_->activeInHierarchy_);
  // Descendants depend on the ancestors only through this flag, so if it stays the same the walk
  // can stop. A node under a parent that is switched off is not touched when the grandparent goes
  // off too.
  if (std::exchange(activeInHierarchy_, active) == active) return;
  changed.emplace_back(this);
  for (const auto& child : children_) child->MarkActivity(changed);
}

void Node::AnnounceActivity() {
  // Ids rather than pointers, since a hook may destroy a component that is still to come. The
  // node's flag is also read again for each one, as a hook may switch the node back.
  Scratch<ObjectId> ids;
  CollectComponents(&IsAny<Component>, Reach::Self, Include::Inactive, *ids);
  for (const ObjectId id : *ids) {
    const Handle<Component> component(id);
    if (component && !activeInHierarchy_) component->StopAllRoutines();
    if (component) component->Reconcile();
  }
  // If a hook switches the node on again while it is going off, the flag is back at the announced
  // value by now, and neither stream fires.
  if (std::exchange(announcedActive_, activeInHierarchy_) == activeInHierarchy_ || !streams_) return;
  (activeInHierarchy_ ? streams_->enabled : streams_->disabled).OnNext();
}

Node::Streams& Node::GetStreams() const {
  if (!streams_) streams_ = std::make_unique<Streams>();
  return *streams_;
}

Observable<> Node::OnEnabled() const { return GetStreams().enabled.AsObservable(); }
Observable<> Node::OnDisabled() const { return GetStreams().disabled.AsObservable(); }
Observable<> Node::OnDestroyed() const { return GetStreams().destroyed.AsObservable(); }

std::vector<std::unique_ptr<Node>>& Node::Siblings() const { return parent_ ? parent_->children_ : World::roots_; }

std::unique_ptr<Node> Node::Detach() {
  // Must come before parent_ is cleared, because Siblings uses parent_ to choose the list. The
  // caller then owns the node and has to put it in another list or retire it.
  std::unique_ptr<Node> self = TakeOut(Siblings(), this);
  parent_ = nullptr;
  return self;
}

void Node::SetParent(Handle<Node> parent, Keep keep) {
  if (ending_ || parent == parent_) return;
  // A node counts as within itself, so this refuses the node as its own parent as well as any of
  // its descendants.
  if (parent && parent->IsWithin(this)) throw std::invalid_argument(Path() + " cannot be put under " + parent->Path());

  const Handle<Node> oldParent = parent_;
  // Taken while the old parent still applies; after Detach the same calls would answer for another
  // place in the tree.
  const Affine world = LocalToWorld();
  const Vec2 size = size_;
  std::unique_ptr<Node> self = Detach();
  parent_ = parent.Get();
  Siblings().push_back(std::move(self));
  InvalidateWorld();

  if (keep == Keep::World) {
    const Affine local = parent_ ? parent_->LocalToWorld().Inverse() * world : world;
    // The sign of scale_.x is kept, as a matrix alone cannot tell a mirrored x from a turn. With
    // scale {-2, 3}, no rotation and a plain parent, the x axis is {-2, 0}; negated it gives angle
    // 0, width becomes -2, and the determinant -6 divided by -2 gives back 3.
    const Vec2 xAxis = scale_.x < 0 ? -local.xAxis : local.xAxis;
    const float width = std::copysign(xAxis.Length(), scale_.x);
    SetRotation(std::atan2(xAxis.y, xAxis.x) / kRadiansPerDegree);
    SetScale({width, width == 0 ? scale_.y : local.Determinant() / width});
    SetSize(size);
    SetLocalPosition(local.origin);
  }
  RefreshSize();
  RefreshActivity();
  for (const Handle<Node> node : Subtree()) {
    if (node) node->Notify(&Component::OnParentChanged);
  }
  if (oldParent) oldParent->Notify(&Component::OnChildrenChanged);
  if (parent) parent->Notify(&Component::OnChildrenChanged);
}

bool Node::IsWithin(Handle<Node> ancestor) const {
  return ancestor == this || (parent_ && parent_->IsWithin(ancestor));
}

Handle<Node> Node::Child(int index) const {
  if (index < 0 || index >= ChildCount()) ThrowOutOfRange(index, children_.size());
  return children_[index].get();
}

List<Handle<Node>> Node::Children() const {
  List<Handle<Node>> children;
  children.reserve(children_.size());
  for (const auto& child : children_) children.emplace_back(child.get());
  return children;
}

std::vector<Handle<Node>> Node::Subtree() const {
  std::vector<Handle<Node>> nodes;
  Walk(*this, Include::Inactive, [&](const Node& node) {
    nodes.emplace_back(&node);
    return false;
  });
  return nodes;
}

int Node::SiblingIndex() const { return static_cast<int>(Locate(Siblings(), this) - Siblings().begin()); }

void Node::SetSiblingIndex(int index) {
  auto& siblings = Siblings();
  // The index counts places after the node is taken out: moving A to 2 in A, B, C gives B, C, A.
  // Values out of range go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (ending_ || index == SiblingIndex()) return;
  std::unique_ptr<Node> self = TakeOut(siblings, this);
  siblings.insert(siblings.begin() + index, std::move(self));
  if (parent_) parent_->Notify(&Component::OnChildrenChanged);
}

Handle<Node> Node::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  for (const auto& child : children_) {
    if (child->name_ != path.substr(0, slash)) continue;
    if (slash == path.npos) return child.get();
    // Siblings may share a name, so a failed search below one goes on to the next: "a/b" finds b
    // under the second a if the first has none.
    if (const Handle<Node> found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

Component& Node::Add(std::unique_ptr<Component> component) {
  Component& added = Attach(std::move(component));
  added.Create();
  return added;
}

// Does not call Create, so that fields can be filled in first; Awaken does it later for the whole
// subtree. Add is for a component that is ready at once.
Component& Node::Attach(std::unique_ptr<Component> component) {
  component->node_ = this;
  ++structureVersion;
  return *components_.emplace_back(std::move(component));
}

void Node::Reserve(std::size_t children, std::size_t components) {
  children_.reserve(children);
  components_.reserve(components);
}

void Node::Awaken() {
  Scratch<ObjectId> ids;
  CollectComponents(&IsAny<Component>, Reach::Children, Include::Inactive, *ids);
  for (const ObjectId id : *ids) {
    if (const Handle<Component> component(id); component) component->Create();
  }
}

void Node::Remove(Component& component) {
  if (Locate(components_, &component) != components_.end()) Retire(TakeOut(components_, &component));
}

void Node::Notify(void (Component::*hook)()) {
  // Counted by index with the size read anew, because a hook may add a component and make the
  // vector move its contents. Components not yet created are passed over, so building a tree
  // before Awaken runs none of their hooks.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (components_[i]->created_ && !components_[i]->ending_) components_[i]->Call(hook);
  }
}

ObjectId Node::FindComponent(Matcher matches, Reach reach, Include include) const {
  ObjectId found;
  const auto search = [&](const Node& node) {
    const auto match = std::ranges::find_if(node.components_, [&](const auto& each) { return matches(*each); });
    if (match != node.components_.end()) found = (*match)->Id();
    return found.IsSet();
  };
  if (reach == Reach::Children) {
    Walk(*this, include, search);
  } else if (!search(*this) && reach == Reach::Parents && parent_) {
    // Each level tests only its own components, so include plays no part on the way up.
    return parent_->FindComponent(matches, reach, include);
  }
  return found;
}

std::vector<ObjectId> Node::FindComponents(Matcher matches, Reach reach, Include include) const {
  std::vector<ObjectId> found;
  if (reach == Reach::Self) found.reserve(components_.size());
  CollectComponents(matches, reach, include, found);
  return found;
}

void Node::CollectComponents(Matcher matches, Reach reach, Include include, std::vector<ObjectId>& found) const {
  Walk(*this, include, [&](const Node& node) {
    for (const auto& component : node.components_) {
      if (matches(*component)) found.push_back(component->Id());
    }
    return reach == Reach::Self;
  });
}

void Node::SetPlacement(const Placement& placement) {
  NoteOwnSize(placement.sizeDelta);
  Place(placement);
}

void Node::Arrange(const Placement& placement) {
  // Taken under the old anchors, before Place replaces them: an axis stretched until now counts as
  // 0, and its earlier number must not return if the new placement stops stretching it.
  ownSize_ = OwnSize();
  Place(placement);
}

Vec2 Node::OwnSize() const {
  const Vec2 stretch = placement_.anchorMax - placement_.anchorMin;
  return {stretch.x == 0 ? ownSize_.x : 0, stretch.y == 0 ? ownSize_.y : 0};
}

// Axis by axis, since a caller that changes one hands the other back as a layout left it.
void Node::NoteOwnSize(Vec2 sizeDelta) {
  if (sizeDelta == placement_.sizeDelta) return;
  for (int axis = 0; axis < 2; ++axis) {
    // If a layout left {200, 50} over an own size of {100, 50} and a caller sets {200, 80}, only y
    // differs, and the own size becomes {100, 80}. placement_ must still hold the old sizeDelta
    // here.
    if (sizeDelta[axis] != placement_.sizeDelta[axis]) ownSize_[axis] = sizeDelta[axis];
  }
  if (parent_) parent_->Notify(&Component::OnChildResized);
}

void Node::Place(const Placement& placement) {
  if (std::exchange(placement_, placement) == placement) return;
  InvalidateWorld();
  RefreshSize();
}

void Node::SetAnchoredPosition(Vec2 position) {
  if (std::exchange(placement_.anchoredPosition, position) != position) InvalidateWorld();
}

void Node::SetSizeDelta(Vec2 sizeDelta) {
  NoteOwnSize(sizeDelta);
  placement_.sizeDelta = sizeDelta;
  RefreshSize();
}

void Node::SetPivot(Vec2 pivot) {
  if (std::exchange(placement_.pivot, pivot) == pivot) return;
  InvalidateWorld();
  Notify(&Component::OnResize);
}

void Node::SetAnchors(Vec2 min, Vec2 max) {
  SetPlacement({min, max, placement_.pivot, placement_.anchoredPosition, placement_.sizeDelta});
}

// With position {10, 0}, sizeDelta {100, 40} and pivot {0.5, 0.5} this is {-40, -20}, and
// OffsetMax is {60, 20}. SetOffsets turns the two back into the same position and size.
Vec2 Node::OffsetMin() const { return placement_.anchoredPosition - placement_.sizeDelta * placement_.pivot; }
Vec2 Node::OffsetMax() const { return OffsetMin() + placement_.sizeDelta; }

void Node::SetOffsets(Vec2 min, Vec2 max) {
  SetAnchoredPosition(min + (max - min) * placement_.pivot);
  SetSizeDelta(max - min);
}

void Node::Stretch() { SetPlacement({{0, 0}, {1, 1}, placement_.pivot}); }

// RefreshSize adds the anchored area again, so a width of 300 between anchors 400 apart is stored
// as -100.
void Node::SetSize(Vec2 size) { SetSizeDelta(size - AnchoredArea()); }

Vec2 Node::AnchoredArea() const {
  return parent_ ? parent_->size_ * (placement_.anchorMax - placement_.anchorMin) : Vec2{};
}

Vec2 Node::AnchorOrigin() const {
  if (!parent_) return {};
  // The point in the parent's space from which anchoredPosition counts. For a parent 400 wide
  // starting at 0, anchors 0.25 and 0.75 and pivot 0.5, x is 0 + 100 + 200 * 0.5 = 200.
  return parent_->LocalRect().min + parent_->size_ * placement_.anchorMin + AnchoredArea() * placement_.pivot;
}

Vec2 Node::LocalPosition() const { return AnchorOrigin() + placement_.anchoredPosition; }
void Node::SetLocalPosition(Vec2 position) { SetAnchoredPosition(position - AnchorOrigin()); }
void Node::SetWorldPosition(Vec2 position) { SetLocalPosition(parent_ ? parent_->ToLocal(position) : position); }

void Node::SetScale(Vec2 scale) {
  if (std::exchange(scale_, scale) != scale) InvalidateWorld();
}

void Node::SetRotation(float degrees) {
  if (std::exchange(rotation_, degrees) != degrees) InvalidateWorld();
}

void Node::RefreshSize() {
  const Vec2 size = AnchoredArea() + placement_.sizeDelta;
  // The new size is stored before the children are visited, as their AnchoredArea reads it. An
  // unchanged size ends the walk, and children get OnResize before their parent.
  if (std::exchange(size_, size) == size) return;
  InvalidateWorld();
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshSize();
  Notify(&Component::OnResize);
}

// A stale node has only stale descendants, so the walk stops at the first.
void Node::InvalidateWorld() {
  if (std::exchange(worldStale_, true)) return;
  for (const auto& child : children_) child->InvalidateWorld();
}

const Affine& Node::LocalToWorld() const {
  if (!std::exchange(worldStale_, false)) return world_;
  const Affine local = Affine::From(LocalPosition(), rotation_, scale_);
  // Asking the parent brings it up to date too, so a fresh node has only fresh ancestors.
  // InvalidateWorld relies on that when it stops at a stale node.
  world_ = parent_ ? parent_->LocalToWorld() * local : local;
  return world_;
}

Rect Node::WorldRect() const {
  const Affine& world = LocalToWorld();
  const Vec2 center = world * LocalRect().Center();
  const Vec2 across = world.xAxis * size_.x;
  const Vec2 up = world.yAxis * size_.y;
  // Half the upright box around the turned rectangle: a size of {4, 2} turned by 90 degrees gives
  // across {0, 4} and up {-2, 0}, hence half {1, 2}.
  const Vec2 half = Vec2{std::abs(across.x) + std::abs(up.x), std::abs(across.y) + std::abs(up.y)} / 2;
  return {center - half, center + half};
}

std::uint64_t Node::StructureVersion() { return structureVersion; }
void Node::MarkStructureChanged() { ++structureVersion; }

}  // namespace kest
