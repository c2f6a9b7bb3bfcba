#include <algorithm>
#include <utility>
#include <vector>

#include "engine/scene/bindings.h"
#include "engine/scene/engine_walk.h"
#include "engine/scene/node.h"

namespace kest {
namespace {

class Cloner {
 public:
  Handle<Node> CopyTree(const Node& source, Handle<Node> parent) {
    // Taken first: the copy may be placed inside the subtree that it copies.
    const List<Handle<Node>> children = source.Children();
    const Handle<Node> copy = Node::Create(source.Name(), parent);
    if (!top_) top_ = copy.Get();
    copies_.emplace_back(&source, copy.Id());
    copy->SetLayer(source.Layer());
    copy->SetSizeDelta(source.OwnSize());
    copy->Arrange(source.GetPlacement());
    copy->SetScale(source.Scale());
    copy->SetRotation(source.Rotation());
    copy->SetActive(source.IsActive());
    copy->Reserve(children.size(), source.RawComponents(EngineWalk()).size());
    for (const auto& component : source.RawComponents(EngineWalk())) CopyComponent(*component, *copy);
    // Only the top of the copy can lie among the nodes copied; what is below it was made below it.
    for (const Handle<Node> child : children) {
      if (child.Get() != top_) CopyTree(*child, copy);
    }
    return copy;
  }

  void CopyAllFields() {
    std::ranges::sort(copies_, {}, &std::pair<const Object*, ObjectId>::first);
    const Remap remap = [this](ObjectId id) {
      const Object* source = id.Find();
      const auto copy = std::ranges::lower_bound(copies_, source, {}, &std::pair<const Object*, ObjectId>::first);
      return copy != copies_.end() && copy->first == source ? copy->second : id;
    };
    for (const Copied& each : components_) {
      for (const FieldInfo& field : each.type->Fields()) {
        field.type->copy(field.locate(const_cast<Component*>(each.source)), field.locate(each.copy), remap);
      }
    }
  }

 private:
  // Components that no template can name are run-time attachments, and stay behind.
  void CopyComponent(const Component& source, Node& node) {
    const TypeInfo* type = TypeInfo::Of(source);
    if (!type) return;
    Component& copy = node.Attach(type->Create());
    copy.SetEnabled(source.IsEnabled());
    copies_.emplace_back(&source, copy.Id());
    components_.push_back({type, &source, &copy});
  }

  const Node* top_ = nullptr;
  // What each node and component copied became, by the address of the original; sorted once all are made.
  std::vector<std::pair<const Object*, ObjectId>> copies_;
  // The type found when the component was copied, so that its fields need no second look-up.
  struct Copied {
    const TypeInfo* type;
    const Component* source;
    Component* copy;
  };
  std::vector<Copied> components_;
};

}  // namespace

Handle<Node> Node::Clone(Handle<Node> parent) const {
  Cloner cloner;
  const Handle<Node> copy = cloner.CopyTree(*this, parent);
  cloner.CopyAllFields();
  copy->SetName(name_ + "(Clone)");
  copy->Awaken();
  return copy;
}

}  // namespace kest
