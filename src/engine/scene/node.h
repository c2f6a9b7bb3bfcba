#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/async/observable.h"
#include "engine/base/cast.h"
#include "engine/base/geometry.h"
#include "engine/base/list.h"
#include "engine/scene/object.h"

namespace kest {

class Component;
// What the engine's own walks show at a call: complete only in engine/scene/engine_walk.h, which nothing above the
// engine includes. They see every component, a keyed one too.
class EngineWalk;

// Where a node's rectangle sits in its parent's. Anchors and pivot are fractions, (0, 0) at the bottom left.
struct Placement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;  // of the pivot, from the same fraction of the anchored area
  Vec2 sizeDelta;         // added to the anchored area's size

  bool operator==(const Placement&) const = default;
};

enum class Keep { Local, World };
enum class Include { Active, Inactive };

// An object of the scene: a named rectangle with children and components.
class Node final : public Object {
 public:
  ~Node() override;

  // Without a parent it becomes a root of the current scene. It starts on its parent's layer.
  static Handle<Node> Create(std::string name, Handle<Node> parent = nullptr);
  // A copy of this subtree named "<name>(Clone)", with references inside it pointing into the copy.
  // Of a component, the registered fields are copied.
  Handle<Node> Clone(Handle<Node> parent) const;
  // At the end of the frame.
  void Destroy();
  void DestroyNow();
  // Whether it, or a node above it, is about to be destroyed.
  bool IsDoomed() const { return doomed_ || (parent_ && parent_->IsDoomed()); }
  // Keeps a root node when another scene is loaded.
  void KeepAcrossScenes() { persistent_ = true; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The names from the root down, as in "Canvas/Body/Mail".
  std::string Path() const;
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool IsActive() const { return active_; }
  bool IsActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  Observable<> OnEnabled() const;
  Observable<> OnDisabled() const;
  Observable<> OnDestroyed() const;

  // Hierarchy

  Handle<Node> Parent() const { return parent_; }
  // Becomes the last child. A parent that is this node or lies below it is refused with an exception.
  void SetParent(Handle<Node> parent, Keep keep = Keep::Local);
  // True for the node itself too.
  bool IsWithin(Handle<Node> ancestor) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Handle<Node> Child(int index) const;
  // A snapshot, safe to walk while the children change.
  List<Handle<Node>> Children() const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }
  // By a path of names such as "A/B", inactive nodes included.
  Handle<Node> Find(std::string_view path) const;

  // Components. T may be a base class or an interface. A keyed T is found only with its key, and a keyed component is
  // found by no other type: its bases and interfaces, Component too, pass it by.

  template <class T>
  Handle<T> Add() {
    static_assert(Admitted<T>());
    return Handle<T>(Add(std::make_unique<T>()).Id());
  }
  template <class T>
    requires(!Keyed<T>)
  Handle<T> Get() const {
    return Handle<T>(FindComponent(&Is<T>, Reach::Self, Include::Inactive));
  }
  template <Keyed T>
  Handle<T> Get(LookupKeyOf<T>) const {
    return Handle<T>(FindComponent(&Is<T>, Reach::Self, Include::Inactive));
  }
  template <class T>
    requires(!Keyed<T>)
  Handle<T> GetOrAdd() {
    const Handle<T> found = Get<T>();
    return found ? found : Add<T>();
  }
  // Not a subclass of T.
  template <class T>
    requires(!Keyed<T>)
  Handle<T> GetExact() const {
    return Handle<T>(FindComponent(&IsExactly<T>, Reach::Self, Include::Inactive));
  }
  // These begin with the node itself, whether or not it is active. Children are searched depth first.
  template <class T>
    requires(!Keyed<T>)
  Handle<T> GetInParents() const {
    return Handle<T>(FindComponent(&Is<T>, Reach::Parents, Include::Inactive));
  }
  template <Keyed T>
  Handle<T> GetInParents(LookupKeyOf<T>) const {
    return Handle<T>(FindComponent(&Is<T>, Reach::Parents, Include::Inactive));
  }
  template <class T>
    requires(!Keyed<T>)
  Handle<T> GetInChildren(Include include = Include::Active) const {
    return Handle<T>(FindComponent(&Is<T>, Reach::Children, include));
  }
  template <class T>
    requires(!Keyed<T>)
  List<Handle<T>> GetAll() const {
    return AsHandles<T>(FindComponents(&Is<T>, Reach::Self, Include::Inactive));
  }
  template <class T>
    requires(!Keyed<T>)
  List<Handle<T>> GetAllInChildren(Include include = Include::Active) const {
    return AsHandles<T>(FindComponents(&Is<T>, Reach::Children, include));
  }

  // Building a subtree takes two steps, so that no hook sees it half made: Attach the components and set their
  // fields, then call Awaken on its root. Add does both for one component.
  Component& Add(std::unique_ptr<Component> component);
  Component& Attach(std::unique_ptr<Component> component);
  void Awaken();
  // For builders that know how many children and components are coming, so that neither list regrows on the way.
  void Reserve(std::size_t children, std::size_t components);

