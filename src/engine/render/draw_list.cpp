#include "engine/render/draw_list.h"

#include <array>
#include <cstdint>
#include <typeinfo>
#include <utility>

#include "engine/layout/layout.h"
#include "engine/render/canvas.h"
#include "engine/render/frame_stats.h"
#include "engine/render/graphic.h"
#include "engine/render/painter.h"
#include "engine/scene/engine_walk.h"
#include "engine/scene/world.h"

namespace kest {
namespace {

constexpr float kLargeArea = kCanvasSize.x * kCanvasSize.y / 10;
// A figure or a swarm of particles is many small pieces, which drawn apart could each take a draw call.
constexpr std::size_t kMostLargeVertices = 40;

enum class Role { None, Graphic, Canvas, Group, Mask };

Role CastRole(const Component& component) {
  if (dynamic_cast<const ClipMask*>(&component)) return Role::Mask;
  if (dynamic_cast<const CanvasGroup*>(&component)) return Role::Group;
  if (dynamic_cast<const Canvas*>(&component)) return Role::Canvas;
  if (dynamic_cast<const Graphic*>(&component)) return Role::Graphic;
  return Role::None;
}

// Remembered by class, since a cast for each component would be most of the cost of sorting: in plain slots by the
// address of the class's type_info, as a hash table's look-up is most of the cost of the rest. A slot that another
// class took is worked out again.
Role RoleOf(const Component& component) {
  constexpr std::size_t kSlots = 256;
  thread_local std::array<std::pair<const std::type_info*, Role>, kSlots> roles{};
  const std::type_info& type = typeid(component);
  auto& [seen, role] = roles[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % kSlots];
  if (seen != &type) {
    seen = &type;
    role = CastRole(component);
  }
  return role;
}

Rect BoxAround(const Affine& placement, const Rect& rect) {
  const Vec2 corner = placement * rect.min;
  return Rect{corner, corner}
      .Including(placement * rect.max)
      .Including(placement * Vec2{rect.min.x, rect.max.y})
      .Including(placement * Vec2{rect.max.x, rect.min.y});
}

void Narrow(Clip& clip, const ClipMask& mask) {
  const Node& node = *mask.GetNode();
  const Rect rect = BoxAround(node.LocalToWorld(), mask.padding.Shrink(node.LocalRect()));
  clip.rect = clip.rect.Intersection(rect);
  if (mask.radius <= 0) return;
  clip.roundRect = rect;
  clip.radius = std::min({mask.radius * node.LocalToWorld().xAxis.Length(), rect.Width() / 2, rect.Height() / 2});
}

// The order is found again only when the tree changes. What canvases, groups and masks do to the graphics below them
// is worked out each time, once for each of them.
class SceneOrder {
 public:
  const std::vector<DrawItem>& Items() {
    if (std::exchange(version_, Node::StructureVersion()) != Node::StructureVersion()) Sort();
    for (Scope& scope : scopes_) Refresh(scope);
    items_.clear();
    for (const Entry& entry : entries_) items_.emplace_back(scopes_[entry.scope].state).graphic = entry.graphic;
    return items_;
  }

 private:
  struct Scope {
    int parent = 0;
    Role role = Role::None;
    const Component* component = nullptr;
    DrawItem state{};
  };
  struct Entry {
    int depth = 0;
    int layer = 0;
    int order = 0;
    int sequence = 0;
    int scope = 0;
    Graphic* graphic = nullptr;

    auto operator<=>(const Entry&) const = default;
  };

  void Sort() {
    ++FrameStats().sorts;
    scopes_.assign(1, {});
    entries_.clear();
    for (const auto& root : World::RawRoots()) Collect(*root, {});
    std::ranges::sort(entries_);
  }

  void Collect(const Node& node, Entry inherited) {
    if (!node.IsActive()) return;
    const auto open = [&](Role role, const Component& component) {
      scopes_.push_back({inherited.scope, role, &component});
      inherited.scope = static_cast<int>(scopes_.size()) - 1;
    };
    for (const auto& component : node.RawComponents(EngineWalk())) {
      const Role role = RoleOf(*component);
      if (role == Role::Canvas && !Enter(static_cast<const Canvas&>(*component), inherited)) return;
      if ((role == Role::Canvas || role == Role::Group) && component->IsActiveAndEnabled()) open(role, *component);
    }
    // A mask spares the graphics of its own node.
    Entry own = inherited;
    for (const auto& component : node.RawComponents(EngineWalk())) {
      const Role role = component->IsActiveAndEnabled() ? RoleOf(*component) : Role::None;
      if (role == Role::Mask) open(role, *component);
      if (role != Role::Graphic) continue;
      own.graphic = static_cast<Graphic*>(component.get());
      own.order = own.graphic->SortingOrder().value_or(inherited.order);
      own.sequence = static_cast<int>(entries_.size());
      entries_.push_back(own);
    }
    for (const auto& child : node.RawChildren()) Collect(*child, inherited);
  }

