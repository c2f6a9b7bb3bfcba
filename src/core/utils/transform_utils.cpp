#include "core/utils/transform_utils.h"

namespace kest::KeTransformUtils {
namespace {

void PutOnAnchor(Handle<Node> node) {
  node->SetAnchoredPosition({});
  node->SetRotation(0);
}

Handle<Node> SearchChildren(Handle<Node> parent, std::string_view name,
                            Handle<Node> (*search)(Handle<Node>, std::string_view)) {
  for (const Handle<Node> child : parent->Children()) {
    if (const Handle<Node> found = search(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void SetLayerRecursively(Handle<Node> node, int layer, bool force) {
  if (!force && node->Layer() == layer) return;
  for (const Handle<Node> child : node->Children()) SetLayerRecursively(child, layer);
  node->SetLayer(layer);
}

Handle<Node> SearchTransform(Handle<Node> root, std::string_view name) {
  return root->Name() == name ? root : SearchChildren(root, name, SearchTransform);
}

Handle<Node> FindDeepChild(Handle<Node> parent, std::string_view name) {
  const Handle<Node> direct = parent->Find(name);
  return direct ? direct : SearchChildren(parent, name, FindDeepChild);
}

void SetLocalY(Handle<Node> node, float y) { node->SetLocalPosition({node->LocalPosition().x, y}); }

void AttachTransformIdentity(Handle<Node> node, Handle<Node> parent) {
  AttachTransformKeepLocalScale(node, parent);
  node->SetScale({1, 1});
}

void AttachTransformKeepLocalScale(Handle<Node> node, Handle<Node> parent) {
  node->SetParent(parent);
  PutOnAnchor(node);
}

void RemoveAllChild(Handle<Node> parent) {
  for (const Handle<Node> child : parent->Children()) child->Destroy();
}

void DestroyChildren(Handle<Node> parent) {
  RemoveAllChild(parent);
  for (const Handle<Node> child : parent->Children()) {
    if (child) child->SetActive(false);
  }
}

}  // namespace kest::KeTransformUtils