  // Placement. Local space has its origin at the pivot, y up.

  const Placement& GetPlacement() const { return placement_; }
  void SetPlacement(const Placement& placement);
  Vec2 AnchoredPosition() const { return placement_.anchoredPosition; }
  void SetAnchoredPosition(Vec2 position);
  Vec2 SizeDelta() const { return placement_.sizeDelta; }
  void SetSizeDelta(Vec2 sizeDelta);
  Vec2 Pivot() const { return placement_.pivot; }
  void SetPivot(Vec2 pivot);
  void SetAnchors(Vec2 min, Vec2 max);
  // From the anchored area's corners to the rectangle's.
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsets(Vec2 min, Vec2 max);
  // Makes the rectangle follow its parent's.
  void Stretch();

  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size);
  // The size it was last given by anyone but a layout; zero on an axis that has none or follows the parent's.
  Vec2 OwnSize() const;
  // For layouts: places the node and leaves OwnSize as it is.
  void Arrange(const Placement& placement);
  Rect LocalRect() const { return {-size_ * placement_.pivot, size_ - size_ * placement_.pivot}; }
  Vec2 LocalPosition() const;
  void SetLocalPosition(Vec2 position);
  Vec2 Scale() const { return scale_; }
  void SetScale(Vec2 scale);
  // Degrees, counter-clockwise.
  float Rotation() const { return rotation_; }
  void SetRotation(float degrees);

  const Affine& LocalToWorld() const;
  Vec2 ToWorld(Vec2 local) const { return LocalToWorld() * local; }
  Vec2 ToLocal(Vec2 world) const { return LocalToWorld().Inverse() * world; }
  Vec2 WorldPosition() const { return LocalToWorld().origin; }
  void SetWorldPosition(Vec2 position);
  // The upright box around the rectangle.
  Rect WorldRect() const;

  // For the engine's own walks, during which nothing may change.

  const std::vector<std::unique_ptr<Node>>& RawChildren() const { return children_; }
  const std::vector<std::unique_ptr<Component>>& RawComponents(EngineWalk) const;
  Node* RawParent() const { return parent_; }
  // A snapshot of them all, keyed ones too, and the first T whether keyed or not.
  List<Handle<Component>> AllComponents(EngineWalk) const;
  template <class T>
  Handle<T> GetAny(EngineWalk) const;
  // Changes with any node's order, activity, layers and components.
  static std::uint64_t StructureVersion();
  static void MarkStructureChanged();

 private:
  friend class Component;
  friend class World;
  enum class Reach { Self, Parents, Children };
  using Matcher = bool (*)(const Object&);
  struct Streams;

  // Only components are searched, by a cast whose answer is kept for each type of component.
  template <class T>
  static bool Is(const Object& component) {
    if constexpr (!Keyed<T>) {
      if (component.IsKeyed()) return false;
    }
    return IsAny<T>(component);
  }
  template <class T>
  static bool IsAny(const Object& component) {
    if constexpr (std::is_same_v<T, Component>) return true;
    return CachedCast<const T>(&component) != nullptr;
  }
  template <class T>
  static bool IsExactly(const Object& component) {
    return typeid(component) == typeid(T);
  }
  template <class T>
  static List<Handle<T>> AsHandles(const std::vector<ObjectId>& ids) {
    List<Handle<T>> handles;
    for (const ObjectId id : ids) handles.push_back(Handle<T>(id));
    return handles;
  }

  explicit Node(std::string name);
  ObjectId FindComponent(Matcher matches, Reach reach, Include include) const;
  std::vector<ObjectId> FindComponents(Matcher matches, Reach reach, Include include) const;
  void CollectComponents(Matcher matches, Reach reach, Include include, std::vector<ObjectId>& found) const;
  std::vector<Handle<Node>> Subtree() const;
  std::vector<std::unique_ptr<Node>>& Siblings() const;
  std::unique_ptr<Node> Detach();
  Streams& GetStreams() const;
  void Notify(void (Component::*hook)());
  void Remove(Component& component);
  void RefreshActivity();
  void MarkActivity(std::vector<Handle<Node>>& changed);
  void AnnounceActivity();
  void RetireChildren();
  Vec2 AnchorOrigin() const;
  Vec2 AnchoredArea() const;
  void NoteOwnSize(Vec2 sizeDelta);
  void Place(const Placement& placement);
  void RefreshSize();
  void InvalidateWorld();

  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::unique_ptr<Streams> streams_;
  Placement placement_;
  Vec2 size_;
  Vec2 ownSize_;
  Vec2 scale_{1, 1};
  float rotation_ = 0;
  mutable Affine world_;
  mutable bool worldStale_ = true;
  int layer_ = 0;
  bool active_ = true;
  bool activeInHierarchy_ = true;
  bool announcedActive_ = true;
  bool persistent_ = false;
  bool doomed_ = false;
  bool ending_ = false;
};

}  // namespace kest