  // False when the canvas is hidden.
  static bool Enter(const Canvas& canvas, Entry& inherited) {
    const Camera* camera = canvas.GetCamera().Get();
    if (camera) inherited.depth = camera->Depth();
    if (const std::optional<int> layer = canvas.SortingLayer()) {
      inherited.layer = *layer;
      inherited.order = 0;
    }
    inherited.order = canvas.SortingOrder().value_or(inherited.order);
    return canvas.IsEnabled() && (!camera || camera->IsActiveAndEnabled());
  }

  void Refresh(Scope& scope) {
    DrawItem& state = scope.state = scopes_[scope.parent].state;
    if (scope.role == Role::Mask) {
      Narrow(state.clip, static_cast<const ClipMask&>(*scope.component));
    } else if (scope.role == Role::Canvas) {
      const auto& canvas = static_cast<const Canvas&>(*scope.component);
      if (canvas.SortingOrder()) state.clip = {};
      if (const Camera* camera = canvas.GetCamera().Get()) {
        state.clip.rect = state.clip.rect.Intersection(camera->ViewportInWorld());
      }
      state.blocksRaycasts &= canvas.receivesInput;
    } else if (scope.role == Role::Group) {
      const auto& group = static_cast<const CanvasGroup&>(*scope.component);
      state.alpha *= Clamp01(group.alpha);
      state.interactable &= group.interactable;
      state.blocksRaycasts &= group.blocksRaycasts;
    }
  }

  std::optional<std::uint64_t> version_;
  std::vector<Scope> scopes_;
  std::vector<Entry> entries_;
  std::vector<DrawItem> items_;
};

// Where each graphic's mesh went in the frame before. A graphic that is not painted for a while is let go.
class KeptMeshes {
 public:
  Painter::Kept& Of(const Graphic& graphic) {
    Slot& slot = slots_[&graphic];
    slot.paintedIn = frame_;
    return slot.kept;
  }

  void Forget(const Graphic& graphic) {
    if (const auto found = slots_.find(&graphic); found != slots_.end()) found->second.kept.Forget();
  }

  // After each frame. A graphic that was not painted loses its slot once there are many such, as a new graphic at
  // its address starts with a mesh to build, which forgets it.
  void EndFrame(std::size_t painted) {
    ++frame_;
    if (slots_.size() <= 2 * painted + kSpareSlots) return;
    std::erase_if(slots_, [this](const auto& entry) { return entry.second.paintedIn + 1 != frame_; });
  }

 private:
  static constexpr std::size_t kSpareSlots = 256;
  struct Slot {
    Painter::Kept kept;
    std::uint64_t paintedIn = 0;
  };
  std::unordered_map<const Graphic*, Slot> slots_;
  std::uint64_t frame_ = 0;
};

KeptMeshes& KeptOfGraphics() {
  [[clang::no_destroy]] static KeptMeshes kept;
  return kept;
}

}  // namespace

Rect DrawItem::VisibleRect() const { return graphic->GetNode()->WorldRect().Intersection(clip.rect); }

bool DrawItem::IsVisible() const {
  // A text or a figure may hang on a mere point.
  const Rect rect = VisibleRect();
  return alpha > 0 && rect.Width() >= 0 && rect.Height() >= 0 &&
         (!rect.IsEmpty() || graphic->GetNode()->LocalRect().IsEmpty());
}

bool DrawItem::Catches(Vec2 world) const {
  if (!blocksRaycasts || !graphic->raycastTarget || !clip.rect.Contains(world)) return false;
  const Node& node = *graphic->GetNode();
  return node.LocalToWorld().Determinant() != 0 && node.LocalRect().Contains(node.ToLocal(world));
}

const std::vector<DrawItem>& DrawList() {
  [[clang::no_destroy]] static SceneOrder order;
  UpdateLayouts();
  return order.Items();
}

Graphic* HitTest(Vec2 world) {
  const std::vector<DrawItem>& items = DrawList();
  const auto top =
      std::find_if(items.rbegin(), items.rend(), [&](const DrawItem& item) { return item.Catches(world); });
  return top == items.rend() ? nullptr : top->graphic;
}

void ForgetPainting(const Graphic& graphic) { KeptOfGraphics().Forget(graphic); }

void PaintScene(Painter& painter) {
  KeptMeshes& kept = KeptOfGraphics();
  std::size_t painted = 0;
  for (const DrawItem& item : DrawList()) {
    Graphic& graphic = *item.graphic;
    if (item.alpha <= 0 || item.clip.rect.IsEmpty() || !graphic.IsAlive()) continue;
    const Mesh& mesh = graphic.GetMesh();
    const Affine& toWorld = graphic.GetNode()->LocalToWorld();
    const Rect covered = BoxAround(toWorld, graphic.MeshBounds()).Intersection(item.clip.rect);
    if (covered.IsEmpty()) continue;
    const bool isLarge = covered.Width() * covered.Height() > kLargeArea && mesh.vertices.size() <= kMostLargeVertices;
    const Color tint = graphic.tint.WithAlpha(graphic.tint.a * item.alpha);
    painter.Add(mesh, {toWorld, tint, item.clip, graphic.blend, graphic.effect, isLarge}, &kept.Of(graphic));
    ++painted;
  }
  kept.EndFrame(painted);
}

}  // namespace kest
