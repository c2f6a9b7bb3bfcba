#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/bindings.h"
#include "engine/scene/node.h"

namespace kest {
namespace {

class Cloner {
 public:
  Handle<Node> CopyTree(const Node& source, Handle<Node> parent) {
    // Taken first: the copy may be placed inside the subtree that it copies.
    const List<Handle<Node>> children = source.Children();
    const Handle<Node> copy = Node::Create(source.Name(), parent);
    made_.emplace(copy.Get());
    copies_[&source] = copy.Id();
    copy->SetLayer(source.Layer());
    copy->SetSizeDelta(source.OwnSize());
    copy->Arrange(source.GetPlacement());
    copy->SetScale(source.Scale());
    copy->SetRotation(source.Rotation());
    copy->SetActive(source.IsActive());
    for (const auto& component : source.RawComponents()) CopyComponent(*component, *copy);
    for (const Handle<Node> child : children) {
      if (!made_.contains(child.Get())) CopyTree(*child, copy);
    }
    return copy;
  }

  void CopyAllFields() const {
    const Remap remap = [this](ObjectId id) {
      const auto copy = copies_.find(id.Find());
      return copy == copies_.end() ? id : copy->second;
    };
    for (const auto& [source, copy] : components_) CopyFields(typeid(*source), source, copy, remap);
  }

 private:
  // Components that no template can name are run-time attachments, and stay behind.
  void CopyComponent(const Component& source, Node& node) {
    const TypeInfo* type = TypeInfo::Of(source);
    if (!type) return;
    Component& copy = node.Attach(type->Create());
    copy.SetEnabled(source.IsEnabled());
    copies_[&source] = copy.Id();
    components_.emplace_back(&source, &copy);
  }

  std::unordered_set<const Node*> made_;
  std::unordered_map<const Object*, ObjectId> copies_;
  std::vector<std::pair<const Component*, Component*>> components_;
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
