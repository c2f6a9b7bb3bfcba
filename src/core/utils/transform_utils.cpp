/*
 * Works on scene nodes and their subtrees: finds them by name, sets layers, changes parents and
 * removes children. Both searches recurse through SearchChildren, which applies the given search
 * to each child and stops at the first hit. The attach functions change the parent first and reset
 * position and rotation after, since those are relative to the parent.
 */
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

std::string GetHierarchyPath(Handle<Node> target) { return "/" + target->Path(); }

void SetLayerRecursively(Handle<Node> node, int layer, bool force) {
  // A node already on the layer ends the descent, its subtree included. `force` lifts that for the
  // first node only; its children go by the parameter's default.
  if (!force && node->Layer() == layer) return;
  for (const Handle<Node> child : node->Children()) SetLayerRecursively(child, layer);
  node->SetLayer(layer);
}

// Depth first, root included: a match deep under the first child wins over the second child
// itself.
Handle<Node> SearchTransform(Handle<Node> root, std::string_view name) {
  return root->Name() == name ? root : SearchChildren(root, name, SearchTransform);
}

// The parent's own name is not tested. At each level a direct child wins: if A holds an X and
// stands beside another X, the one beside it is found.
Handle<Node> FindDeepChild(Handle<Node> parent, std::string_view name) {
  const Handle<Node> direct = parent->Find(name);
  return direct ? direct : SearchChildren(parent, name, FindDeepChild);
}

void SetWorldY(Handle<Node> node, float y) { node->SetWorldPosition({node->WorldPosition().x, y}); }
void SetLocalX(Handle<Node> node, float x) { node->SetLocalPosition({x, node->LocalPosition().y}); }
void SetLocalY(Handle<Node> node, float y) { node->SetLocalPosition({node->LocalPosition().x, y}); }

void AttachTransform(Handle<Node> node, Handle<Node> parent) {
  // Read before the move and written back after it, so the size survives the change of parent.
  const Vec2 sizeDelta = node->SizeDelta();
  node->SetParent(parent, Keep::World);
  node->SetSizeDelta(sizeDelta);
  PutOnAnchor(node);
}

void AttachTransformIdentity(Handle<Node> node, Handle<Node> parent) {
  AttachTransformKeepLocalScale(node, parent);
  node->SetScale({1, 1});
}

void AttachTransformKeepLocalScale(Handle<Node> node, Handle<Node> parent) {
  node->SetParent(parent);
  PutOnAnchor(node);
}

void SetIdentity(Handle<Node> node) {
  float inherited = 0;
  // Rotations add up along the parents, so the opposite of their sum leaves the node upright:
  // under 30 and 15 it gets -45.
  for (Handle<Node> above = node->Parent(); above; above = above->Parent()) inherited += above->Rotation();
  node->SetLocalPosition({});
  node->SetScale({1, 1});
  node->SetRotation(-inherited);
}

void RemoveAllChild(Handle<Node> parent) {
  for (const Handle<Node> child : parent->Children()) child->Destroy();
}

void DestroyChildren(Handle<Node> parent) {
  RemoveAllChild(parent);
  // Children that still exist after Destroy are switched off, so they are inactive for as long as
  // they remain.
  for (const Handle<Node> child : parent->Children()) {
    if (child) child->SetActive(false);
  }
}

void DestroyImmediateChildren(Handle<Node> parent) {
  for (const Handle<Node> child : parent->Children()) {
    // Tested because destroying one child may already have ended another.
    if (child) child->DestroyNow();
  }
}

}  // namespace kest::KeTransformUtils
